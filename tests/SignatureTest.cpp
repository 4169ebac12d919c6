// Signed checksum lists through jiaoyan-cli verify: real keys and signatures made
// by gpg, checked against a real GnuPG home that must stay as it was.
#include "Gnupg.h"
#include "ListSignature.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sys/wait.h>

namespace {

struct Ran {
    int code;
    std::string out, err;
};

Ran verify(const std::string& gnupgHome, const std::string& args) {
    TempDir io;
    const std::string command = "GNUPGHOME='" + gnupgHome + "' " + std::string(JIAOYAN_CLI) + " verify " + args +
                                " >" + (io / "out") + " 2>" + (io / "err");
    const int status = std::system(command.c_str());
    auto read = [](const std::string& path) {
        std::ifstream in(path);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    };
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, read(io / "out"), read(io / "err")};
}

// Every file of a folder with its bytes and modification time.
std::map<std::string, std::pair<std::string, std::filesystem::file_time_type>> snapshot(const std::string& dir) {
    std::map<std::string, std::pair<std::string, std::filesystem::file_time_type>> files;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir)) {
        if (!e.is_regular_file())
            continue;
        std::ifstream in(e.path(), std::ios::binary);
        files[e.path().string()] = {std::string((std::istreambuf_iterator<char>(in)), {}), e.last_write_time()};
    }
    return files;
}

class SignedLists : public ::testing::Test {
protected:
    static void SetUpTestSuite() { keys = new Gnupg; }
    static void TearDownTestSuite() {
        delete keys;
        keys = nullptr;
    }

    SignedLists() {
        dir.write("a", "abc");
        list = dir.write("SHA256SUMS", "# release lists\nba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad  a\n");
    }
    std::string line(const Ran& r) const { return r.err.substr(0, r.err.find('\n')); }

    static Gnupg* keys;
    TempDir dir;
    std::string list;
};
Gnupg* SignedLists::keys = nullptr;

TEST_F(SignedLists, WhatEachSignatureSays) {
    const std::string user = keys->user.path();
    const std::string fpr = keys->fingerprintOf(keys->user);
    const auto before = snapshot(user);

    // Unsigned: said, and only --require-signature fails it.
    Ran unsigned_ = verify(user, list);
    EXPECT_EQ(line(unsigned_), "jiaoyan-cli: " + list + ": not signed");
    EXPECT_EQ(unsigned_.out, "a: OK\n") << "standard output stays what coreutils prints";
    EXPECT_EQ(unsigned_.code, 0);
    EXPECT_EQ(verify(user, "--require-signature " + list).code, 1);

    // Good, binary and armored.
    const std::string good = "jiaoyan-cli: " + list + ": good signature by Tester <tester@example.invalid>, key " + fpr +
                             " (validity: ultimate)";
    keys->sign(keys->user, list, "detach", list + ".gpg");
    Ran binary = verify(user, "--require-signature " + list);
    EXPECT_EQ(line(binary), good);
    EXPECT_EQ(binary.out, "a: OK\n");
    EXPECT_EQ(binary.code, 0);
    std::filesystem::remove(list + ".gpg");
    keys->sign(keys->user, list, "armor", list + ".asc");
    EXPECT_EQ(line(verify(user, list)), good);

    // One changed byte, in a comment line: the list may have been tampered with, whatever its files say.
    {
        std::ofstream(list, std::ios::binary) << "# release listz\nba7816bf8f01cfea414140de5dae2223b00361a396177a9cb41"
                                                 "0ff61f20015ad  a\n";
    }
    Ran tampered = verify(user, list);
    EXPECT_EQ(line(tampered), "jiaoyan-cli: " + list + ": BAD signature: the list may have been tampered with");
    EXPECT_EQ(tampered.out, "a: OK\n");
    EXPECT_EQ(tampered.code, 1);

    // A signature file that is no signature.
    { std::ofstream(list + ".asc") << "this is not a signature\n"; }
    Ran garbage = verify(user, list);
    EXPECT_NE(line(garbage).find("BAD signature (not an OpenPGP signature)"), std::string::npos) << line(garbage);
    EXPECT_EQ(garbage.code, 1);
    std::filesystem::remove(list + ".asc");

    EXPECT_EQ(snapshot(user), before) << "nothing was written into the user's GnuPG home";
}

