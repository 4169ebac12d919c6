#include "ListSignature.h"

#include "KeyboxdStore.h"

#include <gpgme.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <optional>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

namespace jiaoyan {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kClearsignedHeader = "-----BEGIN PGP SIGNED MESSAGE-----";
// Any line that begins so is meant as a clearsigned list: it is one, well formed, or refused.
constexpr std::string_view kClearsignedLead = "-----BEGIN PGP SIGNED MESSAGE";
constexpr std::string_view kSignatureHeader = "-----BEGIN PGP SIGNATURE-----";
constexpr std::string_view kSignatureFooter = "-----END PGP SIGNATURE-----";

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

// Stops whatever GnuPG started in `home` (an agent, when a key file held a secret
// key) and removes its socket folder, before the home itself goes.
void stopDaemons(const std::string& home) {
    std::string gpgconf = "gpgconf";
    gpgme_engine_info_t info = nullptr;
    if (gpgme_get_engine_info(&info) == 0)
        for (; info; info = info->next)
            if (info->protocol == GPGME_PROTOCOL_GPGCONF && info->file_name)
                gpgconf = info->file_name;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    for (const char* what : {"--kill", "--remove-socketdir"}) {
        std::vector<std::string> args{gpgconf, "--homedir", home, what};
        if (std::string_view(what) == "--kill")
            args.push_back("all");
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_t pid = 0;
        if (posix_spawnp(&pid, gpgconf.c_str(), &actions, nullptr, argv.data(), environ) == 0)
            while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
            }
    }
    posix_spawn_file_actions_destroy(&actions);
}

// A GnuPG home of the check's own, removed with it and with nothing left running.
struct TemporaryHome {
    std::string path;
    TemporaryHome() {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/jiaoyan-gnupg-XXXXXX";
        if (::mkdtemp(pattern.data()))
            path = pattern;
    }
    ~TemporaryHome() {
        if (path.empty())
            return;
        stopDaemons(path);
        // A stopped agent takes its sockets away as it ends, perhaps while they are
        // being removed here: what vanishes meanwhile fails one pass, the next goes on.
        std::error_code ec;
        for (int pass = 0; pass < 100 && fs::exists(path, ec); ++pass)
            fs::remove_all(path, ec);
    }
    TemporaryHome(const TemporaryHome&) = delete;
    TemporaryHome& operator=(const TemporaryHome&) = delete;
};

void initialise() {
    static std::once_flag once;
    std::call_once(once, [] {
        gpgme_check_version(nullptr);
        gpgme_set_locale(nullptr, LC_CTYPE, std::setlocale(LC_CTYPE, nullptr));
    });
}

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

