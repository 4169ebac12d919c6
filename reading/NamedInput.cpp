#include "NamedInput.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace jiaoyan {
namespace {

DigestOutcome notOpened(int error) {
    DigestOutcome outcome;
    outcome.failure = DigestOutcome::Failure::Open;
    outcome.openError = error;
    return outcome;
}

} // namespace

bool isRereadable(const std::string& path) {
    struct stat st {};
    if (path == "-")
        return false;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

DigestOutcome digestNamedInput(const std::string& path, const DigestJob& job) {
    if (path == "-")
        return digestStream(STDIN_FILENO, job);
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return notOpened(errno);
    if (S_ISDIR(st.st_mode))
        return notOpened(EISDIR);
    if (S_ISREG(st.st_mode))
        return digestFile(path, job);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return notOpened(errno);
    DigestOutcome outcome = digestStream(fd, job);
    ::close(fd);
    if (!outcome.ok() && outcome.status != DigestOutcome::Status::Cancelled)
        outcome.failure = DigestOutcome::Failure::Read;
    return outcome;
}

} // namespace jiaoyan
