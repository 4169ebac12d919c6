/*
 * Turns single lines of checksum lists into ChecksumLine values, and escapes or unescapes the
 * names they carry. parsedLine holds the order of tries: a bare digest, then the tagged "ALGO
 * (name) = HASH" form, then the coreutils form, then OpenSSL's or SFV's as the Forms flags allow.
 * parseChecksumLine and parsePastedLine differ only in the flags they pass and in trimming the
 * line first. escapedName writes names with backslash escapes whose extent NameEscapes chooses,
 * while unescapedName reads back only "\\", "\n" and "\r". utf8CharacterAt decodes one UTF-8
 * character, which the format-character escape needs.
 */
#include "ChecksumLine.h"

#include "AsciiText.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <iterator>
#include <utility>

namespace jiaoyan {
namespace {

// The forms a line may take beyond coreutils' and BSD's.
struct Forms {
    bool bare = false;   // a digest alone
    bool sfv = false;    // "name CRC32"
    bool pasted = false; // OpenSSL's, and untagged digests of every length of the table
};

// "ALGO (name) = HASH"
std::optional<ChecksumLine> taggedLine(std::string_view line, bool escaped) {
    // The first " (" and the last ") = " bound the name, so a name holding ") = " still ends at
    // the last one and its digest is what follows.
    const std::size_t open = line.find(" (");
    const std::size_t close = line.rfind(") = ");
    if (open == std::string_view::npos || close == std::string_view::npos || close < open + 2)
        return std::nullopt;
    const std::optional<DigestKind> kind = algorithmNamed(line.substr(0, open));
    std::string_view digest = line.substr(close + 4);
    // The digest must have exactly the hex length of the algorithm the tag names, so a tagged size
    // line such as "SIZE (f) = 123" is rejected.
    if (!kind || !isHex(digest) || digest.size() != algorithmOf(*kind).hexLength)
        return std::nullopt;
    std::string_view rawName = line.substr(open + 2, close - open - 2);
    std::optional<std::string> name = escaped ? unescapedName(rawName) : std::string(rawName);
    if (!name || name->empty())
        return std::nullopt;
    return ChecksumLine{ChecksumLine::Form::Tagged, kind, std::string(digest), std::move(*name), false};
}

// "TAG(name)= HASH", as openssl dgst writes it (its names are never escaped).
std::optional<ChecksumLine> opensslLine(std::string_view line) {
    const std::size_t open = line.find('(');
    const std::size_t close = line.rfind(")= ");
    // A close at open + 1 would leave an empty name, so it is rejected here rather than after
    // extraction.
    if (open == std::string_view::npos || close == std::string_view::npos || close <= open + 1)
        return std::nullopt;
    const std::optional<DigestKind> kind = algorithmNamed(line.substr(0, open));
    std::string_view digest = line.substr(close + 3);
    if (!kind || !isHex(digest) || digest.size() != algorithmOf(*kind).hexLength)
        return std::nullopt;
    return ChecksumLine{ChecksumLine::Form::Tagged, kind, std::string(digest),
                        std::string(line.substr(open + 1, close - open - 1)), false};
}

// "HASH  name", "HASH *name"; with `pasted` a digest of any length of the table, else
// of the six's, and also "HASH name" and "HASH<tab>name" as sha256sum -c reads them.
std::optional<ChecksumLine> coreutilsLine(std::string_view line, bool escaped, bool pasted) {
    // end counts the leading hex digits, which must make up a digest length the table knows.
    std::size_t end = 0;
    while (end < line.size() && std::isxdigit(static_cast<unsigned char>(line[end])))
        ++end;
    const bool digestLength = pasted ? firstOfLength(end).has_value() : algorithmOfLength(end).has_value();
    // At least a separator and one more character must follow the digest.
    if (!digestLength || end + 1 >= line.size())
        return std::nullopt;
    const bool separator = line[end] == ' ' || (pasted && line[end] == '\t');
    // The two-character separator counts only when a name follows it. With a 64-digit digest and "
    // x" (length 66), end + 2 is 66, so there is no indicator; the line is then accepted as one
    // blank only when pasted.
    const bool indicator = separator && end + 2 < line.size() && (line[end + 1] == ' ' || line[end + 1] == '*');
    const bool oneBlank = pasted && separator && !indicator;
    if (!indicator && !oneBlank)
        return std::nullopt;
    std::string_view rawName = line.substr(end + (indicator ? 2 : 1));
    std::optional<std::string> name = escaped ? unescapedName(rawName) : std::string(rawName);
    if (!name || name->empty())
        return std::nullopt;
    // The kind is left open because one digest length can fit more than one algorithm; a '*'
    // indicator marks the entry binary.
    return ChecksumLine{ChecksumLine::Form::Coreutils, std::nullopt, std::string(line.substr(0, end)), std::move(*name),
                        indicator && line[end + 1] == '*'};
}

// "name CRC32": the last blank-separated field is eight hex digits.
std::optional<ChecksumLine> sfvLine(std::string_view line) {
    // The last blank or tab splits "file.bin   1a2b3c4d" into "file.bin", once trailing blanks are
    // trimmed, and an eight-digit CRC32.
    const std::size_t blank = line.find_last_of(" \t");
    if (blank == std::string_view::npos)
        return std::nullopt;
    std::string_view digest = line.substr(blank + 1);
    const std::string_view name = trimmedEnd(line.substr(0, blank), " \t");
    if (name.empty() || digest.size() != 8 || !isHex(digest))
        return std::nullopt;
    return ChecksumLine{ChecksumLine::Form::Sfv, DigestKind::Crc32, std::string(digest), std::string(name), false};
}

} // namespace

std::string listDigest(DigestKind kind, const std::string& text) {
    // An empty text for a CRC32 stands as "00000000"; every other kind, and any non-empty text, is
    // returned unchanged.
    return kind == DigestKind::Crc32 && text.empty() ? std::string("00000000") : text;
}

bool isHex(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
}

bool isCommentOrBlank(std::string_view line) {
    line = trimmed(line);
    // Leading blanks before '#' still make a comment.
    return line.empty() || line.front() == '#';
}

bool looksLikeALineFor(std::string_view line, std::string_view name) {
    if (name.empty())
        return false;
    // longest is the longest run of hex digits anywhere in the line.
    std::size_t run = 0, longest = 0;
    for (char c : line) {
        run = std::isxdigit(static_cast<unsigned char>(c)) ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    if (longest < 32) // a size ("SIZE (name) = 73400320") is no digest
        return false;
    line = trimmedEnd(line);
    const auto after = [&](std::size_t at, std::string_view characters) {
        return at > 0 && characters.find(line[at - 1]) != std::string_view::npos;
    };
    // The name may end the line after a blank, tab, '*' or '/'. Requiring the line to be longer
    // than the name ensures a character precedes it to test.
    if (line.size() > name.size() && line.ends_with(name) && after(line.size() - name.size(), " \t*/"))
        return true;
    // Otherwise an occurrence after '(' or '/' and directly followed by ')' counts, as in a tagged
    // line "SHA256 (dir/f.txt) = ...".
    for (std::size_t at = line.find(name); at != std::string_view::npos; at = line.find(name, at + 1))
        if (after(at, "(/") && at + name.size() < line.size() && line[at + name.size()] == ')')
            return true;
    return false;
}

namespace {

std::optional<ChecksumLine> parsedLine(std::string_view line, Forms forms) {
    // One trailing '\r' from a CRLF list is dropped.
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    std::string_view bare = trimmed(line);
    // The bare test uses a copy trimmed at both ends, before leading blanks are stripped from line
    // itself.
    if (forms.bare && isHex(bare) && !bare.empty())
        return ChecksumLine{ChecksumLine::Form::Bare, std::nullopt, std::string(bare), {}, false};
    // Leading blanks are allowed before a line, as coreutils allows them.
    while (!line.empty() && isBlank(line.front()))
        line.remove_prefix(1);
    // A leading backslash marks the name as escaped and is removed before any form is tried.
    const bool escaped = !line.empty() && line.front() == '\\';
    if (escaped)
        line.remove_prefix(1);
    if (auto tagged = taggedLine(line, escaped))
        return tagged;
    if (auto plain = coreutilsLine(line, escaped, forms.pasted))
        return plain;
    // In pasted mode, OpenSSL's form is the last try; its result is returned even when empty, so
    // SFV is never reached there.
    if (forms.pasted && !escaped)
        return opensslLine(line);
    // Lines starting with ';' are SFV comments, and escaped lines never take the SFV form.
    if (forms.sfv && !escaped && !line.empty() && line.front() != ';')
        return sfvLine(trimmed(line));
    return std::nullopt;
}

} // namespace

std::optional<ChecksumLine> parseChecksumLine(std::string_view line, bool bareAllowed, bool sfvAllowed) {
    // Pasted forms are off, and the line is not trimmed, so blanks after a name stay part of it.
    return parsedLine(line, {bareAllowed, sfvAllowed, false});
}

std::optional<ChecksumLine> parsePastedLine(std::string_view line) {
    // Blanks after a pasted line are the copy's, after a name too ("HASH  f.txt "
    // names "f.txt"); a list file keeps them in the name, as coreutils does.
    return parsedLine(trimmed(line), {true, false, true});
}

std::optional<std::string> unescapedName(std::string_view name) {
    std::string out;
    // Any escape other than "\\", "\n" or "\r", or a lone backslash at the end, makes the whole
    // name invalid; each line parser then rejects the line.
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (name[i] != '\\') {
            out += name[i];
            continue;
        }
        if (++i == name.size())
            return std::nullopt;
        switch (name[i]) {
        case '\\': out += '\\'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        default: return std::nullopt;
        }
    }
    return out;
}

std::size_t utf8CharacterAt(std::string_view text, std::size_t i, char32_t& point) {
    const auto b = static_cast<unsigned char>(text[i]);
    // n is the sequence length its lead byte announces. 0xC0, 0xC1, 0xF5 and above and lone
    // continuation bytes give 0, and so does a sequence running past the end.
    const std::size_t n = b < 0x80 ? 1 : b >= 0xC2 && b <= 0xDF ? 2 : b >= 0xE0 && b <= 0xEF ? 3 : b >= 0xF0 && b <= 0xF4 ? 4 : 0;
    if (n == 0 || i + n > text.size())
        return 0;
    // 0x7F >> n keeps the payload bits of the lead byte. For "é" (C3 A9): 0xC3 & 0x1F = 3, then (3
    // << 6) | 0x29 = 0xE9, and the function returns 2.
    point = n == 1 ? b : b & (0x7F >> n);
    for (std::size_t k = 1; k < n; ++k) {
        const auto t = static_cast<unsigned char>(text[i + k]);
        if ((t & 0xC0) != 0x80)
            return 0;
        point = (point << 6) | (t & 0x3F);
    }
    constexpr char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    // Overlong forms (below least[n]), surrogates and values above U+10FFFF are rejected.
    if (point < least[n] || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF))
        return 0;
    return n;
}

