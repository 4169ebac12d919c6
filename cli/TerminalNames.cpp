#include "TerminalNames.h"

#include "ChecksumLine.h"

#include <cstdio>
#include <cstring>
#include <locale.h>
#include <vector>
#include <wctype.h>

namespace jiaoyan::cli {
namespace {

// The characters the C library of a UTF-8 locale calls printable; without such a
// locale, every character past the C1 controls.
bool printable(char32_t c) {
    static const locale_t utf8 = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    return utf8 ? ::iswprint_l(static_cast<wint_t>(c), utf8) != 0 : c >= 0xA0;
}

// Which bytes coreutils writes as escapes: control characters, bytes that are no
// UTF-8 character, and every byte of a character that is not printable.
std::vector<bool> escapedBytes(const std::string& name) {
    std::vector<bool> escaped(name.size());
    for (std::size_t i = 0; i < name.size();) {
        char32_t c = 0;
        const std::size_t n = utf8CharacterAt(name, i, c);
        if (n == 0) {
            escaped[i++] = true;
            continue;
        }
        const bool hidden = c < 0x20 || c == 0x7F || (c >= 0x80 && !printable(c));
        for (std::size_t k = 0; k < n; ++k)
            escaped[i + k] = hidden;
        i += n;
    }
    return escaped;
}

} // namespace

std::string quotedName(const std::string& name) {
    // "=" is special to some shells; "{" and "}" only standing alone; "~" and "#" only first.
    auto special = [&name](unsigned char c, bool first) {
        return std::strchr(" !\"$&'()*;<>=?[\\]^`|:", c) || (first && (c == '~' || c == '#')) ||
               (name.size() == 1 && (c == '{' || c == '}'));
    };
    const std::vector<bool> escaped = escapedBytes(name);
    bool plain = !name.empty();
    bool control = false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
        plain = plain && !escaped[i] && !special(c, i == 0);
        control = control || escaped[i];
    }
    if (plain)
        return name;
    // A name with an apostrophe is written in double quotes when each of its characters
    // means the same within them as within single ones.
    bool doubleQuotable = !control;
    for (std::size_t i = 0; i < name.size(); ++i)
        doubleQuotable = doubleQuotable && !std::strchr("!\"$&()*;<=>?[\\^`{|}", name[i]) &&
                         !(i > 0 && (name[i] == '#' || name[i] == '~'));
    if (doubleQuotable && name.find('\'') != std::string::npos)
        return "\"" + name + "\"";
    std::string out = "'";
    // Within a $'...' run of escaped characters. coreutils writes a name that holds an
    // apostrophe twice, and the second writing starts in the state the first ended in:
    // after a name that ends in escapes, a run is taken as open from the start.
    bool inEscapes = name.find('\'') != std::string::npos && escaped.back();
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char ch = name[i];
        const auto c = static_cast<unsigned char>(ch);
        const bool control = escaped[i];
        if (inEscapes && !control) {
            if (ch != '\'')
                out += "''"; // an apostrophe's own quoting closes the escapes
            inEscapes = false;
        }
        if (ch == '\'') {
            out += "'\\''";
        } else if (control) {
            static const char* names[] = {"\\0", "\\001", "\\002", "\\003", "\\004", "\\005", "\\006", "\\a",
                                          "\\b", "\\t",   "\\n",   "\\v",   "\\f",   "\\r"};
            char octal[8];
            std::snprintf(octal, sizeof octal, "\\%03o", c);
            if (!inEscapes)
                out += "'$'";
            inEscapes = true;
            out += c < 14 ? names[c] : octal;
        } else {
            out += ch;
        }
    }
    out += "'"; // closes the quotes, or the run of escapes
    return out;
}

std::string checkedName(const std::string& name) {
    if (name.find('\n') == std::string::npos)
        return name;
    std::string escaped = "\\";
    for (char c : name)
        escaped += c == '\\'   ? std::string("\\\\")
                   : c == '\n' ? std::string("\\n")
                   : c == '\r' ? std::string("\\r")
                               : std::string(1, c);
    return escaped;
}

} // namespace jiaoyan::cli
