/*
 * Writes bytes as hex text, pads text with zeros, lower-cases ASCII, reads hex digits and undoes
 * percent escapes. All of it treats text as plain bytes.
 */
#include "Hex.h"

namespace jiaoyan {

// The digit table needs 16 entries. 0xA7 becomes digits[10] then digits[7], giving "a7" with the
// lower-case table.
std::string hexWithDigits(ByteView bytes, const char* digits) {
    std::string text(bytes.size() * 2, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        text[2 * i] = digits[bytes[i] >> 4];
        text[2 * i + 1] = digits[bytes[i] & 0x0F];
    }
    return text;
}

std::string bytesToHex(ByteView bytes) { return hexWithDigits(bytes, "0123456789abcdef"); }

// For example, "1f" with width 8 becomes "0000001f".
std::string padLeftZeros(std::string text, std::size_t width) {
    if (text.size() < width)
        text.insert(0, width - text.size(), '0');
    return text;
}

std::string asciiLower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

int hexDigitValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::string percentUnescaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A "%" needs two characters after it. "%41" becomes "A". In "%4G" and a final "%4", the
        // "%" is kept and reading goes on with the next character.
        const int high = text[i] == '%' && i + 2 < text.size() ? hexDigitValue(text[i + 1]) : -1;
        const int low = high >= 0 ? hexDigitValue(text[i + 2]) : -1;
        if (low >= 0) {
            out += static_cast<char>(high * 16 + low);
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

} // namespace jiaoyan
