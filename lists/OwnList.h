#pragma once
// A download's own list, named after it with an algorithm's ending (app.iso.sha256,
// app.iso.md5, app.iso.b2): many publishers write only the digest in it, no name.
#include "ListLineReader.h"

#include <optional>
#include <string>
#include <string_view>

namespace jiaoyan {

// A list at `listPath` whose text is one digest of the algorithm its ending gives, and
// nothing else but blanks and line breaks after it: one entry naming the file the list
// is named after. Nothing for any other text.
std::optional<ListEntry> bareDigestEntry(const std::string& listPath, std::string_view text);

} // namespace jiaoyan
