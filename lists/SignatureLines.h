#pragma once
// What a list's signature check says, a line for each signature (or one for a list
// that is unsigned, refused or could not be checked). Under C the terminal's voice is
// English and the window's Chinese; in any other locale both speak the user's language.
// One wording table per voice, one way of filling it.
#include "ListSignature.h"

#include <string>
#include <vector>

namespace jiaoyan {

std::vector<std::string> signatureLines(const ListSignature& signature);
std::vector<std::string> signatureLinesChinese(const ListSignature& signature);
// The terminal's English lines in every locale, for output that scripts read.
std::vector<std::string> signatureLinesForScripts(const ListSignature& signature);

} // namespace jiaoyan
