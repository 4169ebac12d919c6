#pragma once
#include "FileIdentity.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace jiaoyan {

// A regular file opened read-only for one streamed pass. FIFOs, sockets and
// devices are refused before anything is opened, so no read can block forever.
// The file is never written, locked, renamed or deleted.
class FileSource {
public:
    explicit FileSource(const std::string& path);
    // The file at `relative` beneath the folder `folderFd`, reached without following
    // any link on the way or at its end.
    FileSource(int folderFd, const std::string& relative);
    ~FileSource();
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;

    bool isOpen() const { return m_fd >= 0; }
    // Why it is not open: the open's errno; 0 when no regular file was there to open.
    int openError() const { return m_openError; }
    // Not open because a link stood where the file was listed (folder constructor only).
    bool foundLink() const { return m_foundLink; }
    // The size of what was found beneath a folder, read or not; -1 when nothing was
    // (and always from the path constructor).
    std::int64_t foundSize() const { return m_foundSize; }
    const FileIdentity& identity() const { return m_identity; }

    // Fills buffer as far as the file allows; returns the bytes read, or -1 on a read error.
    std::ptrdiff_t read(std::uint8_t* buffer, std::size_t capacity);

    // True when the file still is the version that was opened: same size and
    // modification time as at the start, and exactly that many bytes were read.
    bool unchangedAfter(std::uint64_t bytesRead) const;
    // True when the open file's size and modification time are still as at the start.
    bool sameVersionNow() const;

private:
    void adopt(int fd, const struct stat& before);

    int m_fd = -1;
    int m_openError = 0;
    bool m_foundLink = false;
    std::int64_t m_foundSize = -1;
    FileIdentity m_identity;
};

// The folder that holds `relative` beneath `folderFd`, as an O_PATH descriptor the
// caller closes, reached without following any link; `leaf` is the last name.
// -1 (errno set; ELOOP or ENOTDIR where a link stood) when it cannot be reached.
int openParentBeneath(int folderFd, const std::string& relative, std::string& leaf);

} // namespace jiaoyan
