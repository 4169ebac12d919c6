#pragma once
// The keys that made a list's signatures, and each signature judged by what GnuPG
// found of it and of its key.
#include "GnupgVerification.h"
#include "ListSignature.h"

#include <string>
#include <vector>

namespace jiaoyan {

class SignerKeys {
public:
    // The keys that made `signatures` the status lines did not name, listed in one pass:
    // GnuPG is started once at most, however many signatures there are.
    SignerKeys(gpgme_ctx_t ctx, const std::vector<Verified>& signatures);

    // What a signature in `file` comes to: its status, its signer, its key's
    // fingerprints and validity.
    Signature judge(const Verified& v, const std::string& file) const;

private:
    // What the keyring says of a key that made a signature.
    struct KeyInfo {
        std::string signer;                    // its first user ID
        std::vector<std::string> fingerprints; // the primary key's first, then each subkey's
        gpgme_validity_t validity = GPGME_VALIDITY_UNKNOWN;

        bool made(const std::string& fingerprint) const;
    };

    std::vector<KeyInfo> m_keys;
};

} // namespace jiaoyan