namespace {

// Unicode's format characters (general category Cf, Unicode 15): invisible, and some
// of them reorder or hide the text around them.
bool isFormatCharacter(char32_t c) {
    static constexpr std::pair<char32_t, char32_t> kRanges[] = {
        {0x00AD, 0x00AD},   {0x0600, 0x0605},   {0x061C, 0x061C},   {0x06DD, 0x06DD},   {0x070F, 0x070F},
        {0x0890, 0x0891},   {0x08E2, 0x08E2},   {0x180E, 0x180E},   {0x200B, 0x200F},   {0x202A, 0x202E},
        {0x2060, 0x2064},   {0x2066, 0x206F},   {0xFEFF, 0xFEFF},   {0xFFF9, 0xFFFB},   {0x110BD, 0x110BD},
        {0x110CD, 0x110CD}, {0x13430, 0x1343F}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A}, {0xE0001, 0xE0001},
        {0xE0020, 0xE007F},
    };
    // Each pair is an inclusive range, scanned in turn.
    return std::any_of(std::begin(kRanges), std::end(kRanges),
                       [c](const auto& range) { return c >= range.first && c <= range.second; });
}

// The length of the escaped character at `name[i]` (0 when it is none), and its escape.
std::size_t escapeAt(std::string_view name, std::size_t i, NameEscapes which, std::string& escape) {
    const auto c = static_cast<unsigned char>(name[i]);
    // Line breaks are escaped in every mode, LineBreaks included.
    if (c == '\n' || c == '\r') {
        escape = c == '\n' ? "\\n" : "\\r";
        return 1;
    }
    if (which == NameEscapes::LineBreaks)
        return 0;
    static const char* named[] = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "\\a",
                                  "\\b",   "\\t",   nullptr, "\\v",   "\\f"};
    char text[12];
    // Controls and DEL become three octal digits unless they have a named escape: 0x09 gives "\t",
    // 0x01 gives "\001" and 0x7F gives "\177".
    if (c < 0x20 || c == 0x7F) {
        std::snprintf(text, sizeof text, "\\%03o", c);
        escape = c < 13 && named[c] ? named[c] : text;
        return 1;
    }
    // UTF-8 for U+0080..U+009F, U+2028 and U+2029.
    const auto next = [&](std::size_t k) { return i + k < name.size() ? static_cast<unsigned char>(name[i + k]) : 0; };
    if (c == 0xC2 && next(1) >= 0x80 && next(1) <= 0x9F) {
        std::snprintf(text, sizeof text, "\\u%04X", next(1));
        escape = text;
        return 2;
    }
    if (c == 0xE2 && next(1) == 0x80 && (next(2) == 0xA8 || next(2) == 0xA9)) {
        escape = next(2) == 0xA8 ? "\\u2028" : "\\u2029";
        return 3;
    }
    if (which != NameEscapes::ControlsAndFormats)
        return 0;
    char32_t point = 0;
    // Bytes that do not start valid UTF-8 are copied as they are.
    const std::size_t length = utf8CharacterAt(name, i, point);
    if (length == 0 || !isFormatCharacter(point))
        return 0;
    // Points beyond U+FFFF take eight digits, such as "\U000E0001", which still fits the 12-byte
    // buffer.
    std::snprintf(text, sizeof text, point > 0xFFFF ? "\\U%08X" : "\\u%04X", static_cast<unsigned>(point));
    escape = text;
    return length;
}

} // namespace

