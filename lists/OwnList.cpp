#include "OwnList.h"

#include "FilePaths.h"
#include "Hex.h"
#include "SignatureNames.h"

#include <algorithm>

namespace jiaoyan {

std::optional<DigestKind> algorithmOfOwnListEnding(std::string_view ending) {
    if (ending.size() < 2 || ending.front() != '.')
        return std::nullopt;
    if (const std::optional<DigestKind> listed = algorithmOfListName(std::string("x") + std::string(ending));
        listed && isListEnding(ending))
        return listed; // .b2, .xxh64, .xxh3, .xxh128
    std::string name = asciiLower(std::string(ending.substr(1)));
    for (std::string_view tail : {"sums", "sum"})
        if (name.size() > tail.size() && name.ends_with(tail)) {
            name.resize(name.size() - tail.size());
            break;
        }
    if (name == "md2")
        return std::nullopt; // no publisher writes it, and its digits read as MD5's
    return algorithmNamed(name);
}

std::optional<ListEntry> bareDigestEntry(const std::string& listPath, std::string_view text) {
    std::string listName = fileNameOf(listPath);
    // Clearsigned under a signature's name (app.iso.sha256.asc), it is still app.iso's.
    if (std::string signedName = signedNameOf(listName); !signedName.empty())
        listName = std::move(signedName);
    const std::size_t dot = listName.rfind('.');
    if (dot == std::string::npos || dot == 0)
        return std::nullopt;
    const std::optional<DigestKind> kind = algorithmOfOwnListEnding(std::string_view(listName).substr(dot));
    if (!kind)
        return std::nullopt;
    const std::size_t end = text.find_last_not_of(" \t\r\n");
    const std::string_view digest = end == std::string_view::npos ? std::string_view{} : text.substr(0, end + 1);
    const bool hex = std::all_of(digest.begin(), digest.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    });
    if (!isDigestLength(*kind, digest.size()) || !hex)
        return std::nullopt;
    ListEntry entry;
    entry.lineNumber = 1;
    entry.name = listName.substr(0, dot);
    entry.kind = *kind;
    entry.digest = std::string(digest);
    return entry;
}

} // namespace jiaoyan
