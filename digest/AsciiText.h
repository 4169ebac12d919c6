#pragma once
// Small helpers for text read as ASCII: blanks, lines, case. Nothing here knows
// of locales: "A" to "Z" are the only letters with a case.
#include <string_view>

namespace jiaoyan {

// A blank within a line: a space or a tab.
constexpr bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Blanks and a carriage return, which a line written on Windows keeps before its line feed.
inline constexpr std::string_view kLineBlanks = " \t\r";
// kLineBlanks and line feeds: what a pasted or one-value text may have around it.
inline constexpr std::string_view kWhiteSpace = " \t\r\n";

// `text` without any of `characters` at its start and its end.
std::string_view trimmed(std::string_view text, std::string_view characters = kLineBlanks);

// `text` without any of `characters` at its end.
std::string_view trimmedEnd(std::string_view text, std::string_view characters = kLineBlanks);

// Takes the next line off `rest` into `line`, without its line feed (a carriage return
// stays). False once `rest` is empty: a text ending in a line feed has no empty last line.
bool takeLine(std::string_view& rest, std::string_view& line);

// Whether two texts are the same but for the case of "A" to "Z".
bool sameIgnoringCase(std::string_view a, std::string_view b);

// Whether `text` ends with `end`, any case of "A" to "Z"; an equal text does too.
bool endsWithIgnoringCase(std::string_view text, std::string_view end);

} // namespace jiaoyan