// The user's public keys and the trust GnuPG has in them, copied into `home`. No
// home at all is an empty keyring: the user never ran gpg.
bool copyKeyring(const std::string& from, const std::string& home, std::string& error) {
    struct stat st {};
    if (::stat(from.c_str(), &st) != 0 && errno == ENOENT)
        return true;
    if (::stat(from.c_str(), &st) != 0 || ::access(from.c_str(), R_OK | X_OK) != 0) {
        error = "GnuPG home " + from + ": " + std::strerror(errno);
        return false;
    }
    if (!S_ISDIR(st.st_mode)) {
        error = "GnuPG home " + from + ": " + std::strerror(ENOTDIR);
        return false;
    }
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

Signature judge(gpgme_ctx_t ctx, gpgme_signature_t sig) {
    Signature s;
    s.fingerprint = sig->fpr ? sig->fpr : "";
    s.keyFingerprints = {s.fingerprint};
    s.validity = validityName(sig->validity);
    gpgme_key_t key = nullptr;
    gpgme_set_keylist_mode(ctx, gpgme_get_keylist_mode(ctx) | GPGME_KEYLIST_MODE_VALIDATE);
    if (sig->fpr && gpgme_get_key(ctx, sig->fpr, &key, 0) == 0 && key) {
        if (key->uids && key->uids->uid) {
            s.signer = key->uids->uid;
            s.validity = validityName(key->uids->validity); // the key's validity, as the keyring judges it
        }
        if (key->subkeys && key->subkeys->fpr)
            s.fingerprint = key->subkeys->fpr;
        s.keyFingerprints.clear();
        for (gpgme_subkey_t sub = key->subkeys; sub; sub = sub->next)
            if (sub->fpr)
                s.keyFingerprints.push_back(sub->fpr);
        gpgme_key_unref(key);
    }
    switch (gpg_err_code(sig->status)) {
    case GPG_ERR_NO_ERROR:
        s.status = (sig->summary & GPGME_SIGSUM_KEY_REVOKED)   ? Signature::Status::RevokedKey
                   : (sig->summary & GPGME_SIGSUM_KEY_EXPIRED) ? Signature::Status::ExpiredKey
                                                               : Signature::Status::Good;
        break;
    case GPG_ERR_BAD_SIGNATURE: s.status = Signature::Status::Bad; break;
    case GPG_ERR_NO_PUBKEY: s.status = Signature::Status::UnknownKey; break;
    case GPG_ERR_KEY_EXPIRED:
    case GPG_ERR_SIG_EXPIRED: s.status = Signature::Status::ExpiredKey; break;
    case GPG_ERR_CERT_REVOKED: s.status = Signature::Status::RevokedKey; break;
    default:
        s.status = Signature::Status::CannotCheck;
        s.reason = gpgme_strerror(sig->status);
    }
    return s;
}

// A context on a fresh home holding the user's keyring and the named key files;
// `error` says why there is none.
bool prepare(Context& c, const TemporaryHome& home, const std::vector<std::string>& keyFiles,
             const std::string& gnupgHome, std::string& error) {
    if (home.path.empty()) {
        error = std::string("no folder for the check: ") + std::strerror(errno);
        return false;
    }
    if (!copyKeyring(userHome(gnupgHome), home.path, error) && keyFiles.empty())
        return false;
    // Keys GnuPG's keybox daemon keeps are read from its store and imported.
    std::string keyboxdKeys;
    if (!readKeyboxdKeys(userHome(gnupgHome), keyboxdKeys, error) && keyFiles.empty())
        return false;
    error.clear();
    gpgme_error_t e = gpgme_new(&c.ctx);
    if (!e) {
        gpgme_set_protocol(c.ctx, GPGME_PROTOCOL_OpenPGP);
        e = gpgme_ctx_set_engine_info(c.ctx, GPGME_PROTOCOL_OpenPGP, nullptr, home.path.c_str());
    }
    if (e) {
        error = gpgme_strerror(e);
        return false;
    }
    gpgme_set_offline(c.ctx, 1);
    if (!keyboxdKeys.empty()) {
        Data keys;
        e = gpgme_data_new_from_mem(&keys.data, keyboxdKeys.data(), keyboxdKeys.size(), 0);
        if (!e)
            e = gpgme_op_import(c.ctx, keys.data);
        if (e) {
            error = userHome(gnupgHome) + "/public-keys.d: " + gpgme_strerror(e);
            return false;
        }
    }
    for (const std::string& file : keyFiles) {
        Data keys;
        e = gpgme_data_new_from_file(&keys.data, file.c_str(), 1);
        if (!e)
            e = gpgme_op_import(c.ctx, keys.data);
        if (e) {
            error = file + ": " + gpgme_strerror(e);
            return false;
        }
    }
    return true;
}

std::string plaintextOf(gpgme_data_t data) {
    std::string text;
    char buffer[1 << 14];
    gpgme_data_seek(data, 0, SEEK_SET);
    for (ssize_t n; (n = gpgme_data_read(data, buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(n));
    return text;
}

bool startsWith(std::string_view line, std::string_view prefix) { return line.substr(0, prefix.size()) == prefix; }

bool isBlank(std::string_view line) { return line.find_first_not_of(" \t\r") == std::string_view::npos; }

// A line as an armor line must be: exactly `armor`, a carriage return at most after it.
bool isExactly(std::string_view line, std::string_view armor) {
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    return line == armor;
}

// A line of clearsigned text as far as its signature covers it, and a line break.
void appendSignedPart(std::string& out, std::string_view line) {
    const std::size_t last = line.find_last_not_of(" \t\r");
    out.append(line.substr(0, last == std::string_view::npos ? 0 : last + 1)).append("\n");
}

// A detached signature is a few hundred bytes, a few kilobytes with many signers:
// one larger than this is not read, so that a hostile one cannot fill the memory.
constexpr std::size_t kMaxSignatureBytes = 1u << 20;

// The bytes of a detached signature, read once; nothing when it cannot be read as a
// regular file of at most kMaxSignatureBytes, `error` saying why.
std::optional<std::string> signatureBytes(const std::string& path, std::string& error) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        error = std::strerror(errno);
        return std::nullopt;
    }
    struct stat st {};
    if (const bool statted = ::fstat(fd, &st) == 0; !statted || !S_ISREG(st.st_mode)) {
        error = statted ? "not a regular file" : std::strerror(errno);
        ::close(fd);
        return std::nullopt;
    }
    std::string bytes;
    char buffer[1 << 14];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            error = std::strerror(errno);
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0)
            break;
        bytes.append(buffer, static_cast<std::size_t>(n));
        if (bytes.size() > kMaxSignatureBytes) {
            error = "signature file too large";
            ::close(fd);
            return std::nullopt;
        }
    }
    ::close(fd);
    return bytes;
}

} // namespace

