/*
 * Turns a list whose whole text is one bare hex digest into a single entry. The list's file name,
 * with any signature ending cut off first, gives both the algorithm (from its last ending) and the
 * name of the file the digest is for.
 */
#include "OwnList.h"

#include "AsciiText.h"
#include "FilePaths.h"
#include "ListNames.h"
#include "SignatureNames.h"

#include <algorithm>

namespace jiaoyan {

std::optional<ListEntry> bareDigestEntry(const std::string& listPath, std::string_view text) {
    std::string listName = fileNameOf(listPath);
    // Clearsigned under a signature's name (app.iso.sha256.asc), it is still app.iso's.
    if (std::string signedName = signedNameOf(listName); !signedName.empty())
        listName = std::move(signedName);
    // A dot at position 0 means the name is only an ending, such as ".sha256", which would leave
    // an empty file name, so it is refused.
    const std::size_t dot = listName.rfind('.');
    if (dot == std::string::npos || dot == 0)
        return std::nullopt;
    const std::optional<DigestKind> kind = algorithmOfOwnListEnding(std::string_view(listName).substr(dot));
    if (!kind)
        return std::nullopt;
    // Only the end is trimmed, so leading blanks fail the hex test below.
    const std::string_view digest = trimmedEnd(text, kWhiteSpace);
    const bool hex = std::all_of(digest.begin(), digest.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    });
    if (!isDigestLength(*kind, digest.size()) || !hex)
        return std::nullopt;
    ListEntry entry;
    // The single digest is reported as the list's first line.
    entry.lineNumber = 1;
    entry.name = listName.substr(0, dot);
    entry.kind = *kind;
    entry.digest = std::string(digest);
    return entry;
}

} // namespace jiaoyan
