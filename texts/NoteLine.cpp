/*
 * Joins note parts into one line. The translated start leads once, any start a part carries is
 * stripped, and the catalog's separator goes between parts. The Phrase form first renders each
 * phrase in the user's language.
 */
#include "NoteLine.h"

#include "Catalog.h"

#include <string_view>

namespace jiaoyan {

std::string noteLine(const std::vector<std::string>& parts) {
    const std::string_view start = Catalog::text("说明：");
    std::string line;
    for (const std::string& part : parts) {
        std::string_view said = part;
        if (said.starts_with(start))
            said.remove_prefix(start.size());
        line += line.empty() ? start : std::string_view(Catalog::text("；"));
        line += said;
    }
    return line;
}

std::string noteLine(const std::vector<Phrase>& parts) {
    std::vector<std::string> shown;
    shown.reserve(parts.size());
    for (const Phrase& part : parts)
        shown.push_back(part.shown());
    return noteLine(shown);
}

} // namespace jiaoyan
