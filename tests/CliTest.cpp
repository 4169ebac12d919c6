// jiaoyan-cli as a script sees it: its output bytes and exit codes.
#include "CommandOutput.h"
#include "PastedCases.h"
#include "SignedPastes.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sys/wait.h>

namespace {

// The code is -1 when the program did not end with an exit status.
struct CliRun {
    int code;
    std::string out;
};

// With `withErrors` standard error comes after standard output. `environment` goes
// before the command ("env LC_ALL=C.UTF-8 ").
CliRun cli(const std::string& args, bool withErrors = false, const std::string& environment = {}) {
    // The environment prefix, such as "env LC_ALL=... ", must end with a space. Without
    // withErrors, standard error is dropped so that out holds standard output alone.
    std::string command = environment + JIAOYAN_CLI + " " + args + (withErrors ? " 2>&1" : " 2>/dev/null");
    // popen runs the command through the shell, so every path and value given in args has to be a
    // quoted word.
    FILE* pipe = ::popen(command.c_str(), "r");
    CliRun run{-1, {}};
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        run.out.append(buffer, n);
    // pclose yields the wait status, from which the exit code is taken.
    int status = ::pclose(pipe);
    run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// Single quotes keep spaces, CR, LF and other shell characters in a name literal. The text must
// not hold a single quote of its own.
std::string quoted(const std::string& s) { return "'" + s + "'"; }

TEST(Cli, CommandsVerdictsAndExitCodes) {
    TempDir dir;
    std::string abc = quoted(dir.write("abc", "abc"));
    std::string abc2 = quoted(dir.write("abc2", "abc"));
    std::string abd = quoted(dir.write("abd", "abd"));
    // This path is never created, so every command given it fails to read.
    std::string missing = quoted(dir / "missing");

    CliRun report = cli("report " + abc);
    EXPECT_EQ(report.code, 0);
    // rfind(x, 0) == 0 holds only when the output starts with x.
    EXPECT_EQ(report.out.rfind("文件名：abc\r\n", 0), 0u);
    EXPECT_NE(report.out.find("CRC32：352441C2\r\n"), std::string::npos);
    // A file that cannot be read gives exit code 2.
    EXPECT_EQ(cli("report " + missing).code, 2);

    // A name that writes digest lines of its own is shown escaped: one MD5 line, the real one.
    const std::string forged = "setup.iso\r\n32位MD5：00112233445566778899aabbccddeeff\r\n\r\nSHA256：0011";
    // The forged name carries CR LF and lines that look like a report's own MD5 and SHA256 lines.
    // The report must print it with backslash escapes on its 文件名 line.
    CliRun named = cli(quoted(dir.write(forged, "abc")).insert(0, "report "));
    EXPECT_EQ(named.code, 0);
    EXPECT_EQ(named.out.rfind("文件名：setup.iso\\r\\n32位MD5：00112233445566778899aabbccddeeff\\r\\n\\r\\nSHA256：0011\r\n", 0),
              0u);
    // When the first and last positions agree, the output has one MD5 line only, and the next
    // check shows it holds the real value.
    EXPECT_EQ(named.out.find("\r\n32位MD5："), named.out.rfind("\r\n32位MD5："));
    EXPECT_NE(named.out.find("\r\n32位MD5：900150983cd24fb0d6963f7d28e17f72\r\n"), std::string::npos);

    CliRun list = cli("list " + abc);
    EXPECT_EQ(list.code, 0);
    // list writes one value per line, bare. The second is the MD5 that check accepts below, and
    // the last is the same upper-case CRC32 the report shows.
    EXPECT_EQ(list.out,
              "da853b0d3f88d99b30283a69e6ded6bb\n900150983cd24fb0d6963f7d28e17f72\n"
              "a9993e364706816aba3e25717850c26c9cd0d89d\n"
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad\n"
              "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a2192992a274fc1a836ba3c23a3"
              "feebbd454d4423643ce80e2a9ac94fa54ca49f\n352441C2\n");

    // Exit codes are 0 for a match, 1 for a mismatch, 2 for a file that cannot be read and 64 for
    // a misused command. A leading part of the right SHA1 value is a mismatch. A lower-case CRC32
    // still matches. Two missing files give code 2 with the "drop files first" text. An unknown
    // algorithm or a missing argument gives 64 and no output.
    const struct {
        std::string args;
        int code;
        std::string out;
    } cases[] = {
        {"check MD5 900150983cd24fb0d6963f7d28e17f72 " + abc, 0, "校验成功! 文件信息与已知内容相同!\n"},
        {"check CRC32 352441c2 " + abc, 0, "校验成功! 文件信息与已知内容相同!\n"},
        {"check SHA1 a9993e " + abc, 1, "校验失败! 文件信息与已知内容不相同!\n"},
        {"check MD5 x " + missing, 2, ""},
        {"compare " + abc + " " + abc2, 0, "文件1和文件2的文件校验信息相同! \n"},
        {"compare " + abc + " " + abd, 1, "文件1和文件2的文件校验信息不同! 谨防假冒文件!\n"},
        {"compare " + missing + " " + missing, 2, "请先拖入文件!\n"},
        {"check MD4 x " + abc, 64, ""},
        {"report", 64, ""},
        {"compare " + abc, 64, ""},
        {"frobnicate", 64, ""},
    };
    for (const auto& c : cases) {
        CliRun r = cli(c.args);
        EXPECT_EQ(r.code, c.code) << c.args;
        EXPECT_EQ(r.out, c.out) << c.args;
    }
}


// The status from system is turned into an exit code the same way as in cli, with -1 when the
// program did not exit.
int exitCodeOf(const std::string& shellCommand) {
    const int status = std::system(shellCommand.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Output that cannot be written is a failure, never a verdict; help and version
// go to standard output.
TEST(Cli, UnwritableOutputHelpAndVersion) {
    TempDir dir;
    const std::string abc = quoted(dir.write("abc", "abc"));
    const std::string err = dir / "stderr";
    // Writing to /dev/full always fails. Every command, --help included, must then exit with 2 and
    // say so on standard error, which goes to a file here.
    for (const std::string& args : {"report " + abc, "list " + abc, "check MD5 900150983cd24fb0d6963f7d28e17f72 " + abc,
                                   "compare " + abc + " " + abc, std::string("--help")}) {
        EXPECT_EQ(exitCodeOf(std::string(JIAOYAN_CLI) + " " + args + " >/dev/full 2>" + err), 2) << args;
        std::ifstream in(err);
        std::string message((std::istreambuf_iterator<char>(in)), {});
        EXPECT_NE(message.find("cannot write the output"), std::string::npos) << args;
    }
    CliRun help = cli("--help");
    EXPECT_EQ(help.code, 0);
    // Help goes to standard output and starts with the usage line.
    EXPECT_EQ(help.out.rfind("usage: jiaoyan-cli report FILE...", 0), 0u);
    CliRun version = cli("--version");
    EXPECT_EQ(version.code, 0);
    EXPECT_EQ(version.out, "jiaoyan-cli " JIAOYAN_VERSION "\n");
}

// The command line speaks the locale's language, but what it writes in coreutils' form
// (verify, sum) stays byte for byte what scripts read under C.
TEST(Cli, TheLanguageFollowsTheLocaleButCoreutilsFormDoesNot) {
    TempDir dir;
    const std::string abc = quoted(dir.write("abc", "abc"));
    // The list holds a right line for abc, a wrong line for the same name and a line that is not a
    // checksum line, so verify has a failure to report.
    const std::string sums = quoted(dir.write("SHA256SUMS",
                                              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad  abc\n"
                                              "0000000000000000000000000000000000000000000000000000000000000000  abc\n"
                                              "not a line\n"));
    std::filesystem::create_directories(dir / "alone");
    // A file in a folder of its own has no list beside it, so checking it alone must give the
    // no-list message.
    const std::string lonely = quoted(dir.write("alone/f", "f"));
    // LANGUAGE and LC_MESSAGES are unset so that LC_ALL alone picks the language. Standard error
    // is merged unless told otherwise.
    const auto in = [](const std::string& locale, const std::string& args, bool withErrors = true) {
        return cli(args, withErrors, "env -u LANGUAGE -u LC_MESSAGES LC_ALL=" + locale + " ");
    };
    const std::string verify = "verify " + sums, sum = "sum SHA256 " + abc + " " + abc;
    // The runs under C.UTF-8 are the reference bytes that the other locales must reproduce.
    const CliRun verifyUnderC = in("C.UTF-8", verify), sumUnderC = in("C.UTF-8", sum);
    struct Case {
        const char* locale;
        const char* usage;
        const char* failed;
        const char* note;
        const char* noList;
        const char* notSigned; // verify's own line on the list's signature
    };
    // Under C, the usage and the no-list message are English while the verdict and its note stay
    // Chinese. en_US turns all of them to English, and zh_CN turns all of them to Chinese.
    for (const Case& c :
         {Case{"C.UTF-8", "usage: jiaoyan-cli", "校验失败! 文件信息与已知内容不相同!\n",
               "说明：校验值从第 1 个字符起不同\n", ": no checksum list beside it names it", "not signed"},
          Case{"en_US.UTF-8", "usage: jiaoyan-cli",
               "Check failed! The file does not match the known value!\n",
               "Note: the values differ from character 1 on\n", ": no checksum list beside it names it",
               "not signed"},
          Case{"zh_CN.UTF-8", "用法：jiaoyan-cli", "校验失败! 文件信息与已知内容不相同!\n",
               "说明：校验值从第 1 个字符起不同\n", "：旁边没有列出它的校验清单", "清单没有签名"}}) {
        EXPECT_EQ(in(c.locale, "--help", false).out.rfind(c.usage, 0), 0u) << c.locale;
        const CliRun checked = in(c.locale, "check MD5 000150983cd24fb0d6963f7d28e17f72 " + abc);
        EXPECT_EQ(checked.code, 1) << c.locale;
        // Without standard error, standard output must be the verdict line and nothing more. The
        // note is only searched for in the merged run.
        EXPECT_EQ(in(c.locale, "check MD5 000150983cd24fb0d6963f7d28e17f72 " + abc, false).out, c.failed) << c.locale;
        EXPECT_NE(checked.out.find(c.note), std::string::npos) << c.locale; // standard error, in either order
        EXPECT_NE(in(c.locale, "check " + lonely).out.find(c.noList), std::string::npos) << c.locale;
        const CliRun verified = in(c.locale, verify), summed = in(c.locale, sum);
        std::string coreutilsForm = verifyUnderC.out;
        const std::size_t notSigned = coreutilsForm.find(": not signed\n");
        ASSERT_NE(notSigned, std::string::npos) << verifyUnderC.out;
        // The replacement starts two characters past the match, skipping ": ". Under zh_CN, for
        // example, "…: not signed\n" becomes "…: 清单没有签名\n". Every other byte must equal the C
        // output.
        coreutilsForm.replace(notSigned + 2, std::string("not signed").size(), c.notSigned);
        EXPECT_EQ(verified.out, coreutilsForm) << c.locale;
        EXPECT_EQ(verified.code, verifyUnderC.code) << c.locale;
        // sum writes in coreutils' form, so its output is the same in every locale.
        EXPECT_EQ(summed.out, sumUnderC.out) << c.locale;
    }
    // The zero line for abc is what makes verify report FAILED.
    EXPECT_NE(verifyUnderC.out.find("abc: FAILED"), std::string::npos) << verifyUnderC.out;
}

} // namespace

namespace {

// Why sum --output saved nothing is jiaoyan's own line, in the user's language with
// the system's words; the list's lines stay coreutils'.
TEST(Cli, WhyAListWasNotSavedIsSaidInTheUsersLanguage) {
    TempDir dir;
    const std::string file = quoted(dir.write("f", "abc"));
    const std::string missing = dir / "no-such-folder";
    // The message joins the list's path and the folder that is missing, each followed by the
    // system's text for ENOENT.
    const std::string english =
        "jiaoyan-cli: " + missing + "/LIST not saved: " + missing + ": No such file or directory\n";
    const struct {
        const char* locale;
        std::string said;
    } cases[] = {
        {"C.UTF-8", english},
        {"en_US.UTF-8", english},
        {"zh_CN.UTF-8", "jiaoyan-cli: " + missing + "/LIST 没有保存：" + missing + "：没有那个文件或目录\n"},
    };
    for (const auto& c : cases) {
        const CliRun r = cli("sum SHA256 " + file + " --output " + quoted(missing + "/LIST"), true,
                             std::string("env -u LANGUAGE -u LC_MESSAGES LC_ALL=") + c.locale + " ");
        EXPECT_EQ(r.out, c.said) << c.locale;
        EXPECT_EQ(r.code, 2) << c.locale;
    }
}

// An empty file's CRC-32 is 00000000, as sum writes it; the empty text still matches,
// and the note on a wrong value never says the lengths differ when they do not.
TEST(Cli, CheckOfAnEmptyFilesCrc32) {
    TempDir dir;
    const std::string empty = quoted(dir.write("empty", ""));
    const struct {
        const char* args;
        int code;
    } cases[] = {{"CRC32 00000000", 0}, {"00000000", 0},     {"CRC32 ''", 0},      {"CRC32 '00000000  empty'", 0},
                 {"'CRC32 (empty) = 00000000'", 0}, {"CRC32 12345678", 1}, {"CRC32 0000000", 1}};
    for (const auto& c : cases) {
        const CliRun r = cli(std::string("check ") + c.args + " " + empty, true);
        EXPECT_EQ(r.code, c.code) << c.args << r.out;
        // No case may give a length note that reports 8 digits against CRC32's 8.
        EXPECT_EQ(r.out.find("8 位，而 CRC32 校验值是 8 位"), std::string::npos) << c.args << r.out;
    }
    const CliRun written = cli("sum CRC32 " + empty);
    EXPECT_EQ(written.out, "00000000  " + dir.path() + "/empty\n");
    // The whole sum output, path and trailing newline included, must be accepted back as the
    // value.
    EXPECT_EQ(cli("check " + quoted(written.out) + " " + empty).code, 0) << written.out;
}

// Pasted values through check without an algorithm, as the page takes them.
void expectPastedCases(const std::vector<PastedCase>& cases) {
    TempDir dir;
    const std::string file = quoted(dir.write("abc.txt", "abc"));
    for (const PastedCase& c : cases) {
        const std::string value = c.text;
        // The case's text is passed as it stands, with no algorithm, against a file holding "abc".
        CliRun r = cli("check " + quoted(value) + " " + file);
        EXPECT_EQ(r.code, c.passes ? 0 : 1) << c.what;
        EXPECT_EQ(r.out, std::string(c.passes ? "校验成功! 文件信息与已知内容相同!\n" : "校验失败! 文件信息与已知内容不相同!\n"))
            << c.what;
        // The note the window gives, where the value says its algorithm (no drop-down
        // choice stands in for it here).
        const std::string said = cli("check " + quoted(value) + " " + file, true).out;
        // When the program says it cannot tell which algorithm the value is, the note is not
        // checked; otherwise the case's note must appear in the merged output.
        if (said.find("看不出是哪种校验值") == std::string::npos) {
            EXPECT_NE(said.find(c.note), std::string::npos) << c.what << ": " << said;
        }
    }
}

TEST(Cli, CheckFindsTheAlgorithmAndTheValueInWhatWasPasted) {
    expectPastedCases(pasted::cases());
    TempDir dir;
    const std::string file = quoted(dir.write("abc.txt", "abc"));
    // With the algorithm named, the same forms keep its meaning.
    EXPECT_EQ(cli("check SHA256 " + quoted(pasted::sha256 + "  abc.txt") + " " + file).code, 0);
    EXPECT_EQ(cli("check MD2 " + quoted(pasted::md2) + " " + file).code, 0);
    // A named algorithm is that one alone: SM3's value is no SHA-256.
    EXPECT_EQ(cli("check SHA256 " + quoted(pasted::sm3) + " " + file).code, 1);
    EXPECT_EQ(cli("check SHA512 " + quoted(pasted::blake2b) + " " + file).code, 1);
    EXPECT_EQ(cli("check SHA1 " + quoted(pasted::sha256 + "  abc.txt") + " " + file).code, 1);
    // Even with a value that would match, a missing file gives code 2.
    EXPECT_EQ(cli("check " + quoted(pasted::sha256) + " " + quoted(dir / "missing")).code, 2);
}

// A clearsigned list pasted whole: only what its signature covers is read.
TEST(Cli, CheckOfAClearsignedListPastedWhole) {
    Gnupg keys;
    TempDir dir;
    ::setenv("GNUPGHOME", keys.user.path().c_str(), 1);
    // GNUPGHOME is process-wide and inherited by each child popen starts, so the CLI sees the
    // test's keys. It is removed afterwards so that later tests do not see it.
    expectPastedCases(signedPastes(keys, dir));
    ::unsetenv("GNUPGHOME");
}

} // namespace

namespace {

// check VALUE FILE reads FILE as sha256sum reads a name typed: a pipe and standard
// input too; a folder or a missing file is said, never taken for a file not dropped.
TEST(Cli, CheckReadsTheFileTypedAsSha256sumDoes) {
    TempDir dir;
    dir.write("abc.txt", "abc");
    std::filesystem::create_directory(dir / "folder");
    // Within this test, cli names the program's path and not the helper function. Each command is
    // run by bash.
    const std::string cli = std::string(JIAOYAN_CLI);
    const std::string ok = "校验成功! 文件信息与已知内容相同!\n";
    const struct {
        const char* what;
        std::string command; // run by bash in the folder
        std::string out;
        int code;
        std::string errors;
    } cases[] = {
        {"a pipe", cli + " check " + pasted::sha256 + " <(printf abc)", ok, 0, ""},
        {"a pipe, the value SM3's", cli + " check " + pasted::sm3 + " <(printf abc)", ok, 0,
         "说明：这是 SM3 校验值，与文件相符，不是 SHA256 校验值\n"},
        {"a pipe of other bytes", cli + " check SHA256 " + pasted::sha256 + " <(printf abd)",
         "校验失败! 文件信息与已知内容不相同!\n", 1, "说明：校验值从第 1 个字符起不同\n"},
        {"standard input from a pipe", "printf abc | " + cli + " check " + pasted::md5 + " /dev/stdin", ok, 0, ""},
        {"\"-\", standard input", "printf abc | " + cli + " check " + pasted::sm3 + " -", ok, 0,
         "说明：这是 SM3 校验值，与文件相符，不是 SHA256 校验值\n"},
        {"standard input from the file", cli + " check " + pasted::md5 + " /dev/stdin < abc.txt", ok, 0, ""},
        {"a folder", cli + " check " + pasted::md5 + " folder", "", 2, "jiaoyan-cli: folder: Is a directory\n"},
        {"a missing file", cli + " check " + pasted::md5 + " missing", "", 2,
         "jiaoyan-cli: missing: No such file or directory\n"},
        {"a missing file, a value of no algorithm", cli + " check words missing", "", 2,
         "jiaoyan-cli: missing: No such file or directory\n"},
        {"a folder, a value of no algorithm", cli + " check words folder", "", 2, "jiaoyan-cli: folder: Is a directory\n"},
    };
    for (const auto& c : cases) {
        // The script runs the command in the folder with its standard error in a file, then echoes
        // the exit code and prints the errors. The output is therefore standard output, an "exit
        // N" line and standard error, in that order.
        const std::string script = dir.write("run.sh", "cd " + quoted(dir.path()) + " && " + c.command +
                                                           " 2>errors\necho \"exit $?\"\ncat errors\n");
        std::string expected = c.out + "exit " + std::to_string(c.code) + "\n" + c.errors;
        // For "a folder", for example, expected becomes "exit 2\njiaoyan-cli: folder: Is a
        // directory", with the final newline removed.
        while (expected.ends_with('\n'))
            expected.pop_back();
        EXPECT_EQ(commandOutput("bash " + quoted(script)), expected) << c.what;
    }
}

// check FILE alone: against the list beside it that names it; the list used and its
// signature line on standard error, after the verdict.
TEST(Cli, CheckOfAFileAgainstTheListBesideIt) {
    const std::string abc256 = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
    const std::string zeros(64, '0');
    const std::string b2abc = "ba80a53f981c4d0d6a2797b69f12f6e94c212f14685ac4b74b12bb6fdbffa2d1"
                              "7d87c5392aab792dc252d5de4533cc9518d38aa8dbf1925ab92386edd4009923";
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> files;
        int code;
        std::string out; // standard output, then standard error
    };
    const std::string ok = "校验成功! 文件信息与已知内容相同!\n";
    const std::string bad = "校验失败! 文件信息与已知内容不相同!\n";
    // Each case's output holds "{}" wherever the temporary folder's path goes. Each list consulted
    // prints a "list used" line and a signature line. A refused or unreadable list fails the check
    // even when another list matches. The weak .xxh128 list passes with a note. A list whose name
    // belongs to another file, or no list at all, gives 2.
    const std::vector<Case> cases = {
        {"SHA256SUMS naming it among others", {{"app.iso", "abc"}, {"SHA256SUMS", zeros + "  other\n" + abc256 + "  app.iso\n"}},
         0, ok + "jiaoyan-cli: list used: {}/SHA256SUMS\njiaoyan-cli: {}/SHA256SUMS: not signed\n"},
        {"its own list", {{"app.iso", "abc"}, {"app.iso.md5", "900150983cd24fb0d6963f7d28e17f72  app.iso\n"}}, 0,
         ok + "jiaoyan-cli: list used: {}/app.iso.md5\njiaoyan-cli: {}/app.iso.md5: not signed\n"},
        // Lists of the further algorithms, as b2sum and xxhsum write them (values from those tools).
        {"b2sums.txt", {{"app.iso", "abc"}, {"b2sums.txt", b2abc + "  app.iso\n"}}, 0,
         ok + "jiaoyan-cli: list used: {}/b2sums.txt\njiaoyan-cli: {}/b2sums.txt: not signed\n"},
        {"B2SUMS of a changed file", {{"app.iso", "abd"}, {"B2SUMS", b2abc + "  app.iso\n"}}, 1,
         bad + "jiaoyan-cli: list used: {}/B2SUMS\njiaoyan-cli: {}/B2SUMS: not signed\n"
               "jiaoyan-cli: {}/B2SUMS: line 1: app.iso does not match the file\n"},
        {"its own .b2 list", {{"app.iso", "abc"}, {"app.iso.b2", b2abc + "  app.iso\n"}}, 0,
         ok + "jiaoyan-cli: list used: {}/app.iso.b2\njiaoyan-cli: {}/app.iso.b2: not signed\n"},
        {"its own .xxh128 list", {{"app.iso", "abc"}, {"app.iso.xxh128", "06b05ab6733a618578af5f94892f3950  app.iso\n"}},
         0, ok + "jiaoyan-cli: list used: {}/app.iso.xxh128\njiaoyan-cli: {}/app.iso.xxh128: not signed\n"
                 "jiaoyan-cli: only CRC-32, xxHash or short digests (under 128 bits) speak for it: they find "
                 "damage, but prove no authenticity\n"},
        {"another file's .b2 list is not its list", {{"app.iso", "abc"}, {"other.iso.b2", b2abc + "  app.iso\n"}}, 2,
         "jiaoyan-cli: {}/app.iso: no checksum list beside it names it; check it against the published value "
         "with: jiaoyan-cli check VALUE FILE\n"},
        {"a changed file", {{"app.iso", "abd"}, {"SHA256SUMS", abc256 + "  app.iso\n"}}, 1,
         bad + "jiaoyan-cli: list used: {}/SHA256SUMS\njiaoyan-cli: {}/SHA256SUMS: not signed\n"
               "jiaoyan-cli: {}/SHA256SUMS: line 1: app.iso does not match the file\n"},
        {"a signed list beside it that is refused fails whatever another list says",
         {{"app.iso", "abc"},
          {"MD5SUMS", "900150983cd24fb0d6963f7d28e17f72  app.iso\n"},
          {"SHA256SUMS", "-----BEGIN PGP SIGNED MESSAGE-----\nHash: SHA256\n\n" + zeros +
                             "  app.iso\n-----BEGIN PGP SIGNATURE-----\n\nAAAA\n-----END PGP SIGNATURE-----\nstray\n"}},
         1,
         bad + "jiaoyan-cli: list used: {}/MD5SUMS\njiaoyan-cli: {}/MD5SUMS: not signed\n"
               "jiaoyan-cli: list used: {}/SHA256SUMS\njiaoyan-cli: {}/SHA256SUMS: not a well-formed signed list\n"},
        {"a list beside it that cannot be read fails whatever another list says",
         {{"app.iso", "abc"}, {"MD5SUMS", "900150983cd24fb0d6963f7d28e17f72  app.iso\n"}, {"SHA512SUMS", "TOO LARGE"}},
         1,
         bad + "jiaoyan-cli: list used: {}/MD5SUMS\njiaoyan-cli: {}/MD5SUMS: not signed\n"
               "jiaoyan-cli: {}/SHA512SUMS: File too large for a checksum list\n"},
        {"no list names it", {{"app.iso", "abc"}, {"SHA256SUMS", abc256 + "  other\n"}}, 2,
         "jiaoyan-cli: {}/app.iso: no checksum list beside it names it; check it against the published value "
         "with: jiaoyan-cli check VALUE FILE\n"},
        {"no list at all", {{"app.iso", "abc"}}, 2,
         "jiaoyan-cli: {}/app.iso: no checksum list beside it names it; check it against the published value "
         "with: jiaoyan-cli check VALUE FILE\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        for (const auto& [name, contents] : c.files) {
            dir.write(name, contents);
            // "TOO LARGE" is a marker: the file is grown to 300ull << 20 = 314572800 bytes, past
            // what a checksum list may be.
            if (contents == "TOO LARGE")
                std::filesystem::resize_file(dir / name, 300ull << 20); // sparse: nothing is written
        }
        // check is given the file alone, so the program must find the lists by itself.
        CliRun run = cli(quoted(dir / "app.iso").insert(0, "check "), true);
        EXPECT_EQ(run.code, c.code);
        std::string expected = c.out;
        for (std::size_t at; (at = expected.find("{}")) != std::string::npos;)
            expected.replace(at, 2, dir.path());
        EXPECT_EQ(run.out, expected);
    }
}

} // namespace

namespace {

// A case of check against a value a peer writes: the peer runs in a folder with
// "abc.txt" holding "abc" and "abd.txt" holding "abd", and its output is the value.
struct PeerCase {
    // what names the case in the trace, and passes decides between exit codes 0 and 1.
    const char* what;
    const char* algorithm; // "" to leave it out
    const char* peer;
    bool passes;
    const char* note; // a part of standard error; "" for none
};

// renamed.txt holds the same bytes as abc.txt under another name, and empty is a file with no
// bytes; both serve as other names that peers write.
void expectPeerCases(const std::vector<PeerCase>& cases) {
    TempDir dir;
    dir.write("abc.txt", "abc");
    dir.write("abd.txt", "abd");
    dir.write("renamed.txt", "abc");
    dir.write("empty", "");
    const std::string file = quoted(dir / "abc.txt");
    for (const PeerCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The peer runs in the folder, so the names it writes are relative ones such as "abc.txt".
        const std::string value = commandOutput("cd " + quoted(dir.path()) + " && " + c.peer);
        // A peer that wrote nothing leaves no value to check, so the case stops here.
        ASSERT_FALSE(value.empty());
        // An empty algorithm leaves two spaces in a row, which the shell reads as one separator.
        const std::string args = std::string("check ") + c.algorithm + " " + quoted(value) + " " + file;
        const CliRun r = cli(args);
        EXPECT_EQ(r.code, c.passes ? 0 : 1) << value;
        EXPECT_EQ(r.out, std::string(c.passes ? "校验成功! 文件信息与已知内容相同!\n" : "校验失败! 文件信息与已知内容不相同!\n"));
        const std::string said = cli(args, true).out;
        // With no note expected, the merged output must equal standard output alone, so nothing at
        // all may be written to standard error.
        if (std::string(c.note).empty())
            EXPECT_EQ(said, r.out) << "no note";
        else
            EXPECT_NE(said.find(c.note), std::string::npos) << said;
    }
}

// check ALGO with an algorithm beyond the six: the value is checked with that one alone.
TEST(Cli, CheckWithAFurtherAlgorithmNamed) {
    // A named algorithm takes the bare value, its peer's whole line and any letter case. A line
    // tagged with another algorithm fails, with a note naming both. A line for another file name
    // still passes, with a note on the name. Another file's value, or another algorithm's value of
    // the same length, fails with the note on where the values differ.
    expectPeerCases({
        {"SM3, openssl's value", "SM3", "openssl dgst -sm3 -r abc.txt | cut -d' ' -f1", true, ""},
        {"SM3 in any case, openssl's -r line", "sm3", "openssl dgst -sm3 -r abc.txt", true, ""},
        {"SM3, another file's value", "SM3", "openssl dgst -sm3 -r abd.txt | cut -d' ' -f1", false, "起不同"},
        {"SM3, the file's SHA-256", "SM3", "sha256sum abc.txt | cut -d' ' -f1", false, "起不同"},
        {"SHA3-256, the file's SM3", "SHA3-256", "openssl dgst -sm3 -r abc.txt | cut -d' ' -f1", false, "起不同"},
        {"SHA3-256, openssl's -r line", "SHA3-256", "openssl dgst -sha3-256 -r abc.txt", true, ""},
        {"SHA3-512, openssl's -r line", "SHA3-512", "openssl dgst -sha3-512 -r abc.txt", true, ""},
        {"BLAKE2b, b2sum's line", "BLAKE2b", "b2sum abc.txt", true, ""},
        {"BLAKE2b-512, b2sum --tag's line", "BLAKE2b-512", "b2sum --tag abc.txt", true, ""},
        {"BLAKE2b, the file's SHA-512", "BLAKE2b", "sha512sum abc.txt", false, "起不同"},
        {"XXH64, xxhsum -H1's value", "XXH64", "xxhsum -H1 abc.txt 2>/dev/null | cut -d' ' -f1", true, ""},
        {"XXH3, xxhsum -H3's line", "XXH3", "xxhsum -H3 abc.txt 2>/dev/null", true, ""},
        {"XXH128, xxhsum -H2's line", "XXH128", "xxhsum -H2 abc.txt 2>/dev/null", true, ""},
        {"XXH128, another file's line", "XXH128", "xxhsum -H2 abd.txt 2>/dev/null", false, "起不同"},
        {"XXH128, the file's MD5", "XXH128", "md5sum abc.txt", false, "起不同"},
        {"XXH64, xxhsum -H3's line", "XXH64", "xxhsum -H3 abc.txt 2>/dev/null", false,
         "这一行是 XXH3 校验值，而选择的是 XXH64"},
        {"SM3, sha256sum --tag's line", "SM3", "sha256sum --tag abc.txt", false, "这一行是 SHA256 校验值，而选择的是 SM3"},
        {"SM3, its line for a renamed download", "SM3", "openssl dgst -sm3 -r abc.txt | sed 's/abc.txt/abc.iso/'", true,
         "这一行写的文件名是 abc.iso，不是 abc.txt"},
    });
    TempDir dir;
    const std::string file = quoted(dir.write("abc.txt", "abc"));
    // Even with a named further algorithm, a missing file gives code 2.
    EXPECT_EQ(cli("check XXH3 78af5f94892f3950 " + quoted(dir / "missing")).code, 2);
    // These names are not among the algorithms accepted, so each is a misuse with exit code 64.
    for (const char* unknown : {"SHA3-384", "XXH32", "BLAKE2s"})
        EXPECT_EQ(cli(std::string("check ") + unknown + " 0123 " + file).code, 64) << unknown;
}

// Lists as the peers write them with several lines for the file: each of them holds
// in some algorithm of its length (or its tag's), or the file does not match, whatever
// the order, the algorithm named, or "./" before a name.
TEST(Cli, CheckOfListsWithSeveralLinesForTheFile) {
    // Every line that names the file must match for the check to pass. When the other lines are
    // read, the named algorithm is tried first and then the others of the same length, and the
    // note lists the algorithms of that second read. One wrong line, even after a right CRC-32
    // line or under "./abc.txt", fails the check.
    expectPeerCases({
        // The other line is read in the named algorithm first, in the others of its length after.
        {"SM3 named, openssl's SM3 line and sha256sum's", "SM3",
         "openssl dgst -sm3 -r abc.txt; sha256sum abc.txt", true, "又读了一遍文件，算出 SHA256、SHA3-256"},
        {"SHA3-512 named, openssl's line and sha512sum's", "SHA3-512",
         "openssl dgst -sha3-512 -r abc.txt; sha512sum abc.txt", true, "又读了一遍文件，算出 SHA512、BLAKE2b"},
        {"xxhsum's line first, then sha256sum's", "", "xxhsum -H1 abc.txt 2>/dev/null; sha256sum abc.txt", true, ""},
        {"md5sum's, and a wrong xxhsum line", "", "md5sum abc.txt; xxhsum -H1 abd.txt 2>/dev/null | sed s/abd/abc/",
         false, "另一行写的 abc.txt 的 XXH64 校验值与文件不符"},
        {"sha256sum's, and a wrong line for ./abc.txt", "",
         "sha256sum abc.txt; sha256sum abd.txt | sed 's|abd.txt|./abc.txt|'", false, "另一行写的 ./abc.txt"},
        {"a right CRC-32 line before a wrong SHA-256 one", "",
         "echo 'CRC32 (abc.txt) = 352441c2'; sha256sum --tag abd.txt | sed s/abd/abc/", false, "SHA256 校验值与文件不符"},
    });
}

// Lists as the peers write them, pasted whole, that do not name the file: the line
// with its very digest matches, whatever algorithm of the list's it is.
TEST(Cli, CheckOfPastedListsThatDoNotNameTheFile) {
    // When no line names abc.txt, the line whose value is the file's digest passes, with a note
    // giving the name that line writes. A named algorithm limits the search to that one, so
    // b2sum's list fails under SHA3-512, and sha512sum's list fails under BLAKE2b.
    expectPeerCases({
        {"sha256sum's", "", "sha256sum abd.txt renamed.txt", true, "没有一行写的是 abc.txt，相符的一行写的是 renamed.txt"},
        {"b2sum's", "", "b2sum abd.txt renamed.txt", true,
         "相符的一行写的是 renamed.txt；这是 BLAKE2b 校验值，与文件相符，不是 SHA512 校验值"},
        {"b2sum's with BLAKE2b named", "BLAKE2b", "b2sum abd.txt renamed.txt", true, "相符的一行写的是 renamed.txt"},
        {"b2sum's with SHA3-512 named", "SHA3-512", "b2sum abd.txt renamed.txt", false, "没有一行写的是 abc.txt"},
        {"sha512sum's with BLAKE2b named", "BLAKE2b", "sha512sum abd.txt renamed.txt", false, "没有一行写的是 abc.txt"},
        {"b2sum --tag's", "", "b2sum --tag abd.txt renamed.txt", true,
         "相符的一行写的是 renamed.txt；这一行是 BLAKE2b 校验值，按 BLAKE2b 校验"},
        {"xxhsum -H2's", "", "xxhsum -H2 --tag abd.txt renamed.txt 2>/dev/null", true, "按 XXH128 校验"},
        {"b2sum's of other files only", "", "b2sum abd.txt empty", false, "没有一行写的是 abc.txt"},
        {"b2sum --tag's of other files only", "", "b2sum --tag abd.txt empty", false, "没有一行写的是 abc.txt"},
    });
}

// The lines openssl dgst writes, "TAG(name)= HASH", pasted as they come: checked
// with the algorithm the tag names; blanks after a line are a paste's.
TEST(Cli, CheckOfTheLinesOpensslDgstWrites) {
    // Each tagged line is checked with the algorithm its tag names, and a note appears for tags
    // beyond the most common four. A named algorithm that differs from the tag fails. Trailing
    // blanks, tabs and CR are ignored, and input read from standard input is accepted too.
    expectPeerCases({
        {"-sha256", "", "openssl dgst -sha256 abc.txt", true, ""},
        {"-sha512", "", "openssl dgst -sha512 abc.txt", true, ""},
        {"-sha1", "", "openssl dgst -sha1 abc.txt", true, ""},
        {"-md5", "", "openssl dgst -md5 abc.txt", true, ""},
        {"-sha3-256", "", "openssl dgst -sha3-256 abc.txt", true, "按 SHA3-256 校验"},
        {"-sha3-512", "", "openssl dgst -sha3-512 abc.txt", true, "按 SHA3-512 校验"},
        {"-sm3", "", "openssl dgst -sm3 abc.txt", true, "按 SM3 校验"},
        {"-blake2b512", "", "openssl dgst -blake2b512 abc.txt", true, "按 BLAKE2b 校验"},
        {"-sm3 with SM3 named", "SM3", "openssl dgst -sm3 abc.txt", true, ""},
        {"-sha256 with SHA256 named", "SHA256", "openssl dgst -sha256 abc.txt", true, ""},
        {"-sha256 with SHA-1 named", "SHA1", "openssl dgst -sha256 abc.txt", false, "这一行是 SHA256 校验值，而选择的是 SHA1"},
        {"-sha256 of another file", "", "openssl dgst -sha256 abd.txt | sed 's/abd/abc/'", false, "起不同"},
        {"-sm3 of another file", "", "openssl dgst -sm3 abd.txt | sed 's/abd/abc/'", false, "按 SM3 校验；校验值从第"},
        {"-sm3 of a renamed download", "", "openssl dgst -sm3 renamed.txt", true,
         "这一行写的文件名是 renamed.txt，不是 abc.txt；这一行是 SM3 校验值"},
        {"-sha3-256 from standard input", "", "openssl dgst -sha3-256 < abc.txt", true, "按 SHA3-256 校验"},
        {"-sm3 of two other files", "", "openssl dgst -sm3 abd.txt empty", false, "没有一行写的是 abc.txt"},
        {"-blake2b512 of another file and a renamed download", "", "openssl dgst -blake2b512 abd.txt renamed.txt", true,
         "相符的一行写的是 renamed.txt；这一行是 BLAKE2b 校验值"},
        {"-sha3-512 and a blank", "", "openssl dgst -sha3-512 abc.txt | sed 's/$/ /'", true, "按 SHA3-512 校验"},
        {"-sha256 and a blank", "", "openssl dgst -sha256 abc.txt | sed 's/$/ /'", true, ""},
        {"b2sum --tag and a blank", "", "b2sum --tag abc.txt | sed 's/$/ /'", true, "按 BLAKE2b 校验"},
        {"sha256sum --tag, a tab and CRLF", "", "sha256sum --tag abc.txt | sed 's/$/\t\r/'", true, ""},
        {"xxhsum -H1 with XXH64 named", "XXH64", "xxhsum -H1 abc.txt 2>/dev/null", true, ""},
    });
}

} // namespace