bool ListSignature::fails() const {
    return form == Form::Malformed || std::any_of(signatures.begin(), signatures.end(), [](const Signature& s) {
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

std::string withoutUnsignedBlanks(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        appendSignedPart(out, text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    }
    return out;
}

std::optional<std::string> detachedSignatureOf(const std::string& listPath) {
    if (listPath == "-")
        return std::nullopt;
    for (const char* ending : {".gpg", ".sig", ".sign", ".asc"}) {
        struct stat st {};
        const std::string candidate = listPath + ending;
        if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode))
            return candidate;
    }
    return std::nullopt;
}

bool opensClearsignedBlock(std::string_view line) { return startsWith(line, kClearsignedLead); }

ClearsignedSplit splitClearsigned(std::string_view text) {
    ClearsignedSplit split;
    if (!opensClearsignedBlock(text) && text.find("\n" + std::string(kClearsignedLead)) == std::string_view::npos)
        return split;
    split.kind = ClearsignedSplit::Kind::Malformed;
    std::string_view rest = text;
    auto next = [&]() -> std::optional<std::string_view> {
        if (rest.empty())
            return std::nullopt;
        const std::size_t end = rest.find('\n');
        const std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        return line;
    };
    std::optional<std::string_view> line = next();
    while (line && isBlank(*line))
        line = next();
    if (!line || !isExactly(*line, kClearsignedHeader))
        return split;
    // The armor headers ("Hash: SHA256") end at the first blank line; GnuPG judges them.
    for (line = next(); line && !isBlank(*line); line = next())
        if (startsWith(*line, "-"))
            return split;
    if (!line)
        return split;
    // The signed lines: every line that begins with a dash is escaped, but the signature's.
    std::string signedText;
    for (line = next(); line && !isExactly(*line, kSignatureHeader); line = next()) {
        if (startsWith(*line, "- "))
            line->remove_prefix(2);
        else if (startsWith(*line, "-"))
            return split;
        appendSignedPart(signedText, *line);
    }
    if (!line)
        return split;
    for (line = next(); line && !isExactly(*line, kSignatureFooter); line = next())
        if (startsWith(*line, "-"))
            return split;
    if (!line)
        return split;
    for (line = next(); line; line = next())
        if (!isBlank(*line))
            return split;
    split.kind = ClearsignedSplit::Kind::WellFormed;
    split.signedText = std::move(signedText);
    return split;
}

SignedList checkListSignature(const std::string& listPath, std::string listBytes,
                              const std::vector<std::string>& keyFiles, const std::string& gnupgHome) {
    SignedList result;
    const std::optional<std::string> detached = detachedSignatureOf(listPath);
    ClearsignedSplit split;
    if (!detached)
        split = splitClearsigned(listBytes);
    if (split.kind == ClearsignedSplit::Kind::Malformed) {
        result.signature.form = ListSignature::Form::Malformed;
        return result;
    }
    if (!detached && split.kind == ClearsignedSplit::Kind::NotClearsigned) {
        result.text = std::move(listBytes);
        return result;
    }
    ListSignature& signature = result.signature;
    signature.form = detached ? ListSignature::Form::Detached : ListSignature::Form::Clearsigned;
    if (detached)
        signature.signatureFile = *detached;

    // A signature beside the list that cannot be read is one that cannot be checked:
    // the list fails rather than pass as an unsigned one would.
    std::optional<std::string> signatureText;
    std::string unreadable;
    if (detached && !(signatureText = signatureBytes(*detached, unreadable))) {
        signature.signatures.push_back({Signature::Status::CannotCheck, {}, {}, {}, {}, unreadable});
        result.text = std::move(listBytes);
        return result;
    }

    initialise();
    TemporaryHome home;
    Context c; // released before the home goes
    if (!prepare(c, home, keyFiles, gnupgHome, signature.reason)) {
        if (detached)
            result.text = std::move(listBytes); // read as a list whose signature was not checked
        return result;
    }
    Data input, text, plain;
    gpgme_error_t e = 0;
    if (detached) {
        e = gpgme_data_new_from_mem(&input.data, signatureText->data(), signatureText->size(), 0);
        if (!e)
            e = gpgme_data_new_from_mem(&text.data, listBytes.data(), listBytes.size(), 0);
        if (!e)
            e = gpgme_op_verify(c.ctx, input.data, text.data, nullptr);
    } else {
        e = gpgme_data_new_from_mem(&input.data, listBytes.data(), listBytes.size(), 0);
        if (!e)
            e = gpgme_data_new(&plain.data);
        if (!e)
            e = gpgme_op_verify(c.ctx, input.data, nullptr, plain.data);
    }
    const gpgme_verify_result_t verified = e ? nullptr : gpgme_op_verify_result(c.ctx);
    const bool noSignature = gpg_err_code(e) == GPG_ERR_NO_DATA || gpg_err_code(e) == GPG_ERR_BAD_DATA ||
                             (!e && (!verified || !verified->signatures));
    if (e && !noSignature) {
        signature.reason = gpgme_strerror(e);
        if (detached)
            result.text = std::move(listBytes);
        return result;
    }
    if (detached) {
        if (noSignature) {
            signature.signatures.push_back({Signature::Status::Bad, {}, {}, {}, {}, "not an OpenPGP signature"});
        } else {
            for (gpgme_signature_t sig = verified->signatures; sig; sig = sig->next)
                signature.signatures.push_back(judge(c.ctx, sig));
        }
        result.text = std::move(listBytes); // exactly the bytes verified
        return result;
    }
    // Of a clearsigned list, what GnuPG returns as signed must be the one block's
    // text; anything else (GnuPG stopping at a second block, say) refuses the list.
    std::string signedText = noSignature ? std::string() : withoutUnsignedBlanks(plaintextOf(plain.data));
    if (noSignature || signedText != split.signedText) {
        signature.form = ListSignature::Form::Malformed;
        return result;
    }
    for (gpgme_signature_t sig = verified->signatures; sig; sig = sig->next)
        signature.signatures.push_back(judge(c.ctx, sig));
    result.text = std::move(signedText);
    return result;
}

} // namespace jiaoyan

