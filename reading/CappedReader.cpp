/*
 * Reads a descriptor in chunks of at most 64 KiB, counting the bytes, and stops once the count
 * passes the cap, so no more than cap + 1 bytes are ever read. A failed read's errno is kept, and
 * blocks further reads, until restart. onKernelFilesystem recognizes kernel-made files by the
 * filesystem type fstatfs reports.
 */
#include "CappedReader.h"

#include <algorithm>
#include <cerrno>
#include <linux/magic.h>
#include <sys/statfs.h>
#include <unistd.h>

namespace jiaoyan {
namespace {

constexpr std::uint64_t kChunk = 1 << 16;

} // namespace

bool CappedReader::readSome(std::string& text) {
    if (m_error != 0 || tooLarge())
        return false;
    // Never asks for more than cap + 1 − count bytes, so the read that exposes an oversized file
    // takes exactly one byte past the cap: with cap 100 and 90 bytes read, at most 11.
    const std::size_t most = static_cast<std::size_t>(std::min(kChunk, m_cap + 1 - m_count));
    const std::size_t held = text.size();
    text.resize(held + most);
    ssize_t n;
    do
        n = ::read(m_fd, text.data() + held, most);
    while (n < 0 && errno == EINTR);
    // The text is grown before the read and cut back to what arrived. At the end or on a failure
    // it returns to its former size.
    text.resize(held + (n > 0 ? static_cast<std::size_t>(n) : 0));
    if (n < 0)
        m_error = errno;
    m_count += n > 0 ? static_cast<std::uint64_t>(n) : 0;
    // Also false when this very read went past the cap.
    return n > 0 && !tooLarge();
}

bool CappedReader::readAll(std::string& text) {
    while (readSome(text)) {
    }
    // readSome stops alike for the end, the cap and a failure; only the end within the cap counts
    // as success.
    return m_error == 0 && !tooLarge();
}

void CappedReader::restart() {
    m_count = 0;
    m_error = 0;
}

bool CappedReader::onKernelFilesystem(int fd) {
    struct statfs fs {};
    if (::fstatfs(fd, &fs) != 0)
        return false;
    switch (static_cast<unsigned long>(fs.f_type)) {
    case PROC_SUPER_MAGIC:
    case SYSFS_MAGIC:
    case DEBUGFS_MAGIC:
    case TRACEFS_MAGIC:
    case CGROUP_SUPER_MAGIC:
    case CGROUP2_SUPER_MAGIC:
    case SECURITYFS_MAGIC: return true;
    default: return false;
    }
}

} // namespace jiaoyan
