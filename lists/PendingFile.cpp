/*
 * Creates a file under a temporary name (or an exact one), writes and flushes it, then renames it
 * over the final path. Calls go in order: construct, write, putInPlace. Any failed step stores its
 * file name and system reason in m_error and returns false. The destructor closes the descriptor
 * and deletes the file unless the rename succeeded.
 */
#include "PendingFile.h"

#include "FilePaths.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace jiaoyan {
namespace {

// Read without changing it: umask() would change it for every thread meanwhile.
mode_t currentUmask() {
    // On Linux the "Umask:" line holds the mask in octal after a tab, which strtoul skips:
    // "Umask:\t0022" gives 022. The same 022 is assumed when the file or the line is missing.
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("Umask:", 0) == 0)
            return static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8));
    return 022;
}

// The folder of `path`, "." for a path without one.
std::string folderOrCurrent(const std::string& path) {
    const std::string_view folder = folderOf(path);
    return folder.empty() ? std::string(".") : std::string(folder);
}

} // namespace

PendingFile::PendingFile(std::string finalPath, std::string exactPath) : m_finalPath(std::move(finalPath)) {
    if (exactPath.empty()) {
        // mkostemp replaces the trailing XXXXXX with a unique suffix, for example /tmp/a.sha256
        // becomes /tmp/.a.sha256.k3Jd9Q. Keeping it in the same folder keeps the later rename on
        // one filesystem.
        std::string pattern = folderOrCurrent(m_finalPath) + "/." + fileNameOf(m_finalPath) + ".XXXXXX";
        m_fd = ::mkostemp(pattern.data(), O_CLOEXEC);
        if (m_fd < 0) {
            fail(folderOrCurrent(m_finalPath), errno);
            return;
        }
        m_path = pattern;
    } else {
        // With O_CREAT, O_EXCL fails whenever anything already exists at that name, a link
        // included, so an existing file is never overwritten.
        m_fd = ::open(exactPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (m_fd < 0) {
            fail(exactPath, errno);
            return;
        }
        m_path = std::move(exactPath);
    }
    // A list is for others to read, as a file the user's shell made would be.
    ::fchmod(m_fd, 0666 & ~currentUmask());
}

PendingFile::~PendingFile() {
    if (m_fd >= 0)
        ::close(m_fd);
    // An empty m_path means nothing was created. After a successful rename the temporary name no
    // longer refers to this file, so it is left alone.
    if (!m_placed && !m_path.empty())
        ::unlink(m_path.c_str());
}

bool PendingFile::fail(const std::string& what, int error) {
    m_error = Phrase::row("{file}: {reason}",
                          {{"file", Phrase::verbatim(what)}, {"reason", Phrase::systemError(error)}});
    return false;
}

bool PendingFile::write(std::string_view bytes) {
    if (m_fd < 0)
        return false;
    while (!bytes.empty()) {
        // A write may take fewer bytes than asked. The loop drops what was written and retries the
        // rest, and it also retries after a signal interrupts the call.
        const ssize_t n = ::write(m_fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return fail(m_path, errno);
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    if (::fsync(m_fd) != 0)
        return fail(m_path, errno);
    return true;
}

bool PendingFile::putInPlace() {
    if (m_fd < 0)
        return false;
    // m_fd is set to -1 before close's result is checked, so the destructor never closes the
    // descriptor a second time, even when this close failed.
    if (::close(std::exchange(m_fd, -1)) != 0)
        return fail(m_path, errno);
    if (::rename(m_path.c_str(), m_finalPath.c_str()) != 0)
        return fail(m_finalPath, errno);
    // Set before the folder is flushed so the destructor no longer deletes anything. A failure to
    // flush the folder does not change the result.
    m_placed = true;
    // The rename itself is kept through a crash only once the folder is flushed.
    const int folder = ::open(folderOrCurrent(m_finalPath).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return true;
}

} // namespace jiaoyan
