#pragma once
// Signing a list the user saves, with the user's own key and GnuPG's own pinentry.
#include "Phrase.h"

#include <string>

namespace jiaoyan {

struct ListSigning {
    bool ok = false;
    std::string signature;  // the armoured detached signature
    std::string signer;     // the signing key's fingerprint
    Phrase error;           // why nothing was signed
    bool cancelled = false; // the passphrase was not given
};

// Signs the file at `listPath` with the user's key: `localUser` when given (any
// name gpg's --local-user takes), else GnuPG's default key (its default-key, else
// the first secret key that can sign). The passphrase is asked by GnuPG's own
// pinentry. `gnupgHome`: empty for GNUPGHOME or ~/.gnupg.
ListSigning signListFile(const std::string& listPath, const std::string& localUser,
                         const std::string& gnupgHome = {});

} // namespace jiaoyan
