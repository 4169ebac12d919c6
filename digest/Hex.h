#pragma once
#include "Bytes.h"

namespace jiaoyan {

// Two digits a byte, high four bits first, from the given 16-digit table.
std::string hexWithDigits(ByteView bytes, const char* digits);

// Lower-case hex text of the bytes.
std::string bytesToHex(ByteView bytes);

// The text with "0"s put before it up to `width`; longer texts stay as they are.
std::string padLeftZeros(std::string text, std::size_t width);

// The value of one hexadecimal digit of either case; -1 for any other character.
int hexDigitValue(char c);

// The text with each "%XX" escape (two hexadecimal digits) made the byte it stands for;
// a "%" not followed by two digits stays as it is.
std::string percentUnescaped(std::string_view text);

// Only "A" to "Z" change.
std::string asciiLower(std::string text);

} // namespace jiaoyan
