/*
 * Finds rows of kAlgorithms by name or by hex length and returns the first matching kind, or
 * nothing. The table's row order settles every tie.
 */
#include "Algorithms.h"

#include "AsciiText.h"

#include <algorithm>

namespace jiaoyan {

// Tries the main name, then both other spellings, all in any ASCII case, and skips null slots;
// "sha2-256" finds SHA256 by its second spelling.
std::optional<DigestKind> algorithmNamed(std::string_view name) {
    for (const Algorithm& a : kAlgorithms) {
        if (sameIgnoringCase(name, a.name))
            return a.kind;
        for (const char* other : a.otherNames)
            if (other && sameIgnoringCase(name, other))
                return a.kind;
    }
    return std::nullopt;
}

std::optional<DigestKind> algorithmOfLength(std::size_t digits, bool preferMd2) {
    // This test comes first because MD2 comes before MD5 in the table, so the loop would find MD2
    // for 32 digits.
    if (digits == algorithmOf(DigestKind::Md5).hexLength)
        return preferMd2 ? DigestKind::Md2 : DigestKind::Md5;
    // Only the window's six rows are searched, so 64 digits give SHA256 and never SM3.
    for (std::size_t i = 0; i < kDigestCount; ++i)
        if (kAlgorithms[i].hexLength == digits)
            return kAlgorithms[i].kind;
    return std::nullopt;
}

std::optional<DigestKind> firstOfLength(std::size_t digits, std::optional<ListTool> tool) {
    // With no tool, 64 digits give SHA256. With ListTool::Xxhsum, 16 digits give XXH64, because it
    // comes before XXH3.
    for (const Algorithm& a : kAlgorithms)
        if (a.hexLength == digits && (!tool || a.tool == *tool))
            return a.kind;
    return std::nullopt;
}

} // namespace jiaoyan
