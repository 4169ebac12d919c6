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
    for (char ch : name) {
        const auto c = static_cast<unsigned char>(ch);
        if (ch == '\'') {
            out += "'\\''";
        } else if (c < 0x20 || c == 0x7F) {
            static const char* names[] = {"\\0", "\\001", "\\002", "\\003", "\\004", "\\005", "\\006", "\\a",
                                          "\\b", "\\t",   "\\n",   "\\v",   "\\f",   "\\r"};
            char octal[8];
            std::snprintf(octal, sizeof octal, "\\%03o", c);
            out += "'$'";
            out += c < 14 ? names[c] : octal;
            out += "''";
        } else {
            out += ch;
        }
    }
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
        escaped += c == '\\' ? std::string("\\\\") : c == '\n' ? std::string("\\n") : std::string(1, c);
    return escaped;
}

} // namespace jiaoyan::cli
