#include "ListSignature.h"

#include "CanonicalText.h"
#include "ClearsignedText.h"
#include "FileVerifier.h"
#include "OpenPgpPackets.h"
#include "SignatureFile.h"
#include "SignerKeys.h"
#include "VerifyingKeyring.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace jiaoyan {

bool ListSignature::cannotCheck() const {
    return std::any_of(signatures.begin(), signatures.end(),
                       [](const Signature& s) { return s.status == Signature::Status::CannotCheck; });
}

std::vector<std::string> ListSignature::files() const {
    std::vector<std::string> found;
    for (const Signature& s : signatures)
        if (std::find(found.begin(), found.end(), s.file) == found.end())
            found.push_back(s.file);
    return found;
}

bool ListSignature::fails() const {
    return form == Form::Malformed ||
           std::any_of(signatures.begin(), signatures.end(), [](const Signature& s) {
               // A signature GnuPG cannot check is one it found wrong in a way of its own
               // (a changed armor header makes a changed list "cannot check", not BAD).
               return s.status == Signature::Status::Bad || s.status == Signature::Status::RevokedKey ||
                      s.status == Signature::Status::CannotCheck;
           });
}

bool ListSignature::verified() const {
    return !fails() && std::any_of(signatures.begin(), signatures.end(),
                                   [](const Signature& s) { return s.status == Signature::Status::Good; });
}

bool ListSignature::verifiedBy(const std::vector<std::string>& fingerprints) const {
    if (!verified())
        return false;
    for (const std::string& pinned : fingerprints) {
        const std::optional<std::string> wanted = normalFingerprint(pinned);
        for (const Signature& s : signatures)
            if (wanted && s.status == Signature::Status::Good &&
                std::any_of(s.keyFingerprints.begin(), s.keyFingerprints.end(),
                            [&](const std::string& own) { return normalFingerprint(own) == wanted; }))
                return true;
    }
    return false;
}

