/*
 * Checks a checksum list's OpenPGP signature through GPGME, whether the signature is detached
 * beside the list or clearsigned in it. checkListSignature copies the user's public keyring and
 * trust database into a temporary GnuPG home and imports any given key files there. It then
 * verifies offline and judges each signature with judge. The signature that rank puts first stands
 * for the list. clearsignedText also serves alone, giving the text a clearsigned block signs.
 * initialise runs once per process, before any context is made.
 */
#include "ListSignature.h"

#include <gpgme.h>

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace jiaoyan {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kClearsignedHeader = "-----BEGIN PGP SIGNED MESSAGE-----";
constexpr std::string_view kSignatureHeader = "-----BEGIN PGP SIGNATURE-----";

// Owns a GPGME context and releases it however checkListSignature returns; Data below does the
// same for data objects.
struct Context {
    gpgme_ctx_t ctx = nullptr;
    ~Context() {
        if (ctx)
            gpgme_release(ctx);
    }
};

struct Data {
    gpgme_data_t data = nullptr;
    ~Data() {
        if (data)
            gpgme_data_release(data);
    }
};

// A GnuPG home of the check's own, removed with it.
struct TemporaryHome {
    std::string path;
    // mkdtemp fills in the XXXXXX and creates the folder. On failure the path stays empty and
    // errno says why, which the caller reports.
    TemporaryHome() {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/jiaoyan-gnupg-XXXXXX";
        if (::mkdtemp(pattern.data()))
            path = pattern;
    }
    // Removes the whole temporary home, imported keys included, so nothing the check imports
    // reaches the user's own keyring.
    ~TemporaryHome() {
        std::error_code ec;
        if (!path.empty())
            fs::remove_all(path, ec);
    }
};

void initialise() {
    static std::once_flag once;
    std::call_once(once, [] {
        // GPGME requires its version check before any other call; call_once keeps this to one run
        // even when checks start from several threads.
        gpgme_check_version(nullptr);
        gpgme_set_locale(nullptr, LC_CTYPE, std::setlocale(LC_CTYPE, nullptr));
    });
}

// An explicit home wins, then GNUPGHOME, then ~/.gnupg; with HOME unset the path becomes /.gnupg.
std::string userHome(const std::string& given) {
    if (!given.empty())
        return given;
    if (const char* env = std::getenv("GNUPGHOME"); env && *env)
        return env;
    const char* home = std::getenv("HOME");
    return std::string(home ? home : "") + "/.gnupg";
}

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

std::optional<std::string> detachedSignatureOf(const std::string& listPath) {
    if (listPath == "-")
        return std::nullopt;
    // The first regular file found wins, in this order: for sums.txt, sums.txt.gpg is taken over
    // sums.txt.asc.
    for (const char* ending : {".gpg", ".sig", ".sign", ".asc"}) {
        struct stat st {};
        const std::string candidate = listPath + ending;
        if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode))
            return candidate;
    }
    return std::nullopt;
}

ListSignature cannotCheck(std::string reason) {
    ListSignature s;
    s.status = ListSignature::Status::CannotCheck;
    s.reason = std::move(reason);
    return s;
}

// The user's public keys and the trust GnuPG has in them, copied into `home`.
bool copyKeyring(const std::string& from, const std::string& home, std::string& error) {
    struct stat st {};
    // The home must be readable and searchable, or its files cannot be copied.
    if (::stat(from.c_str(), &st) != 0 || ::access(from.c_str(), R_OK | X_OK) != 0) {
        error = "GnuPG home " + from + ": " + std::strerror(errno);
        return false;
    }
    if (!S_ISDIR(st.st_mode)) {
        error = "GnuPG home " + from + ": " + std::strerror(ENOTDIR);
        return false;
    }
    // Absent files are passed over. The temporary home starts empty, so copy_file never meets an
    // existing target.
    for (const char* name : {"pubring.kbx", "pubring.gpg", "trustdb.gpg"}) {
        std::error_code ec;
        const fs::path source = fs::path(from) / name;
        if (fs::exists(source, ec) && !fs::copy_file(source, fs::path(home) / name, ec)) {
            error = source.string() + ": " + ec.message();
            return false;
        }
    }
    return true;
}

