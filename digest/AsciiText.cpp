/*
 * ASCII helpers that work on string_view: trimming, splitting text into lines and comparing
 * without regard to case. Results are views into the caller's text.
 */
#include "AsciiText.h"

#include <algorithm>

namespace jiaoyan {
namespace {

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

} // namespace

std::string_view trimmed(std::string_view text, std::string_view characters) {
    // Text made only of trim characters, or empty text, gives an empty view. Otherwise the end is
    // trimmed from the first kept character, so " \tab\r" gives "ab".
    const std::size_t first = text.find_first_not_of(characters);
    return first == std::string_view::npos ? std::string_view{} : trimmedEnd(text.substr(first), characters);
}

std::string_view trimmedEnd(std::string_view text, std::string_view characters) {
    const std::size_t last = text.find_last_not_of(characters);
    // When every character is trimmed, the prefix length is 0, not npos + 1.
    return text.substr(0, last == std::string_view::npos ? 0 : last + 1);
}

bool takeLine(std::string_view& rest, std::string_view& line) {
    if (rest.empty())
        return false;
    const std::size_t end = rest.find('\n');
    line = rest.substr(0, end);
    // With no line feed left, the rest is the last line. "a\n" gives "a" and then false.
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
    return true;
}

bool sameIgnoringCase(std::string_view a, std::string_view b) {
    // The size test comes first, so std::equal never reads past the end of b.
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return upper(x) == upper(y); });
}

bool endsWithIgnoringCase(std::string_view text, std::string_view end) {
    // The size test keeps substr from getting a start below zero.
    return text.size() >= end.size() && sameIgnoringCase(text.substr(text.size() - end.size()), end);
}

} // namespace jiaoyan
