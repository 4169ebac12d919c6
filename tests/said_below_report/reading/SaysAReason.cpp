// A reason said where it is found, in the user's language: the check must refuse it.
#include "Phrase.h"

#include <string>

namespace jiaoyan {

std::string reasonOf(int error) { return Phrase::systemError(error).shown(); }

} // namespace jiaoyan
