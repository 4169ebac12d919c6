#pragma once
// Whether a checksum list is what its publisher signed: every OpenPGP signature file
// beside it (LIST.gpg, .asc ..., as SignatureNames.h names them) and the list itself when clearsigned, each
// checked against the user's keyring and any key files named, through GPGME. The
// user's GnuPG home is only read: the check runs in a home of its own, made and
// removed for it. A signature that cannot be checked at all fails its list.
//
// The check also gives the text that may be read as the list: for a detached
// signature the very bytes it verified, for a clearsigned list only the plaintext
// GPGME returns from its verification, never the file's own text.
#include "Phrase.h"
#include "SignatureNames.h"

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
    std::string validity;    // as GnuPG judges the key: unknown, undefined, never, marginal, full, ultimate
    Phrase reason;           // why it could not be checked, or what is wrong with it
    std::string file;        // the signature file it is in: LIST.gpg ..., or the list itself when clearsigned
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

// `listBytes`: the list as read, once. `gnupgHome`: empty for GNUPGHOME or ~/.gnupg.
// `keyFiles`: further public keys, for this check only.
SignedList checkListSignature(const std::string& listPath, std::string listBytes,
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
    friend GatheredSignatures gatherListSignatures(const std::string&, std::string);
    friend SignedList verifyListSignatures(GatheredSignatures, const std::vector<std::string>&, const std::string&);
};
GatheredSignatures gatherListSignatures(const std::string& listPath, std::string listBytes);
SignedList verifyListSignatures(GatheredSignatures gathered, const std::vector<std::string>& keyFiles,
                                const std::string& gnupgHome = {});

// A text as a text-mode signature covers it (GnuPG's text mode, RFC 4880 section 5.2.1):
// cut at each line feed, every carriage return at a line's end dropped, each line that
// had a line feed ended with CR LF, blanks and tabs kept. Nothing when a carriage return
// stands inside a line, `lineWithReturn` saying which (from 1).
std::optional<std::string> canonicalText(std::string_view bytes, std::size_t& lineWithReturn);

// A signature file that holds more signatures than this is hostile: no publisher signs
// a list a hundred times, and each one costs GnuPG a check.
constexpr std::size_t kMostSignatures = 100;

// The detached signatures beside a list (its signature files, as SignatureNames.h
// names them), everything of those names but a folder: one that is no regular file
// (a FIFO, a dangling link) is there to fail its list. A file of those names whose
// text is a clearsigned one is a list of its own, never a signature of another.
std::vector<std::string> detachedSignaturesOf(const std::string& listPath);

// Whether the file's text has a clearsigned block's header line, as gpg takes it: it
// is a signed list (or one to refuse), whatever its name. A file that starts as a
// signature does (a binary packet, or an armored block before any clearsigned one) is
// a signature, whatever follows it.
bool holdsClearsignedText(const std::string& path);

// A line that makes a text signed-looking: without a detached signature and any such
// line, a list's text is unsigned and read as it is, never held for the check.
bool opensClearsignedBlock(std::string_view line);
// The line that ends a signature block: exactly its armor footer, a carriage return at most after it.
bool closesSignatureBlock(std::string_view line);

// How a list's text is signed, by its lines alone. A clearsigned list is exactly
// one block: blank lines at most around it, its header line exactly the header.
struct ClearsignedSplit {
    enum class Kind { NotClearsigned, WellFormed, Malformed };
    Kind kind = Kind::NotClearsigned;
    // Of a well-formed block: its signed lines, dash-escapes undone, each without
    // the blanks at its end (the signature does not cover them) and ended by "\n".
    std::string signedText;
};
ClearsignedSplit splitClearsigned(std::string_view text);

// A clearsigned text's lines without what their signature does not cover: the
// spaces, tabs and carriage returns at their ends. Every line ends in "\n".
std::string withoutUnsignedBlanks(std::string_view text);

// A fingerprint as typed ("ABCD 1234 ..."): upper case, spaces dropped; nothing
// when it is not a whole fingerprint (40 or 64 hexadecimal digits).
std::optional<std::string> normalFingerprint(std::string_view typed);

// ---- Signing a list the user saves ----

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
ListSigning signListFile(const std::string& listPath, const std::string& localUser, const std::string& gnupgHome = {});

// ---- end of signing ----

} // namespace jiaoyan
