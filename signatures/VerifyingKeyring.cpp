#include "VerifyingKeyring.h"

#include "GnupgHome.h"
#include "KeyboxdStore.h"
#include "PathReason.h"

#include <cerrno>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace jiaoyan {
namespace {

namespace fs = std::filesystem;

// The user's public keys and the trust GnuPG has in them, copied into `home`. No
// home at all is an empty keyring: the user never ran gpg. Empty when copied, else why not.
Phrase copyKeyring(const std::string& from, const std::string& home) {
    const auto homeError = [&](int code) {
        return Phrase::row("GnuPG home {folder}: {reason}",
                           {{"folder", Phrase::verbatim(from)}, {"reason", Phrase::systemError(code)}});
    };
    struct stat st {};
    if (::stat(from.c_str(), &st) != 0 && errno == ENOENT)
        return {};
    if (::stat(from.c_str(), &st) != 0 || ::access(from.c_str(), R_OK | X_OK) != 0)
        return homeError(errno);
    if (!S_ISDIR(st.st_mode))
        return homeError(ENOTDIR);
    for (const char* name : {"pubring.kbx", "pubring.gpg", "trustdb.gpg"}) {
        std::error_code ec;
        const fs::path source = fs::path(from) / name;
        const fs::file_status status = fs::status(source, ec);
        if (!fs::exists(status))
            continue;
        // Anything but a regular file (a FIFO would never end) is a keyring that cannot be read.
        if (!fs::is_regular_file(status))
            return aboutFile(source.string(), noRegularFile());
        if (!fs::copy_file(source, fs::path(home) / name, ec))
            return aboutFile(source.string(), ec.category() == std::generic_category() ||
                                                      ec.category() == std::system_category()
                                                  ? Phrase::systemError(ec.value())
                                                  : Phrase::verbatim(ec.message()));
    }
    return {};
}

// Imports `keys` (an OpenPGP keyblock or several) into the context; GPGME's error, 0 when imported.
gpgme_error_t importKeys(gpgme_ctx_t ctx, GpgmeData& keys, gpgme_error_t made) {
    return made ? made : gpgme_op_import(ctx, keys.get());
}

} // namespace

VerifyingKeyring::VerifyingKeyring(const std::vector<std::string>& keyFiles, const std::string& gnupgHome) {
    m_error = m_home.error().empty() ? prepare(keyFiles, userGnupgHome(gnupgHome)) : m_home.error();
}

Phrase VerifyingKeyring::prepare(const std::vector<std::string>& keyFiles, const std::string& userHome) {
    if (Phrase error = copyKeyring(userHome, m_home.path()); !error.empty())
        return error;
    // Keys GnuPG's keybox daemon keeps are read from its store and imported.
    std::string keyboxdKeys;
    if (Phrase error = readKeyboxdKeys(userHome, keyboxdKeys); !error.empty())
        return error;
    gpgme_error_t e = gpgme_new(m_context.out());
    if (!e) {
        gpgme_set_protocol(m_context.get(), GPGME_PROTOCOL_OpenPGP);
        e = gpgme_ctx_set_engine_info(m_context.get(), GPGME_PROTOCOL_OpenPGP, nullptr,
                                      m_home.path().c_str());
    }
    if (e)
        return Phrase::verbatim(gpgme_strerror(e));
    gpgme_set_offline(m_context.get(), 1);
    gpgme_set_ctx_flag(m_context.get(), "full-status", "1");
    if (!keyboxdKeys.empty()) {
        GpgmeData keys;
        e = importKeys(m_context.get(), keys,
                       gpgme_data_new_from_mem(keys.out(), keyboxdKeys.data(), keyboxdKeys.size(), 0));
        if (e)
            return aboutFile(userHome + "/public-keys.d", Phrase::verbatim(gpgme_strerror(e)));
    }
    for (const std::string& file : keyFiles) {
        GpgmeData keys;
        e = importKeys(m_context.get(), keys, gpgme_data_new_from_file(keys.out(), file.c_str(), 1));
        if (e)
            return aboutFile(file, Phrase::verbatim(gpgme_strerror(e)));
    }
    return {};
}

} // namespace jiaoyan
