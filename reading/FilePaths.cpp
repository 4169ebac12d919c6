/*
 * Path helpers that work on the text alone, except the two size queries. Those call stat, which
 * follows symbolic links.
 */
#include "FilePaths.h"

#include <filesystem>
#include <sys/stat.h>

namespace jiaoyan {

std::string fileNameOf(const std::string& path) {
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string_view folderOf(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    // For "/a" the slash is at index 0, so the folder is "/" rather than empty. "a/b" gives "a",
    // and "a" gives an empty view.
    return slash == std::string_view::npos ? std::string_view{} : path.substr(0, slash == 0 ? 1 : slash);
}

bool isNormalAbsolute(std::string_view path) {
    if (path.empty() || path.front() != '/')
        return false;
    if (path.size() == 1)
        return true;
    if (path.back() == '/')
        return false;
    std::size_t start = 1;
    // Splits the path at each "/" after the leading one, and the last part runs to the end. An
    // empty part means "//", as in "/a//b".
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string_view::npos)
            end = path.size();
        const std::string_view part = path.substr(start, end - start);
        if (part.empty() || part == "." || part == "..")
            return false;
        start = end + 1;
    }
    return true;
}

std::string normalAbsolute(std::string_view path) {
    if (isNormalAbsolute(path))
        return std::string(path);
    // The fast path returns a path that is already normal without consulting the current folder.
    // lexically_normal can leave a trailing "/", as for "/a/b/.", so it is stripped, but "/" alone
    // is kept.
    std::string normal = std::filesystem::absolute(std::filesystem::path(path)).lexically_normal().string();
    while (normal.size() > 1 && normal.back() == '/')
        normal.pop_back();
    return normal;
}

// Rounds up: 1024 bytes give 1, 1025 give 2, and 0 gives 0.
std::int64_t kilobytes(std::int64_t bytes) { return bytes / 1024 + (bytes % 1024 != 0 ? 1 : 0); }

std::int64_t fileSizeKb(const std::string& path) {
    struct stat st {};
    // A path containing a NUL would be cut short as a C string, so it is refused like a path that
    // names nothing.
    if (path.empty() || path.back() == '/' || path.find('\0') != std::string::npos ||
        ::stat(path.c_str(), &st) != 0)
        return -1;
    if (S_ISDIR(st.st_mode))
        return 0;
    return kilobytes(static_cast<std::int64_t>(st.st_size));
}

std::uint64_t regularFileBytes(const std::string& path) {
    struct stat st {};
    // stat follows links, so a link to a regular file counts with its target's size.
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? static_cast<std::uint64_t>(st.st_size) : 0;
}

} // namespace jiaoyan
