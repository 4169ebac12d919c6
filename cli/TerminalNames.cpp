#include "TerminalNames.h"

#include <cstdio>
#include <cstring>

namespace jiaoyan::cli {

std::string quotedName(const std::string& name) {
    auto special = [](unsigned char c, bool first) {
        return c < 0x20 || c == 0x7F || std::strchr(" !\"$&'()*;<>?[\\]^`{|}:", c) ||
               (first && (c == '~' || c == '#'));
    };
    bool plain = !name.empty();
    bool control = false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
        plain = plain && !special(c, i == 0);
        control = control || c < 0x20 || c == 0x7F;
    }
    if (plain)
        return name;
    const bool onlyQuote = !control && name.find_first_of("$`\"\\!") == std::string::npos;
    if (onlyQuote && name.find('\'') != std::string::npos)
        return "\"" + name + "\"";
    std::string out = "'";
    bool inEscapes = false; // within a $'...' run of escaped characters
    for (char ch : name) {
        const auto c = static_cast<unsigned char>(ch);
        const bool control = c < 0x20 || c == 0x7F;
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
    if (inEscapes)
        out += "''";
    out += "'";
    // A name that ends in an escape needs no empty quotes after it.
    if (out.size() >= 3 && out.compare(out.size() - 3, 3, "'''") == 0)
        out.resize(out.size() - 2);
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
