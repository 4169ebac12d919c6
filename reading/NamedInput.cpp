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

// A stream read to its end; a failed read keeps its errno in openError.
DigestOutcome streamed(int fd, const DigestJob& job) {
    errno = 0;
    DigestOutcome outcome = digestStream(fd, job);
    if (!outcome.ok() && outcome.status != DigestOutcome::Status::Cancelled) {
        outcome.failure = DigestOutcome::Failure::Read;
        outcome.openError = errno;
    }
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
        return streamed(STDIN_FILENO, job);
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return notOpened(errno);
    if (S_ISDIR(st.st_mode))
        return notOpened(EISDIR);
    if (S_ISREG(st.st_mode)) {
        // A kernel's file (/proc) gives other bytes than its size says: read it to its end.
        DigestOutcome outcome = digestFile(path, job);
        if (outcome.failure != DigestOutcome::Failure::NotAsItsSize)
            return outcome;
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return notOpened(errno);
    DigestOutcome outcome = streamed(fd, job);
    ::close(fd);
    return outcome;
}

} // namespace jiaoyan