TEST_F(SignedLists, ClearsignedListsAreReadFromTheirSignedTextOnly) {
    const std::string clear = dir / "CHECKSUM";
    keys->sign(keys->user, list, "clear", clear);
    // A line after the signature is not signed: it must not be read (it would fail).
    { std::ofstream(clear, std::ios::app) << std::string(64, '0') << "  a\n"; }
    Ran r = verify(keys->user.path(), clear);
    EXPECT_NE(line(r).find(": good signature by Tester"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "a: OK\n");
    EXPECT_EQ(r.code, 0);
}

TEST_F(SignedLists, KeysNotInTheKeyringExpiredAndRevoked) {
    const std::string user = keys->user.path();
    const auto before = snapshot(user);

    keys->sign(keys->stranger, list, "detach", list + ".sig");
    const std::string strangerFpr = keys->fingerprintOf(keys->stranger);
    Ran unknown = verify(user, list);
    EXPECT_EQ(line(unknown), "jiaoyan-cli: " + list + ": signed by a key not in the keyring: " + strangerFpr);
    EXPECT_EQ(unknown.code, 0);
    EXPECT_EQ(verify(user, "--require-signature " + list).code, 1);
    // The key named for this run only.
    Ran named = verify(user, "--require-signature --keyring " + keys->stranger.path() + "/public.asc " + list);
    EXPECT_EQ(line(named), "jiaoyan-cli: " + list + ": good signature by Stranger <stranger@example.invalid>, key " +
                               strangerFpr + " (validity: unknown)");
    EXPECT_EQ(named.code, 0);
    EXPECT_EQ(snapshot(user), before) << "the named key was not imported into the user's keyring";
    EXPECT_EQ(line(verify(user, list)), line(unknown)) << "and is unknown again on the next run";
    std::filesystem::remove(list + ".sig");

    keys->sign(keys->expired, list, "detach", list + ".sign");
    Ran expired = verify(user, list);
    EXPECT_NE(line(expired).find(": signed by an expired key: Expired <expired@example.invalid>"), std::string::npos)
        << expired.err;
    EXPECT_EQ(expired.code, 0);
    EXPECT_EQ(verify(user, "--require-signature " + list).code, 1);
    std::filesystem::remove(list + ".sign");

    keys->sign(keys->revoked, list, "detach", list + ".gpg");
    EXPECT_EQ(verify(user, list).code, 0) << "before the revocation";
    keys->revoke();
    Ran revoked = verify(user, list);
    EXPECT_NE(line(revoked).find(": signed by a REVOKED key: Revoked <revoked@example.invalid>"), std::string::npos)
        << revoked.err;
    EXPECT_EQ(revoked.out, "a: OK\n");
    EXPECT_EQ(revoked.code, 1);
}

TEST_F(SignedLists, NoGnupgHomeIsCannotCheckNeverAHang) {
    keys->sign(keys->user, list, "detach", list + ".gpg");
    Ran r = verify(dir / "no-such-home", "--require-signature " + list);
    EXPECT_NE(line(r).find(": cannot check the signature: GnuPG home"), std::string::npos) << r.err;
    EXPECT_EQ(r.code, 1);
    EXPECT_FALSE(std::filesystem::exists(dir / "no-such-home")) << "no home is made where there was none";
    EXPECT_EQ(verify(dir / "no-such-home", list).code, 0);
}

TEST(ClearsignedText, SignedPartOnly) {
    EXPECT_EQ(jiaoyan::clearsignedText("-----BEGIN PGP SIGNED MESSAGE-----\nHash: SHA256\n\nline one\n- -dashed\n"
                                       "-----BEGIN PGP SIGNATURE-----\nxyz\n-----END PGP SIGNATURE-----\nafter\n"),
              "line one\n-dashed\n");
    EXPECT_EQ(jiaoyan::clearsignedText("abc  name\n"), std::nullopt);
    EXPECT_EQ(jiaoyan::clearsignedText("-----BEGIN PGP SIGNED MESSAGE-----\nHash: SHA256\n\nno signature\n"),
              std::nullopt);
}

} // namespace
