/*
 * Builds catalog phrases for why a path cannot be read as a regular file, and joins a file's shown
 * name to such a reason.
 */
#include "PathReason.h"

#include <cerrno>

namespace jiaoyan {

Phrase aboutFile(const std::string& file, Phrase reason) {
    return Phrase::row("{file}: {reason}", {{"file", Phrase::verbatim(file)}, {"reason", std::move(reason)}});
}

std::optional<Phrase> whyNotRegular(const struct stat& st) {
    if (S_ISREG(st.st_mode))
        return std::nullopt;
    if (S_ISDIR(st.st_mode))
        return Phrase::systemError(EISDIR);
    return Phrase::row("Not a regular file");
}

// Uses stat, so links are followed; when stat fails, its errno, such as ENOENT, becomes the
// reason.
std::optional<Phrase> whyNotRegular(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return Phrase::systemError(errno);
    return whyNotRegular(st);
}

Phrase noRegularFile() { return Phrase::row("not a regular file"); }

} // namespace jiaoyan
