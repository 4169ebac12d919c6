// Signed checksum lists through jiaoyan-cli verify: real keys and signatures made
// by gpg, checked against a real GnuPG home that must stay as it was.
#include "CanonicalText.h"
#include "CheckedLists.h"
#include "ClearsignedText.h"
#include "FileDecision.h"
#include "Gnupg.h"
#include "ListSignature.h"
#include "OpenPgpPackets.h"
#include "SignatureLines.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <thread>
#include <tuple>
#include <ctime>
#include <regex>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct Ran {
    int code;
    std::string out, err;
};

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

// jiaoyan-cli with `verb` and `args`, the user's GnuPG home `gnupgHome`.
Ran cli(const std::string& verb, const std::string& gnupgHome, const std::string& args,
        const std::string& environment = {}) {
    TempDir io;
    const std::string command = environment + " GNUPGHOME='" + gnupgHome + "' " + std::string(JIAOYAN_CLI) + " " +
                                verb + " " + args + " >" + (io / "out") + " 2>" + (io / "err");
    const int status = std::system(command.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, readFile(io / "out"), readFile(io / "err")};
}

Ran verify(const std::string& gnupgHome, const std::string& args, const std::string& environment = {}) {
    return cli("verify", gnupgHome, args, environment);
}

// check FILE: the file against the lists beside it.
Ran check(const std::string& gnupgHome, const std::string& file, const std::string& environment = {}) {
    return cli("check", gnupgHome, "'" + file + "'", environment);
}

// A process's command line; empty when it ends while being read.
std::string commandLineOf(const std::string& pid) {
    std::string command;
    const int fd = ::open(("/proc/" + pid + "/cmdline").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return command;
    char buffer[4096];
    for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;)
        command.append(buffer, static_cast<std::size_t>(got));
    ::close(fd);
    return command;
}

// The command lines of the running processes that mention `text`.
std::string processesMentioning(const std::string& text) {
    std::string found;
    for (const auto& e : std::filesystem::directory_iterator("/proc")) {
        const std::string name = e.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::string command = commandLineOf(name);
        std::replace(command.begin(), command.end(), '\0', ' ');
        if (command.find(text) != std::string::npos)
            found += command + "\n";
    }
    return found;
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

    // A signature file too large to be one is not read into memory: it cannot be checked.
    {
        std::ofstream huge(list + ".sig", std::ios::binary);
        huge.seekp((8ll << 30) - 1);
        huge.put('\n');
    }
    Ran tooLarge = verify(user, list);
    EXPECT_EQ(line(tooLarge), "jiaoyan-cli: " + list + ": cannot check the signature: signature file too large");
    EXPECT_EQ(tooLarge.code, 1);
    std::filesystem::remove(list + ".sig");

    EXPECT_EQ(snapshot(user), before) << "nothing was written into the user's GnuPG home";
}

TEST_F(SignedLists, ClearsignedListsAreReadFromTheirSignedTextOnly) {
    const std::string clear = dir / "CHECKSUM";
    // Blank lines, blanks at line ends and dashes to escape: what gpg returns is the block's text.
    const std::string spaced = dir.write("SPACED", "# release lists\n\n\t\n-- by hand --\n"
                                                   "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad  a  \n\n");
    keys->sign(keys->user, spaced, "clear", clear);
    Ran r = verify(keys->user.path(), clear);
    EXPECT_NE(line(r).find(": good signature by Tester"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "a: OK\n");
    EXPECT_EQ(r.code, 0);
    // A line after the signature is not signed: the list is refused (its entry would fail).
    { std::ofstream(clear, std::ios::app) << std::string(64, '0') << "  a\n"; }
    Ran after = verify(keys->user.path(), clear);
    EXPECT_EQ(after.err, "jiaoyan-cli: " + clear + ": not a well-formed signed list\n");
    EXPECT_EQ(after.out, "");
    EXPECT_EQ(after.code, 1);
}

// What an attacker makes of a publisher's genuine clearsigned text: entries of their
// own around it, or signed-looking text that is no signed list. None of it is read.
TEST_F(SignedLists, AnythingOutsideTheOneSignedBlockRefusesTheList) {
    const std::string user = keys->user.path();
    dir.write("evil.iso", "evil");
    const std::string evil = "b5c1fb2efc6d6b4674c2fdcc48ce01b43a3b7c03763c0c3355de0099ee0f8c73  evil.iso\n";
    const std::string announcement = dir.write("announcement", "Release 1.0 is out.\n");
    keys->sign(keys->user, announcement, "clear", announcement + ".asc");
    keys->sign(keys->user, list, "clear", list + ".asc");
    const std::string signedAnnouncement = readFile(announcement + ".asc");
    const std::string signedList = readFile(list + ".asc");
    // The publisher's list of the genuine evil.iso ("abc"), clearsigned.
    const std::string release =
        dir.write("release", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad  evil.iso\n");
    keys->sign(keys->user, release, "clear", release + ".asc");
    const std::string signedRelease = readFile(release + ".asc");
    const std::string header = "-----BEGIN PGP SIGNED MESSAGE-----";
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"a header with more after its dashes, then the forger's lines", header + "x\n\n" + evil + signedAnnouncement},
        {"the forger's lines before the header", evil + "\n" + signedAnnouncement},
        {"a line of text before the publisher's block", "Release notes\n" + signedRelease},
        {"a line of text before the publisher's block, its entry dash-escaped",
         "Release notes\n" + std::regex_replace(signedRelease, std::regex("\nba7816bf"), "\n- ba7816bf")},
        {"the forger's lines after the signature", signedAnnouncement + evil},
        {"two signed blocks", signedList + signedAnnouncement},
        {"the header with a blank after it", header + " " + signedList.substr(header.size())},
        {"the header with a tab after it", header + "\t" + signedList.substr(header.size())},
    };
    for (const auto& c : cases) {
        const std::string forged = dir.write("FORGED", c.text);
        for (const std::string options : {"", "--require-signature "}) {
            Ran r = verify(user, options + forged);
            EXPECT_EQ(r.err, "jiaoyan-cli: " + forged + ": not a well-formed signed list\n") << c.what;
            EXPECT_EQ(r.out, "") << c.what << ": no entry of it is checked";
            EXPECT_EQ(r.code, 1) << c.what;
        }
        // Beside the forged download, under a signature's name, with an unsigned list
        // the download matches: the refused list still fails it.
        TempDir folder;
        folder.write("evil.iso", "evil");
        folder.write("CHECKSUM", evil);
        const std::string asc = folder.write("SHA256SUMS.asc", c.text);
        // A refused list that does not name it cannot speak for it, and is passed over.
        Ran checked = check(user, folder / "evil.iso");
        const bool namesIt = c.text.find("evil.iso") != std::string::npos;
        EXPECT_EQ(checked.err.find(asc + ": not a well-formed signed list") != std::string::npos, namesIt)
            << c.what << checked.err;
        EXPECT_EQ(checked.code, namesIt ? 1 : 0) << c.what << checked.err;
    }
    // Blank lines around the one block, and CRLF line breaks, are still a signed list.
    const std::string crlf = std::regex_replace(signedList, std::regex("\n"), "\r\n");
    for (const std::string& text : {"\n \n" + signedList + "\n\t\n", crlf, "\r\n" + crlf + "\r\n"}) {
        const std::string wellFormed = dir.write("CHECKSUMS", text);
        Ran r = verify(user, "--require-signature " + wellFormed);
        EXPECT_NE(line(r).find(": good signature by Tester"), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "a: OK\n");
        EXPECT_EQ(r.code, 0);
    }
}

