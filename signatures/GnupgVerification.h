#pragma once
// One verification by GnuPG, and what gpg's status lines said of each signature in it.
#include "GpgmeHandle.h"

#include <optional>
#include <string>
#include <vector>

namespace jiaoyan {

// What gpg's status lines say of a signature's key: the user ID it gives with the
// verdict, the primary key's fingerprint and the key's validity. With them no key
// listing, another run of gpg, is needed.
struct StatusSigner {
    std::string userId;
    std::string primary;
    gpgme_validity_t validity = GPGME_VALIDITY_UNKNOWN;
};

// A signature as GnuPG verified it, kept past the operation that made it.
struct Verified {
    gpgme_error_t status = 0;
    gpgme_sigsum_t summary{};
    std::string fingerprint; // of the signing key or subkey; a key ID for some old signatures
    gpgme_validity_t validity = GPGME_VALIDITY_UNKNOWN;
    std::optional<StatusSigner> named; // the key as the status lines name it
};

struct GnupgVerification {
    gpgme_error_t error = 0;
    gpgme_verify_result_t result = nullptr; // GPGME's, valid until the context's next operation
    std::vector<StatusSigner> signers;

    // `made`: an error in making the data, which stands for the verification. `plain`
    // receives a clearsigned text's signed part; `signedText` is what a detached
    // signature signs.
    static GnupgVerification run(gpgme_ctx_t ctx, gpgme_error_t made, gpgme_data_t signature,
                                 gpgme_data_t signedText, gpgme_data_t plain);

    // GnuPG found no signature in what it was given.
    bool noSignature() const;
    // GnuPG could not check at all: the signature file cannot be judged.
    bool failed() const { return error && !noSignature(); }
    // Its signatures, each with what the status lines said of it when they spoke of each one.
    std::vector<Verified> signatures() const;
};

} // namespace jiaoyan
