#include "Algorithms.h"

#include <algorithm>
#include <cctype>

namespace jiaoyan {
namespace {

bool sameIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
           });
}

} // namespace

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
    if (digits == algorithmOf(DigestKind::Md5).hexLength)
        return preferMd2 ? DigestKind::Md2 : DigestKind::Md5;
    for (std::size_t i = 0; i < kDigestCount; ++i)
        if (kAlgorithms[i].hexLength == digits)
            return kAlgorithms[i].kind;
    return std::nullopt;
}

std::optional<DigestKind> firstOfLength(std::size_t digits, std::optional<ListTool> tool) {
    for (const Algorithm& a : kAlgorithms)
        if (a.hexLength == digits && (!tool || a.tool == *tool))
            return a.kind;
    return std::nullopt;
}

namespace {

// Whether `name` is one of a row's list names: ending in it when it starts with "."
// ("x.xxh128"), otherwise the name's part before its first "." ("b2sums.txt", "B2SUMS").
bool namesAListOf(const Algorithm& a, std::string_view name, bool endings = true) {
    const std::string_view stem = name.substr(0, name.find('.'));
    for (const char* listName : a.listNames) {
        if (!listName)
            continue;
        const std::string_view wanted(listName);
        const bool suffix = wanted.front() == '.';
        if (suffix && !endings)
            continue;
        if (suffix ? name.size() > wanted.size() && sameIgnoringCase(name.substr(name.size() - wanted.size()), wanted)
                   : sameIgnoringCase(stem, wanted))
            return true;
    }
    return false;
}

} // namespace

std::optional<DigestKind> algorithmOfListName(const std::string& fileName, std::size_t digits) {
    for (const Algorithm& a : kAlgorithms)
        if (a.hexLength == digits && namesAListOf(a, fileName))
            return a.kind;
    return std::nullopt;
}

std::optional<DigestKind> algorithmOfListName(std::string_view fileName) {
    // An ending says more than a start: "b2sums.xxh64" is an xxhsum list.
    for (const Algorithm& a : kAlgorithms)
        if (namesAListOf(a, fileName) && !namesAListOf(a, fileName, false))
            return a.kind;
    for (const Algorithm& a : kAlgorithms)
        if (namesAListOf(a, fileName))
            return a.kind;
    return std::nullopt;
}

bool namedAsAlgorithmList(std::string_view fileName, bool endings) {
    return std::any_of(kAlgorithms.begin(), kAlgorithms.end(),
                       [&](const Algorithm& a) { return namesAListOf(a, fileName, endings); });
}

ListTool listToolOfName(std::string_view fileName) {
    const std::optional<DigestKind> kind = algorithmOfListName(fileName);
    return kind ? algorithmOf(*kind).tool : ListTool::Coreutils;
}

bool isListEnding(std::string_view ending) {
    for (const Algorithm& a : kAlgorithms)
        for (const char* listName : a.listNames)
            if (listName && listName[0] == '.' && sameIgnoringCase(ending, listName))
                return true;
    return false;
}

} // namespace jiaoyan
