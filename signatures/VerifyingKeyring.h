#pragma once
// The keys a list's signatures are checked against: a GnuPG context on a home of the
// check's own, holding a copy of the user's public keys and trust (the user's home is
// only read), the keys GnuPG's keybox daemon keeps, and the key files named for the check.
#include "GpgmeHandle.h"
#include "Phrase.h"
#include "TemporaryGnupgHome.h"

#include <string>
#include <vector>

namespace jiaoyan {

class VerifyingKeyring {
public:
    // `gnupgHome`: empty for GNUPGHOME or ~/.gnupg. `keyFiles`: further public keys.
    VerifyingKeyring(const std::vector<std::string>& keyFiles, const std::string& gnupgHome);

    // Why no signature can be checked: a keyring that cannot be read may hold the very
    // key, or its revocation. Empty when the context is ready.
    const Phrase& error() const { return m_error; }
    gpgme_ctx_t context() const { return m_context.get(); }

private:
    Phrase prepare(const std::vector<std::string>& keyFiles, const std::string& userHome);

    TemporaryGnupgHome m_home;
    GpgmeContext m_context; // released before the home goes
    Phrase m_error;
};

} // namespace jiaoyan
