#include "FileVerifier.h"

#include "ClearsignedText.h"
#include "Hex.h"
#include "OpenPgpPackets.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace jiaoyan {
namespace {

Phrase uncheckedSignatures(std::size_t checked, std::size_t count) {
    return Phrase::row("GnuPG checked {checked} of its {count} signatures",
                       {{"checked", Phrase::verbatim(std::to_string(checked))},
                        {"count", Phrase::verbatim(std::to_string(count))}});
}

Signature cannotCheck(const SignatureFile& f, const GnupgVerification& v) {
    return refusedSignature(Signature::Status::CannotCheck, f.path,
                            Phrase::verbatim(gpgme_strerror(v.error)));
}

std::string plaintextOf(gpgme_data_t data) {
    std::string text;
    char buffer[1 << 14];
    gpgme_data_seek(data, 0, SEEK_SET);
    for (ssize_t n; (n = gpgme_data_read(data, buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(n));
    return text;
}

} // namespace

// gpg checks only the signatures of the first one's class in a run, so each class has a
// run of its own, over `signedBytes` (the list's bytes, or its canonical text for
// text-mode signatures); and under GPGME it stops after a signature past its own expiry,
// so those go last. What it found takes each signature's place in the file.
void FileVerifier::verifyClass(SignatureFile& f, int signatureClass, const std::string& signedBytes,
                               std::vector<std::optional<Verified>>& places) {
    std::vector<std::size_t> mine, expired;
    for (std::size_t i = 0; i < f.packets.size(); ++i)
        if (f.packets[i].type == signatureClass)
            (f.packets[i].expired ? expired : mine).push_back(i);
    mine.insert(mine.end(), expired.begin(), expired.end());
    if (mine.empty())
        return;
    std::string stream;
    for (std::size_t i : mine)
        stream += f.packets[i].bytes;
    GpgmeData input, signedText;
    gpgme_error_t e = gpgme_data_new_from_mem(input.out(), stream.data(), stream.size(), 0);
    if (!e)
        e = gpgme_data_new_from_mem(signedText.out(), signedBytes.data(), signedBytes.size(), 0);
    const GnupgVerification v = GnupgVerification::run(m_ctx, e, input.get(), signedText.get(), nullptr);
    if (v.failed()) {
        f.judged.push_back(cannotCheck(f, v));
        return;
    }
    if (v.noSignature()) {
        f.judged.push_back(
            refusedSignature(Signature::Status::Bad, f.path, Phrase::row("not an OpenPGP signature")));
        return;
    }
    const std::vector<Verified> found = v.signatures();
    for (std::size_t k = 0; k < found.size() && k < mine.size(); ++k)
        places[mine[k]] = found[k];
    // A signature gpg did not report could be a bad one: the list cannot be taken as
    // checked. One that says it has expired earns nothing whatever it is, and every
    // signature before it was checked.
    const bool restExpired = found.size() <= mine.size() &&
                             std::all_of(mine.begin() + static_cast<std::ptrdiff_t>(found.size()), mine.end(),
                                         [&](std::size_t i) { return f.packets[i].expired; });
    if (found.size() > mine.size() || (found.size() < mine.size() && (found.empty() || !restExpired))) {
        f.judged.push_back(refusedSignature(Signature::Status::CannotCheck, f.path,
                                            uncheckedSignatures(found.size(), mine.size())));
        return;
    }
    for (std::size_t k = found.size(); k < mine.size(); ++k) {
        Signature expiredOne = refusedSignature(Signature::Status::ExpiredKey, f.path, {});
        expiredOne.fingerprint = signatureSaysOf(f.packets[mine[k]].bytes).issuer;
        expiredOne.keyFingerprints = {expiredOne.fingerprint};
        f.judged.push_back(std::move(expiredOne));
    }
}

void FileVerifier::verifyDetached(SignatureFile& f, const std::string& listBytes,
                                  const std::optional<std::string>& canonical) {
    std::vector<std::optional<Verified>> places(f.packets.size());
    verifyClass(f, kBinarySignature, listBytes, places);
    if (canonical)
        verifyClass(f, kTextSignature, *canonical, places);
    for (const SignatureFile::Packet& packet : f.packets) {
        const std::optional<int> type = packet.type;
        if (type != kBinarySignature && type != kTextSignature) {
            // As RFC 4880 writes a class: "0x10".
            const std::string shown =
                type ? "0x" + bytesToHex(std::array{static_cast<std::uint8_t>(*type)}) : "?";
            f.judged.push_back(
                refusedSignature(Signature::Status::CannotCheck, f.path,
                                 Phrase::row("a signature of class {class}, which signs no list's text",
                                             {{"class", Phrase::verbatim(shown)}})));
            break;
        }
    }
    for (std::optional<Verified>& v : places)
        if (v)
            f.verified.push_back(std::move(*v));
}

bool FileVerifier::verifyClearsigned(SignatureFile& f, const std::string& listBytes,
                                     const std::string& signedText, std::optional<std::string>& text) {
    GpgmeData input, plain;
    gpgme_error_t e = gpgme_data_new_from_mem(input.out(), listBytes.data(), listBytes.size(), 0);
    if (!e)
        e = gpgme_data_new(plain.out());
    const GnupgVerification v = GnupgVerification::run(m_ctx, e, input.get(), nullptr, plain.get());
    if (v.failed()) {
        f.judged.push_back(cannotCheck(f, v));
        return true;
    }
    std::string returned = v.noSignature() ? std::string() : withoutUnsignedBlanks(plaintextOf(plain.get()));
    if (v.noSignature() || returned != signedText)
        return false;
    text = std::move(returned);
    f.verified = v.signatures();
    // A signature gpg did not report (it stops after an expired one) could be a bad
    // one: the list cannot be taken as checked.
    if (f.verified.size() < f.count)
        f.judged.push_back(refusedSignature(Signature::Status::CannotCheck, f.path,
                                            uncheckedSignatures(f.verified.size(), f.count)));
    return true;
}

} // namespace jiaoyan
