#pragma once
// What a list's signature check says, a line for each signature (or one for a list
// that is unsigned, refused or could not be checked), as catalog rows with their fields.
// One wording table per voice, one way of filling it; the edges say the lines.
#include "ListSignature.h"
#include "Phrase.h"

#include <vector>

namespace jiaoyan {

// Whose words the lines are: the command line's rows are English, the window's
// Chinese. Shown, each speaks the user's language; said as under C, its own.
enum class SignatureVoice { Terminal, Window };

std::vector<Phrase> signatureLines(const ListSignature& signature, SignatureVoice voice);

} // namespace jiaoyan