// A signature that cannot be checked is no evidence either way, but a changed
// armor header makes GnuPG say "cannot check" where a changed line alone is BAD:
// the list fails, with or without --status, rather than pass as unsigned would.
TEST_F(SignedLists, ASignatureThatCannotBeCheckedFailsTheList) {
    const std::string user = keys->user.path();
    dir.write("good.iso", "abc");
    dir.write("evil.iso", "evil");
    const std::string sums = dir.write("SUMS", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad  good.iso\n");
    keys->sign(keys->user, sums, "clear", sums + ".asc");
    std::string forged = std::regex_replace(readFile(sums + ".asc"), std::regex("Hash: SHA256"), "Hash: SHA512");
    forged = std::regex_replace(forged, std::regex("ba7816bf[0-9a-f]*  good\\.iso"),
                                "b5c1fb2efc6d6b4674c2fdcc48ce01b43a3b7c03763c0c3355de0099ee0f8c73  evil.iso");
    const std::string changed = dir.write("FORGED.asc", forged);
    for (const std::string options : {"", "--status "}) {
        Ran r = verify(user, options + changed);
        EXPECT_NE(r.err.find(": cannot check the signature"), std::string::npos) << options << r.err;
        EXPECT_EQ(r.code, 1) << options << r.err;
    }
}

// Clearsigning ignores the blanks at the end of a line: they are no part of a name.
TEST_F(SignedLists, UnsignedTrailingBlanksAreNoPartOfAName) {
    dir.write("good.iso", "abc");
    const std::string sums = dir.write("SUMS", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad  a\n"
                                               "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad  good.iso\n");
    keys->sign(keys->user, sums, "clear", sums + ".asc");
    dir.write("good.iso", "evil"); // the download swapped
    const std::string signedList = readFile(sums + ".asc");
    for (const char* blanks : {" ", "\t", " \t ", " \r"}) {
        const std::string changed =
            dir.write("SUMS.asc", std::regex_replace(signedList, std::regex("good\\.iso\n"), "good.iso" + std::string(blanks) + "\n"));
        Ran r = verify(keys->user.path(), "--require-signature --ignore-missing " + changed);
        EXPECT_NE(line(r).find(": good signature by Tester"), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "a: OK\ngood.iso: FAILED\n");
        EXPECT_EQ(r.code, 1);
    }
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

// A user who never ran gpg has an empty keyring: the signer's key is one they do not
// have, with its fingerprint so that they can fetch it. An empty home is the same.
TEST_F(SignedLists, NoGnupgHomeIsAnEmptyKeyring) {
    keys->sign(keys->user, list, "detach", list + ".gpg");
    const std::string unknown = "jiaoyan-cli: " + list + ": signed by a key not in the keyring: " +
                                keys->fingerprintOf(keys->user);
    for (const std::string& home : {dir / "no-such-home", dir / "empty-home"}) {
        if (home == dir / "empty-home")
            std::filesystem::create_directory(home);
        Ran r = verify(home, "--require-signature " + list);
        EXPECT_EQ(line(r), unknown) << home;
        EXPECT_EQ(r.out, "a: OK\n");
        EXPECT_EQ(r.code, 1);
        Ran plain = verify(home, list);
        EXPECT_EQ(line(plain), unknown);
        EXPECT_EQ(plain.code, 0);
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "no-such-home")) << "no home is made where there was none";
    EXPECT_TRUE(std::filesystem::is_empty(dir / "empty-home"));
    // The key named for this run still serves.
    Ran named = verify(dir / "no-such-home", "--require-signature --keyring " + keys->user.path() + "/public.asc " + list);
    EXPECT_NE(line(named).find(": good signature by Tester"), std::string::npos) << named.err;
    EXPECT_EQ(named.code, 0);
}

// Every signature a list carries is said, a line each, in the list's order; the list
// is good with at least one good signature and none that is bad.
TEST_F(SignedLists, EverySignatureIsSaid) {
    const std::string user = keys->user.path();
    const std::string strangerKey = keys->stranger.path() + "/public.asc";
    const std::string fpr = keys->fingerprintOf(keys->user), strangerFpr = keys->fingerprintOf(keys->stranger);
    const std::string good = "good signature by Tester <tester@example.invalid>, key " + fpr + " (validity: ultimate)";
    const std::string unknown = "signed by a key not in the keyring: " + strangerFpr;
    const std::string strangerGood =
        "good signature by Stranger <stranger@example.invalid>, key " + strangerFpr + " (validity: unknown)";
    const std::string bad = "BAD signature: the list may have been tampered with";
    keys->sign(keys->both, list, "detach", dir / "both.sig");
    keys->sign(keys->user, list, "armor", dir / "user.asc");
    keys->sign(keys->stranger, list, "armor", dir / "stranger.asc");
    const std::string other = dir.write("other", "another text\n");
    keys->sign(keys->user, other, "armor", dir / "other.asc");
    const struct {
        const char* what;
        std::vector<std::string> signatures; // put one after another as LIST.asc
        std::string options;
        std::vector<std::string> lines;
        int code, codeRequired;
    } cases[] = {
        {"both at once", {"both.sig"}, "", {good, unknown}, 0, 0},
        {"one after the other", {"user.asc", "stranger.asc"}, "", {good, unknown}, 0, 0},
        {"the stranger's key named", {"user.asc", "stranger.asc"}, "--keyring " + strangerKey, {good, strangerGood}, 0, 0},
        {"the stranger first", {"stranger.asc", "user.asc"}, "", {unknown, good}, 0, 0},
        {"a good and a bad one", {"user.asc", "other.asc"}, "", {good, bad}, 1, 1},
        {"only a key the user does not have", {"stranger.asc"}, "", {unknown}, 0, 1},
    };
    for (const auto& c : cases) {
        std::string signatures;
        for (const std::string& name : c.signatures)
            signatures += readFile(dir / name);
        dir.write("SHA256SUMS.asc", signatures);
        std::string expected;
        for (const std::string& l : c.lines)
            expected += "jiaoyan-cli: " + list + ": " + l + "\n";
        Ran r = verify(user, c.options + " " + list);
        EXPECT_EQ(r.err, expected) << c.what;
        EXPECT_EQ(r.out, "a: OK\n") << c.what;
        EXPECT_EQ(r.code, c.code) << c.what;
        EXPECT_EQ(verify(user, "--require-signature " + c.options + " " + list).code, c.codeRequired) << c.what;
    }
    std::filesystem::remove(list + ".asc");

    const std::string clear = dir / "CHECKSUMS";
    keys->sign(keys->both, list, "clear", clear);
    Ran r = verify(user, "--require-signature " + clear);
    EXPECT_EQ(r.err, "jiaoyan-cli: " + clear + ": " + good + "\njiaoyan-cli: " + clear + ": " + unknown + "\n");
    EXPECT_EQ(r.out, "a: OK\n");
    EXPECT_EQ(r.code, 0);
}

// --signer pins a publisher: a good signature by that key (its primary key's or a
// subkey's fingerprint, any case, spaces allowed), or by one of several named.
TEST_F(SignedLists, SignerPinsThePublisher) {
    const std::string user = keys->user.path();
    const std::string primary = keys->fingerprintOf(keys->subkeyed);
    const std::string subkey = keys->subkeyFingerprintOf(keys->subkeyed);
    ASSERT_NE(primary, subkey);
    std::string spaced;
    for (std::size_t i = 0; i < primary.size(); i += 4)
        spaced += (i ? " " : "") + primary.substr(i, 4);
    std::transform(spaced.begin(), spaced.end(), spaced.begin(), [](char c) { return std::tolower(c); });
    const std::string other = keys->fingerprintOf(keys->user);
    const std::string key = "--keyring " + keys->subkeyed.path() + "/public.asc ";
    keys->sign(keys->subkeyed, list, "detach", list + ".sig");
    const struct {
        std::string options;
        int code;
    } cases[] = {
        {key + "--signer " + primary, 0},
        {key + "--signer " + subkey, 0},
        {key + "--signer '" + spaced + "'", 0},
        {key + "--signer=" + primary, 0},
        {key + "--signer " + other, 1},
        {key + "--signer " + other + " --signer " + subkey, 0},
        {"--signer " + primary, 1}, // a key the user does not have proves nothing
        {key + "--signer " + primary.substr(24), 64}, // a key ID is no fingerprint
        {key + "--signer", 64},
    };
    for (const auto& c : cases) {
        Ran r = verify(user, c.options + " " + list);
        EXPECT_EQ(r.code, c.code) << c.options << "\n" << r.err;
        if (c.code == 1) {
            EXPECT_NE(r.err.find(list + ": no good signature by a key named with --signer"), std::string::npos) << r.err;
        }
    }
    // Signed by the publisher and a stranger: only the publisher's key satisfies a pin on it.
    keys->sign(keys->both, list, "detach", list + ".sig");
    EXPECT_EQ(verify(user, "--signer " + other + " " + list).code, 0);
    EXPECT_EQ(verify(user, "--signer " + keys->fingerprintOf(keys->stranger) + " " + list).code, 1);
    EXPECT_EQ(verify(user, "--keyring " + keys->stranger.path() + "/public.asc --signer " +
                               keys->fingerprintOf(keys->stranger) + " " + list).code, 0);
}

// check with its arguments as written (options before FILE).
Ran checkWith(const std::string& gnupgHome, const std::string& args) {
    return cli("check", gnupgHome, args);
}

std::string sha256Of(const std::string& text) {
    return commandOutput("printf %s '" + text + "' | sha256sum | cut -c1-64");
}

// A file checked against every list beside it that names it, as a forger would try
// it: every entry that speaks for the file must agree; an unsigned list never hides,
// replaces or outvotes a signed one; a signature earns "signed" only through a
// cryptographic digest.
TEST_F(SignedLists, EveryListBesideAFileDecidesTogether) {
    const std::string genuine = sha256Of("genuine"), changed = sha256Of("changed");
    const std::string cdrom = sha256Of("cdrom"), netboot = sha256Of("netboot");
    const std::string genuine384 = commandOutput("printf genuine | sha384sum | cut -d' ' -f1");
    const std::string publisher = keys->fingerprintOf(keys->user), stranger = keys->fingerprintOf(keys->stranger);
    using Files = std::vector<std::pair<std::string, std::string>>;
    struct Case {
        const char* what;
        Files files; // "/": a folder; "|": a FIFO; "->X": a link to X
        // list, key: LIST.gpg beside it; a list named LIST.asc is clearsigned in its place
        std::vector<std::pair<std::string, const TempDir*>> signedBy;
        std::string args;                                            // before the file
        std::string file;
        int code;
        std::vector<std::string> said = {}; // lines of standard error, "{}" the folder
        std::vector<std::string> unsaid = {};
        Files tampered = {}; // written once the lists are signed
        // list, key, how (as Gnupg::sign): a signature of the list as tampered with, put
        // before the signatures of its LIST.gpg
        std::vector<std::tuple<std::string, const TempDir*, std::string>> prepended = {};
        // what a forger does to the folder last, once its lists are signed and tampered with
        std::function<void(const TempDir&)> then = {};
    };
    const TempDir* user = &keys->user;
    const TempDir* strangerKey = &keys->stranger;
    const TempDir* expiredKey = &keys->expired;
    const std::string expired = keys->fingerprintOf(keys->expired);
    const std::vector<Case> cases = {
        {"an unsigned list in the one-blank form beside the signed list the file fails",
         {{"foo.iso", "changed"}, {"SHA256SUMS", genuine + "  foo.iso\n"}, {"CHECKSUM", changed + " foo.iso\n"}},
         {{"SHA256SUMS", user}}, "", "foo.iso", 1,
         {"list used: {}/CHECKSUM", "list used: {}/SHA256SUMS", "{}/SHA256SUMS: line 1: foo.iso does not match the file"}},
        {"an unsigned list that disagrees with the signed list the file matches",
         {{"foo.iso", "genuine"}, {"SHA256SUMS", genuine + "  foo.iso\n"}, {"CHECKSUM", changed + " foo.iso\n"}},
         {{"SHA256SUMS", user}}, "", "foo.iso", 1, {"{}/CHECKSUM: line 1: foo.iso does not match the file"}},
        {"a signed own list holding only the digest, beside an unsigned list the forged file matches",
         {{"foo.iso", "changed"}, {"foo.iso.sha256", genuine + "\n"}, {"SHA256SUMS", changed + "  foo.iso\n"}},
         {{"foo.iso.sha256", user}}, "", "foo.iso", 1,
         {"{}/foo.iso.sha256: line 1: foo.iso does not match the file"}},
        {"a clearsigned list under a signature's name, a title in its signed text, beside an unsigned list",
         {{"foo.iso", "changed"}, {"SHA256SUMS.asc", "Release 1.0\n" + genuine + "  foo.iso\n"},
          {"CHECKSUM", changed + "  foo.iso\n"}},
         {{"SHA256SUMS.asc", user}}, "", "foo.iso", 1,
         {"{}/SHA256SUMS.asc: good signature by Tester", "{}/SHA256SUMS.asc: line 2: foo.iso does not match the file"}},
        {"a clearsigned list under a signature's name, a title in its signed text, alone",
         {{"foo.iso", "genuine"}, {"SHA256SUMS.asc", "Release 1.0\n" + genuine + "  foo.iso\n"}},
         {{"SHA256SUMS.asc", user}}, "--signer " + publisher, "foo.iso", 0, {"list used: {}/SHA256SUMS.asc"}},
        {"a signed list whose line for the file starts with a byte-order mark, beside an unsigned list",
         {{"foo.iso", "changed"}, {"SHA256SUMS", "\xEF\xBB\xBF" + genuine + "  foo.iso\n"},
          {"CHECKSUM", changed + "  foo.iso\n"}},
         {{"SHA256SUMS", user}}, "", "foo.iso", 1,
         {"{}/SHA256SUMS: line 1 names foo.iso in a form that cannot be checked"}},
        {"a signed list giving the file's SHA-384 under its tag, beside an unsigned list",
         {{"foo.iso", "changed"}, {"CHECKSUM", "SHA384 (foo.iso) = " + genuine384 + "\n"},
          {"SHA256SUMS", changed + "  foo.iso\n"}},
         {{"CHECKSUM", user}}, "", "foo.iso", 1, {"{}/CHECKSUM: line 1 names foo.iso in a form that cannot be checked"}},
        {"a signed SHA384SUMS beside an unsigned list",
         {{"foo.iso", "changed"}, {"SHA384SUMS", genuine384 + "  ./foo.iso\n"}, {"SHA256SUMS", changed + "  foo.iso\n"}},
         {{"SHA384SUMS", user}}, "", "foo.iso", 1,
         {"{}/SHA384SUMS: line 1 names foo.iso in a form that cannot be checked"}},
        {"a title or a size naming the file is no line for it",
         {{"foo.iso", "genuine"},
          {"SHA256SUMS", "Checksums of foo.iso\nSIZE (foo.iso) = 73400320\n" + genuine + "  foo.iso\n"}},
         {}, "", "foo.iso", 0, {"list used: {}/SHA256SUMS"}},
        {"a clearsigned own list holding only the digest under a signature's name, beside an unsigned list",
         {{"foo.iso", "changed"}, {"foo.iso.sha256.asc", genuine + "\n"}, {"SHA256SUMS", changed + "  foo.iso\n"}},
         {{"foo.iso.sha256.asc", user}}, "", "foo.iso", 1,
         {"{}/foo.iso.sha256.asc: line 1: foo.iso does not match the file"}},
        {"a signed release list named as release tools name theirs, beside an unsigned list",
         {{"foo.iso", "changed"}, {"app_1.0_checksums.txt", genuine + "  foo.iso\n"}, {"CHECKSUM", changed + "  foo.iso\n"}},
         {{"app_1.0_checksums.txt", user}}, "", "foo.iso", 1,
         {"{}/app_1.0_checksums.txt: line 1: foo.iso does not match the file"}},
        {"a signed own list holding only the digest, alone", {{"foo.iso", "genuine"}, {"foo.iso.sha256", genuine}},
         {{"foo.iso.sha256", user}}, "--signer " + publisher, "foo.iso", 0,
         {"list used: {}/foo.iso.sha256", "{}/foo.iso.sha256: good signature by Tester"}},
        {"an own list holding only the digest, its ending in capitals, blanks after it",
         {{"foo.iso", "genuine"}, {"foo.iso.SHA256SUM", genuine + " \r\n"}}, {}, "", "foo.iso", 0,
         {"list used: {}/foo.iso.SHA256SUM"}},
        {"an own xxHash list holding only the digest: no proof of authenticity",
         {{"foo.iso", "genuine"}, {"foo.iso.xxh64", commandOutput("printf genuine | xxhsum -H1 | cut -d' ' -f1")}},
         {{"foo.iso.xxh64", user}}, "", "foo.iso", 0,
         {"only CRC-32, xxHash or short digests (under 128 bits) speak for it: they find damage, but prove "
          "no authenticity"}},
        {"an own list holding only another file's digest",
         {{"foo.iso", "changed"}, {"foo.iso.sha256", genuine + "\n"}}, {}, "", "foo.iso", 1,
         {"{}/foo.iso.sha256: line 1: foo.iso does not match the file"}},
        {"a release list: the netboot file alone matches its entry by its name",
         {{"initrd.gz", "netboot"}, {"SHA256SUMS", cdrom + "  ./cdrom/initrd.gz\n" + netboot + "  ./netboot/initrd.gz\n"}},
         {{"SHA256SUMS", user}}, "", "initrd.gz", 0,
         {"{}/SHA256SUMS: line 2: ./netboot/initrd.gz matches it, by its last path part"},
         {"does not match"}},
        {"a release list: a file that matches none of the entries by its name",
         {{"initrd.gz", "changed"}, {"SHA256SUMS", cdrom + "  ./cdrom/initrd.gz\n" + netboot + "  ./netboot/initrd.gz\n"}},
         {}, "", "initrd.gz", 1,
         {"{}/SHA256SUMS: line 1: ./cdrom/initrd.gz does not match the file",
          "{}/SHA256SUMS: line 2: ./netboot/initrd.gz does not match the file"}},
        {"the entry for the file's own path decides for its list, however written",
         {{"initrd.gz", "netboot"}, {"SHA256SUMS", cdrom + "  .//initrd.gz\n" + netboot + "  ./netboot/initrd.gz\n"}},
         {}, "", "initrd.gz", 1, {"{}/SHA256SUMS: line 1: .//initrd.gz does not match the file"}, {"matches it"}},
        {"\"..\" in an entry is never resolved",
         {{"initrd.gz", "netboot"},
          {"SHA256SUMS", cdrom + "  ../{dir}/initrd.gz\n" + netboot + "  ./netboot/initrd.gz\n"}},
         {}, "", "initrd.gz", 0, {"{}/SHA256SUMS: line 2: ./netboot/initrd.gz matches it, by its last path part"}},
        {"lists beside it linked to kernel files, one whose read fails, one that never ends, are passed over",
         {{"foo.iso", "genuine"}, {"CHECKSUM", genuine + "  foo.iso\n"}, {"SHA256SUMS", "->/proc/self/mem"},
          {"SHA512SUMS", "->/proc/self/pagemap"}, {"foo.iso.sha256", "->/proc/self/pagemap"}},
         {}, "", "foo.iso", 0, {"list used: {}/CHECKSUM"}, {"SHA256SUMS", "SHA512SUMS", "foo.iso.sha256"}},
        {"a signature beside its list linked to a kernel file that never ends fails the list",
         {{"foo.iso", "genuine"}, {"CHECKSUM", genuine + "  foo.iso\n"}, {"SHA256SUMS", genuine + "  foo.iso\n"},
          {"SHA256SUMS.gpg", "->/proc/self/pagemap"}},
         {}, "", "foo.iso", 1,
         {"{}/SHA256SUMS: cannot check the signature: a file of a kernel filesystem (proc, sysfs and the like), "
          "never a checksum list or a signature"}},
        {"folders and FIFOs named like lists are passed over",
         {{"foo.iso", "genuine"}, {"SHA256SUMS", "/"}, {"MD5SUMS", "|"}, {"foo.iso.sha512", "/"},
          {"CHECKSUM", genuine + "  foo.iso\n"}},
         {}, "", "foo.iso", 0, {"list used: {}/CHECKSUM"}, {"MD5SUMS", "SHA256SUMS"}},
        {"a signed SFV list and a file forged to keep its CRC-32",
         {{"foo.iso", "buckeroo"}, {"release.sfv", "foo.iso 4DDB0C25\n"}}, {{"release.sfv", user}}, "", "foo.iso", 0,
         {"only CRC-32, xxHash or short digests (under 128 bits) speak for it: they find damage, but prove "
          "no authenticity"}},
        {"a signed SFV list beside an unsigned SHA-256 list: the signature earns nothing",
         {{"foo.iso", "genuine"}, {"release.sfv", "foo.iso 7007892F\n"},
          {"SHA256SUMS", genuine + "  foo.iso\n"}},
         {{"release.sfv", user}}, "", "foo.iso", 0,
         {"no list with a good signature speaks for it through a cryptographic digest: it is not signed"},
         {"prove no authenticity"}},
        {"a signed SFV list earns no pinned signer",
         {{"foo.iso", "plumless"}, {"release.sfv", "foo.iso 4DDB0C25\n"}}, {{"release.sfv", user}},
         "--signer " + publisher, "foo.iso", 1,
         {"no list with a good signature by a key named with --signer speaks for it"}},
        {"a signature by a key the user does not have earns nothing, said with its fingerprint",
         {{"foo.iso", "genuine"}, {"SHA256SUMS", genuine + "  foo.iso\n"}}, {{"SHA256SUMS", strangerKey}}, "",
         "foo.iso", 0, {"{}/SHA256SUMS: signed by a key not in the keyring: " + stranger}},
        {"a signature by an expired key earns nothing, said with its fingerprint",
         {{"foo.iso", "genuine"}, {"SHA256SUMS", genuine + "  foo.iso\n"}}, {{"SHA256SUMS", expiredKey}}, "",
         "foo.iso", 0, {"{}/SHA256SUMS: signed by an expired key: Expired <expired@example.invalid>, key " + expired}},
        {"pinned: an expired key", {{"foo.iso", "genuine"}, {"SHA256SUMS", genuine + "  foo.iso\n"}},
         {{"SHA256SUMS", expiredKey}}, "--signer " + expired, "foo.iso", 1},
        {"pinned: a key the user does not have",
         {{"foo.iso", "genuine"}, {"SHA256SUMS", genuine + "  foo.iso\n"}}, {{"SHA256SUMS", strangerKey}},
         "--signer " + stranger, "foo.iso", 1},
        {"pinned: the publisher's good signature",
         {{"foo.iso", "genuine"}, {"SHA256SUMS", genuine + "  foo.iso\n"}}, {{"SHA256SUMS", user}},
         "--signer=" + publisher, "foo.iso", 0},
        {"pinned: another key than the good signature's",
         {{"foo.iso", "genuine"}, {"SHA256SUMS", genuine + "  foo.iso\n"}}, {{"SHA256SUMS", user}},
         "--signer " + stranger, "foo.iso", 1},
        {"pinned, by a key ID only", {{"foo.iso", "genuine"}, {"SHA256SUMS", genuine + "  foo.iso\n"}}, {},
         "--signer " + publisher.substr(24), "foo.iso", 64},
        // Taking the entry out is as good as deleting the list: it no longer speaks for the
        // file, its signature is not checked, and the unsigned list decides, said unsigned.
        {"a signed list the file's entry was taken out of, beside an unsigned list the forged file matches",
         {{"foo.iso", "changed"}, {"SHA256SUMS", genuine + "  foo.iso\n" + cdrom + "  bar.iso\n"},
          {"CHECKSUM", changed + "  foo.iso\n"}},
         {{"SHA256SUMS", user}}, "", "foo.iso", 0,
         {"list used: {}/CHECKSUM", "{}/CHECKSUM: not signed"}, {"SHA256SUMS"}, {{"SHA256SUMS", cdrom + "  bar.iso\n"}}},
        {"the same, the publisher's key pinned", {{"foo.iso", "changed"}, {"SHA256SUMS", genuine + "  foo.iso\n"},
          {"CHECKSUM", changed + "  foo.iso\n"}},
         {{"SHA256SUMS", user}}, "--signer " + publisher, "foo.iso", 1, {}, {}, {{"SHA256SUMS", cdrom + "  bar.iso\n"}}},
        {"a signed list the file's entry was changed in, a stranger's text-mode signature put before the publisher's",
         {{"foo.iso", "changed"}, {"SHA256SUMS", genuine + "  foo.iso\n"}}, {{"SHA256SUMS", user}}, "", "foo.iso", 1,
         {"list used: {}/SHA256SUMS", "{}/SHA256SUMS: BAD signature"}, {}, {{"SHA256SUMS", changed + "  foo.iso\n"}},
         {{"SHA256SUMS", strangerKey, "text"}}},
        {"a signed list the file's entry was changed in, an expired signature put before the publisher's",
         {{"foo.iso", "changed"}, {"SHA256SUMS", genuine + "  foo.iso\n"}}, {{"SHA256SUMS", user}}, "", "foo.iso", 1,
         {"list used: {}/SHA256SUMS", "{}/SHA256SUMS: BAD signature"}, {}, {{"SHA256SUMS", changed + "  foo.iso\n"}},
         {{"SHA256SUMS", expiredKey, "expiring"}}},
        {"a signed list named as Node.js names its own (SHASUMS256.txt), beside an unsigned list the forged file matches",
         {{"foo.iso", "changed"}, {"SHASUMS256.txt", genuine + "  foo.iso\n"}, {"CHECKSUM", changed + "  foo.iso\n"}},
         {{"SHASUMS256.txt", user}}, "", "foo.iso", 1, {"{}/SHASUMS256.txt: line 1: foo.iso does not match the file"}},
        {"a signed list of a name of the publisher's own, a title line before its lines, beside an unsigned list the "
         "forged file matches",
         {{"foo.iso", "changed"}, {"SHASUMS256.txt", "SHA-256 of release 1.0:\n" + genuine + "  foo.iso\n"},
          {"CHECKSUM", changed + "  foo.iso\n"}},
         {{"SHASUMS256.txt", user}}, "", "foo.iso", 1, {"list used: {}/SHASUMS256.txt"}},
        {"a signed list of a name of the publisher's own, its entry changed, an armor line put after its signature",
         {{"foo.iso", "changed"}, {"SHASUMS256.txt", genuine + "  foo.iso\n"}}, {{"SHASUMS256.txt", user}}, "",
         "foo.iso", 1, {"list used: {}/SHASUMS256.txt"}, {"not signed"}, {{"SHASUMS256.txt", changed + "  foo.iso\n"}},
         {}, [](const TempDir& folder) {
             std::ofstream(folder / "SHASUMS256.txt.gpg", std::ios::binary | std::ios::app)
                 << "\n-----BEGIN PGP SIGNED MESSAGE-----\n";
         }},
        {"a signed list of a name of the publisher's own, its entry changed, a line gpg passes over before its "
         "armored signature that begins as a clearsigned header does",
         {{"foo.iso", "changed"}, {"SHASUMS256.txt", genuine + "  foo.iso\n"}}, {{"SHASUMS256.txt", user}}, "",
         "foo.iso", 1, {"list used: {}/SHASUMS256.txt", "{}/SHASUMS256.txt: BAD signature"}, {"not signed"},
         {{"SHASUMS256.txt", changed + "  foo.iso\n"}}, {}, [](const TempDir& folder) {
             const std::string armored = commandOutput("gpg --homedir '" + keys->user.path() + "' --enarmor < '" +
                                                       (folder / "SHASUMS256.txt.gpg") + "' | sed 's/ARMORED FILE/SIGNATURE/'");
             folder.write("SHASUMS256.txt.asc", "-----BEGIN PGP SIGNED MESSAGE\n" + armored + "\n");
             std::filesystem::remove(folder / "SHASUMS256.txt.gpg");
         }},
        {"a signed list the file's entry was changed in, armored: a stranger's text-mode signature first, the "
         "publisher's in an armored block of another kind",
         {{"foo.iso", "changed"}, {"SHA256SUMS", genuine + "  foo.iso\n"}}, {{"SHA256SUMS", user}}, "", "foo.iso", 1,
         {"list used: {}/SHA256SUMS"}, {}, {{"SHA256SUMS", changed + "  foo.iso\n"}},
         {}, [](const TempDir& folder) {
             // LIST.asc: the stranger's signature of the list as it is now, armored, then the
             // publisher's as "gpg --enarmor" armors it; LIST.gpg gone.
             keys->sign(keys->stranger, folder / "SHA256SUMS", "text", folder / "stranger.sig");
             const std::string enarmor = "gpg --homedir '" + keys->stranger.path() + "' --enarmor < '";
             const std::string stranger =
                 commandOutput(enarmor + (folder / "stranger.sig") + "' | sed 's/ARMORED FILE/SIGNATURE/'");
             const std::string publisher = commandOutput(enarmor + (folder / "SHA256SUMS.gpg") + "'");
             folder.write("SHA256SUMS.asc", stranger + "\n" + publisher + "\n");
             std::filesystem::remove(folder / "SHA256SUMS.gpg");
             std::filesystem::remove(folder / "stranger.sig");
         }},
        {"a list with a good signature naming other files only is passed over",
         {{"foo.iso", "genuine"}, {"SHA256SUMS", cdrom + "  bar.iso\n"}, {"CHECKSUM", genuine + "  foo.iso\n"}},
         {{"SHA256SUMS", user}}, "", "foo.iso", 0, {"list used: {}/CHECKSUM"}, {"SHA256SUMS"}},
        {"a folder to check", {{"foo.iso", "/"}, {"SHA256SUMS", genuine + "  foo.iso\n"}}, {}, "", "foo.iso", 2},
        {"a FIFO to check", {{"foo.iso", "|"}, {"SHA256SUMS", genuine + "  foo.iso\n"}}, {}, "", "foo.iso", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir folder;
        const std::string dirName = std::filesystem::path(folder.path()).filename().string();
        for (auto [name, contents] : c.files) {
            const std::string path = folder / name;
            if (contents == "/")
                std::filesystem::create_directory(path);
            else if (contents == "|")
                ::mkfifo(path.c_str(), 0600);
            else if (contents.rfind("->", 0) == 0)
                std::filesystem::create_symlink(contents.substr(2), path);
            else {
                for (std::size_t at; (at = contents.find("{dir}")) != std::string::npos;)
                    contents.replace(at, 5, dirName);
                folder.write(name, contents);
            }
        }
        for (const auto& [name, key] : c.signedBy) {
            if (!name.ends_with(".asc")) {
                keys->sign(*key, folder / name, "detach", folder / (name + ".gpg"));
                continue;
            }
            keys->sign(*key, folder / name, "clear", folder / "clearsigned");
            std::filesystem::rename(folder / "clearsigned", folder / name);
        }
        for (const auto& [name, contents] : c.tampered)
            folder.write(name, contents);
        for (const auto& [name, key, how] : c.prepended) {
            keys->sign(*key, folder / name, how, folder / "prepended.sig");
            folder.write(name + ".gpg", readFile(folder / "prepended.sig") + readFile(folder / (name + ".gpg")));
            std::filesystem::remove(folder / "prepended.sig");
        }
        if (c.then)
            c.then(folder);
        const Ran r = checkWith(keys->user.path(), c.args + " '" + (folder / c.file) + "'");
        EXPECT_EQ(r.code, c.code) << r.out << r.err;
        for (std::string said : c.said) {
            for (std::size_t at; (at = said.find("{}")) != std::string::npos;)
                said.replace(at, 2, folder.path());
            EXPECT_NE(r.err.find("jiaoyan-cli: " + said), std::string::npos) << said << "\n" << r.err;
        }
        for (const std::string& unsaid : c.unsaid)
            EXPECT_EQ(r.err.find(unsaid), std::string::npos) << unsaid << "\n" << r.err;
        if (c.code < 2) {
            EXPECT_EQ(r.out, c.code == 0 ? "校验成功! 文件信息与已知内容相同!\n" : "校验失败! 文件信息与已知内容不相同!\n");
        }
    }
}

// A list is believed only in the form its signature covers: a text-mode signature covers
// its lines without the returns at their ends, a clearsigned one without the blanks. Returns
// or blanks added after a name never change what the list names, nor hand the decision to
// another entry of the same last part. gpgv shows each forged list still verifies.
TEST_F(SignedLists, EntriesAreBelievedInTheFormTheirSignatureCovers) {
    const std::string genuine = sha256Of("genuine"), old = sha256Of("oldbuild");
    const std::string publisher = keys->fingerprintOf(keys->user);
    const std::string list = genuine + "  foo.iso\n" + old + "  old/foo.iso\n";
    const auto replaced = [](std::string text, const std::string& from, const std::string& to) {
        return text.replace(text.find(from), from.size(), to);
    };
    const auto returnsAfterName = [&](const std::string& text) { return replaced(text, "  foo.iso\n", "  foo.iso\r\r\n"); };
    struct Case {
        const char* what;
        std::string how; // "text", "clear", "text+binary", "none": how the publisher signed
        std::function<std::string(const std::string&)> forge;
        std::string download;
        std::string args;
        int code;
        std::vector<std::string> said; // "{}" the folder
        bool gpgvGood = true;          // the forged list still verifies
    };
    const std::vector<Case> cases = {
        {"text mode, returns after the name, the old build in its place", "text", returnsAfterName, "oldbuild", "",
         1, {"{}/SHA256SUMS: good signature by", "{}/SHA256SUMS: line 1: foo.iso does not match the file"}},
        {"the same, the publisher's key pinned", "text", returnsAfterName, "oldbuild", "--signer " + publisher, 1,
         {"{}/SHA256SUMS: line 1: foo.iso does not match the file"}},
        {"text mode, the genuine file, the list rewritten with CRLF line breaks", "text",
         [](const std::string& text) { return std::regex_replace(text, std::regex("\n"), "\r\n"); }, "genuine",
         "--signer " + publisher, 0, {"{}/SHA256SUMS: good signature by"}},
        {"text mode, a return inside a name", "text",
         [&](const std::string& text) { return replaced(text, "old/foo.iso", "old/fo\ro.iso"); }, "genuine", "", 1,
         {"{}/SHA256SUMS: cannot check the signature: line 2 holds a carriage return inside it, or is too long"},
         false},
        {"text mode, a line longer than GnuPG hashes", "text",
         [&](const std::string& text) { return replaced(text, "  old/foo.iso", "  " + std::string(20000, 'x') + "/foo.iso"); },
         "oldbuild", "", 1, {"{}/SHA256SUMS: cannot check the signature: line 2 holds a carriage return inside it, or is too long"},
         false},
        {"binary and text mode on one list, returns after the name", "text+binary", returnsAfterName, "oldbuild",
         "", 1, {"{}/SHA256SUMS: SHA256SUMS.sig: BAD signature"}, false},
        {"clearsigned, blanks and returns after the name, the old build in its place", "clear",
         [&](const std::string& text) { return replaced(text, "  foo.iso\n", "  foo.iso \t\r\r\n"); }, "oldbuild", "",
         1, {"{}/SHA256SUMS.asc: line 1: foo.iso does not match the file"}},
        {"unsigned, returns after the name: the namesake never decides", "none", returnsAfterName, "oldbuild", "", 1,
         {"{}/SHA256SUMS: line 1 names foo.iso with carriage returns or blanks after it"}, false},
    };
    const std::string keyring = keys->user.path() + "/pubring.kbx";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir folder;
        std::filesystem::create_directory(folder / "old");
        folder.write("old/foo.iso", "oldbuild");
        folder.write("foo.iso", c.download);
        const std::string path = folder.write("SHA256SUMS", list);
        std::string signedFile = path;
        if (c.how == "clear") {
            keys->sign(keys->user, path, "clear", path + ".asc");
            std::filesystem::remove(path);
            signedFile = path + ".asc";
        } else if (c.how != "none") {
            keys->sign(keys->user, path, "text", path + ".gpg");
            if (c.how == "text+binary")
                keys->sign(keys->user, path, "detach", path + ".sig");
        }
        folder.write(std::filesystem::path(signedFile).filename().string(), c.forge(readFile(signedFile)));
        if (c.gpgvGood) {
            const std::string gpgv = "gpgv --keyring '" + keyring + "' " +
                                     (c.how == "clear" ? "" : "'" + path + ".gpg' ") + "'" + signedFile + "'";
            EXPECT_EQ(std::system((gpgv + " 2>/dev/null").c_str()), 0) << "the forged list must still verify";
        }
        const Ran r = checkWith(keys->user.path(), c.args + " '" + (folder / "foo.iso") + "'");
        EXPECT_EQ(r.code, c.code) << r.err;
        for (std::string said : c.said) {
            for (std::size_t at; (at = said.find("{}")) != std::string::npos;)
                said.replace(at, 2, folder.path());
            EXPECT_NE(r.err.find("jiaoyan-cli: " + said), std::string::npos) << said << "\n" << r.err;
        }
    }
}

// The check runs in a GnuPG home of its own: options in the user's gpg.conf that change
// how text is hashed never reach it.
TEST_F(SignedLists, TheUsersGpgConfNeverReachesTheCheck) {
    TempDir folder;
    std::filesystem::create_directory(folder / "old");
    folder.write("old/foo.iso", "oldbuild");
    folder.write("foo.iso", "oldbuild");
    const std::string list =
        folder.write("SHA256SUMS", sha256Of("genuine") + "  foo.iso\n" + sha256Of("oldbuild") + "  old/foo.iso\n");
    keys->sign(keys->user, list, "text", list + ".gpg");
    folder.write("SHA256SUMS", sha256Of("genuine") + "  foo.iso\r\r\n" + sha256Of("oldbuild") + "  old/foo.iso\n");
    const std::string conf = keys->user.path() + "/gpg.conf";
    struct Restore {
        std::string path, before;
        ~Restore() { std::ofstream(path, std::ios::binary) << before; }
    } restore{conf, std::filesystem::exists(conf) ? readFile(conf) : std::string()};
    std::ofstream(conf, std::ios::binary | std::ios::app) << "textmode\nrfc2440-text\n";
    const Ran r = check(keys->user.path(), folder / "foo.iso");
    EXPECT_EQ(r.code, 1) << r.err;
    EXPECT_NE(r.err.find("line 1: foo.iso does not match the file"), std::string::npos) << r.err;
}

// What one check spends on signatures is bounded: lists that do not name the file are
// not verified at all, and more signatures beside it than any publisher uses fail the
// check before GnuPG runs, with their count. A Downloads folder of many releases' signed
// lists does not come near it.
TEST_F(SignedLists, AFolderOfSignaturesFailsBeforeGnuPGRuns) {
    const std::string genuine = sha256Of("genuine");
    struct Case {
        const char* what;
        int lists;        // A01SUMS ... beside the publisher's signed SHA256SUMS
        bool namingFile;  // the lists name foo.iso
        std::vector<std::string> endings; // each list's signature files
        std::size_t copies; // of one stranger's signature in each
        int code;
        std::string said;
    };
    const std::vector<Case> cases = {
        {"seven lists naming it, four files of a hundred signatures each", 7, true, {".gpg", ".sig", ".sign", ".asc"},
         100, 1, "{}/A01SUMS: A01SUMS.gpg: cannot check the signature: more signatures beside foo.iso than any "
                 "publisher uses: 2,801"},
        {"the same lists naming other files only", 7, false, {".gpg", ".sig", ".sign", ".asc"}, 100, 0,
         "{}/SHA256SUMS: good signature by"},
        {"five lists naming it, four signature files each", 5, true, {".gpg", ".sig", ".sign", ".asc"}, 1, 1,
         "more signature files beside foo.iso than any publisher uses: 21"},
        {"thirty releases' signed lists in the same folder", 30, false, {".gpg"}, 1, 0,
         "{}/SHA256SUMS: good signature by"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir folder;
        folder.write("foo.iso", "genuine");
        const std::string list = folder.write("SHA256SUMS", genuine + "  foo.iso\n");
        keys->sign(keys->user, list, "detach", list + ".gpg");
        keys->sign(keys->stranger, list, "detach", folder / "one.sig");
        std::string copies;
        for (std::size_t i = 0; i < c.copies; ++i)
            copies += readFile(folder / "one.sig");
        std::filesystem::remove(folder / "one.sig");
        for (int i = 1; i <= c.lists; ++i) {
            const std::string name = (i < 10 ? "A0" : "A") + std::to_string(i) + "SUMS";
            folder.write(name, genuine + (c.namingFile ? "  foo.iso\n" : "  r" + std::to_string(i) + ".iso\n"));
            for (const std::string& ending : c.endings)
                folder.write(name + ending, copies);
        }
        const Ran r = check(keys->user.path(), folder / "foo.iso");
        EXPECT_EQ(r.code, c.code) << r.err;
        std::string said = c.said;
        if (const std::size_t at = said.find("{}"); at != std::string::npos)
            said.replace(at, 2, folder.path());
        EXPECT_NE(r.err.find(said), std::string::npos) << said << "\n" << r.err;
    }
}

// What a check reads besides the file is bounded too: lists beside it up to the size of
// one list in all (links to one large list count each time), and no more lengths of
// BLAKE2b, each a read of the whole file, than publishers write.
TEST_F(SignedLists, ACheckReadsNoMoreListsThanAnyPublisherWrites) {
    {
        TempDir folder;
        folder.write("foo.iso", "genuine");
        const std::string list = folder.write("SHA256SUMS", sha256Of("genuine") + "  foo.iso\n");
        std::filesystem::resize_file(list, 150u << 20); // sparse: nothing but the first line on disk
        std::filesystem::create_symlink(list, folder / "MORESUMS");
        const Ran r = check(keys->user.path(), folder / "foo.iso");
        EXPECT_EQ(r.code, 1) << r.err;
        EXPECT_NE(r.err.find("SUMS: more checksum lists beside the file than any publisher writes: not read"),
                  std::string::npos) << r.err;
    }
    TempDir folder;
    const std::string file = folder.write("foo.iso", "genuine");
    std::string lines;
    for (int bits : {8, 16, 24})
        lines += commandOutput("b2sum -l " + std::to_string(bits) + " '" + file + "' | cut -d' ' -f1") + "  foo.iso\n";
    folder.write("B2SUMS", lines);
    EXPECT_EQ(check(keys->user.path(), file).code, 0) << "three lengths are read";
    folder.write("B2SUMS", lines + commandOutput("b2sum -l 32 '" + file + "' | cut -d' ' -f1") + "  foo.iso\n");
    const Ran r = check(keys->user.path(), file);
    EXPECT_EQ(r.code, 1) << r.err;
    EXPECT_NE(r.err.find("more lengths of BLAKE2b for foo.iso than any publisher writes: 4"), std::string::npos) << r.err;
}

// In verify, a signed list's lines are read on their own: the one-blank form of an
// unsigned list before it does not make its names start with a blank. Unsigned lists
// carry the form over as coreutils does.
TEST_F(SignedLists, ASignedListsLinesAreReadOnTheirOwnInVerify) {
    const std::string abc = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
    const std::string oneBlank = dir.write("CHECKSUM", abc + " a\n");
    keys->sign(keys->user, list, "detach", list + ".gpg");
    const Ran both = verify(keys->user.path(), oneBlank + " " + list);
    EXPECT_EQ(both.code, 0) << both.err;
    EXPECT_EQ(both.out, "a: OK\na: OK\n");

    std::filesystem::remove(list + ".gpg");
    const std::string peer = commandOutput("cd '" + dir.path() + "' && sha256sum -c CHECKSUM SHA256SUMS 2>/dev/null");
    const Ran unsigned_ = verify(keys->user.path(), "CHECKSUM SHA256SUMS", "cd '" + dir.path() + "' &&");
    EXPECT_EQ(unsigned_.out, peer + "\n");
    EXPECT_EQ(unsigned_.code, 1);
}

// A home whose keys GnuPG's keybox daemon keeps (public-keys.d/pubring.db) is read
// as one with pubring.kbx: the store is SQLite, a keyblock a row.
TEST_F(SignedLists, KeysKeptByTheKeyboxDaemonAreFound) {
    TempDir home;
    std::filesystem::create_directory(home / "public-keys.d");
    std::filesystem::copy_file(keys->user / "trustdb.gpg", home / "trustdb.gpg");
    home.write("common.conf", "use-keyboxd\n");
    const std::string fpr = keys->fingerprintOf(keys->user);
    std::system(("gpg --homedir '" + keys->user.path() + "' --export " + fpr + " > '" + (home / "key.gpg") + "'").c_str());
    const std::string sql = "CREATE TABLE pubkey (ubid BLOB NOT NULL PRIMARY KEY, type INTEGER NOT NULL, "
                            "ephemeral INTEGER NOT NULL DEFAULT 0, revoked INTEGER NOT NULL DEFAULT 0, keyblob BLOB NOT NULL);"
                            "INSERT INTO pubkey (ubid, type, keyblob) VALUES (x'" + fpr + "', 1, readfile('" +
                            (home / "key.gpg") + "'));";
    ASSERT_EQ(std::system(("sqlite3 '" + (home / "public-keys.d/pubring.db") + "' \"" + sql + "\"").c_str()), 0);
    std::filesystem::remove(home / "key.gpg");
    const auto before = snapshot(home.path());
    keys->sign(keys->user, list, "detach", list + ".gpg");
    Ran r = verify(home.path(), "--require-signature " + list);
    EXPECT_EQ(line(r), "jiaoyan-cli: " + list + ": good signature by Tester <tester@example.invalid>, key " + fpr +
                           " (validity: ultimate)");
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(snapshot(home.path()), before) << "the store was only read";
}

// A key file that holds a secret key would make GnuPG start its agent in the check's
// own home: none is started, its public key still checks the signature, and nothing
// is left. Without inotify an agent would not notice the home's removal itself.
TEST_F(SignedLists, NothingIsLeftRunning) {
    keys->sign(keys->user, list, "detach", list + ".gpg");
    TempDir tmp;
    Ran r = verify(keys->user.path(), "--keyring " + keys->user.path() + "/secret.asc " + list,
                   "TMPDIR=" + tmp.path() + " LD_PRELOAD=" + NO_INOTIFY + " ASAN_OPTIONS=verify_asan_link_order=0");
    EXPECT_NE(line(r).find(": good signature by Tester"), std::string::npos) << r.err;
    EXPECT_TRUE(std::filesystem::is_empty(tmp.path())) << "the check's home is removed";
    // An agent told to stop ends at once; a generous bound for a loaded machine.
    bool running = true;
    for (int i = 0; i < 6000 && running; ++i) { // a minute at most
        running = !processesMentioning(tmp.path()).empty();
        if (running)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(processesMentioning(tmp.path()), "");
}

// A signature that is there but cannot be checked at all proves nothing either way:
// its list fails, with the reason, in verify and in check FILE, never taken for a list
// that is not signed. Each signature here is bad (made over other bytes) and the list
// agrees with the file: only the check of the signature can tell.
TEST_F(SignedLists, ASignatureThatCannotBeCheckedAtAllFailsItsList) {
    const std::string user = keys->user.path();
    const std::string other = dir.write("other", "other bytes\n");
    TempDir homes;
    const std::string fileHome = homes.write("home-is-a-file", "");
    const std::string folderKeyring = homes / "folder-keyring";
    std::filesystem::create_directories(folderKeyring + "/pubring.kbx");
    ::chmod(folderKeyring.c_str(), 0700);
    const std::string kernelFile =
        "a file of a kernel filesystem (proc, sysfs and the like), never a checksum list or a signature";
    const struct {
        const char* what;
        std::string home, environment, options;
        std::string reason;              // the start of what is said after "cannot check the signature: "
        std::string signatureFile = {};   // "->X": a link to X, "|": a FIFO; else a bad signature
        bool verifyOnly = false;          // check FILE names no key files
    } cases[] = {
        {"no folder for the check", user, "TMPDIR=" + (dir / "no-such-folder"), "",
         "no folder for the check: " + (dir / "no-such-folder") + ": No such file or directory"},
        {"a GnuPG home that is no folder", fileHome, "", "", "GnuPG home " + fileHome + ": "},
        {"a keyring that is no file", folderKeyring, "", "", folderKeyring + "/pubring.kbx: not a regular file"},
        {"a home that cannot be read, with a key file named", fileHome, "",
         "--keyring " + keys->user.path() + "/public.asc ", "GnuPG home " + fileHome + ": ", {}, true},
        {"a key file that cannot be read", user, "", "--keyring " + (dir / "no-such-key.asc") + " ",
         dir / "no-such-key.asc: ", {}, true},
        {"a link to a kernel file whose read fails under the signature's name", user, "", "", kernelFile,
         "->/proc/self/mem"},
        {"a link to a kernel file that never ends under the signature's name", user, "", "", kernelFile,
         "->/proc/self/pagemap"},
        {"a FIFO under the signature's name", user, "", "", "not a regular file", "|"},
        {"a dangling link under the signature's name", user, "", "", "No such file or directory", "->" + (dir / "nowhere")},
        {"a link to a device under the signature's name", user, "", "", "not a regular file", "->/dev/zero"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(list + ".gpg");
        if (c.signatureFile == "|")
            ::mkfifo((list + ".gpg").c_str(), 0600);
        else if (!c.signatureFile.empty())
            std::filesystem::create_symlink(c.signatureFile.substr(2), list + ".gpg");
        else
            keys->sign(keys->user, other, "detach", list + ".gpg");
        const std::string said = "jiaoyan-cli: " + list + ": cannot check the signature: " + c.reason;
        for (const std::string& options : {c.options, "--status " + c.options}) {
            Ran r = verify(c.home, options + list, c.environment);
            EXPECT_EQ(r.err.substr(0, said.size()), said) << r.err;
            EXPECT_EQ(r.err.find("not signed"), std::string::npos) << r.err;
            EXPECT_EQ(r.code, 1) << options;
        }
        if (c.verifyOnly)
            continue;
        Ran checked = check(c.home, dir / "a", c.environment);
        EXPECT_NE(checked.err.find(said), std::string::npos) << checked.err;
        EXPECT_EQ(checked.err.find("not signed"), std::string::npos) << checked.err;
        EXPECT_NE(checked.out, "校验成功! 文件信息与已知内容相同!\n");
        EXPECT_EQ(checked.code, 1);
    }
    // A clearsigned list that cannot be checked is not read at all, and fails the same.
    std::filesystem::remove(list + ".gpg");
    keys->sign(keys->user, list, "clear", dir / "SHA256SUMS.clear");
    std::filesystem::rename(dir / "SHA256SUMS.clear", list);
    Ran clear = check(user, dir / "a", "TMPDIR=" + (dir / "no-such-folder"));
    EXPECT_NE(clear.err.find(list + ": cannot check the signature: no folder for the check"), std::string::npos)
        << clear.err;
    EXPECT_EQ(clear.code, 1);
}

// What fails a list (a signature that could not be checked, a line for the file that
// cannot be read) is said in the user's language with the rest of check's line, the
// system's words too; verify's signature lines are jiaoyan's own, said alike.
TEST_F(SignedLists, WhatFailsAListIsSaidInTheUsersLanguage) {
    keys->sign(keys->user, dir.write("other", "other bytes\n"), "detach", list + ".gpg");
    const std::string missing = dir / "no-such-folder";
    const std::string english =
        "cannot check the signature: no folder for the check: " + missing + ": No such file or directory";
    TempDir bom;
    bom.write("foo.iso", "genuine");
    const std::string bomList = bom.write("SHA256SUMS", "\xEF\xBB\xBF" + sha256Of("genuine") + "  foo.iso\n");
    const struct {
        const char* locale;
        std::string said, unreadableLine;
    } cases[] = {
        {"C.UTF-8", english, "line 1 names foo.iso in a form that cannot be checked"},
        {"en_US.UTF-8", english, "line 1 names foo.iso in a form that cannot be checked"},
        {"zh_CN.UTF-8", "无法检查签名：没有可供检查使用的文件夹：" + missing + "：没有那个文件或目录",
         "第 1 行以无法校验的形式列出了 foo.iso"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        const std::string language = std::string("LANGUAGE= LC_ALL=") + c.locale;
        const std::string environment = language + " TMPDIR=" + missing;
        Ran checked = check(keys->user.path(), dir / "a", environment);
        EXPECT_NE(checked.err.find("jiaoyan-cli: " + list + ": " + c.said + "\n"), std::string::npos) << checked.err;
        EXPECT_EQ(checked.code, 1);
        Ran verified = verify(keys->user.path(), list, environment);
        EXPECT_NE(verified.err.find("jiaoyan-cli: " + list + ": " + c.said + "\n"), std::string::npos)
            << verified.err;
        Ran unreadable = check(keys->user.path(), bom / "foo.iso", language);
        EXPECT_NE(unreadable.err.find("jiaoyan-cli: " + bomList + ": " + c.unreadableLine + "\n"), std::string::npos)
            << unreadable.err;
        EXPECT_EQ(unreadable.code, 1);
    }
}

// Every signature file beside a list is judged, not the first found alone: a bad one
// fails the list even beside a good one, and is named.
TEST_F(SignedLists, EverySignatureFileIsJudged) {
    const std::string user = keys->user.path();
    const std::string other = dir.write("other", "other bytes\n");
    const std::string good = "good signature by Tester <tester@example.invalid>";
    const std::string bad = "BAD signature: the list may have been tampered with";
    const struct {
        const char* what;
        std::vector<std::pair<std::string, bool>> files; // ending, good
        int code;
    } cases[] = {
        {"a good .sig beside a bad .asc", {{".sig", true}, {".asc", false}}, 1},
        {"a bad .gpg beside a good .asc", {{".gpg", false}, {".asc", true}}, 1},
        {"three good and a bad .sign", {{".gpg", true}, {".sig", true}, {".sign", false}, {".asc", true}}, 1},
        {"two good ones", {{".gpg", true}, {".asc", true}}, 0},
        {"a good .pgp beside a bad .sig.asc, which signs the list and nothing else",
         {{".pgp", true}, {".sig.asc", false}},
         1},
        {"a bad .GPG beside a good .gpg, the one in capitals first", {{".GPG", false}, {".gpg", true}}, 1},
        {"a good .Sig and a good .ASC", {{".Sig", true}, {".ASC", true}}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* ending :
             {".gpg", ".GPG", ".pgp", ".sig", ".Sig", ".sign", ".asc", ".ASC", ".sig.asc"})
            std::filesystem::remove(list + ending);
        std::string expected;
        for (const auto& [ending, isGood] : c.files) {
            const bool armored = ending.ends_with(".asc") || ending.ends_with(".ASC");
            keys->sign(keys->user, isGood ? list : other, armored ? "armor" : "detach", list + ending);
            expected += "jiaoyan-cli: " + list + ": SHA256SUMS" + ending + ": " + (isGood ? good : bad);
        }
        Ran r = verify(user, list);
        std::string said = std::regex_replace(r.err, std::regex(", key [0-9A-F]+ \\(validity: ultimate\\)"), "");
        said.erase(std::remove(said.begin(), said.end(), '\n'), said.end());
        EXPECT_EQ(said, expected);
        EXPECT_EQ(r.code, c.code);
        Ran checked = check(user, dir / "a");
        EXPECT_EQ(checked.code, c.code) << checked.err;
        if (c.code) {
            EXPECT_NE(checked.err.find(list + ": SHA256SUMS" + c.files.back().first), std::string::npos) << checked.err;
        }
    }
}

// A file under a signature's name whose text is a clearsigned list is a list of its
// own, never a detached signature of another: SHA256SUMS beside its clearsigned copy
// SHA256SUMS.asc is an unsigned list beside a signed one, and both count.
TEST_F(SignedLists, AClearsignedCopyIsAListOfItsOwn) {
    const std::string user = keys->user.path();
    keys->sign(keys->user, list, "clear", list + ".asc");
    Ran plain = verify(user, list);
    EXPECT_EQ(plain.err, "jiaoyan-cli: " + list + ": not signed\n");
    EXPECT_EQ(plain.code, 0);
    Ran copy = verify(user, "--require-signature " + list + ".asc");
    EXPECT_NE(copy.err.find(": good signature by Tester"), std::string::npos) << copy.err;
    EXPECT_EQ(copy.code, 0);

    Ran genuine = check(user, dir / "a");
    EXPECT_EQ(genuine.out, "校验成功! 文件信息与已知内容相同!\n") << genuine.err;
    EXPECT_NE(genuine.err.find(list + ".asc: good signature by Tester"), std::string::npos) << genuine.err;
    EXPECT_EQ(genuine.code, 0);

    // The forger's download, and the plain list changed to agree with it: the signed copy says otherwise.
    dir.write("a", "evil");
    dir.write("SHA256SUMS", "b5c1fb2efc6d6b4674c2fdcc48ce01b43a3b7c03763c0c3355de0099ee0f8c73  a\n");
    Ran forged = check(user, dir / "a");
    EXPECT_EQ(forged.out, "校验失败! 文件信息与已知内容不相同!\n") << forged.err;
    EXPECT_EQ(forged.code, 1);
}

namespace {

// The page's decision on what was dropped (checkDropped, as "校验清单" checks it), the
// user's GnuPG home `gnupgHome`: of `file`, with every signature of the lists used.
struct PageCheck {
    jiaoyan::FileDecision::Verdict verdict;
    std::vector<jiaoyan::Signature> signatures;
    bool damageOnly = false;
};
PageCheck pageCheck(const std::string& gnupgHome, const std::vector<std::string>& dropped,
                    const std::string& file, const std::vector<std::string>& signers = {}) {
    const char* before = std::getenv("GNUPGHOME");
    const std::string kept = before ? before : "";
    ::setenv("GNUPGHOME", gnupgHome.c_str(), 1);
    const jiaoyan::ListsOutcome outcome = jiaoyan::checkDropped(dropped, {}, jiaoyan::DigestJob{}, 100);
    before ? ::setenv("GNUPGHOME", kept.c_str(), 1) : ::unsetenv("GNUPGHOME");
    const auto checked = std::find_if(outcome.files.begin(), outcome.files.end(),
                                      [&](const jiaoyan::CheckedFile& f) { return f.path == file; });
    if (checked == outcome.files.end())
        return {jiaoyan::FileDecision::Verdict::NotNamed, {}};
    const jiaoyan::FileDecision decision = jiaoyan::decideFile(outcome, *checked, signers);
    PageCheck page{decision.verdict, {}, decision.damageOnly};
    for (const jiaoyan::CheckedList& l : outcome.lists)
        page.signatures.insert(page.signatures.end(), l.signature.signatures.begin(),
                               l.signature.signatures.end());
    return page;
}

} // namespace

// The publisher's signature is judged under every spelling mirrors give its name, in
// check FILE and on the page alike, whether the download is dropped alone or with the
// signature: a forger's list and download beside it fail it as a bad signature (never
// "not signed"), the genuine ones are signed by the publisher. LIST.sig.asc is judged
// once, as LIST's.
TEST_F(SignedLists, ASignatureIsJudgedUnderEverySpellingOfItsName) {
    using Verdict = jiaoyan::FileDecision::Verdict;
    const std::string user = keys->user.path(), publisher = keys->fingerprintOf(keys->user);
    const std::string genuine = sha256Of("genuine"), changed = sha256Of("changed");
    const struct {
        const char* name;
        const char* how;
    } spellings[] = {{"SHA256SUMS.GPG", "detach"}, {"SHA256SUMS.Sig", "detach"},
                     {"SHA256SUMS.pgp", "detach"}, {"SHA256SUMS.sig.asc", "armor"},
                     {"SHA256SUMS.ASC", "armor"},  {"SHA256SUMS.gpg", "detach"}};
    for (const auto& spelling : spellings)
        for (const bool forged : {true, false}) {
            SCOPED_TRACE(std::string(spelling.name) + (forged ? ", list and download forged" : ", genuine"));
            TempDir folder;
            const std::string file = folder.write("foo.iso", "genuine");
            const std::string listPath = folder.write("SHA256SUMS", genuine + "  foo.iso\n");
            const std::string signature = folder / spelling.name;
            keys->sign(keys->user, listPath, spelling.how, signature);
            if (forged) {
                folder.write("foo.iso", "changed");
                folder.write("SHA256SUMS", changed + "  foo.iso\n");
            }
            const Ran r = checkWith(user, "'" + file + "'");
            EXPECT_EQ(r.code, forged ? 1 : 0) << r.err;
            EXPECT_EQ(r.err.find("not signed"), std::string::npos) << r.err;
            const std::string said = forged ? ": BAD signature" : ": good signature by Tester";
            EXPECT_NE(r.err.find("jiaoyan-cli: " + listPath + said), std::string::npos) << r.err;
            const Ran pinned = checkWith(user, "--signer " + publisher + " '" + file + "'");
            EXPECT_EQ(pinned.code, forged ? 1 : 0) << pinned.err;
            for (const std::vector<std::string>& dropped :
                 {std::vector<std::string>{file}, std::vector<std::string>{signature, file}}) {
                const PageCheck page = pageCheck(user, dropped, file, {publisher});
                EXPECT_EQ(page.verdict, forged ? Verdict::ListFailed : Verdict::Intact);
                ASSERT_EQ(page.signatures.size(), 1u);
                EXPECT_EQ(page.signatures[0].status,
                          forged ? jiaoyan::Signature::Status::Bad : jiaoyan::Signature::Status::Good);
                EXPECT_EQ(page.signatures[0].file, signature);
            }
        }
}

// BLAKE2b lists of every length b2sum -l writes, made by b2sum, are read as verify and
// b2sum -c read them, in check FILE and on the page: the genuine file matches, one with
// a byte changed does not; a signed one is signed by the publisher.
TEST_F(SignedLists, Blake2bListsOfEveryLengthAsB2sumWritesThem) {
    using Verdict = jiaoyan::FileDecision::Verdict;
    const std::string user = keys->user.path(), publisher = keys->fingerprintOf(keys->user);
    const std::string damageOnly =
        "only CRC-32, xxHash or short digests (under 128 bits) speak for it: they find damage, but prove no "
        "authenticity";
    const struct {
        const char* list;
        bool signedList;
    } lists[] = {{"b2sums.txt", false}, {"b2sums.txt", true}, {"foo.iso.b2", false}, {"B2SUMS", true}};
    // A forger matches a digest of fewer than 128 bits cheaply: it finds damage only.
    const struct {
        const char* bits;
        bool isShort;
    } lengths[] = {{"256", false}, {"32", true}, {"512", false}, {"8", true}, {"120", true}, {"128", false}};
    for (const auto& l : lists)
        for (const auto& length : lengths)
            for (const bool flipped : {false, true}) {
                SCOPED_TRACE(std::string(l.list) + (l.signedList ? " signed" : "") + ", b2sum -l " +
                             length.bits + (flipped ? ", a byte changed" : ", genuine"));
                TempDir folder;
                const std::string file = folder.write("foo.iso", "genuine download bytes");
                const std::string listPath = folder / l.list;
                ASSERT_EQ(std::system(("cd '" + folder.path() + "' && b2sum -l " + length.bits +
                                       " foo.iso > '" + listPath + "'")
                                          .c_str()),
                          0);
                ASSERT_EQ(std::system(
                              ("cd '" + folder.path() + "' && b2sum --quiet -c '" + listPath + "'").c_str()),
                          0);
                if (l.signedList)
                    keys->sign(keys->user, listPath, "detach", listPath + ".gpg");
                if (flipped)
                    folder.write("foo.iso", "genuine download bytEs");
                const Ran verified = verify(user, "'" + listPath + "'");
                EXPECT_EQ(verified.code, flipped ? 1 : 0) << verified.out << verified.err;
                const Ran r = checkWith(user, "'" + file + "'");
                EXPECT_EQ(r.code, flipped ? 1 : 0) << r.err;
                EXPECT_EQ(r.err.find("does not match") == std::string::npos, !flipped) << r.err;
                EXPECT_EQ(r.err.find(damageOnly) != std::string::npos, length.isShort && !flipped) << r.err;
                const PageCheck page = pageCheck(user, {file}, file);
                EXPECT_EQ(page.verdict, flipped ? Verdict::Mismatch : Verdict::Intact);
                EXPECT_EQ(page.damageOnly, length.isShort && !flipped);
                if (l.signedList && !flipped) {
                    EXPECT_NE(r.err.find(listPath + ": good signature by Tester"), std::string::npos)
                        << r.err;
                    const Ran pinned = checkWith(user, "--signer " + publisher + " '" + file + "'");
                    EXPECT_EQ(pinned.code, length.isShort ? 1 : 0) << pinned.err;
                    const std::string missing =
                        "no list with a good signature by a key named with --signer speaks for it";
                    EXPECT_EQ(pinned.err.find(missing) != std::string::npos, length.isShort) << pinned.err;
                    EXPECT_EQ(pageCheck(user, {file}, file, {publisher}).verdict,
                              length.isShort ? Verdict::SignerMissing : Verdict::Intact);
                }
            }
}

// A signature file packed with copies of one signature is refused before GnuPG sees
// it: no publisher signs a list a hundred times.
TEST_F(SignedLists, ASignatureFileOfManySignaturesIsRefused) {
    const std::string user = keys->user.path();
    keys->sign(keys->user, list, "detach", dir / "one.gpg");
    keys->sign(keys->user, list, "armor", dir / "one.asc");
    const struct {
        const char* copied;
        std::size_t copies;
        int code;
    } cases[] = {{"one.gpg", 100, 0}, {"one.gpg", 101, 1}, {"one.gpg", 2000, 1}, {"one.asc", 2000, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.copied) + " x" + std::to_string(c.copies));
        const std::string one = readFile(dir / c.copied);
        std::string packed;
        for (std::size_t i = 0; i < c.copies; ++i)
            packed += one;
        dir.write("SHA256SUMS.sig", packed);
        Ran r = verify(user, list);
        EXPECT_EQ(r.code, c.code);
        if (c.code == 0) {
            EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 100) << "every one said";
        } else {
            EXPECT_EQ(r.err, "jiaoyan-cli: " + list + ": BAD signature (" + std::to_string(c.copies) +
                                 " signatures, refused as hostile): the list may have been tampered with\n");
        }
    }
}

// A user ID with characters that turn text around or hide in it is shown with them
// escaped, on the command line as in the window's lines.
TEST_F(SignedLists, AUserIdIsShownWithItsFormatCharactersEscaped) {
    TempDir odd;
    ::chmod(odd.path().c_str(), 0700);
    const std::string gpg = "gpg --homedir '" + odd.path() + "' --batch --pinentry-mode loopback --passphrase '' --quiet ";
    ASSERT_EQ(std::system((gpg + "--quick-gen-key 'Odd <\u202Egro.elpmaxe@live>' ed25519 sign never 2>/dev/null").c_str()), 0);
    std::system((gpg + "--armor --export > '" + (odd / "public.asc") + "'").c_str());
    std::system((gpg + "--detach-sign --output '" + list + ".sig' '" + list + "'").c_str());
    Ran r = verify(keys->user.path(), "--keyring " + (odd / "public.asc") + " " + list);
    EXPECT_NE(r.err.find("good signature by Odd <\\u202Egro.elpmaxe@live>, key "), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("\u202E"), std::string::npos) << r.err;
    EXPECT_EQ(r.code, 0);
    std::system(("gpgconf --homedir '" + odd.path() + "' --kill all >/dev/null 2>&1").c_str());
}

namespace {

// The lines of both voices, as the user's language says them.
std::vector<std::vector<std::string>> linesOfBothVoices(const jiaoyan::ListSignature& signature) {
    std::vector<std::vector<std::string>> voices;
    for (const jiaoyan::SignatureVoice voice :
         {jiaoyan::SignatureVoice::Terminal, jiaoyan::SignatureVoice::Window}) {
        voices.emplace_back();
        for (const jiaoyan::Phrase& line : jiaoyan::signatureLines(signature, voice))
            voices.back().push_back(line.shown());
    }
    return voices;
}

} // namespace

// A key's user ID is its owner's text: one with line breaks in it cannot write a
// line that reads as another signature.
TEST(SignatureLines, AUserIdCannotWriteLinesOfItsOwn) {
    jiaoyan::ListSignature signature;
    signature.form = jiaoyan::ListSignature::Form::Detached;
    jiaoyan::Signature s;
    s.status = jiaoyan::Signature::Status::Good;
    s.signer = "Mallory\r\ngood signature by Publisher";
    s.fingerprint = std::string(40, 'A');
    s.validity = "full";
    signature.signatures.push_back(s);
    for (const auto& lines : linesOfBothVoices(signature)) {
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].find_first_of("\r\n"), std::string::npos) << lines[0];
        EXPECT_NE(lines[0].find("Mallory\\r\\ngood signature by Publisher"), std::string::npos) << lines[0];
    }
}

// Bidirectional overrides and isolates, zero-width marks and the other format
// characters of a user ID are escaped: "Odd <U+202E>gro.elpmaxe@live" cannot read as
// another address, in either voice.
TEST(SignatureLines, AUserIdsFormatCharactersAreEscaped) {
    const struct {
        const char* character;
        const char* escaped;
    } cases[] = {
        {"\u202E", "\\u202E"}, {"\u202A", "\\u202A"}, {"\u2066", "\\u2066"}, {"\u2069", "\\u2069"},
        {"\u200B", "\\u200B"}, {"\u200F", "\\u200F"}, {"\uFEFF", "\\uFEFF"}, {"\u00AD", "\\u00AD"},
        {"\u061C", "\\u061C"}, {"\U000E0041", "\\U000E0041"},
    };
    for (const auto& c : cases) {
        jiaoyan::ListSignature signature;
        signature.form = jiaoyan::ListSignature::Form::Detached;
        jiaoyan::Signature s;
        s.status = jiaoyan::Signature::Status::Good;
        s.signer = std::string("Odd <") + c.character + "gro.elpmaxe@live>";
        s.fingerprint = std::string(40, 'A');
        s.validity = "full";
        signature.signatures.push_back(s);
        for (const auto& lines : linesOfBothVoices(signature)) {
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_NE(lines[0].find(std::string("Odd <") + c.escaped + "gro.elpmaxe@live>"), std::string::npos)
                << lines[0];
            EXPECT_EQ(lines[0].find(c.character), std::string::npos) << c.escaped;
        }
    }
}

// Signature packets counted by their framing: binary, armored (several blocks), the
// block of a clearsigned list; anything else is no signature to count.
TEST(OpenPgpPackets, SignaturesAreCountedBeforeGnupgSeesThem) {
    Gnupg keys;
    TempDir dir;
    const std::string text = dir.write("text", "abc\n");
    keys.sign(keys.user, text, "detach", dir / "one.gpg");
    keys.sign(keys.both, text, "detach", dir / "two.gpg");
    keys.sign(keys.user, text, "armor", dir / "one.asc");
    keys.sign(keys.user, text, "clear", dir / "clear.asc");
    const std::string binary = readFile(dir / "one.gpg"), armored = readFile(dir / "one.asc");
    const std::string crlf = std::regex_replace(armored, std::regex("\n"), "\r\n");
    const struct {
        const char* what;
        std::string bytes;
        std::optional<std::size_t> count;
    } cases[] = {
        {"one binary signature", binary, 1},
        {"two signers at once", readFile(dir / "two.gpg"), 2},
        {"three binary ones one after another", binary + binary + binary, 3},
        {"one armored", armored, 1},
        {"armored, CRLF", crlf, 1},
        {"two armored blocks", armored + armored, 2},
        {"armored as a message, as some tools write it",
         std::regex_replace(armored, std::regex("PGP SIGNATURE"), "PGP MESSAGE"), 1},
        {"a clearsigned text", readFile(dir / "clear.asc"), 1},
        {"armored as another kind of block gpg decodes",
         std::regex_replace(armored, std::regex("PGP SIGNATURE"), "PGP ARMORED FILE"), 1},
        {"a start line with more before its closing dashes, as gpg takes it",
         std::regex_replace(armored, std::regex("BEGIN PGP SIGNATURE"), "BEGIN PGP SIGNATURE, PART 1/1"), 1},
        {"an armored block of a kind gpg does not know", std::regex_replace(armored, std::regex("PGP SIGNATURE"), "PGP NOTE"),
         std::nullopt},
        {"a binary one cut short", binary.substr(0, binary.size() - 1), std::nullopt},
        {"garbage", "this is not a signature\n", std::nullopt},
        {"nothing", "", std::nullopt},
        {"a compressed packet", std::string("\xC8\x02\x01\x00", 4), std::nullopt},
        {"a signature, then a compressed packet", binary + std::string("\xC8\x02\x01\x00", 4), std::nullopt},
        {"an armored block without its end", armored.substr(0, armored.find("-----END")), std::nullopt},
        {"an armored block with a character no base64 has",
         std::regex_replace(armored, std::regex("\n\n"), "\n\n*"), std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(jiaoyan::countSignaturePackets(c.bytes), c.count) << c.what;
        // Taken apart, each signature alone as binary: as many as counted.
        const std::optional<std::vector<std::string>> packets = jiaoyan::signaturePackets(c.bytes);
        ASSERT_EQ(packets.has_value(), c.count.has_value()) << c.what;
        if (packets) {
            EXPECT_EQ(packets->size(), *c.count) << c.what;
        }
    }
    const std::optional<std::vector<std::string>> three = jiaoyan::signaturePackets(binary + binary + binary);
    ASSERT_TRUE(three);
    EXPECT_EQ(*three, std::vector<std::string>(3, binary));
    const std::optional<std::vector<std::string>> fromArmor = jiaoyan::signaturePackets(armored + crlf);
    ASSERT_TRUE(fromArmor);
    const std::string dearmored = dir / "one.dearmored";
    ASSERT_EQ(std::system(("gpg --batch --yes --dearmor -o '" + dearmored + "' '" + (dir / "one.asc") + "'").c_str()), 0);
    EXPECT_EQ(*fromArmor, std::vector<std::string>(2, readFile(dearmored))) << "each block as gpg --dearmor gives it";
}

// What a signature packet says of itself, read before GnuPG runs: its class (binary or
// text), when it expires, which key made it; and the canonical text a text-mode
// signature covers, checked against gpg itself.
TEST(OpenPgpPackets, WhatASignatureSaysOfItselfAndTheTextItCovers) {
    Gnupg keys;
    TempDir dir;
    const std::string text = dir.write("text", "abc  a\r\r\nb \t\r\nlast\r");
    keys.sign(keys.user, text, "detach", dir / "binary.gpg");
    keys.sign(keys.user, text, "text", dir / "text.gpg");
    keys.sign(keys.user, text, "expiring", dir / "expiring.gpg");
    const std::string user = keys.fingerprintOf(keys.user);
    const auto packet = [&](const std::string& name) { return jiaoyan::signaturePackets(readFile(dir / name))->front(); };
    const std::uint64_t now = static_cast<std::uint64_t>(std::time(nullptr));
    EXPECT_EQ(jiaoyan::signatureClassOf(packet("binary.gpg")), jiaoyan::kBinarySignature);
    EXPECT_EQ(jiaoyan::signatureClassOf(packet("text.gpg")), jiaoyan::kTextSignature);
    EXPECT_EQ(jiaoyan::signatureSaysOf(packet("binary.gpg")).issuer, user);
    EXPECT_FALSE(jiaoyan::signatureSaysOf(packet("binary.gpg")).expiry);
    const std::optional<std::uint64_t> expiry = jiaoyan::signatureSaysOf(packet("expiring.gpg")).expiry;
    ASSERT_TRUE(expiry);
    EXPECT_GT(*expiry, now + 3000);
    EXPECT_LE(*expiry, now + 3600);
    EXPECT_EQ(jiaoyan::signatureClassOf(""), std::nullopt);
    EXPECT_EQ(jiaoyan::signatureClassOf(packet("binary.gpg").substr(0, 2)), std::nullopt);

    std::size_t lineWithReturn = 0;
    const std::optional<std::string> canonical = jiaoyan::canonicalText(readFile(text), lineWithReturn);
    ASSERT_TRUE(canonical);
    EXPECT_EQ(*canonical, "abc  a\r\nb \t\r\nlast");
    // gpg's own binary signature of the canonical text is the text-mode one's twin: both verify it.
    const std::string canonicalFile = dir.write("canonical", *canonical);
    const std::string gpgv = "gpgv --keyring '" + keys.user.path() + "/pubring.kbx' ";
    EXPECT_EQ(std::system((gpgv + "'" + (dir / "text.gpg") + "' '" + canonicalFile + "' 2>/dev/null").c_str()), 0);
    EXPECT_FALSE(jiaoyan::canonicalText("a\n b\rc\r\n", lineWithReturn));
    EXPECT_EQ(lineWithReturn, 2u);
}

// The lines of a clearsigned list alone: what is one block, what is refused, what is
// no clearsigned list at all.
TEST(ClearsignedSplit, OneBlockAndNothingAroundIt) {
    using Kind = jiaoyan::ClearsignedSplit::Kind;
    const std::string header = "-----BEGIN PGP SIGNED MESSAGE-----\nHash: SHA256\n\n";
    const std::string signature = "-----BEGIN PGP SIGNATURE-----\n\nxyz\n=abc\n-----END PGP SIGNATURE-----\n";
    const std::string block = header + "line one \t\n- -dashed\n- From me\n\n" + signature;
    const struct {
        const char* what;
        std::string text;
        Kind kind;
    } cases[] = {
        {"one block", block, Kind::WellFormed},
        {"blank lines around it", "\n \t\r\n" + block + "\n\r\n", Kind::WellFormed},
        {"CRLF", std::regex_replace(block, std::regex("\n"), "\r\n"), Kind::WellFormed},
        {"no newline after the end", block.substr(0, block.size() - 1), Kind::WellFormed},
        {"a plain list", "abc  name\n", Kind::NotClearsigned},
        {"the header inside a line", "x-----BEGIN PGP SIGNED MESSAGE-----\n", Kind::NotClearsigned},
        {"nothing", "", Kind::NotClearsigned},
        {"no signature", header + "no signature\n", Kind::Malformed},
        {"no end of the signature", header + "text\n-----BEGIN PGP SIGNATURE-----\nxyz\n", Kind::Malformed},
        {"no blank after the armor headers", "-----BEGIN PGP SIGNED MESSAGE-----\nHash: SHA256\n", Kind::Malformed},
        {"a line before the header", "abc  evil\n" + block, Kind::Malformed},
        {"a line after the signature", block + "abc  evil\n", Kind::Malformed},
        {"two blocks", block + block, Kind::Malformed},
        {"more after the header's dashes", "-----BEGIN PGP SIGNED MESSAGE-----x\n" + block.substr(35), Kind::Malformed},
        {"a header cut short", "-----BEGIN PGP SIGNED MESSAGE\n" + block.substr(35), Kind::Malformed},
        {"a blank after the header", "-----BEGIN PGP SIGNED MESSAGE----- \n" + block.substr(35), Kind::Malformed},
        {"a dash line in the armor headers", "-----BEGIN PGP SIGNED MESSAGE-----\n-x\n\ntext\n" + signature,
         Kind::Malformed},
        {"an unescaped dash line in the text", header + "-----BEGIN PGP SIGNED MESSAGE-----\n" + signature,
         Kind::Malformed},
        {"a signature line with more on it", header + "text\n-----BEGIN PGP SIGNATURE-----x\n" + signature,
         Kind::Malformed},
        {"a dash line in the signature", header + "text\n-----BEGIN PGP SIGNATURE-----\n-x\n" + signature,
         Kind::Malformed},
    };
    for (const auto& c : cases) {
        const jiaoyan::ClearsignedSplit split = jiaoyan::splitClearsigned(c.text);
        EXPECT_EQ(split.kind, c.kind) << c.what;
        if (split.kind == Kind::WellFormed)
            EXPECT_EQ(split.signedText, "line one\n-dashed\nFrom me\n\n") << c.what;
        else
            EXPECT_EQ(split.signedText, "") << c.what;
    }
    EXPECT_EQ(jiaoyan::withoutUnsignedBlanks("a \t\r\nb\r\r\n\nc "), "a\nb\n\nc\n");
}

} // namespace
