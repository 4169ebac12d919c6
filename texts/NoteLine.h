#pragma once
// A note under a verdict, made of parts, as one line in the user's language.
#include "Phrase.h"

#include <string>
#include <vector>

namespace jiaoyan {

// `parts` (each already in the user's language) as one note: the note's start
// ("说明：") once, then the parts joined by the catalog's break, each without a start
// of its own. Empty for no parts.
std::string noteLine(const std::vector<std::string>& parts);
// The same, each phrase said in the user's language.
std::string noteLine(const std::vector<Phrase>& parts);

} // namespace jiaoyan
