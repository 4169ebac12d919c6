/*
 * Signs a file with a detached, ASCII-armoured OpenPGP signature through GPGME and reports the
 * outcome as a ListSigning value. signListFile sets up a context, pointed at another GnuPG home
 * when one is given, and takes the first usable secret key that matches localUser from
 * firstSigningKey. It then signs the opened file and copies out the signature and the signer's
 * fingerprint. Each failure returns at once with error set and ok left false, and a refused
 * passphrase also sets cancelled.
 */
#include "ListSigning.h"

#include "GnupgHome.h"
#include "GpgmeHandle.h"
#include "PathReason.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace jiaoyan {
namespace {

// A key is usable only when it can sign and none of its revoked, expired, disabled or invalid
// flags is set.
bool usableForSigning(gpgme_key_t key) {
    return key->can_sign && !key->revoked && !key->expired && !key->disabled && !key->invalid;
}

// The first secret key matching `pattern` (every key when empty) that can sign; a
// reference the caller releases.
gpgme_key_t firstSigningKey(gpgme_ctx_t ctx, const std::string& pattern, gpgme_error_t& err) {
    gpgme_key_t found = nullptr;
    // The final 1 restricts the listing to secret keys, and an empty pattern is passed as nullptr.
    err = gpgme_op_keylist_start(ctx, pattern.empty() ? nullptr : pattern.c_str(), 1);
    // The loop drains the whole listing even after a match and unreferences each key it does not
    // keep. If the start fails, the loop is skipped and nullptr comes back with err set.
    for (gpgme_key_t key = nullptr; !err && gpgme_op_keylist_next(ctx, &key) == 0;) {
        if (!found && usableForSigning(key))
            found = key;
        else
            gpgme_key_unref(key);
    }
    gpgme_op_keylist_end(ctx);
    return found;
}

} // namespace

ListSigning signListFile(const std::string& listPath, const std::string& localUser,
                         const std::string& gnupgHome) {
    initialiseGpgme();
    ListSigning signing;
    GpgmeContext c;
    if (gpgme_error_t err = gpgme_new(c.out())) {
        signing.error = Phrase::row("GnuPG: {reason}", {{"reason", Phrase::verbatim(gpgme_strerror(err))}});
        return signing;
    }
    gpgme_set_protocol(c.get(), GPGME_PROTOCOL_OpenPGP);
    // An empty gnupgHome leaves the engine on its default home.
    if (!gnupgHome.empty())
        gpgme_ctx_set_engine_info(c.get(), GPGME_PROTOCOL_OpenPGP, nullptr, gnupgHome.c_str());
    gpgme_set_armor(c.get(), 1);

    gpgme_error_t err = 0;
    // A failed listing also ends here as a null key, so it is reported as no usable key.
    GpgmeKey key(firstSigningKey(c.get(), localUser, err));
    if (!key.get()) {
        signing.error = localUser.empty()
                            ? Phrase::row("no secret key that can sign in {folder}",
                                          {{"folder", Phrase::verbatim(userGnupgHome(gnupgHome))}})
                            : Phrase::row("no secret key that can sign for \"{user}\"",
                                          {{"user", Phrase::verbatim(localUser)}});
        return signing;
    }
    // Without a key named, gpg itself takes its default-key, else its first that can sign.
    if (!localUser.empty())
        gpgme_signers_add(c.get(), key.get());

    // O_CLOEXEC keeps the descriptor from being inherited across exec.
    const int fd = ::open(listPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        signing.error = aboutFile(listPath, Phrase::systemError(errno));
        return signing;
    }
    GpgmeData in, out;
    gpgme_data_new_from_fd(in.out(), fd);
    gpgme_data_new(out.out());
    // With armor set above, the detached signature comes out as ASCII text.
    err = gpgme_op_sign(c.get(), in.get(), out.get(), GPGME_SIG_MODE_DETACH);
    ::close(fd);
    // The result is read before err is judged, because its invalid_signers can explain a failure.
    gpgme_sign_result_t result = gpgme_op_sign_result(c.get());
    if (gpg_err_code(err) == GPG_ERR_CANCELED || gpg_err_code(err) == GPG_ERR_FULLY_CANCELED) {
        signing.cancelled = true;
        signing.error = Phrase::row("the passphrase was not given");
        return signing;
    }
    // Even with no error code, no signatures or any invalid signer counts as failure. The reason
    // is err, else the first invalid signer's reason, else a general error.
    if (err || !result || !result->signatures || result->invalid_signers) {
        gpgme_error_t why = err;
        if (!why)
            why = result && result->invalid_signers ? result->invalid_signers->reason
                                                    : gpgme_error(GPG_ERR_GENERAL);
        signing.error =
            Phrase::row("cannot sign: {reason}", {{"reason", Phrase::verbatim(gpgme_strerror(why))}});
        return signing;
    }
    size_t length = 0;
    // This takes the buffer out of `out`; it is copied, then freed with gpgme_free.
    char* bytes = gpgme_data_release_and_get_mem(out.release(), &length);
    signing.signature.assign(bytes ? bytes : "", bytes ? length : 0);
    gpgme_free(bytes);
    // Only the first signature's fingerprint is reported.
    signing.signer = result->signatures->fpr ? result->signatures->fpr : "";
    signing.ok = !signing.signature.empty();
    if (!signing.ok)
        signing.error = Phrase::row("GnuPG gave no signature");
    return signing;
}

} // namespace jiaoyan
