#pragma once
// A downloaded file's text, a list's or a signature's, read up to a cap. The size a file
// reports is no bound: a kernel file reports none and may never end, a file being
// written grows while it is read. The reads stop once the cap and one byte past it
// have come, whatever the file says of itself.
#include <cstdint>
#include <string>

namespace jiaoyan {

// Why a file of a kernel filesystem is not read as a list or a signature: a catalog row.
inline constexpr const char* kKernelFileText =
    "a file of a kernel filesystem (proc, sysfs and the like), never a checksum list or a signature";

class CappedReader {
public:
    // Reads `fd` (not owned) from where it stands, `cap` bytes at most without refusing.
    CappedReader(int fd, std::uint64_t cap) : m_fd(fd), m_cap(cap) {}

    // Appends to `text` what one read gives; false at the end, past the cap or on a failure.
    bool readSome(std::string& text);
    // Appends all the rest; true when it ended within the cap.
    bool readAll(std::string& text);
    // More than the cap came.
    bool tooLarge() const { return m_count > m_cap; }
    // The errno of a read that failed, else 0.
    int error() const { return m_error; }
    // Counts again from nothing, the file read again from its start.
    void restart();

    // Whether the open file lies on a filesystem the kernel makes up (proc, sysfs, debugfs,
    // tracefs, cgroup, securityfs): judged on the file opened, which a link or a bind
    // mount does not disguise as a path would.
    static bool onKernelFilesystem(int fd);

private:
    int m_fd;
    std::uint64_t m_cap;
    std::uint64_t m_count = 0;
    int m_error = 0;
};

} // namespace jiaoyan
