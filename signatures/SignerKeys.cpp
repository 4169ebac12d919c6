/*
 * Turns GPGME verification results into Signature records with signer, fingerprints, validity and
 * status. The constructor gathers, in one local key listing, the keys behind signatures that carry
 * no named key and whose public key was found. judge then uses a signature's named key directly,
 * or finds one of the gathered keys by fingerprint suffix. It then maps the GPGME error code and
 * summary bits to a Status. judge can only find keys for signatures that were passed to the
 * constructor.
 */
#include "SignerKeys.h"

#include <algorithm>
#include <cctype>

namespace jiaoyan {
namespace {

// GPGME_VALIDITY_UNKNOWN and any value not listed give "unknown".
const char* validityName(gpgme_validity_t v) {
    switch (v) {
    case GPGME_VALIDITY_UNDEFINED: return "undefined";
    case GPGME_VALIDITY_NEVER: return "never";
    case GPGME_VALIDITY_MARGINAL: return "marginal";
    case GPGME_VALIDITY_FULL: return "full";
    case GPGME_VALIDITY_ULTIMATE: return "ultimate";
    case GPGME_VALIDITY_UNKNOWN: break;
    }
    return "unknown";
}

// Each char goes through unsigned char so that bytes above 127 never reach toupper as negative
// values.
std::string upper(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// A good signature can still carry a revoked or expired key in its summary bits. Revoked is
// checked first, so a key that is both counts as revoked. Any unlisted error code becomes
// CannotCheck.
Signature::Status statusOf(const Verified& v) {
    switch (gpg_err_code(v.status)) {
    case GPG_ERR_NO_ERROR:
        return (v.summary & GPGME_SIGSUM_KEY_REVOKED)   ? Signature::Status::RevokedKey
               : (v.summary & GPGME_SIGSUM_KEY_EXPIRED) ? Signature::Status::ExpiredKey
                                                        : Signature::Status::Good;
    case GPG_ERR_BAD_SIGNATURE: return Signature::Status::Bad;
    case GPG_ERR_NO_PUBKEY: return Signature::Status::UnknownKey;
    case GPG_ERR_KEY_EXPIRED:
    case GPG_ERR_SIG_EXPIRED: return Signature::Status::ExpiredKey;
    case GPG_ERR_CERT_REVOKED: return Signature::Status::RevokedKey;
    default: return Signature::Status::CannotCheck;
    }
}

} // namespace

// Matches when `fingerprint` is a case-insensitive suffix of any of the key's fingerprints, so a
// shorter key ID also matches. An empty one never matches.
bool SignerKeys::KeyInfo::made(const std::string& fingerprint) const {
    const std::string wanted = upper(fingerprint);
    return !wanted.empty() &&
           std::any_of(fingerprints.begin(), fingerprints.end(), [&](const std::string& own) {
               const std::string mine = upper(own);
               return mine.size() >= wanted.size() &&
                      mine.compare(mine.size() - wanted.size(), wanted.size(), wanted) == 0;
           });
}

SignerKeys::SignerKeys(gpgme_ctx_t ctx, const std::vector<Verified>& signatures) {
    std::vector<std::string> wanted;
    // Each fingerprint is listed once, and named, missing-key and empty-fingerprint signatures are
    // skipped.
    for (const Verified& v : signatures)
        if (!v.named && gpg_err_code(v.status) != GPG_ERR_NO_PUBKEY && !v.fingerprint.empty() &&
            std::find(wanted.begin(), wanted.end(), v.fingerprint) == wanted.end())
            wanted.push_back(v.fingerprint);
    if (wanted.empty())
        return;
    // The pattern array ends in nullptr, and its pointers stay valid while `wanted` lives.
    std::vector<const char*> patterns;
    for (const std::string& w : wanted)
        patterns.push_back(w.c_str());
    patterns.push_back(nullptr);
    // This changes the context's keylist mode for later listings too. LOCAL reads only the
    // keyring, and VALIDATE fills in validity.
    gpgme_set_keylist_mode(ctx, GPGME_KEYLIST_MODE_LOCAL | GPGME_KEYLIST_MODE_VALIDATE);
    // If the listing cannot start, m_keys stays empty and judge keeps the verification's own
    // fingerprint and validity.
    if (gpgme_op_keylist_ext_start(ctx, patterns.data(), 0, 0) != 0)
        return;
    gpgme_key_t key = nullptr;
    while (gpgme_op_keylist_next(ctx, &key) == 0 && key) {
        KeyInfo info;
        // Only the first user ID is taken.
        if (key->uids && key->uids->uid) {
            info.signer = key->uids->uid;
            info.validity = key->uids->validity; // the key's validity, as the keyring judges it
        }
        // GPGME lists the primary key first, so it becomes fingerprints.front().
        for (gpgme_subkey_t sub = key->subkeys; sub; sub = sub->next)
            if (sub->fpr)
                info.fingerprints.push_back(sub->fpr);
        m_keys.push_back(std::move(info));
        gpgme_key_unref(key);
    }
    gpgme_op_keylist_end(ctx);
}

Signature SignerKeys::judge(const Verified& v, const std::string& file) const {
    Signature s;
    s.file = file;
    s.fingerprint = v.fingerprint;
    s.keyFingerprints = {s.fingerprint};
    s.validity = validityName(v.validity);
    if (v.named) {
        s.signer = v.named->userId;
        s.fingerprint = v.named->primary;
        s.keyFingerprints = {s.fingerprint};
        s.validity = validityName(v.named->validity);
        // When a subkey made the signature, its fingerprint is kept after the primary's.
        if (upper(v.fingerprint) != upper(s.fingerprint))
            s.keyFingerprints.push_back(v.fingerprint); // the signing subkey's
    } else if (gpg_err_code(v.status) != GPG_ERR_NO_PUBKEY) {
        const auto key = std::find_if(m_keys.begin(), m_keys.end(),
                                      [&](const KeyInfo& k) { return k.made(v.fingerprint); });
        if (key != m_keys.end()) {
            // A key with no user ID keeps the validity from verification.
            if (!key->signer.empty()) {
                s.signer = key->signer;
                s.validity = validityName(key->validity);
            }
            if (!key->fingerprints.empty()) {
                s.fingerprint = key->fingerprints.front();
                s.keyFingerprints = key->fingerprints;
            }
        }
    }
    s.status = statusOf(v);
    // Only a signature that cannot be checked gets GPGME's error text as its reason.
    if (s.status == Signature::Status::CannotCheck)
        s.reason = Phrase::verbatim(gpgme_strerror(v.status));
    return s;
}

} // namespace jiaoyan
