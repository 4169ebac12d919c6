#include "FilePaths.h"

#include <sys/stat.h>

namespace jiaoyan {

std::string fileNameOf(const std::string& path) {
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::int64_t kilobytes(std::int64_t bytes) { return bytes / 1024 + (bytes % 1024 != 0 ? 1 : 0); }

std::int64_t fileSizeKb(const std::string& path) {
    struct stat st {};
    if (path.empty() || path.back() == '/' || path.find('\0') != std::string::npos ||
        ::stat(path.c_str(), &st) != 0)
        return -1;
    if (S_ISDIR(st.st_mode))
        return 0;
    return kilobytes(static_cast<std::int64_t>(st.st_size));
}

std::uint64_t regularFileBytes(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? static_cast<std::uint64_t>(st.st_size) : 0;
}

} // namespace jiaoyan
