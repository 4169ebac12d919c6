// A row looked up and filled below report/: the check must refuse it.
#include "Catalog.h"

namespace jiaoyan {

std::string notSigned(const std::string& list) { return fill(Catalog::text("{list}: not signed"), {{"list", list}}); }

} // namespace jiaoyan
