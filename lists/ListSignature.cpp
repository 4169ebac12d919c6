#include "ListSignature.h"

#include "Hex.h"
#include "KeyboxdStore.h"
#include "ListText.h"
#include "OpenPgpPackets.h"
#include "Phrase.h"

#include <gpgme.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <optional>
#include <sys/stat.h>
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

// What went wrong with a file, and the file's name.
Phrase fileError(const std::string& file, Phrase reason) {
    return Phrase::row("{file}: {reason}", {{"file", Phrase::verbatim(file)}, {"reason", std::move(reason)}});
}

// A GnuPG home of the check's own, removed with it. Its gpg.conf keeps GnuPG from
// starting its agent: verifying needs none, and a key file holding a secret key would
// otherwise start one that must be stopped again (five processes). The secret part of
// such a key is then not imported; its public key is.
struct TemporaryHome {
    std::string path;
    Phrase error; // why there is none
    TemporaryHome() {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/jiaoyan-gnupg-XXXXXX";
        if (!::mkdtemp(pattern.data())) {
            error = Phrase::row("no folder for the check: {folder}: {reason}",
                                {{"folder", Phrase::verbatim(pattern.substr(0, pattern.rfind('/')))},
                                 {"reason", Phrase::systemError(errno)}});
            return;
        }
        path = pattern;
        writeOptions();
    }
    ~TemporaryHome() {
        if (path.empty())
            return;
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    bool ready() const { return error.empty(); }
    TemporaryHome(const TemporaryHome&) = delete;
    TemporaryHome& operator=(const TemporaryHome&) = delete;

private:
    void writeOptions() {
        const std::string file = path + "/gpg.conf";
        constexpr std::string_view options = "no-autostart\n";
        const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        const bool written = fd >= 0 && ::write(fd, options.data(), options.size()) == static_cast<ssize_t>(options.size());
        const int writeError = errno;
        if (fd >= 0 && ::close(fd) != 0 && written)
            error = fileError(file, Phrase::systemError(errno));
        else if (!written)
            error = fileError(file, Phrase::systemError(writeError));
    }
};

void initialise() {
    static std::once_flag once;
    std::call_once(once, [] {
        // GPGME would otherwise ask gpgconf for GnuPG's folders and tools and then gpgsm
        // and gpgconf for their versions: four processes a run for nothing a
        // verification uses. gpg is then found on the PATH.
        gpgme_set_global_flag("disable-gpgconf", "1");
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
bool copyKeyring(const std::string& from, const std::string& home, Phrase& error) {
    const auto homeError = [&](int code) {
        return Phrase::row("GnuPG home {folder}: {reason}",
                           {{"folder", Phrase::verbatim(from)}, {"reason", Phrase::systemError(code)}});
    };
    struct stat st {};
    if (::stat(from.c_str(), &st) != 0 && errno == ENOENT)
        return true;
    if (::stat(from.c_str(), &st) != 0 || ::access(from.c_str(), R_OK | X_OK) != 0) {
        error = homeError(errno);
        return false;
    }
    if (!S_ISDIR(st.st_mode)) {
        error = homeError(ENOTDIR);
        return false;
    }
    for (const char* name : {"pubring.kbx", "pubring.gpg", "trustdb.gpg"}) {
        std::error_code ec;
        const fs::path source = fs::path(from) / name;
        const fs::file_status status = fs::status(source, ec);
        if (!fs::exists(status))
            continue;
        // Anything but a regular file (a FIFO would never end) is a keyring that cannot be read.
        if (!fs::is_regular_file(status)) {
            error = fileError(source.string(), Phrase::row("not a regular file"));
            return false;
        }
        if (!fs::copy_file(source, fs::path(home) / name, ec)) {
            error = fileError(source.string(), ec.category() == std::generic_category() ||
                                                       ec.category() == std::system_category()
                                                   ? Phrase::systemError(ec.value())
                                                   : Phrase::verbatim(ec.message()));
            return false;
        }
    }
    return true;
}

// What gpg's status lines say of a signature's key: the user ID it gives with the
// verdict, the primary key's fingerprint and the key's validity. With them no key
// listing, another run of gpg, is needed.
struct StatusSigner {
    std::string userId;
    std::string primary;
    gpgme_validity_t validity = GPGME_VALIDITY_UNKNOWN;
};

// Collects each signature's StatusSigner as gpg checks them, a NEWSIG starting each.
gpgme_error_t collectStatus(void* hook, const char* keyword, const char* args) {
    auto& signers = *static_cast<std::vector<StatusSigner>*>(hook);
    const std::string_view word = keyword ? keyword : "";
    const std::string_view rest = args ? args : "";
    if (word == "NEWSIG") {
        signers.emplace_back();
    } else if (signers.empty()) {
        return 0;
    } else if (word == "GOODSIG" || word == "EXPSIG" || word == "EXPKEYSIG" || word == "REVKEYSIG" ||
               word == "BADSIG") {
        const std::size_t blank = rest.find(' ');
        signers.back().userId =
            blank == std::string_view::npos ? std::string() : percentUnescaped(rest.substr(blank + 1));
    } else if (word == "VALIDSIG") {
        // The tenth field, when given, is the primary key's fingerprint.
        std::string_view fields = rest;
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
        for (const auto& [trust, validity] : kTrust)
            if (word == trust)
                signers.back().validity = validity;
    }
    return 0;
}

// A signature as GnuPG verified it, kept past the operation that made it.
struct Verified {
    gpgme_error_t status = 0;
    gpgme_sigsum_t summary{};
    std::string fingerprint; // of the signing key or subkey; a key ID for some old signatures
    gpgme_validity_t validity = GPGME_VALIDITY_UNKNOWN;
    std::optional<StatusSigner> named; // the key as the status lines name it
};

// The signatures of a verification, each with what the status lines said of it when
// they spoke of each one.
std::vector<Verified> verifiedSignatures(gpgme_verify_result_t result,
                                         const std::vector<StatusSigner>& signers) {
    std::vector<Verified> found;
    for (gpgme_signature_t sig = result->signatures; sig; sig = sig->next)
        found.push_back({sig->status, sig->summary, sig->fpr ? sig->fpr : "", sig->validity, std::nullopt});
    if (signers.size() == found.size())
        for (std::size_t i = 0; i < found.size(); ++i)
            if (!signers[i].primary.empty())
                found[i].named = signers[i];
    return found;
}

std::string upper(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// What the keyring says of a key that made a signature.
struct KeyInfo {
    std::string signer;                    // its first user ID
    std::vector<std::string> fingerprints; // the primary key's first, then each subkey's
    gpgme_validity_t validity = GPGME_VALIDITY_UNKNOWN;

    bool made(const std::string& fingerprint) const {
        const std::string wanted = upper(fingerprint);
        return !wanted.empty() && std::any_of(fingerprints.begin(), fingerprints.end(), [&](const std::string& own) {
                   const std::string mine = upper(own);
                   return mine.size() >= wanted.size() && mine.compare(mine.size() - wanted.size(), wanted.size(), wanted) == 0;
               });
    }
};

// The keys that made `signatures` the status lines did not name, listed in one pass:
// GnuPG is started once at most, however many signatures there are.
std::vector<KeyInfo> keysOf(gpgme_ctx_t ctx, const std::vector<Verified>& signatures) {
    std::vector<std::string> wanted;
    for (const Verified& v : signatures)
        if (!v.named && gpg_err_code(v.status) != GPG_ERR_NO_PUBKEY && !v.fingerprint.empty() &&
            std::find(wanted.begin(), wanted.end(), v.fingerprint) == wanted.end())
            wanted.push_back(v.fingerprint);
    std::vector<KeyInfo> keys;
    if (wanted.empty())
        return keys;
    std::vector<const char*> patterns;
    for (const std::string& w : wanted)
        patterns.push_back(w.c_str());
    patterns.push_back(nullptr);
    gpgme_set_keylist_mode(ctx, GPGME_KEYLIST_MODE_LOCAL | GPGME_KEYLIST_MODE_VALIDATE);
    if (gpgme_op_keylist_ext_start(ctx, patterns.data(), 0, 0) != 0)
        return keys;
    gpgme_key_t key = nullptr;
    while (gpgme_op_keylist_next(ctx, &key) == 0 && key) {
        KeyInfo info;
        if (key->uids && key->uids->uid) {
            info.signer = key->uids->uid;
            info.validity = key->uids->validity; // the key's validity, as the keyring judges it
        }
        for (gpgme_subkey_t sub = key->subkeys; sub; sub = sub->next)
            if (sub->fpr)
                info.fingerprints.push_back(sub->fpr);
        keys.push_back(std::move(info));
        gpgme_key_unref(key);
    }
    gpgme_op_keylist_end(ctx);
    return keys;
}

Signature judge(const Verified& v, const std::vector<KeyInfo>& keys, const std::string& file) {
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
        if (upper(v.fingerprint) != upper(s.fingerprint))
            s.keyFingerprints.push_back(v.fingerprint); // the signing subkey's
    } else if (gpg_err_code(v.status) != GPG_ERR_NO_PUBKEY) {
        const auto key = std::find_if(keys.begin(), keys.end(), [&](const KeyInfo& k) { return k.made(v.fingerprint); });
        if (key != keys.end()) {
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
    switch (gpg_err_code(v.status)) {
    case GPG_ERR_NO_ERROR:
        s.status = (v.summary & GPGME_SIGSUM_KEY_REVOKED)   ? Signature::Status::RevokedKey
                   : (v.summary & GPGME_SIGSUM_KEY_EXPIRED) ? Signature::Status::ExpiredKey
                                                            : Signature::Status::Good;
        break;
    case GPG_ERR_BAD_SIGNATURE: s.status = Signature::Status::Bad; break;
    case GPG_ERR_NO_PUBKEY: s.status = Signature::Status::UnknownKey; break;
    case GPG_ERR_KEY_EXPIRED:
    case GPG_ERR_SIG_EXPIRED: s.status = Signature::Status::ExpiredKey; break;
    case GPG_ERR_CERT_REVOKED: s.status = Signature::Status::RevokedKey; break;
    default:
        s.status = Signature::Status::CannotCheck;
        s.reason = Phrase::verbatim(gpgme_strerror(v.status));
    }
    return s;
}

// A context on a fresh home holding the user's keyring and the named key files;
// `error` says why there is none.
bool prepare(Context& c, const TemporaryHome& home, const std::vector<std::string>& keyFiles,
             const std::string& gnupgHome, Phrase& error) {
    if (!home.ready()) {
        error = home.error;
        return false;
    }
    // A keyring that cannot be read may hold the very key, or its revocation: the
    // signatures cannot be checked, whatever key files are named besides.
    if (!copyKeyring(userHome(gnupgHome), home.path, error))
        return false;
    // Keys GnuPG's keybox daemon keeps are read from its store and imported.
    std::string keyboxdKeys, keyboxdError;
    if (!readKeyboxdKeys(userHome(gnupgHome), keyboxdKeys, keyboxdError)) {
        error = Phrase::verbatim(keyboxdError);
        return false;
    }
    gpgme_error_t e = gpgme_new(&c.ctx);
    if (!e) {
        gpgme_set_protocol(c.ctx, GPGME_PROTOCOL_OpenPGP);
        e = gpgme_ctx_set_engine_info(c.ctx, GPGME_PROTOCOL_OpenPGP, nullptr, home.path.c_str());
    }
    if (e) {
        error = Phrase::verbatim(gpgme_strerror(e));
        return false;
    }
    gpgme_set_offline(c.ctx, 1);
    gpgme_set_ctx_flag(c.ctx, "full-status", "1");
    if (!keyboxdKeys.empty()) {
        Data keys;
        e = gpgme_data_new_from_mem(&keys.data, keyboxdKeys.data(), keyboxdKeys.size(), 0);
        if (!e)
            e = gpgme_op_import(c.ctx, keys.data);
        if (e) {
            error = fileError(userHome(gnupgHome) + "/public-keys.d", Phrase::verbatim(gpgme_strerror(e)));
            return false;
        }
    }
    for (const std::string& file : keyFiles) {
        Data keys;
        e = gpgme_data_new_from_file(&keys.data, file.c_str(), 1);
        if (!e)
            e = gpgme_op_import(c.ctx, keys.data);
        if (e) {
            error = fileError(file, Phrase::verbatim(gpgme_strerror(e)));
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

std::string_view withoutTrailingBlanks(std::string_view line) {
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r'))
        line.remove_suffix(1);
    return line;
}

// A line as an armor line must be: exactly `armor`, a carriage return at most after it.
bool isExactly(std::string_view line, std::string_view armor) {
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    return line == armor;
}

// A line of clearsigned text as far as its signature covers it, and a line break.
void appendSignedPart(std::string& out, std::string_view line) {
    out.append(withoutTrailingBlanks(line)).append("\n");
}

// A detached signature is a few hundred bytes, a few kilobytes with many signers:
// one larger than this is not read, so that a hostile one cannot fill the memory.
constexpr std::size_t kMaxSignatureBytes = 1u << 20;

// The bytes of a detached signature, read once; nothing when it cannot be read as a
// regular file of at most kMaxSignatureBytes, `error` saying why.
std::optional<std::string> signatureBytes(const std::string& path, Phrase& error) {
    struct stat target {};
    if (::stat(path.c_str(), &target) != 0) {
        error = Phrase::systemError(errno);
        return std::nullopt;
    }
    if (!S_ISREG(target.st_mode)) {
        error = Phrase::row("not a regular file"); // never opened: a device may act on being opened
        return std::nullopt;
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        error = Phrase::systemError(errno);
        return std::nullopt;
    }
    struct stat st {};
    if (const bool statted = ::fstat(fd, &st) == 0; !statted || !S_ISREG(st.st_mode)) {
        error = statted ? Phrase::row("not a regular file") : Phrase::systemError(errno);
        ::close(fd);
        return std::nullopt;
    }
    if (CappedReader::onKernelFilesystem(fd)) {
        error = Phrase::row(kKernelFileText);
        ::close(fd);
        return std::nullopt;
    }
    std::string bytes;
    CappedReader reader(fd, kMaxSignatureBytes);
    const bool whole = reader.readAll(bytes);
    ::close(fd);
    if (!whole) {
        error =
            reader.tooLarge() ? Phrase::row("signature file too large") : Phrase::systemError(reader.error());
        return std::nullopt;
    }
    return bytes;
}

} // namespace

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

bool holdsClearsignedText(const std::string& path) {
    std::string error;
    std::optional<ListText> text = ListText::open(path, error);
    std::string line;
    for (bool first = true; text && text->next(line); first = false) {
        if (first && !line.empty() && (static_cast<unsigned char>(line.front()) & 0x80))
            return false; // a binary OpenPGP packet
        // The first armor line gpg takes decides: the clearsigned header exactly, or
        // the start of a block of packets (a signature). gpg passes over any other line,
        // one that merely begins as the header does among them.
        if (withoutTrailingBlanks(line) == kClearsignedHeader)
            return true;
        if (opensArmor(line))
            return false;
    }
    return false;
}

std::vector<std::string> detachedSignaturesOf(const std::string& listPath) {
    std::vector<std::string> found;
    for (const std::string& candidate : signatureNamesBeside(listPath)) {
        // Anything there but a folder is a signature to judge: one that cannot be read
        // as a file (a FIFO, a dangling link) fails its list rather than leave it unsigned.
        struct stat st {};
        if (::lstat(candidate.c_str(), &st) != 0)
            continue; // gone since the folder was read
        const bool target = ::stat(candidate.c_str(), &st) == 0;
        if (target && (S_ISDIR(st.st_mode) || (S_ISREG(st.st_mode) && holdsClearsignedText(candidate))))
            continue;
        found.push_back(candidate);
    }
    return found;
}

bool opensClearsignedBlock(std::string_view line) { return startsWith(line, kClearsignedLead); }

bool closesSignatureBlock(std::string_view line) { return isExactly(line, kSignatureFooter); }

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

namespace {

// One signature file of a list as it is judged: its bytes read, counted and taken apart
// into packets before any of them reach GnuPG, then its signatures.
// One signature of a detached signature file, and what its packet says of itself.
struct SignaturePacket {
    std::string bytes;
    std::optional<int> type;
    bool expired = false; // its hashed expiry has passed
};

SignaturePacket packetOf(std::string bytes) {
    const std::optional<std::uint64_t> expiry = signatureSaysOf(bytes).expiry;
    const bool expired = expiry && *expiry <= static_cast<std::uint64_t>(std::time(nullptr));
    const std::optional<int> type = signatureClassOf(bytes);
    return {std::move(bytes), type, expired};
}

struct SignatureFile {
    std::string path;
    bool clearsigned = false; // the list itself
    std::string bytes;
    std::vector<SignaturePacket> packets; // of a detached signature file, each signature alone
    std::vector<Signature> judged;    // refused before GnuPG, or what GnuPG found
    std::vector<Verified> verified;
    bool toVerify = false;
    std::size_t count = 0; // the signatures it holds

    bool holdsClass(int wanted) const {
        return std::any_of(packets.begin(), packets.end(),
                           [&](const SignaturePacket& p) { return p.type == wanted; });
    }
};

Signature refusal(Signature::Status status, const std::string& file, Phrase reason) {
    Signature s;
    s.status = status;
    s.file = file;
    s.reason = std::move(reason);
    return s;
}

Phrase hostileCount(std::size_t count) {
    return Phrase::row("{count} signatures, refused as hostile",
                       {{"count", Phrase::verbatim(std::to_string(count))}});
}

// Reads, counts and takes apart a detached signature file; true when GnuPG is to check it.
bool readDetached(SignatureFile& f) {
    Phrase error;
    std::optional<std::string> bytes = signatureBytes(f.path, error);
    if (!bytes) {
        // A signature that cannot be read is one that cannot be checked: the list
        // fails rather than pass as an unsigned one would.
        f.judged.push_back(refusal(Signature::Status::CannotCheck, f.path, error));
        return false;
    }
    f.bytes = std::move(*bytes);
    const std::optional<std::size_t> count = countSignaturePackets(f.bytes);
    if (!count || *count == 0) {
        f.judged.push_back(refusal(Signature::Status::Bad, f.path, Phrase::row("not an OpenPGP signature")));
        return false;
    }
    if (*count > kMostSignatures) {
        f.judged.push_back(refusal(Signature::Status::Bad, f.path, hostileCount(*count)));
        return false;
    }
    f.count = *count;
    for (std::string& packet : signaturePackets(f.bytes).value_or(std::vector<std::string>{}))
        f.packets.push_back(packetOf(std::move(packet)));
    return true;
}

// One verification by GnuPG, with what its status lines said of each signature.
struct Verification {
    gpgme_error_t error = 0;
    gpgme_verify_result_t result = nullptr;
    std::vector<StatusSigner> signers;

    bool noSignature() const {
        return gpg_err_code(error) == GPG_ERR_NO_DATA || gpg_err_code(error) == GPG_ERR_BAD_DATA ||
               (!error && (!result || !result->signatures));
    }
    // GnuPG could not check at all: the signature file cannot be judged.
    bool failed() const { return error && !noSignature(); }
};

// `prepared`: an error in making the data, which stands for the verification.
Verification verifyData(Context& c, gpgme_error_t prepared, gpgme_data_t signature, gpgme_data_t signedText,
                        gpgme_data_t plain) {
    Verification v;
    v.error = prepared;
    if (prepared)
        return v;
    gpgme_set_status_cb(c.ctx, collectStatus, &v.signers);
    v.error = gpgme_op_verify(c.ctx, signature, signedText, plain);
    gpgme_set_status_cb(c.ctx, nullptr, nullptr);
    v.result = v.error ? nullptr : gpgme_op_verify_result(c.ctx);
    return v;
}

Phrase uncheckedSignatures(std::size_t checked, std::size_t count) {
    return Phrase::row("GnuPG checked {checked} of its {count} signatures",
                       {{"checked", Phrase::verbatim(std::to_string(checked))},
                        {"count", Phrase::verbatim(std::to_string(count))}});
}

// Verifies the signatures of `f` of one class, all in one run of GnuPG, over `signedBytes`
// (the list's bytes, or its canonical text for text-mode signatures). gpg checks only
// the signatures of the first one's class in a run, so each class has a run of its own;
// and under GPGME it stops after a signature past its own expiry, so those go last. What
// it found takes each signature's place in the file.
void verifyClass(Context& c, SignatureFile& f, int signatureClass, const std::string& signedBytes,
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
    Data input, signedText;
    gpgme_error_t e = gpgme_data_new_from_mem(&input.data, stream.data(), stream.size(), 0);
    if (!e)
        e = gpgme_data_new_from_mem(&signedText.data, signedBytes.data(), signedBytes.size(), 0);
    const Verification v = verifyData(c, e, input.data, signedText.data, nullptr);
    if (v.failed()) {
        f.judged.push_back(
            refusal(Signature::Status::CannotCheck, f.path, Phrase::verbatim(gpgme_strerror(v.error))));
        return;
    }
    if (v.noSignature()) {
        f.judged.push_back(refusal(Signature::Status::Bad, f.path, Phrase::row("not an OpenPGP signature")));
        return;
    }
    const std::vector<Verified> found = verifiedSignatures(v.result, v.signers);
    for (std::size_t k = 0; k < found.size() && k < mine.size(); ++k)
        places[mine[k]] = found[k];
    // A signature gpg did not report could be a bad one: the list cannot be taken as
    // checked. One that says it has expired earns nothing whatever it is, and every
    // signature before it was checked.
    const bool restExpired = found.size() <= mine.size() &&
                             std::all_of(mine.begin() + static_cast<std::ptrdiff_t>(found.size()), mine.end(),
                                         [&](std::size_t i) { return f.packets[i].expired; });
    if (found.size() > mine.size() || (found.size() < mine.size() && (found.empty() || !restExpired)))
        f.judged.push_back(
            refusal(Signature::Status::CannotCheck, f.path, uncheckedSignatures(found.size(), mine.size())));
    else
        for (std::size_t k = found.size(); k < mine.size(); ++k) {
            Signature expiredOne = refusal(Signature::Status::ExpiredKey, f.path, {});
            expiredOne.fingerprint = signatureSaysOf(f.packets[mine[k]].bytes).issuer;
            expiredOne.keyFingerprints = {expiredOne.fingerprint};
            f.judged.push_back(std::move(expiredOne));
        }
}

// Every signature of a detached signature file: binary ones over the list's bytes,
// text-mode ones over its canonical text (nothing when it has none: they are refused
// already), any other kind refused as no signature of a list's text.
void verifyDetached(Context& c, SignatureFile& f, const std::string& listBytes,
                    const std::optional<std::string>& canonical) {
    std::vector<std::optional<Verified>> places(f.packets.size());
    verifyClass(c, f, kBinarySignature, listBytes, places);
    if (canonical)
        verifyClass(c, f, kTextSignature, *canonical, places);
    for (const SignaturePacket& packet : f.packets) {
        const std::optional<int> type = packet.type;
        if (type != kBinarySignature && type != kTextSignature) {
            // As RFC 4880 writes a class: "0x10".
            const std::string shown =
                type ? "0x" + bytesToHex(std::array{static_cast<std::uint8_t>(*type)}) : "?";
            f.judged.push_back(refusal(Signature::Status::CannotCheck, f.path,
                                       Phrase::row("a signature of class {class}, which signs no list's text",
                                                   {{"class", Phrase::verbatim(shown)}})));
            break;
        }
    }
    for (std::optional<Verified>& v : places)
        if (v)
            f.verified.push_back(std::move(*v));
}

// A signature file's signatures when the check is given up before GnuPG runs.
void refuseAll(std::vector<SignatureFile>& files, const Phrase& reason) {
    for (SignatureFile& f : files)
        if (f.toVerify) {
            f.judged.push_back(refusal(Signature::Status::CannotCheck, f.path, reason));
            f.toVerify = false;
        }
}

} // namespace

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

GatheredSignatures gatherListSignatures(const std::string& listPath, std::string listBytes) {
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
        SignatureFile own{listPath, true, {}, {}, {}, {}, true, *count};
        if (*count > kMostSignatures) {
            own.judged.push_back(refusal(Signature::Status::Bad, listPath, hostileCount(*count)));
            own.toVerify = false;
        }
        g.signatures += *count;
        g.files.push_back(std::move(own));
    }
    for (const std::string& path : detachedSignaturesOf(listPath)) {
        SignatureFile f{path, false, {}, {}, {}, {}, false};
        f.toVerify = readDetached(f);
        g.signatures += f.count;
        g.files.push_back(std::move(f));
    }
    const bool textMode = std::any_of(g.files.begin(), g.files.end(),
                                      [](const SignatureFile& f) { return f.holdsClass(kTextSignature); });
    if (textMode) {
        std::size_t lineWithReturn = 0;
        g.canonical = canonicalText(listBytes, lineWithReturn);
        if (!g.canonical) {
            // GnuPG hashes such a line in a second form too, for old DSA signatures:
            // no one text could be said to be the one signed.
            const Phrase reason =
                Phrase::row("line {line} holds a carriage return inside it, or is too long: a text-mode signature "
                            "does not cover it as it stands",
                            {{"line", Phrase::verbatim(std::to_string(lineWithReturn))}});
            for (SignatureFile& f : g.files)
                if (!f.clearsigned && f.holdsClass(kTextSignature))
                    f.judged.push_back(refusal(Signature::Status::CannotCheck, f.path, reason));
        }
    }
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
    std::vector<SignatureFile>& files = g.files;
    if (files.empty()) {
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
    const auto collect = [&] {
        for (SignatureFile& f : files)
            signature.signatures.insert(signature.signatures.end(), f.judged.begin(), f.judged.end());
        result.text = std::move(text);
        return std::move(result);
    };
    if (std::none_of(files.begin(), files.end(), [](const SignatureFile& f) { return f.toVerify; }))
        return collect();

    initialise();
    TemporaryHome home;
    Context c; // released before the home goes
    Phrase error;
    if (!prepare(c, home, keyFiles, gnupgHome, error)) {
        refuseAll(files, error);
        return collect();
    }
    const std::string& listBytes = g.listBytes;
    for (SignatureFile& f : files) {
        if (!f.toVerify)
            continue;
        if (!f.clearsigned) {
            verifyDetached(c, f, listBytes, g.canonical);
            continue;
        }
        Data input, plain;
        gpgme_error_t e = gpgme_data_new_from_mem(&input.data, listBytes.data(), listBytes.size(), 0);
        if (!e)
            e = gpgme_data_new(&plain.data);
        const Verification v = verifyData(c, e, input.data, nullptr, plain.data);
        if (v.failed()) {
            f.judged.push_back(
                refusal(Signature::Status::CannotCheck, f.path, Phrase::verbatim(gpgme_strerror(v.error))));
            continue;
        }
        // What GnuPG returns as signed must be the one block's text; anything else
        // (GnuPG stopping at a second block, say) refuses the list.
        std::string returned =
            v.noSignature() ? std::string() : withoutUnsignedBlanks(plaintextOf(plain.data));
        if (v.noSignature() || returned != g.split.signedText) {
            SignedList refused;
            refused.signature.form = ListSignature::Form::Malformed;
            return refused;
        }
        text = std::move(returned);
        f.verified = verifiedSignatures(v.result, v.signers);
        // A signature gpg did not report (it stops after an expired one) could be a bad
        // one: the list cannot be taken as checked.
        if (f.verified.size() < f.count)
            f.judged.push_back(
                refusal(Signature::Status::CannotCheck, f.path, uncheckedSignatures(f.verified.size(), f.count)));
    }
    std::vector<Verified> all;
    for (const SignatureFile& f : files)
        all.insert(all.end(), f.verified.begin(), f.verified.end());
    const std::vector<KeyInfo> keys = keysOf(c.ctx, all);
    for (SignatureFile& f : files)
        for (const Verified& v : f.verified)
            f.judged.push_back(judge(v, keys, f.path));
    return collect();
}

SignedList checkListSignature(const std::string& listPath, std::string listBytes,
                              const std::vector<std::string>& keyFiles, const std::string& gnupgHome) {
    return verifyListSignatures(gatherListSignatures(listPath, std::move(listBytes)), keyFiles, gnupgHome);
}

// GnuPG hashes no more of a line of text than this, its line break included, and drops
// the rest unsaid: what lies past it is never covered by a text-mode signature.
constexpr std::size_t kLongestTextModeLine = 19995;

std::optional<std::string> canonicalText(std::string_view bytes, std::size_t& lineWithReturn) {
    std::string text;
    text.reserve(bytes.size() + bytes.size() / 32);
    std::size_t number = 0;
    while (!bytes.empty()) {
        ++number;
        const std::size_t end = bytes.find('\n');
        std::string_view line = bytes.substr(0, end);
        while (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.find('\r') != std::string_view::npos || line.size() + 2 > kLongestTextModeLine) {
            lineWithReturn = number;
            return std::nullopt;
        }
        text.append(line);
        if (end == std::string_view::npos)
            break;
        text.append("\r\n");
        bytes.remove_prefix(end + 1);
    }
    return text;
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
        signing.error = Phrase::row("GnuPG: {reason}", {{"reason", Phrase::verbatim(gpgme_strerror(err))}});
        return signing;
    }
    gpgme_set_protocol(c.ctx, GPGME_PROTOCOL_OpenPGP);
    if (!gnupgHome.empty())
        gpgme_ctx_set_engine_info(c.ctx, GPGME_PROTOCOL_OpenPGP, nullptr, gnupgHome.c_str());
    gpgme_set_armor(c.ctx, 1);

    gpgme_error_t err = 0;
    KeyRef key{firstSigningKey(c.ctx, localUser, err)};
    if (!key.key) {
        signing.error = localUser.empty() ? Phrase::row("no secret key that can sign in {folder}",
                                                        {{"folder", Phrase::verbatim(userHome(gnupgHome))}})
                                          : Phrase::row("no secret key that can sign for \"{user}\"",
                                                        {{"user", Phrase::verbatim(localUser)}});
        return signing;
    }
    // Without a key named, gpg itself takes its default-key, else its first that can sign.
    if (!localUser.empty())
        gpgme_signers_add(c.ctx, key.key);

    const int fd = ::open(listPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        signing.error = fileError(listPath, Phrase::systemError(errno));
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
        signing.error = Phrase::row("the passphrase was not given");
        return signing;
    }
    if (err || !result || !result->signatures || result->invalid_signers) {
        gpgme_error_t why = err;
        if (!why)
            why = result && result->invalid_signers ? result->invalid_signers->reason : gpgme_error(GPG_ERR_GENERAL);
        signing.error =
            Phrase::row("cannot sign: {reason}", {{"reason", Phrase::verbatim(gpgme_strerror(why))}});
        return signing;
    }
    size_t length = 0;
    char* bytes = gpgme_data_release_and_get_mem(std::exchange(out.data, nullptr), &length);
    signing.signature.assign(bytes ? bytes : "", bytes ? length : 0);
    gpgme_free(bytes);
    signing.signer = result->signatures->fpr ? result->signatures->fpr : "";
    signing.ok = !signing.signature.empty();
    if (!signing.ok)
        signing.error = Phrase::row("GnuPG gave no signature");
    return signing;
}

} // namespace jiaoyan

// ---- end of signing ----
