#pragma once
#include <string>

namespace jiaoyan {

// The user's GnuPG home: `given` when not empty, else GNUPGHOME, else ~/.gnupg.
std::string userGnupgHome(const std::string& given);

} // namespace jiaoyan
