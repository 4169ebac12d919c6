/*
 * Reads one line of a checksum list into an entry. It accepts the tagged form, the untagged
 * digest-then-name form and, for .sfv lists, the form parseChecksumLine knows. read drops
 * comments, a trailing CR and leading blanks, and takes a leading backslash to mean the name is
 * escaped. It then tries each form in that order. ListLineReader keeps state per digest length in
 * m_forms: once a list has used one untagged layout for a length, the other layout of that length
 * is refused.
 */
#include "ListLineReader.h"

#include "FileReport.h"
#include "Hex.h"

#include <cctype>

namespace jiaoyan {
namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// The cast to unsigned char is needed because passing a negative char to isalnum is undefined.
bool isTagCharacter(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-'; }

// The algorithm a tag names, spelt exactly as the tools write it.
std::optional<DigestKind> algorithmTagged(std::string_view tag) {
    // The match is case-sensitive: a tag must equal the algorithm's name or its other tag exactly.
    for (const Algorithm& a : kAlgorithms)
        if (tag == a.name || (a.otherTag && tag == a.otherTag))
            return a.kind;
    return std::nullopt;
}

// "ALGO (name) = HASH", blanks around the name's parentheses and the "=" optional;
// the name ends at the last ")".
std::optional<ChecksumLine> tagged(std::string_view line, bool escaped) {
    std::size_t tagEnd = 0;
    while (tagEnd < line.size() && isTagCharacter(line[tagEnd]))
        ++tagEnd;
    const std::optional<DigestKind> kind = algorithmTagged(line.substr(0, tagEnd));
    if (!kind)
        return std::nullopt;
    std::string_view rest = line.substr(tagEnd);
    // At most one space may stand between the tag and the opening parenthesis.
    if (!rest.empty() && rest.front() == ' ')
        rest.remove_prefix(1);
    if (rest.empty() || rest.front() != '(')
        return std::nullopt;
    rest.remove_prefix(1);
    // The last ")" closes the name, so a name holding parentheses survives: in "MD5 (a)b) = …" the
    // name is "a)b".
    const std::size_t close = rest.rfind(')');
    if (close == std::string_view::npos)
        return std::nullopt;
    std::string_view digest = rest.substr(close + 1);
    while (!digest.empty() && isBlank(digest.front()))
        digest.remove_prefix(1);
    if (digest.empty() || digest.front() != '=')
        return std::nullopt;
    digest.remove_prefix(1);
    while (!digest.empty() && isBlank(digest.front()))
        digest.remove_prefix(1);
    // The digest must be hex of exactly the algorithm's length, with nothing after it.
    if (!isHex(digest) || digest.size() != algorithmOf(*kind).hexLength)
        return std::nullopt;
    std::optional<std::string> name =
        escaped ? unescapedName(rest.substr(0, close)) : std::string(rest.substr(0, close));
    if (!name)
        return std::nullopt;
    return ChecksumLine{ChecksumLine::Form::Tagged, kind, std::string(digest), std::move(*name), false};
}

} // namespace

ListOrigin ListOrigin::of(const std::string& listPath) {
    const std::string name = fileNameOf(listPath);
    // The .sfv ending is matched without regard to case; a list read from standard input ("-")
    // gets no file name.
    const bool sfv = name.size() >= 4 && asciiLower(name.substr(name.size() - 4)) == ".sfv";
    return {sfv, listPath == "-", listPath == "-" ? std::string() : name};
}

ListLineReader::Form& ListLineReader::formOfLength(std::size_t digits) {
    // Algorithms of one digest length share a single form record, the one of the first algorithm
    // of that length.
    return m_forms[indexOf(*firstOfLength(digits))]; // a length untagged() has found an algorithm's
}

// A preferred algorithm wins when its length fits, then one the list's name suggests, then
// whatever the length alone names.
std::optional<DigestKind> ListLineReader::untaggedKind(std::size_t digits, const ListOrigin& origin) const {
    if (m_preferred && algorithmOf(*m_preferred).hexLength == digits)
        return m_preferred;
    if (auto named = algorithmOfListName(origin.fileName, digits))
        return named;
    return algorithmOfLength(digits);
}

// "HASH  name", "HASH *name", or with one blank ("HASH name", "HASH\tname").
std::optional<ChecksumLine> ListLineReader::untagged(std::string_view line, bool escaped, const ListOrigin& origin) {
    std::size_t end = 0;
    while (end < line.size() && std::isxdigit(static_cast<unsigned char>(line[end])))
        ++end;
    const std::optional<DigestKind> kind = untaggedKind(end, origin);
    // The digits must name an algorithm, be followed directly by a blank, and leave at least one
    // character after that blank.
    if (!kind || line.size() < end + 2 || !isBlank(line[end]))
        return std::nullopt;
    std::size_t start = end + 1;
    bool binary = false;
    Form& form = formOfLength(end);
    // The two layouts exclude each other per length. After "HASH  a.txt" sets TwoCharacters, a
    // later "HASH a.txt" of that length is refused. After a one-blank line, a second blank or a
    // star becomes part of the name.
    if (line.size() - start == 1 || (line[start] != ' ' && line[start] != '*')) {
        // Eight digits and a word is too like any text to be a line of this form.
        if (form == Form::TwoCharacters || end == algorithmOf(DigestKind::Crc32).hexLength)
            return std::nullopt;
        form = Form::OneBlank;
    } else if (form != Form::OneBlank) {
        form = Form::TwoCharacters;
        binary = line[start] == '*';
        ++start;
    }
    std::optional<std::string> name = escaped ? unescapedName(line.substr(start)) : std::string(line.substr(start));
    if (!name)
        return std::nullopt;
    return ChecksumLine{ChecksumLine::Form::Coreutils, kind, std::string(line.substr(0, end)), std::move(*name),
                        binary};
}

ListLineReader::Read ListLineReader::read(std::string_view line, const ListOrigin& origin, ListEntry& entry) {
    // "#" is tested on the raw line, before leading blanks are dropped, so an indented "#" is not
    // skipped as a comment.
    if (!line.empty() && line.front() == '#')
        return Read::Skipped;
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    if (line.empty() || (origin.sfv && line.front() == ';'))
        return Read::Skipped;
    std::string_view rest = line;
    while (!rest.empty() && isBlank(rest.front()))
        rest.remove_prefix(1);
    // A backslash before the tag or digest marks the name as escaped; it is dropped before
    // parsing.
    const bool escaped = !rest.empty() && rest.front() == '\\';
    if (escaped)
        rest.remove_prefix(1);
    std::optional<ChecksumLine> parsed = tagged(rest, escaped);
    if (!parsed)
        parsed = untagged(rest, escaped, origin);
    // The .sfv fallback parses the whole line, including its leading blanks and backslash.
    if (!parsed && origin.sfv)
        parsed = parseChecksumLine(line, false, true);
    if (!parsed)
        return Read::Malformed;
    // A name is read as a C string: it ends at a NUL, and an escaped one may hold none.
    if (const std::size_t nul = parsed->name.find('\0'); nul != std::string::npos) {
        if (escaped)
            return Read::Malformed;
        parsed->name.resize(nul);
    }
    // A list read from standard input cannot name standard input as one of its files.
    if (origin.standardInput && parsed->name == "-")
        return Read::Malformed;
    const std::optional<DigestKind> kind = parsed->algorithm;
    if (!kind)
        return Read::Malformed;
    entry.name = std::move(parsed->name);
    entry.kind = *kind;
    entry.digest = std::move(parsed->digest);
    return Read::Entry;
}

} // namespace jiaoyan
