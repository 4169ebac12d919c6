#pragma once
// Whether a checksum list is what its publisher signed: an OpenPGP signature beside
// it (LIST.gpg, .sig, .sign, .asc) or the list itself clearsigned, checked against
// the user's keyring and any key files named, through GPGME. The user's GnuPG home
// is only read: the check runs in a home of its own, made and removed for it.
#include <optional>
#include <string>
#include <vector>

namespace jiaoyan {

struct ListSignature {
    enum class Status { Unsigned, Good, Bad, UnknownKey, ExpiredKey, RevokedKey, CannotCheck };
    Status status = Status::Unsigned;
    std::string signatureFile; // the detached signature used; empty when clearsigned or unsigned
    std::string signer;        // the key's first user ID
    std::string fingerprint;   // the primary key's fingerprint, or the key ID of an unknown key
    std::string validity;      // as GnuPG judges the key: unknown, undefined, never, marginal, full, ultimate
    std::string reason;        // why it could not be checked, or what is wrong with the signature

    // A bad signature or a revoked key fails the list whatever its files say.
    bool fails() const { return status == Status::Bad || status == Status::RevokedKey; }
    // Verified by a signature: a good one from a key that is neither expired nor revoked.
    bool verified() const { return status == Status::Good; }
};

// The text of a clearsigned list between its header and its signature, dash-escapes
// undone; nothing when the text is not clearsigned.
std::optional<std::string> clearsignedText(const std::string& text);

// `gnupgHome`: empty for GNUPGHOME or ~/.gnupg. `keyFiles`: further public keys,
// for this check only.
ListSignature checkListSignature(const std::string& listPath, const std::string& listText,
                                 const std::vector<std::string>& keyFiles, const std::string& gnupgHome = {});

} // namespace jiaoyan
