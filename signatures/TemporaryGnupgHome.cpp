/*
 * Makes a private folder under TMPDIR (or /tmp when TMPDIR is unset or empty) with mkdtemp, writes
 * a gpg.conf holding no-autostart into it, and deletes the whole tree when destroyed. A failure
 * leaves its reason in m_error; when mkdtemp fails, m_path stays empty, so the destructor has
 * nothing to remove.
 */
#include "TemporaryGnupgHome.h"

#include "PathReason.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string_view>
#include <unistd.h>

namespace jiaoyan {

TemporaryGnupgHome::TemporaryGnupgHome() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/jiaoyan-gnupg-XXXXXX";
    if (!::mkdtemp(pattern.data())) {
        m_error = Phrase::row("no folder for the check: {folder}: {reason}",
                              {{"folder", Phrase::verbatim(pattern.substr(0, pattern.rfind('/')))},
                               {"reason", Phrase::systemError(errno)}});
        return;
    }
    m_path = pattern;
    writeOptions();
}

TemporaryGnupgHome::~TemporaryGnupgHome() {
    if (m_path.empty())
        return;
    std::error_code ec;
    std::filesystem::remove_all(m_path, ec);
}

void TemporaryGnupgHome::writeOptions() {
    const std::string file = m_path + "/gpg.conf";
    constexpr std::string_view options = "no-autostart\n";
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    const bool written =
        fd >= 0 && ::write(fd, options.data(), options.size()) == static_cast<ssize_t>(options.size());
    // errno is kept before close can change it, so a failed open or write is reported with its own
    // cause; a close failure is reported only when the write itself succeeded.
    const int writeError = errno;
    if (fd >= 0 && ::close(fd) != 0 && written)
        m_error = aboutFile(file, Phrase::systemError(errno));
    else if (!written)
        m_error = aboutFile(file, Phrase::systemError(writeError));
}

} // namespace jiaoyan
