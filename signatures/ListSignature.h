#pragma once
// Whether a checksum list is what its publisher signed: every OpenPGP signature file
// given for it (those beside it, as lists/ names them) and the list itself when
// clearsigned, each checked against the user's keyring and any key files named,
// through GPGME. The user's GnuPG home is only read: the check runs in a home of its
// own, made and removed for it. A signature that cannot be checked at all fails its list.
//
// The check also gives the text that may be read as the list: for a detached
// signature the very bytes it verified, for a clearsigned list only the plaintext
// GPGME returns from its verification, never the file's own text.
#include "Phrase.h"

#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace jiaoyan {

// One signature of a list, or a signature file that could not be checked at all
// (CannotCheck, with the reason).
struct Signature {
    enum class Status { Good, Bad, UnknownKey, ExpiredKey, RevokedKey, CannotCheck };
    Status status = Status::CannotCheck;
    std::string signer;      // the key's user ID as gpg names it (its primary one)
    std::string fingerprint; // the primary key's fingerprint, or the fingerprint of an unknown key
    // The primary key's and the signing subkey's (every subkey's when listed).
    std::vector<std::string> keyFingerprints;
    std::string validity; // as GnuPG judges the key: unknown, undefined, never, marginal, full, ultimate
    Phrase reason;        // why it could not be checked, or what is wrong with it
    std::string file;     // the signature file it is in: LIST.gpg ..., or the list itself when clearsigned
};

struct ListSignature {
    enum class Form {
        Unsigned,
        Detached,
        Clearsigned,
        // Signed-looking text that is not exactly one clearsigned block (lines outside
        // it, several blocks, a header with more on its line): refused as a list.
        Malformed,
    };
    Form form = Form::Unsigned;
    // Every signature of every signature file of the list, file by file, each in the
    // order the file carries them.
    std::vector<Signature> signatures;

    // A refused list, a bad signature, a revoked key or a signature that cannot be
    // checked fails the list whatever its files say.
    bool fails() const;
    // A signature file that could not be checked at all is among the signatures.
    bool cannotCheck() const;
    // The signature files, each once, in the order they were judged.
    std::vector<std::string> files() const;
    // At least one good signature (from a key neither expired nor revoked) and none that fails.
    bool verified() const;
    // Verified, with a good signature by one of these keys (primary or subkey
    // fingerprints; case and spaces do not matter).
    bool verifiedBy(const std::vector<std::string>& fingerprints) const;
};

struct SignedList {
    ListSignature signature;
    // What may be read as the list's entries; nothing when the list is refused or a
    // clearsigned list could not be checked.
    std::optional<std::string> text;
};

// `listBytes`: the list as read, once. `signatureFiles`: its detached signature files, in
// the order they are judged. `gnupgHome`: empty for GNUPGHOME or ~/.gnupg. `keyFiles`:
// further public keys, for this check only. The list's signatures are gathered, each
// file is verified, then every signature is judged; a list refused on the way keeps the
// signatures judged before.
SignedList checkListSignature(const std::string& listPath, std::string listBytes,
                              const std::vector<std::string>& signatureFiles,
                              const std::vector<std::string>& keyFiles, const std::string& gnupgHome = {});

// The same check in two steps, so that a caller can weigh what a list's signatures will
// cost before GnuPG runs: first the list's signature files are read, counted and taken
// apart, then they are verified.
class GatheredSignatures {
public:
    GatheredSignatures();
    // The signature files (the list itself when clearsigned) and the signatures they hold.
    std::size_t fileCount() const;
    std::size_t signatureCount() const;
    // A signature beside the list, or signed-looking text in it.
    bool signedLooking() const;
    // The text that will be read as the list when its signatures hold: a clearsigned
    // block's signed lines, the canonical text of a list with text-mode signatures,
    // else the bytes as read. Not checked yet: only to see what the list names.
    const std::string& textToRead() const;
    // The bytes of the list as read.
    std::size_t listBytes() const;
    // Every signature still to verify is judged "cannot be checked", for `reason`,
    // and none reaches GnuPG.
    void refuse(const Phrase& reason);

    struct Gathered;

private:
    std::shared_ptr<Gathered> m;
    friend GatheredSignatures gatherListSignatures(const std::string&, std::string,
                                                   const std::vector<std::string>&);
    friend SignedList verifyListSignatures(GatheredSignatures, const std::vector<std::string>&,
                                           const std::string&);
};
GatheredSignatures gatherListSignatures(const std::string& listPath, std::string listBytes,
                                        const std::vector<std::string>& signatureFiles);
SignedList verifyListSignatures(GatheredSignatures gathered, const std::vector<std::string>& keyFiles,
                                const std::string& gnupgHome = {});

// A signature file that holds more signatures than this is hostile: no publisher signs
// a list a hundred times, and each one costs GnuPG a check.
constexpr std::size_t kMostSignatures = 100;

// A fingerprint as typed ("ABCD 1234 ..."): upper case, spaces dropped; nothing
// when it is not a whole fingerprint (40 or 64 hexadecimal digits).
std::optional<std::string> normalFingerprint(std::string_view typed);

} // namespace jiaoyan