std::optional<std::string> normalFingerprint(std::string_view typed) {
    std::string fpr;
    for (char c : typed) {
        if (c == ' ')
            continue;
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return std::nullopt;
        fpr += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    if (fpr.size() != 40 && fpr.size() != 64)
        return std::nullopt;
    return fpr;
}

struct GatheredSignatures::Gathered {
    std::string listPath;
    std::string listBytes;
    ClearsignedSplit split;
    std::vector<SignatureFile> files;
    // Of a list with text-mode signatures, the canonical text they cover; nothing when
    // the list has none, or a carriage return inside a line refuses them.
    std::optional<std::string> canonical;
    std::size_t signatures = 0;
};

namespace {

// The list's canonical text, for its text-mode signatures; each of them is refused when
// it has none.
void readCanonicalText(GatheredSignatures::Gathered& g, const std::string& listBytes) {
    const bool textMode = std::any_of(g.files.begin(), g.files.end(),
                                      [](const SignatureFile& f) { return f.holdsClass(kTextSignature); });
    if (!textMode)
        return;
    std::size_t lineWithReturn = 0;
    g.canonical = canonicalText(listBytes, lineWithReturn);
    if (g.canonical)
        return;
    // GnuPG hashes such a line in a second form too, for old DSA signatures:
    // no one text could be said to be the one signed.
    const Phrase reason =
        Phrase::row("line {line} holds a carriage return inside it, or is too long: a text-mode signature "
                    "does not cover it as it stands",
                    {{"line", Phrase::verbatim(std::to_string(lineWithReturn))}});
    for (SignatureFile& f : g.files)
        if (!f.clearsigned && f.holdsClass(kTextSignature))
            f.judged.push_back(refusedSignature(Signature::Status::CannotCheck, f.path, reason));
}

// Every signature GnuPG verified, judged with what the keyring says of its key.
void judgeVerified(gpgme_ctx_t ctx, std::vector<SignatureFile>& files) {
    std::vector<Verified> all;
    for (const SignatureFile& f : files)
        all.insert(all.end(), f.verified.begin(), f.verified.end());
    const SignerKeys keys(ctx, all);
    for (SignatureFile& f : files)
        for (const Verified& v : f.verified)
            f.judged.push_back(keys.judge(v, f.path));
}

void refuseAll(std::vector<SignatureFile>& files, const Phrase& reason) {
    for (SignatureFile& f : files)
        f.refuse(reason);
}

bool anyToVerify(const std::vector<SignatureFile>& files) {
    return std::any_of(files.begin(), files.end(), [](const SignatureFile& f) { return f.toVerify; });
}

// Verifies each file still to verify and judges what GnuPG found. Of a clearsigned list,
// `text` becomes the plaintext its check returns; false when that is not the block's
// text, and the list is refused: the files after it are then not verified.
bool verifyAndJudge(GatheredSignatures::Gathered& g, const std::vector<std::string>& keyFiles,
                    const std::string& gnupgHome, std::optional<std::string>& text) {
    initialiseGpgme();
    const VerifyingKeyring keyring(keyFiles, gnupgHome);
    if (!keyring.error().empty()) {
        refuseAll(g.files, keyring.error());
        return true;
    }
    FileVerifier verifier(keyring.context());
    bool wellFormed = true;
    for (SignatureFile& f : g.files) {
        if (!f.toVerify)
            continue;
        if (f.clearsigned)
            wellFormed = verifier.verifyClearsigned(f, g.listBytes, g.split.signedText, text);
        else
            verifier.verifyDetached(f, g.listBytes, g.canonical);
        if (!wellFormed)
            break;
    }
    judgeVerified(keyring.context(), g.files);
    return wellFormed;
}

} // namespace

GatheredSignatures::GatheredSignatures() : m(std::make_shared<Gathered>()) {}

std::size_t GatheredSignatures::fileCount() const { return m->files.size(); }

std::size_t GatheredSignatures::signatureCount() const { return m->signatures; }

std::size_t GatheredSignatures::listBytes() const { return m->listBytes.size(); }

bool GatheredSignatures::signedLooking() const {
    return !m->files.empty() || m->split.kind != ClearsignedSplit::Kind::NotClearsigned;
}

const std::string& GatheredSignatures::textToRead() const {
    if (m->split.kind == ClearsignedSplit::Kind::WellFormed)
        return m->split.signedText;
    return m->canonical ? *m->canonical : m->listBytes;
}

void GatheredSignatures::refuse(const Phrase& reason) { refuseAll(m->files, reason); }

GatheredSignatures gatherListSignatures(const std::string& listPath, std::string listBytes,
                                        const std::vector<std::string>& signatureFiles) {
    GatheredSignatures gathered;
    GatheredSignatures::Gathered& g = *gathered.m;
    g.listPath = listPath;
    g.split = splitClearsigned(listBytes);
    if (g.split.kind == ClearsignedSplit::Kind::Malformed) {
        g.listBytes = std::move(listBytes);
        return gathered;
    }
    if (g.split.kind == ClearsignedSplit::Kind::WellFormed) {
        const std::optional<std::size_t> count = countSignaturePackets(listBytes);
        if (!count || *count == 0) {
            g.split.kind = ClearsignedSplit::Kind::Malformed;
            g.listBytes = std::move(listBytes);
            return gathered;
        }
        g.signatures += *count;
        g.files.push_back(SignatureFile::clearsignedList(listPath, *count));
    }
    for (const std::string& path : signatureFiles) {
        g.files.push_back(SignatureFile::detached(path));
        g.signatures += g.files.back().count;
    }
    readCanonicalText(g, listBytes);
    g.listBytes = std::move(listBytes);
    return gathered;
}

SignedList verifyListSignatures(GatheredSignatures gathered, const std::vector<std::string>& keyFiles,
                                const std::string& gnupgHome) {
    GatheredSignatures::Gathered& g = *gathered.m;
    SignedList result;
    ListSignature& signature = result.signature;
    if (g.split.kind == ClearsignedSplit::Kind::Malformed) {
        signature.form = ListSignature::Form::Malformed;
        return result;
    }
    if (g.files.empty()) {
        result.text = std::move(g.listBytes);
        return result;
    }
    const bool clearsigned = g.split.kind == ClearsignedSplit::Kind::WellFormed;
    signature.form = clearsigned ? ListSignature::Form::Clearsigned : ListSignature::Form::Detached;
    // Of a clearsigned list only the plaintext its own check returns is read; of a list
    // with text-mode signatures, the canonical text they verified; else the bytes a
    // detached signature verified, the list's bytes.
    std::optional<std::string> text;
    if (!clearsigned)
        text = g.canonical ? *g.canonical : g.listBytes;
    if (anyToVerify(g.files) && !verifyAndJudge(g, keyFiles, gnupgHome, text)) {
        signature.form = ListSignature::Form::Malformed;
        text.reset();
    }
    for (SignatureFile& f : g.files)
        signature.signatures.insert(signature.signatures.end(), f.judged.begin(), f.judged.end());
    result.text = std::move(text);
    return result;
}

SignedList checkListSignature(const std::string& listPath, std::string listBytes,
                              const std::vector<std::string>& signatureFiles,
                              const std::vector<std::string>& keyFiles, const std::string& gnupgHome) {
    return verifyListSignatures(gatherListSignatures(listPath, std::move(listBytes), signatureFiles),
                                keyFiles, gnupgHome);
}

} // namespace jiaoyan
