#pragma once
// Saving a checksum list the user asked for, and signing it: the list goes under a
// temporary name in its folder; signed, its signature is made from that file and
// checked as any list's signature is looked up and checked; only then is each renamed
// into place. A failure leaves neither a new list nor a new signature behind.
#include "Phrase.h"

#include <string>

namespace jiaoyan {

struct ListSave {
    std::string listPath;
    std::string bytes;
    bool sign = false;
    std::string localUser; // the key to sign with; empty for GnuPG's default
    std::string gnupgHome; // empty for GNUPGHOME or ~/.gnupg
};

struct SavedList {
    bool saved = false;
    std::string signaturePath; // LIST.asc when signed
    std::string signer;        // the signing key's fingerprint
    bool cancelled = false;    // the passphrase was not given
    Phrase error;              // why nothing was saved
};

SavedList saveList(const ListSave& save);

} // namespace jiaoyan
