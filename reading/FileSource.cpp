/*
 * Opens a file for one read only after stat, or fstatat without following links, shows a regular
 * file. It then checks that the opened descriptor has that same device and inode, so a file
 * swapped in between the look and the open is refused. The folder constructor walks the relative
 * path one directory at a time with O_NOFOLLOW and records for the caller whether a link was found
 * and what size was seen. read fills the buffer up to end of file. unchangedAfter and
 * sameVersionNow compare a fresh fstat with the identity taken when the file was opened.
 */
#include "FileSource.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace jiaoyan {

FileSource::FileSource(const std::string& path) {
    struct stat before {};
    // An empty path or one containing a NUL leaves openError at 0, the same as a file that is not
    // regular.
    if (path.empty() || path.find('\0') != std::string::npos)
        return;
    if (::stat(path.c_str(), &before) != 0) {
        m_openError = errno;
        return;
    }
    if (!S_ISREG(before.st_mode))
        return;
    // O_NONBLOCK: should a FIFO be swapped in after the check, opening it cannot hang.
    adopt(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC), before);
}

FileSource::FileSource(int folderFd, const std::string& relative) {
    // A file right in the folder is opened from the folder's own descriptor.
    const bool inFolder = relative.find('/') == std::string::npos;
    std::string leaf = relative;
    const int parent = inFolder ? folderFd : openParentBeneath(folderFd, relative, leaf);
    if (parent < 0) {
        // errno here is the one openParentBeneath restored from its failing openat.
        m_foundLink = !inFolder && (errno == ELOOP || errno == ENOTDIR);
        return;
    }
    struct stat before {};
    if (::fstatat(parent, leaf.c_str(), &before, AT_SYMLINK_NOFOLLOW) == 0) {
        m_foundLink = S_ISLNK(before.st_mode);
        if (!m_foundLink)
            m_foundSize = S_ISDIR(before.st_mode) ? 0 : static_cast<std::int64_t>(before.st_size);
        if (S_ISREG(before.st_mode))
            adopt(::openat(parent, leaf.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC),
                  before);
    }
    // Only the descriptor walked to here is closed; folderFd belongs to the caller and stays open.
    if (!inFolder)
        ::close(parent);
}

// Keeps `fd` when it is the regular file that was looked at; the identity is the opened one's.
void FileSource::adopt(int fd, const struct stat& before) {
    if (fd < 0) {
        m_openError = errno;
        // A link swapped in at the last name makes the O_NOFOLLOW open fail with ELOOP, which is
        // also recorded as a link.
        m_foundLink = m_foundLink || errno == ELOOP;
        return;
    }
    struct stat opened {};
    // Only the device and inode must match the earlier look. The identity kept is the
    // descriptor's, so its size and modification time describe what is actually read.
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode) ||
        !FileIdentity::of(opened).sameFile(FileIdentity::of(before))) {
        ::close(fd);
        return;
    }
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    m_fd = fd;
    m_identity = FileIdentity::of(opened);
}

int openParentBeneath(int folderFd, const std::string& relative, std::string& leaf) {
    // The walk starts from a fresh O_PATH descriptor of the folder, so the loop can close every
    // step's descriptor, the first included, without closing folderFd.
    int dir = ::openat(folderFd, ".", O_PATH | O_DIRECTORY | O_CLOEXEC);
    std::size_t start = 0;
    for (std::size_t slash; dir >= 0 && (slash = relative.find('/', start)) != std::string::npos;
         start = slash + 1) {
        const std::string name = relative.substr(start, slash - start);
        const int next = ::openat(dir, name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        // errno is saved across close so the caller sees the failing openat's error rather than
        // one from close.
        const int error = errno;
        ::close(dir);
        dir = next;
        errno = error;
    }
    // For "a/b/c" the walk opens "a" and then "b", and leaf becomes "c". With no slash at all,
    // leaf is the whole text and dir is the fresh copy of the folder.
    leaf = relative.substr(start);
    return dir;
}

FileSource::~FileSource() {
    if (m_fd >= 0)
        ::close(m_fd);
}

std::ptrdiff_t FileSource::read(std::uint8_t* buffer, std::size_t capacity) {
    std::size_t filled = 0;
    // Keeps reading until the buffer is full or the file ends, retrying on EINTR, so a count below
    // capacity means end of file. An error discards the bytes already filled and returns -1.
    while (filled < capacity) {
        ssize_t n = ::read(m_fd, buffer + filled, capacity - filled);
        if (n == 0)
            break;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        filled += static_cast<std::size_t>(n);
    }
    return static_cast<std::ptrdiff_t>(filled);
}

bool FileSource::unchangedAfter(std::uint64_t bytesRead) const {
    // Both checks must hold: the fresh fstat still matches the identity, and exactly the size
    // taken at opening was read.
    return sameVersionNow() && bytesRead == static_cast<std::uint64_t>(m_identity.size);
}

bool FileSource::sameVersionNow() const {
    struct stat now {};
    return m_fd >= 0 && ::fstat(m_fd, &now) == 0 && FileIdentity::of(now) == m_identity;
}

} // namespace jiaoyan
