#include "CanonicalText.h"

namespace jiaoyan {
namespace {

// GnuPG hashes no more of a line of text than this, its line break included, and drops
// the rest unsaid: what lies past it is never covered by a text-mode signature.
constexpr std::size_t kLongestTextModeLine = 19995;

} // namespace

std::optional<std::string> canonicalText(std::string_view bytes, std::size_t& lineWithReturn) {
    std::string text;
    text.reserve(bytes.size() + bytes.size() / 32);
    std::size_t number = 0;
    while (!bytes.empty()) {
        ++number;
        const std::size_t end = bytes.find('\n');
        std::string_view line = bytes.substr(0, end);
        while (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.find('\r') != std::string_view::npos || line.size() + 2 > kLongestTextModeLine) {
            lineWithReturn = number;
            return std::nullopt;
        }
        text.append(line);
        if (end == std::string_view::npos)
            break;
        text.append("\r\n");
        bytes.remove_prefix(end + 1);
    }
    return text;
}

} // namespace jiaoyan
