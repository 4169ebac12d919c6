#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace jiaoyan {

// A text as a text-mode signature covers it (GnuPG's text mode, RFC 4880 section 5.2.1):
// cut at each line feed, every carriage return at a line's end dropped, each line that
// had a line feed ended with CR LF, blanks and tabs kept. Nothing when a carriage return
// stands inside a line, or a line is longer than GnuPG hashes, `lineWithReturn` saying
// which (from 1).
std::optional<std::string> canonicalText(std::string_view bytes, std::size_t& lineWithReturn);

} // namespace jiaoyan
