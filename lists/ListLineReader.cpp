#include "ListLineReader.h"

#include "AsciiText.h"
#include "FilePaths.h"
#include "Hex.h"
#include "ListNames.h"

#include <cctype>

namespace jiaoyan {
namespace {

bool isTagCharacter(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-'; }

// The row a tag names, spelt exactly as the tools write it.
const Algorithm* algorithmTagged(std::string_view tag) {
    for (const Algorithm& a : kAlgorithms)
        if (tag == a.name || (a.otherTag && tag == a.otherTag))
            return &a;
    return nullptr;
}

// "=" and the digest after a name's ")", blanks around the "=" optional.
std::string_view digestAfterName(std::string_view rest) {
    while (!rest.empty() && isBlank(rest.front()))
        rest.remove_prefix(1);
    if (rest.empty() || rest.front() != '=')
        return {};
    rest.remove_prefix(1);
    while (!rest.empty() && isBlank(rest.front()))
        rest.remove_prefix(1);
    return rest;
}

std::optional<std::string> nameAsWritten(std::string_view written, bool escaped) {
    return escaped ? unescapedName(written) : std::optional<std::string>(std::string(written));
}

// The row whose tag without its length starts `line`, as b2sum reads its tag: its name
// and any one character after it but "-" (a length follows) and "(".
const Algorithm* bareTagOfLength(std::string_view line, std::string_view& rest) {
    for (const Algorithm& a : kAlgorithms)
        if (a.otherTag && line.starts_with(a.name)) {
            rest = line.substr(std::string_view(a.name).size());
            if (!rest.empty() && rest.front() == '-')
                return nullptr;
            if (!rest.empty() && rest.front() != '(')
                rest.remove_prefix(1);
            return &a;
        }
    return nullptr;
}

// "BLAKE2b-N": BLAKE2b of N bits, N a multiple of 8 up to 512, as b2sum -l N tags it.
// Its digits, or 0 for any other tag.
std::size_t blake2bTagDigits(std::string_view line, std::string_view& rest) {
    constexpr std::string_view prefix = "BLAKE2b-";
    if (!line.starts_with(prefix))
        return 0;
    std::size_t end = prefix.size(), bits = 0;
    while (end < line.size() && std::isdigit(static_cast<unsigned char>(line[end])) && bits <= 512)
        bits = bits * 10 + static_cast<std::size_t>(line[end++] - '0');
    if (end == prefix.size() || bits % 4 != 0 || !isDigestLength(DigestKind::Blake2b, bits / 4))
        return 0;
    rest = line.substr(end);
    return bits / 4;
}

// "ALGO (name) = HASH", blanks around the name's parentheses and the "=" optional;
// the name ends at the last ")". Nothing for a line of another form.
std::optional<ChecksumLine> tagged(std::string_view line, bool escaped) {
    std::string_view rest;
    std::size_t digits = blake2bTagDigits(line, rest);
    const Algorithm* algorithm = digits ? &algorithmOf(DigestKind::Blake2b) : bareTagOfLength(line, rest);
    if (!algorithm) {
        std::size_t tagEnd = 0;
        while (tagEnd < line.size() && isTagCharacter(line[tagEnd]))
            ++tagEnd;
        algorithm = algorithmTagged(line.substr(0, tagEnd));
        rest = line.substr(tagEnd);
    }
    if (!algorithm)
        return std::nullopt;
    if (!digits)
        digits = algorithm->hexLength;
    if (!rest.empty() && rest.front() == ' ')
        rest.remove_prefix(1);
    if (rest.empty() || rest.front() != '(')
        return std::nullopt;
    rest.remove_prefix(1);
    const std::size_t close = rest.rfind(')');
    if (close == std::string_view::npos)
        return std::nullopt;
    // The digest is read as a C string: it ends at a NUL.
    std::string_view digest = digestAfterName(rest.substr(close + 1));
    digest = digest.substr(0, digest.find('\0'));
    if (!isHex(digest) || digest.size() != digits)
        return std::nullopt;
    std::optional<std::string> name = nameAsWritten(rest.substr(0, close), escaped);
    if (!name)
        return std::nullopt;
    return ChecksumLine{ChecksumLine::Form::Tagged, algorithm->kind, std::string(digest), std::move(*name), false};
}

// The algorithm xxhsum takes a tag for: the row of its family whose name starts it
// ("XXH64_LE", "XXH3_64"), XXH64 for any other tag; none for XXH32, not made here.
std::optional<DigestKind> xxhsumTagKind(std::string_view tag) {
    if (tag.starts_with("XXH32"))
        return std::nullopt;
    for (const Algorithm& a : kAlgorithms)
        if (a.tool == ListTool::Xxhsum && tag.starts_with(a.name))
            return a.kind;
    return DigestKind::Xxh64;
}

// A digest written least significant byte first, in the usual order.
std::string bytesReversed(std::string_view hex) {
    std::string out;
    for (std::size_t i = hex.size(); i >= 2; i -= 2)
        out += hex.substr(i - 2, 2);
    return out;
}

// "TAG (name) = HASH" exactly so, as xxhsum reads it.
std::optional<ChecksumLine> xxhsumTagged(std::string_view line, bool escaped) {
    const std::size_t firstSpace = line.find(' ');
    const std::size_t lastSpace = line.rfind(' ');
    if (firstSpace == std::string_view::npos || firstSpace + 1 >= line.size() || line[firstSpace + 1] != '(' ||
        lastSpace < firstSpace + 5 || line.substr(lastSpace - 3, 3) != ") =")
        return std::nullopt;
    const std::string_view tag = line.substr(0, firstSpace);
    const std::optional<DigestKind> kind = xxhsumTagKind(tag);
    const std::string_view digest = line.substr(lastSpace + 1);
    if (!kind || digest.size() != algorithmOf(*kind).hexLength || !isHex(digest))
        return std::nullopt;
    std::optional<std::string> name =
        nameAsWritten(line.substr(firstSpace + 2, lastSpace - firstSpace - 5), escaped);
    if (!name)
        return std::nullopt;
    const bool littleEndian = tag.find("_LE") != std::string_view::npos;
    return ChecksumLine{ChecksumLine::Form::Tagged, kind, littleEndian ? bytesReversed(digest) : std::string(digest),
                        std::move(*name), false};
}

} // namespace

std::size_t blake2bBytesOf(DigestKind kind, std::string_view digest) {
    return kind == DigestKind::Blake2b && isDigestLength(kind, digest.size())
               ? digest.size() / 2
               : algorithmOf(DigestKind::Blake2b).hexLength / 2;
}

ListOrigin ListOrigin::of(const std::string& listPath) {
    const std::string name = fileNameOf(listPath);
    const bool sfv = namedAsSfv(name);
    if (listPath == "-")
        return {sfv, true, {}, ListTool::Coreutils};
    return {sfv, false, name, listToolOfName(name)};
}

bool ListLineReader::readsAsXxhsum(const ListOrigin& origin) const {
    return (m_preferred ? algorithmOf(*m_preferred).tool : origin.tool) == ListTool::Xxhsum;
}

bool ListLineReader::readsAsB2sum(const ListOrigin& origin) const {
    return m_preferred ? m_preferred == DigestKind::Blake2b
                       : algorithmOfListName(origin.fileName) == std::optional(DigestKind::Blake2b);
}

std::optional<DigestKind> ListLineReader::untaggedKind(std::size_t digits, const ListOrigin& origin) const {
    // b2sum reads a digest of any even length up to 128 digits as BLAKE2b of that length.
    if (readsAsB2sum(origin) && isDigestLength(DigestKind::Blake2b, digits))
        return DigestKind::Blake2b;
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
    if (kind == DigestKind::Blake2b && readsAsB2sum(origin) && line.size() == end + 1 && isBlank(line[end])) {
        // b2sum takes a digest and one blank for an entry of no name, in the one-blank form.
        Form& form = m_forms[indexOf(*kind)];
        if (form == Form::TwoCharacters)
            return std::nullopt;
        form = Form::OneBlank;
        return ChecksumLine{ChecksumLine::Form::Coreutils, kind, std::string(line.substr(0, end)), {}, false};
    }
    if (!kind || line.size() < end + 2 || !isBlank(line[end]))
        return std::nullopt;
    std::size_t start = end + 1;
    bool binary = false;
    Form& form = m_forms[indexOf(*kind)];
    if (line.size() - start == 1 || (line[start] != ' ' && line[start] != '*')) {
        // Eight digits and a word is too like any text to be a CRC-32 line of this form;
        // b2sum reads it as BLAKE2b-32.
        if (form == Form::TwoCharacters || (end == algorithmOf(DigestKind::Crc32).hexLength && kind == DigestKind::Crc32))
            return std::nullopt;
        form = Form::OneBlank;
    } else if (form != Form::OneBlank) {
        form = Form::TwoCharacters;
        binary = line[start] == '*';
        ++start;
    }
    std::optional<std::string> name = nameAsWritten(line.substr(start), escaped);
    if (!name)
        return std::nullopt;
    return ChecksumLine{ChecksumLine::Form::Coreutils, kind, std::string(line.substr(0, end)), std::move(*name),
                        binary};
}

// "HASH" and any one character before the name, or a tag; the line as it is, a carriage
// return and all. A leading backslash is read as the tool's own lists write escaped names.
std::optional<ChecksumLine> ListLineReader::xxhsumLine(std::string_view line, bool escaped,
                                                       const ListOrigin& origin) const {
    const std::size_t firstSpace = line.find(' ');
    if (firstSpace == std::string_view::npos || firstSpace + 1 >= line.size())
        return std::nullopt;
    if (line[firstSpace + 1] == '(')
        return xxhsumTagged(line, escaped);
    const std::string_view digest = line.substr(0, firstSpace);
    if (!isHex(digest))
        return std::nullopt;
    std::optional<DigestKind> kind = untaggedKind(digest.size(), origin);
    // A length is read as one of xxhsum's own, unless --algo or the list's name says otherwise.
    if (!kind || (algorithmOf(*kind).tool != ListTool::Xxhsum && kind != m_preferred))
        kind = firstOfLength(digest.size(), ListTool::Xxhsum);
    std::optional<std::string> name = nameAsWritten(line.substr(firstSpace + 2), escaped);
    if (!kind || !name)
        return std::nullopt;
    return ChecksumLine{ChecksumLine::Form::Coreutils, kind, std::string(digest), std::move(*name), false};
}

ListLineReader::Read ListLineReader::read(std::string_view line, const ListOrigin& origin, ListEntry& entry,
                                          bool lineBroken) {
    const bool xxhsum = readsAsXxhsum(origin);
    if (xxhsum && line.size() > kXxhsumLongestLine + (lineBroken ? 0 : 1))
        return Read::TooLong;
    if (xxhsum)
        line = line.substr(0, line.find('\0'));
    if (!xxhsum) {
        if (!line.empty() && line.front() == '#')
            return Read::Skipped;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.empty() || (origin.sfv && line.front() == ';'))
            return Read::Skipped;
    }
    std::string_view rest = line;
    while (!xxhsum && !rest.empty() && isBlank(rest.front()))
        rest.remove_prefix(1);
    const bool escaped = !rest.empty() && rest.front() == '\\';
    if (escaped)
        rest.remove_prefix(1);
    std::optional<ChecksumLine> parsed;
    if (xxhsum) {
        parsed = xxhsumLine(rest, escaped, origin);
    } else {
        if (rest.starts_with("XXH"))
            parsed = xxhsumTagged(rest, escaped);
        else
            parsed = tagged(rest, escaped);
        if (!parsed)
            parsed = untagged(rest, escaped, origin);
    }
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
    if (origin.standardInput && parsed->name == "-" && !xxhsum)
        return Read::Malformed;
    const std::optional<DigestKind> kind = parsed->algorithm;
    if (!kind)
        return Read::Malformed;
    entry.name = std::move(parsed->name);
    entry.kind = *kind;
    entry.digest = std::move(parsed->digest);
    entry.dashIsAFile = xxhsum;
    return Read::Entry;
}

} // namespace jiaoyan