ListSignature judge(gpgme_ctx_t ctx, gpgme_signature_t sig) {
    ListSignature s;
    s.fingerprint = sig->fpr ? sig->fpr : "";
    s.validity = validityName(sig->validity);
    gpgme_key_t key = nullptr;
    // Validating key listing makes GPGME compute the key's validity, which replaces the
    // signature's own below when the key is found.
    gpgme_set_keylist_mode(ctx, gpgme_get_keylist_mode(ctx) | GPGME_KEYLIST_MODE_VALIDATE);
    if (sig->fpr && gpgme_get_key(ctx, sig->fpr, &key, 0) == 0 && key) {
        if (key->uids && key->uids->uid) {
            s.signer = key->uids->uid;
            s.validity = validityName(key->uids->validity); // the key's validity, as the keyring judges it
        }
        // The first subkey is the primary key, so the fingerprint shown is the primary key's even
        // when a subkey signed.
        if (key->subkeys && key->subkeys->fpr)
            s.fingerprint = key->subkeys->fpr;
        gpgme_key_unref(key);
    }
    switch (gpg_err_code(sig->status)) {
    case GPG_ERR_NO_ERROR:
        // A signature that checks out still fails when its key is revoked. Revocation is tested
        // before expiry, so a key that is both revoked and expired counts as revoked.
        s.status = (sig->summary & GPGME_SIGSUM_KEY_REVOKED)   ? ListSignature::Status::RevokedKey
                   : (sig->summary & GPGME_SIGSUM_KEY_EXPIRED) ? ListSignature::Status::ExpiredKey
                                                               : ListSignature::Status::Good;
        break;
    case GPG_ERR_BAD_SIGNATURE: s.status = ListSignature::Status::Bad; break;
    case GPG_ERR_NO_PUBKEY: s.status = ListSignature::Status::UnknownKey; break;
    case GPG_ERR_KEY_EXPIRED:
    case GPG_ERR_SIG_EXPIRED: s.status = ListSignature::Status::ExpiredKey; break;
    case GPG_ERR_CERT_REVOKED: s.status = ListSignature::Status::RevokedKey; break;
    default:
        s.status = ListSignature::Status::CannotCheck;
        s.reason = gpgme_strerror(sig->status);
    }
    return s;
}

// Of several signatures, a failing one speaks first, then a good one.
int rank(ListSignature::Status s) {
    switch (s) {
    case ListSignature::Status::Bad:
    case ListSignature::Status::RevokedKey: return 0;
    case ListSignature::Status::Good: return 1;
    default: return 2;
    }
}

} // namespace

std::optional<std::string> clearsignedText(const std::string& text) {
    std::size_t at = text.find(kClearsignedHeader);
    // The header must begin the text or a line; text such as "x-----BEGIN PGP SIGNED MESSAGE-----"
    // does not count.
    if (at == std::string::npos || (at != 0 && text[at - 1] != '\n'))
        return std::nullopt;
    // The armor headers ("Hash: SHA256") end at the first empty line.
    std::size_t start = text.find('\n', at);
    while (start != std::string::npos) {
        const std::size_t next = text.find('\n', start + 1);
        std::string_view line(text.data() + start + 1, (next == std::string::npos ? text.size() : next) - start - 1);
        start = next;
        if (line.empty() || line == "\r")
            break;
    }
    // With no empty line after the armor headers, there is no signed text.
    if (start == std::string::npos)
        return std::nullopt;
    // Example: "…SIGNED MESSAGE-----\nHash: SHA256\n\n- -x\nabc\n-----BEGIN PGP SIGNATURE-----"
    // yields "-x\nabc\n".
    std::string signedText;
    for (std::size_t pos = start + 1; pos < text.size();) {
        const std::size_t end = text.find('\n', pos);
        std::string_view line(text.data() + pos, (end == std::string::npos ? text.size() : end) - pos);
        if (line.substr(0, kSignatureHeader.size()) == kSignatureHeader)
            return signedText;
        // Dash-escaped lines lose their "- " prefix. A CR before a newline is kept, and every
        // line, the last included, ends with "\n".
        if (line.substr(0, 2) == "- ")
            line.remove_prefix(2);
        signedText.append(line).append("\n");
        if (end == std::string::npos)
            break;
        pos = end + 1;
    }
    return std::nullopt; // no signature followed: nothing was signed
}