std::string escapedName(std::string_view name, bool& escaped, NameEscapes which) {
    std::string escape;
    escaped = false;
    // The first pass only decides whether anything needs escaping. A backslash alone triggers it
    // only in LineBreaks mode; otherwise such a name is returned unchanged with its backslashes
    // single.
    for (std::size_t i = 0; i < name.size() && !escaped; ++i)
        escaped = escapeAt(name, i, which, escape) > 0 || (which == NameEscapes::LineBreaks && name[i] == '\\');
    if (!escaped)
        return std::string(name);
    std::string out;
    out.reserve(name.size() + 16);
    for (std::size_t i = 0; i < name.size();) {
        if (const std::size_t n = escapeAt(name, i, which, escape)) {
            out += escape;
            i += n;
        } else {
            // Once escaping, every backslash is doubled so that unescapedName reads it back as
            // one.
            out += name[i] == '\\' ? "\\\\" : std::string_view(&name[i], 1);
            ++i;
        }
    }
    return out;
}

bool disguisesName(std::string_view written, std::string_view name) {
    // written must be longer than name and begin with it. "f.txt  " disguises "f.txt" when
    // trimmedEnd drops the rest, while "f.txt" itself does not.
    if (written.size() <= name.size() || written.substr(0, name.size()) != name)
        return false;
    return trimmedEnd(written.substr(name.size())).empty();
}

bool namesOrDisguises(std::string_view written, std::string_view name) {
    return written == name || disguisesName(written, name);
}

} // namespace jiaoyan
