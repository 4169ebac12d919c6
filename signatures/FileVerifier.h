#pragma once
// Each signature file of a list verified by GnuPG, in the context of the keyring
// the check was given: what GnuPG found of each signature, kept in the file.
#include "SignatureFile.h"

#include <optional>
#include <string>

namespace jiaoyan {

class FileVerifier {
public:
    explicit FileVerifier(gpgme_ctx_t ctx) : m_ctx(ctx) {}

    // Every signature of a detached signature file: binary ones over the list's bytes,
    // text-mode ones over its canonical text (nothing when it has none: they are refused
    // already), any other kind refused as no signature of a list's text.
    void verifyDetached(SignatureFile& f, const std::string& listBytes,
                        const std::optional<std::string>& canonical);

    // The signatures of a clearsigned list, `listBytes`. `text` becomes the plaintext
    // GnuPG returns as signed; none when GnuPG could not check at all (the file is then
    // judged so). False when what GnuPG returns is not `signedText`, the one block's
    // text (GnuPG stopping at a second block, say): the list is to be refused.
    bool verifyClearsigned(SignatureFile& f, const std::string& listBytes, const std::string& signedText,
                           std::optional<std::string>& text);

private:
    void verifyClass(SignatureFile& f, int signatureClass, const std::string& signedBytes,
                     std::vector<std::optional<Verified>>& places);

    gpgme_ctx_t m_ctx;
};

} // namespace jiaoyan