// ---- Signing a list the user saves ----

namespace jiaoyan {
namespace {

bool usableForSigning(gpgme_key_t key) {
    return key->can_sign && !key->revoked && !key->expired && !key->disabled && !key->invalid;
}

// The first secret key matching `pattern` (every key when empty) that can sign; a
// reference the caller releases.
gpgme_key_t firstSigningKey(gpgme_ctx_t ctx, const std::string& pattern, gpgme_error_t& err) {
    gpgme_key_t found = nullptr;
    err = gpgme_op_keylist_start(ctx, pattern.empty() ? nullptr : pattern.c_str(), 1);
    for (gpgme_key_t key = nullptr; !err && gpgme_op_keylist_next(ctx, &key) == 0;) {
        if (!found && usableForSigning(key))
            found = key;
        else
            gpgme_key_unref(key);
    }
    gpgme_op_keylist_end(ctx);
    return found;
}

struct KeyRef {
    gpgme_key_t key = nullptr;
    ~KeyRef() {
        if (key)
            gpgme_key_unref(key);
    }
};

} // namespace

ListSigning signListFile(const std::string& listPath, const std::string& localUser, const std::string& gnupgHome) {
    initialise();
    ListSigning signing;
    Context c;
    if (gpgme_error_t err = gpgme_new(&c.ctx)) {
        signing.error = std::string("GnuPG: ") + gpgme_strerror(err);
        return signing;
    }
    gpgme_set_protocol(c.ctx, GPGME_PROTOCOL_OpenPGP);
    if (!gnupgHome.empty())
        gpgme_ctx_set_engine_info(c.ctx, GPGME_PROTOCOL_OpenPGP, nullptr, gnupgHome.c_str());
    gpgme_set_armor(c.ctx, 1);

    gpgme_error_t err = 0;
    KeyRef key{firstSigningKey(c.ctx, localUser, err)};
    if (!key.key) {
        signing.error = localUser.empty() ? "no secret key that can sign in " + userHome(gnupgHome)
                                          : "no secret key that can sign for \"" + localUser + "\"";
        return signing;
    }
    // Without a key named, gpg itself takes its default-key, else its first that can sign.
    if (!localUser.empty())
        gpgme_signers_add(c.ctx, key.key);

    const int fd = ::open(listPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        signing.error = listPath + ": " + std::strerror(errno);
        return signing;
    }
    Data in, out;
    gpgme_data_new_from_fd(&in.data, fd);
    gpgme_data_new(&out.data);
    err = gpgme_op_sign(c.ctx, in.data, out.data, GPGME_SIG_MODE_DETACH);
    ::close(fd);
    gpgme_sign_result_t result = gpgme_op_sign_result(c.ctx);
    if (gpg_err_code(err) == GPG_ERR_CANCELED || gpg_err_code(err) == GPG_ERR_FULLY_CANCELED) {
        signing.cancelled = true;
        signing.error = "the passphrase was not given";
        return signing;
    }
    if (err || !result || !result->signatures || result->invalid_signers) {
        gpgme_error_t why = err;
        if (!why)
            why = result && result->invalid_signers ? result->invalid_signers->reason : gpgme_error(GPG_ERR_GENERAL);
        signing.error = std::string("cannot sign: ") + gpgme_strerror(why);
        return signing;
    }
    size_t length = 0;
    char* bytes = gpgme_data_release_and_get_mem(std::exchange(out.data, nullptr), &length);
    signing.signature.assign(bytes ? bytes : "", bytes ? length : 0);
    gpgme_free(bytes);
    signing.signer = result->signatures->fpr ? result->signatures->fpr : "";
    signing.ok = !signing.signature.empty();
    if (!signing.ok)
        signing.error = "GnuPG gave no signature";
    return signing;
}

} // namespace jiaoyan

// ---- end of signing ----
