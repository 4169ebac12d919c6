/*
 * Runs one GPGME verification while a status callback collects the user ID, primary fingerprint
 * and trust that gpg reports for each signature. It then pairs those records by position with
 * GPGME's own list of signatures. The callback points at the signers vector, so it is set only for
 * the verify call.
 */
#include "GnupgVerification.h"

#include "Hex.h"

#include <string_view>
#include <utility>

namespace jiaoyan {
namespace {

// Collects each signature's StatusSigner as gpg checks them, a NEWSIG starting each.
gpgme_error_t collectStatus(void* hook, const char* keyword, const char* args) {
    auto& signers = *static_cast<std::vector<StatusSigner>*>(hook);
    const std::string_view word = keyword ? keyword : "";
    const std::string_view rest = args ? args : "";
    if (word == "NEWSIG") {
        signers.emplace_back();
    } else if (signers.empty()) {
        // Status lines before the first NEWSIG belong to no signature.
        return 0;
    } else if (word == "GOODSIG" || word == "EXPSIG" || word == "EXPKEYSIG" || word == "REVKEYSIG" ||
               word == "BADSIG") {
        // The key ID comes first, and the percent-escaped user ID follows the first space.
        const std::size_t blank = rest.find(' ');
        signers.back().userId =
            blank == std::string_view::npos ? std::string() : percentUnescaped(rest.substr(blank + 1));
    } else if (word == "VALIDSIG") {
        // The tenth field, when given, is the primary key's fingerprint.
        std::string_view fields = rest;
        // Drops nine fields, so "a b c d e f g h i J k" leaves "J k", which is then cut to "J";
        // fewer fields leave primary empty.
        for (int field = 1; field < 10 && !fields.empty(); ++field) {
            const std::size_t blank = fields.find(' ');
            fields = blank == std::string_view::npos ? std::string_view() : fields.substr(blank + 1);
        }
        signers.back().primary = std::string(fields.substr(0, fields.find(' ')));
    } else if (word.substr(0, 6) == "TRUST_") {
        // Unlike GPGME's result, which counts an ultimately trusted key as fully valid.
        constexpr std::pair<std::string_view, gpgme_validity_t> kTrust[] = {
            {"TRUST_NEVER", GPGME_VALIDITY_NEVER},
            {"TRUST_MARGINAL", GPGME_VALIDITY_MARGINAL},
            {"TRUST_FULLY", GPGME_VALIDITY_FULL},
            {"TRUST_ULTIMATE", GPGME_VALIDITY_ULTIMATE},
        };
        // TRUST_UNDEFINED and other words match no entry, so validity stays unknown.
        for (const auto& [trust, validity] : kTrust)
            if (word == trust)
                signers.back().validity = validity;
    }
    return 0;
}

} // namespace

GnupgVerification GnupgVerification::run(gpgme_ctx_t ctx, gpgme_error_t made, gpgme_data_t signature,
                                         gpgme_data_t signedText, gpgme_data_t plain) {
    GnupgVerification v;
    v.error = made;
    if (made)
        return v;
    gpgme_set_status_cb(ctx, collectStatus, &v.signers);
    v.error = gpgme_op_verify(ctx, signature, signedText, plain);
    gpgme_set_status_cb(ctx, nullptr, nullptr);
    // On error no result is kept, so signatures() returns none.
    v.result = v.error ? nullptr : gpgme_op_verify_result(ctx);
    return v;
}

bool GnupgVerification::noSignature() const {
    // Besides NO_DATA and BAD_DATA, a successful run that lists no signature also counts.
    return gpg_err_code(error) == GPG_ERR_NO_DATA || gpg_err_code(error) == GPG_ERR_BAD_DATA ||
           (!error && (!result || !result->signatures));
}

std::vector<Verified> GnupgVerification::signatures() const {
    std::vector<Verified> found;
    for (gpgme_signature_t sig = result ? result->signatures : nullptr; sig; sig = sig->next)
        found.push_back({sig->status, sig->summary, sig->fpr ? sig->fpr : "", sig->validity, std::nullopt});
    // Pairing goes by position, so status records are attached only when the counts match, and
    // only those that give a primary fingerprint.
    if (signers.size() == found.size())
        for (std::size_t i = 0; i < found.size(); ++i)
            if (!signers[i].primary.empty())
                found[i].named = signers[i];
    return found;
}

} // namespace jiaoyan