ListSignature checkListSignature(const std::string& listPath, const std::string& listText,
                                 const std::vector<std::string>& keyFiles, const std::string& gnupgHome) {
    const std::optional<std::string> detached = detachedSignatureOf(listPath);
    const bool clearsigned = clearsignedText(listText).has_value();
    // With neither signature form, the default ListSignature is returned without touching GnuPG.
    if (!detached && !clearsigned)
        return {};

    initialise();
    TemporaryHome home;
    if (home.path.empty())
        return cannotCheck(std::string("no folder for the check: ") + std::strerror(errno));
    std::string error;
    // A keyring that cannot be copied ends the check only when no key files were given to import
    // instead.
    if (!copyKeyring(userHome(gnupgHome), home.path, error) && keyFiles.empty())
        return cannotCheck(error);

    Context c;
    if (gpgme_error_t e = gpgme_new(&c.ctx))
        return cannotCheck(gpgme_strerror(e));
    gpgme_set_protocol(c.ctx, GPGME_PROTOCOL_OpenPGP);
    if (gpgme_error_t e = gpgme_ctx_set_engine_info(c.ctx, GPGME_PROTOCOL_OpenPGP, nullptr, home.path.c_str()))
        return cannotCheck(gpgme_strerror(e));
    // Offline mode asks GnuPG not to reach the network while verifying.
    gpgme_set_offline(c.ctx, 1);
    for (const std::string& file : keyFiles) {
        Data keys;
        // Each key file is imported into the temporary home; a file that cannot be read or
        // imported ends the check.
        if (gpgme_error_t e = gpgme_data_new_from_file(&keys.data, file.c_str(), 1))
            return cannotCheck(file + ": " + gpgme_strerror(e));
        if (gpgme_error_t e = gpgme_op_import(c.ctx, keys.data))
            return cannotCheck(file + ": " + gpgme_strerror(e));
    }

    Data signature, text, plain;
    gpgme_error_t e = 0;
    // A detached signature takes precedence over a clearsigned list, and the list's raw bytes are
    // then the signed text. The memory data objects refer to listText without copying it, and
    // listText outlives them.
    if (detached) {
        e = gpgme_data_new_from_file(&signature.data, detached->c_str(), 1);
        if (!e)
            e = gpgme_data_new_from_mem(&text.data, listText.data(), listText.size(), 0);
        if (!e)
            e = gpgme_op_verify(c.ctx, signature.data, text.data, nullptr);
    } else {
        e = gpgme_data_new_from_mem(&signature.data, listText.data(), listText.size(), 0);
        if (!e)
            e = gpgme_data_new(&plain.data);
        if (!e)
            e = gpgme_op_verify(c.ctx, signature.data, nullptr, plain.data);
    }
    ListSignature result;
    gpgme_verify_result_t verified = e ? nullptr : gpgme_op_verify_result(c.ctx);
    // Input in which GPGME finds no signature, or a verify that yields no signatures, counts as a
    // bad signature rather than an uncheckable one.
    if (gpg_err_code(e) == GPG_ERR_NO_DATA || gpg_err_code(e) == GPG_ERR_BAD_DATA ||
        (!e && (!verified || !verified->signatures))) {
        result.status = ListSignature::Status::Bad;
        result.reason = "not an OpenPGP signature";
    } else if (e) {
        result = cannotCheck(gpgme_strerror(e));
    } else {
        result = judge(c.ctx, verified->signatures);
        // Each further signature replaces the result when rank puts it ahead: Good then Bad gives
        // Bad, and UnknownKey then Good gives Good.
        for (gpgme_signature_t sig = verified->signatures->next; sig; sig = sig->next) {
            ListSignature other = judge(c.ctx, sig);
            if (rank(other.status) < rank(result.status))
                result = other;
        }
    }
    // The signature file is named in the result even when its check failed.
    if (detached)
        result.signatureFile = *detached;
    return result;
}

} // namespace jiaoyan
