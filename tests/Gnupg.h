#pragma once
// Real OpenPGP keys and signatures for the tests, made by gpg in temporary homes
// (ed25519: well under a second a key): the user's (the publisher's), a stranger's,
// a revoked, an expired and a subkeyed key. Every agent the homes start is ended.
#include "CommandOutput.h"
#include "TempDir.h"

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <sys/stat.h>
#include <fstream>
#include <iterator>
#include <string>

class Gnupg {
public:
    Gnupg() {
        make(user, "Tester <tester@example.invalid>");
        make(stranger, "Stranger <stranger@example.invalid>");
        make(revoked, "Revoked <revoked@example.invalid>");
        // A key whose signatures come from a signing subkey of its own.
        ::chmod(subkeyed.path().c_str(), 0700);
        gpg(subkeyed, "--quick-gen-key 'Subkeyed <subkeyed@example.invalid>' ed25519 cert never");
        gpg(subkeyed, "--quick-add-key " + fingerprintOf(subkeyed) + " ed25519 sign never");
        // A key that expired a day after it was made, in 2020: its signatures were made then.
        ::chmod(expired.path().c_str(), 0700);
        gpg(expired, "--faked-system-time 20200101T000000 --quick-gen-key 'Expired <expired@example.invalid>' "
                     "ed25519 sign 1d");
        for (const TempDir* home : {&user, &stranger, &revoked, &expired, &subkeyed})
            gpg(*home, "--armor --output " + home->path() + "/public.asc --export");
        // The user's and the stranger's secret keys together, for lists both sign.
        ::chmod(both.path().c_str(), 0700);
        for (const TempDir* home : {&user, &stranger})
            gpg(*home, "--armor --output " + home->path() + "/secret.asc --export-secret-keys");
        gpg(both, "--import " + user.path() + "/secret.asc " + stranger.path() + "/secret.asc");
        // The user knows the revoked and the expired key; the stranger's key only comes with --keyring.
        gpg(user, "--import " + revoked.path() + "/public.asc " + expired.path() + "/public.asc");
    }
    ~Gnupg() {
        for (const TempDir* home : {&user, &stranger, &revoked, &expired, &subkeyed, &both})
            std::system(("gpgconf --homedir '" + home->path() + "' --kill all >/dev/null 2>&1").c_str());
    }

    // Signs `file` with the key of `home` (`both`: the user's and the stranger's at once):
    // "detach" (binary .gpg), "armor" (.asc), "clear" (to file.clear), "text" (a binary
    // signature in text mode) or "expiring" (binary, valid for an hour from its making).
    void sign(const TempDir& home, const std::string& file, const std::string& how,
              const std::string& signature = {}) {
        const std::string faked = &home == &expired ? "--faked-system-time 20200101T120000 "
                                  : &home == &both  ? "--local-user " + fingerprintOf(user) + " --local-user " +
                                                         fingerprintOf(stranger) + " "
                                                    : "";
        if (how == "clear")
            gpg(home, faked + "--clearsign --output '" + signature + "' '" + file + "'");
        else if (how == "text")
            gpg(home, faked + "--textmode --detach-sign --output '" + signature + "' '" + file + "'");
        else if (how == "expiring")
            gpg(home, faked + "--default-sig-expire seconds=3600 --detach-sign --output '" + signature + "' '" + file + "'");
        else if (how == "armor")
            gpg(home, faked + "--armor --detach-sign --output '" + signature + "' '" + file + "'");
        else
            gpg(home, faked + "--detach-sign --output '" + signature + "' '" + file + "'");
    }

    // Revokes the revoked key in the user's keyring, with the certificate gpg made beside it.
    void revoke() {
        const std::string certificate = revoked.path() + "/revocation.asc";
        std::system(("sed 's/^:-----BEGIN/-----BEGIN/' '" + revoked.path() + "/openpgp-revocs.d/" +
                     fingerprintOf(revoked) + ".rev' > '" + certificate + "'")
                        .c_str());
        gpg(user, "--import '" + certificate + "'");
    }

    std::string fingerprintOf(const TempDir& home) {
        return run("gpg --homedir '" + home.path() +
                   "' --with-colons --list-secret-keys 2>/dev/null | awk -F: '/^fpr/ {print $10; exit}'");
    }
    // The fingerprint of the key's last subkey.
    std::string subkeyFingerprintOf(const TempDir& home) {
        return run("gpg --homedir '" + home.path() +
                   "' --with-colons --list-secret-keys 2>/dev/null | awk -F: '/^fpr/ {last = $10} END {print last}'");
    }

    TempDir user, stranger, revoked, expired, subkeyed, both;

private:
    static std::string run(const std::string& command) { return commandOutput(command); }
    void gpg(const TempDir& home, const std::string& args) {
        const std::string command = "gpg --homedir '" + home.path() +
                                    "' --batch --yes --pinentry-mode loopback --passphrase '' --quiet " + args +
                                    " >/dev/null 2>&1";
        if (std::system(command.c_str()) != 0)
            throw std::runtime_error("gpg failed: " + args);
    }
    void make(const TempDir& home, const std::string& name) {
        ::chmod(home.path().c_str(), 0700);
        gpg(home, "--quick-gen-key '" + name + "' ed25519 sign never");
    }
};
