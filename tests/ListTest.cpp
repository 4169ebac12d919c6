// Checksum lists through jiaoyan-cli verify and sum, beside coreutils' own tools
// on the same real files: the same lines out, the same warnings, the same status.
#include "TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

struct Ran {
    int code;
    std::string out; // standard output, then standard error
};

std::string shellQuoted(const std::string& text) {
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// Runs a bash command in `dir`; the program's name in its messages is made "TOOL".
// With `stdoutOnly` standard error is left out.
Ran runIn(const std::string& dir, const std::string& command, bool stdoutOnly = false) {
    const std::string full =
        "cd " + shellQuoted(dir) + " && bash -c " + shellQuoted(command) + (stdoutOnly ? " 2>/dev/null" : " 2>&1");
    FILE* pipe = ::popen(full.c_str(), "r");
    Ran ran{-1, {}};
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        ran.out.append(buffer, n);
    const int status = ::pclose(pipe);
    ran.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    for (const char* tool : {"jiaoyan-cli: ", "sha256sum: ", "md5sum: ", "sha1sum: ", "sha512sum: ", "b2sum: "})
        for (std::size_t at; (at = ran.out.find(tool)) != std::string::npos;)
            ran.out.replace(at, std::strlen(tool), "TOOL: ");
    return ran;
}

const std::string cli = JIAOYAN_CLI;

// Runs `way` with its "TOOL" made `tool`.
Ran runAs(const std::string& dir, std::string way, const std::string& tool) {
    way.replace(way.find("TOOL"), 4, tool);
    return runIn(dir, way);
}

// Our output without the one line on each list's signature, which coreutils does not have.
std::string withoutSignatureLines(const std::string& out, std::size_t expected) {
    std::string rest;
    std::size_t found = 0;
    for (std::size_t pos = 0; pos < out.size();) {
        const std::size_t end = std::min(out.find('\n', pos), out.size());
        const std::string line = out.substr(pos, end - pos + 1);
        if (line.rfind("TOOL: ", 0) == 0 && line.find(": not signed\n") != std::string::npos)
            ++found;
        else
            rest += line;
        pos = end + 1;
    }
    EXPECT_EQ(found, expected) << "one signature line a list";
    return rest;
}

class Lists : public ::testing::Test {
protected:
    Lists() {
        dir.write("a", "abc");
        dir.write("we ird", "x");
        dir.write("n\nl", "y");
        dir.write("b\\s", "z");
        dir.write("r\rx", "r");
        dir.write("下载.iso", std::string(3 << 20, 'i')); // several chunks
        dir.write("empty", "");
        ::mkdir((dir / "d").c_str(), 0755);
        ::mkfifo((dir / "fifo").c_str(), 0644);
    }
    std::string list(const std::string& name, const std::string& text) { return dir.write(name, text); }
    TempDir dir;
};

const std::string zeros(64, '0');
const std::string abc256 = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";

std::string upper(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Lines coreutils reads in ways easy to get wrong: stray text, comments, the forms
// with one blank, tags without blanks, digests of the wrong length.
std::vector<std::pair<std::string, std::string>> oddLists() {
    return {
        {"junk", "Generated 20240315\n" + abc256 + "  a\n; a comment\n  # an indented hash\n   \n\r\n#plain\n" +
                     "download.iso DEADBEEF\n"},
        {"reversed", abc256 + " a\n" + abc256 + "\ta\n" + abc256 + " *a\n" + abc256 + " \ta\n"},
        {"standard-then-reversed", abc256 + " *a\n" + abc256 + " a\n" + abc256 + "  a\n"},
        {"tagged", "SHA256 (a) = " + abc256 + "\nSHA256(a)=" + abc256 + "\n\tSHA256 (a) =\t" + upper(abc256) +
                       "\nSHA256  (a) = " + abc256 + "\nSHA256 (a) = " + abc256 + " \nSHA256 (a) = " + abc256 +
                       "0\nSHA256 (a) = " + abc256.substr(1) + "\nSHA256 (we ird) = " + zeros + "\nSHA256 (a) b) = " +
                       zeros + "\n\\SHA256 (b\\\\s) = " + zeros + "\nSHA256 () = " + zeros + "\n"},
        {"lengths", abc256 + "0  a\n" + abc256.substr(1) + "  a\n" + abc256 + "  \n" + abc256 + "\n" + abc256 +
                        "x a\n" + upper(abc256) + "  a\n" + abc256 + "  a \n\\" + abc256 + "  a\\tb\n"},
    };
}

// Whether the last of --quiet, --status and --warn (or a start of one) in `options` is --status.
bool statusLast(const std::string& options) {
    bool status = false;
    for (std::size_t at = options.find("--"); at != std::string::npos; at = options.find("--", at + 2)) {
        const std::string word = options.substr(at, options.find(' ', at) - at);
        if (std::string("--quiet").starts_with(word) || std::string("--warn").starts_with(word))
            status = false;
        else if (std::string("--status").starts_with(word) && word.size() > 4)
            status = true;
    }
    return status;
}

// Lists written by sha256sum itself, and lists with every kind of fault, checked by
// both tools with each option: byte for byte the same, --warn's lines included. Under
// --status nothing but coreutils' own messages is said.
TEST_F(Lists, VerifyAnswersAsSha256sumDoes) {
    ASSERT_EQ(runIn(dir.path(), "sha256sum a 'we ird' \"$(printf 'n\\nl')\" 'b\\s' \"$(printf 'r\\rx')\" 下载.iso empty > good")
                  .code,
              0);
    list("crlf", abc256 + "  a\r\n" + abc256 + " *a\r\n");
    list("mixed", "# a comment\n\n" + abc256 + "  a\nnot a line\n" + zeros + "  a\n" + zeros + "  missing\n");
    list("unreadable", zeros + "  d\n" + zeros + "  missing\n" + abc256 + "  a\n");
    list("missing-only", zeros + "  missing\n" + zeros + "  gone\n");
    list("nothing", "garbage\nmore garbage\n");
    list("quoted", zeros + "  x y\n" + zeros + "  a'b\n" + zeros + "  a:b\n" + zeros + "  $v\n" + zeros + "  x~y#z\n");
    list("binary", std::string("\x7f" "ELF\0\0\x01\x02", 8) + "\n\xff\xfe\n" + abc256 + "  a\n");
    // A name ends at a NUL, as a C string does; an escaped one with a NUL is no line.
    list("nul", abc256 + "  a" + std::string(1, '\0') + "x\n" + zeros + "  a" + std::string(1, '\0') + "\n" + "\\" +
                    abc256 + "  a" + std::string(1, '\0') + "\nSHA256 (a" + std::string(1, '\0') + ") = " + abc256 +
                    "\n" + zeros + "  gone" + std::string(1, '\0') + "\n");
    list("controls", zeros + "  x\r\ry\n\\" + zeros + "  n\\nl\\r\n" + zeros + "  t\x01\x02'z\n");
    std::vector<std::string> lists = {"good",   "crlf",   "mixed", "unreadable", "missing-only", "nothing",
                                      "quoted", "binary", "nul",   "controls"};
    for (const auto& [name, text] : oddLists()) {
        list(name, text);
        lists.push_back(name);
    }
    const char* options[] = {"", "--quiet", "--status", "--strict", "--ignore-missing", "--ignore-missing --quiet",
                             "--warn", "--strict --warn --quiet", "--quiet --warn", "--warn --status",
                             "--status --quiet", "--status --ignore-missing", "--stat --str", "--ign --q"};
    for (const std::string& l : lists)
        for (const std::string o : options) {
            const Ran peer = runIn(dir.path(), "sha256sum -c " + o + " " + l);
            const Ran ours = runIn(dir.path(), cli + " verify " + o + " " + l);
            EXPECT_EQ(ours.code, peer.code) << l << " " << o;
            EXPECT_EQ(withoutSignatureLines(ours.out, statusLast(o) ? 0 : 1), peer.out) << l << " " << o;
        }
    // Several lists at once, one form's choice carried from list to list as coreutils
    // carries it, and standard input in every way a shell gives it.
    for (const char* several : {"good nothing mixed", "reversed standard-then-reversed", "crlf reversed"}) {
        const Ran ours = runIn(dir.path(), cli + " verify " + several);
        EXPECT_EQ(withoutSignatureLines(ours.out, std::count(several, several + std::strlen(several), ' ') + 1),
                  runIn(dir.path(), std::string("sha256sum -c ") + several).out)
            << several;
    }
    list("dash", abc256 + "  -\n" + abc256 + "  a\n");
    for (const char* way : {"cat mixed | TOOL -", "cat mixed | TOOL", "TOOL - < mixed", "cat mixed | TOOL /dev/stdin",
                            "TOOL <(cat mixed)", "TOOL <(sha256sum a)", "TOOL - < dash", "TOOL dash < a",
                            "TOOL /dev/stdin < dash"}) {
        const Ran ours = runAs(dir.path(), way, cli + " verify"), peer = runAs(dir.path(), way, "sha256sum -c");
        EXPECT_EQ(ours.code, peer.code) << way;
        EXPECT_EQ(withoutSignatureLines(ours.out, 1), peer.out) << way;
    }
    // Standard input taken by an entry and then by a list, or by two lists: each finds
    // it where the one before left it.
    for (const char* way : {"TOOL dash - < a", "cat a | TOOL dash -", "TOOL - - < good", "cat good | TOOL - -",
                            "TOOL - dash < dash"}) {
        const Ran ours = runAs(dir.path(), way, cli + " verify"), peer = runAs(dir.path(), way, "sha256sum -c");
        EXPECT_EQ(ours.code, peer.code) << way;
        EXPECT_EQ(withoutSignatureLines(ours.out, 2), peer.out) << way;
    }
    // A list that is not there.
    const Ran absent = runIn(dir.path(), cli + " verify absent good");
    EXPECT_EQ(withoutSignatureLines(absent.out, 1), runIn(dir.path(), "sha256sum -c absent good").out);
    EXPECT_EQ(absent.code, 1);
}

// A relative name is the current folder's first, as coreutils takes it, and the line
// out names it as the list writes it; a name found only beside the list is read there.
TEST_F(Lists, NamesFromTheCurrentFolderFirstThenBesideTheList) {
    ::mkdir((dir / "sub").c_str(), 0755);
    ::mkdir((dir / "info").c_str(), 0755);
    dir.write("sub/inner", "abc");
    dir.write("sub/a", "not abc"); // beside the lists, but the current folder's "a" comes first
    list("sub/LIST", abc256 + "  sub/inner\n" + abc256 + "  a\n" + abc256 + "  ./a\n" + abc256 + "  sub/../a\n");
    list("info/pkg.sums", abc256 + "  a\n" + abc256 + "  sub/inner\n" + zeros + "  " + dir.path() + "/a\n");
    for (const char* l : {"sub/LIST", "info/pkg.sums", "./sub/LIST"}) {
        const Ran ours = runIn(dir.path(), cli + " verify " + l), peer = runIn(dir.path(), std::string("sha256sum -c ") + l);
        EXPECT_EQ(ours.code, peer.code) << l;
        EXPECT_EQ(withoutSignatureLines(ours.out, 1), peer.out) << l;
    }
    // From elsewhere: what the current folder lacks is read beside the list.
    const Ran beside = runIn(dir / "info", cli + " verify ../sub/LIST");
    EXPECT_EQ(withoutSignatureLines(beside.out, 1),
              "TOOL: sub/inner: No such file or directory\nsub/inner: FAILED open or read\na: FAILED\n./a: FAILED\n"
              "TOOL: sub/../a: No such file or directory\nsub/../a: FAILED open or read\n"
              "TOOL: WARNING: 2 listed files could not be read\nTOOL: WARNING: 2 computed checksums did NOT match\n")
        << beside.out;
    list("sub/own", abc256 + "  inner\n");
    const Ran own = runIn(dir / "info", cli + " verify ../sub/own");
    EXPECT_EQ(withoutSignatureLines(own.out, 1), "inner: OK\n");
    EXPECT_EQ(own.code, 0);
}

// Files are read two at a time while the answers keep the list's order: hundreds of
// entries (more than are read ahead), files of several chunks among small ones,
// names repeated near and far, missing files and wrong digests, several lists at once.
TEST_F(Lists, ManyFilesAnswerInListOrder) {
    std::string names;
    for (int i = 0; i < 120; ++i) {
        const std::string name = "m" + std::to_string(i);
        dir.write(name, i % 17 == 0 ? std::string((2 << 20) + i, char('a' + i % 26)) : std::to_string(i));
    }
    for (int round = 0; round < 3; ++round)
        for (int i = 0; i < 120; ++i) {
            const int n = (i * 7 + round * 13) % 120;
            names += "m" + std::to_string(n) + "\n";
            if (i % 29 == 0)
                names += "m" + std::to_string(n) + "\n"; // the same name again at once
            if (i % 31 == 0)
                names += "gone" + std::to_string(i) + "\n";
        }
    dir.write("names", names);
    ASSERT_EQ(runIn(dir.path(), "xargs -d '\\n' sha256sum < names > sums 2>/dev/null; "
                                "sed -i '5s/^./0/;77s/^./0/;200s/^./0/' sums; "
                                "grep -n gone names | cut -d: -f2 | sed 's/^/" + zeros + "  /' >> sums").code,
              0);
    for (const char* o : {"", "--quiet", "--status", "--ignore-missing"}) {
        const Ran ours = runIn(dir.path(), cli + " verify " + o + " sums sums");
        const Ran peer = runIn(dir.path(), std::string("sha256sum -c ") + o + " sums sums");
        EXPECT_EQ(ours.code, peer.code) << o;
        EXPECT_EQ(withoutSignatureLines(ours.out, std::string(o) == "--status" ? 0 : 2), peer.out) << o;
        if (std::string(o).empty()) {
            EXPECT_NE(peer.out.find(": FAILED\n"), std::string::npos);
            EXPECT_NE(peer.out.find("gone0: FAILED open or read\n"), std::string::npos);
            EXPECT_GT(std::count(peer.out.begin(), peer.out.end(), '\n'), 700);
        }
    }
    // One name in two lists of two folders, each found beside its own list.
    ::mkdir((dir / "one").c_str(), 0755);
    ::mkdir((dir / "two").c_str(), 0755);
    dir.write("one/x", "abc");
    dir.write("two/x", "abd");
    list("one/LIST", abc256 + "  x\n");
    list("two/LIST", abc256 + "  x\n");
    EXPECT_EQ(withoutSignatureLines(runIn(dir.path(), cli + " verify one/LIST two/LIST one/LIST").out, 3),
              "x: OK\nx: FAILED\nTOOL: WARNING: 1 computed checksum did NOT match\nx: OK\n");
}

// SFV lines and ";" comments are read only from lists named *.sfv, in any case;
// anywhere else such a line is improperly formatted, as coreutils has it.
TEST_F(Lists, SfvOnlyFromSfvLists) {
    const std::string sfv = "; written by a tool\na 352441C2\nempty 00000000\n";
    for (const char* name : {"files.sfv", "FILES.SFV", "files.Sfv"}) {
        list(name, sfv);
        const Ran ours = runIn(dir.path(), cli + " verify " + name);
        EXPECT_EQ(ours.code, 0) << name << ours.out;
        EXPECT_EQ(withoutSignatureLines(ours.out, 1), "a: OK\nempty: OK\n") << name;
    }
    list("files.sfv.txt", sfv + abc256 + "  a\n");
    for (const char* o : {"", "--strict"}) {
        const Ran ours = runIn(dir.path(), cli + " verify " + o + " files.sfv.txt");
        const Ran peer = runIn(dir.path(), std::string("sha256sum -c ") + o + " files.sfv.txt");
        EXPECT_EQ(ours.code, peer.code) << o;
        EXPECT_EQ(withoutSignatureLines(ours.out, 1), peer.out) << o;
    }
}

// Lines of several lengths in one list: each is answered as the tool of its length
// answers it, so the lines out are those of md5sum, sha1sum, sha256sum and sha512sum
// run on the list, together. A line of one length never decides how a line of
// another is read (a one-blank MD5 line must not make "HASH  good" name " good"), and
// tags are read only as the tools write them.
TEST_F(Lists, EachLineAsTheToolOfItsLength) {
    dir.write("good", "original\n");
    dir.write(" good", "original\n"); // what a misread name would find
    ASSERT_EQ(runIn(dir.path(), "sha256sum good > good.sha256 && md5sum a > a.md5 && sha1sum a > a.sha1 && "
                                "echo TAMPERED > good").code,
              0);
    const std::string md5a = "900150983cd24fb0d6963f7d28e17f72", sha1a = "a9993e364706816aba3e25717850c26c9cd0d89d";
    const struct {
        const char* name;
        std::string text; // "GOOD" is good.sha256's line
    } cases[] = {
        {"one-blank-md5-first", md5a + " a\nGOOD"},
        {"one-blank-sha1-first", sha1a + " a\nGOOD" + md5a + "  a\n"},
        {"two-blank-md5-then-one-blank-sha256", md5a + "  a\n" + abc256 + " a\nGOOD"},
        {"one-blank-sha256-then-two-blank-md5", abc256 + " a\n" + md5a + "  a\n" + md5a + " a\n"},
        {"tags-as-spelt", "sha256 (a) = " + abc256 + "\nSHA-256 (a) = " + abc256 + "\nMd5 (a) = " + md5a +
                              "\nSHA1 (a) = " + sha1a + "\nMD5 (a) = " + md5a + "\n"},
        {"only-other-spellings", "sha256 (a) = " + abc256 + "\nsha1 (a) = " + sha1a + "\n"},
    };
    const std::string goodLine = runIn(dir.path(), "cat good.sha256").out;
    for (const auto& c : cases) {
        std::string text = c.text;
        if (const std::size_t at = text.find("GOOD"); at != std::string::npos)
            text.replace(at, 4, goodLine);
        list(c.name, text);
        std::string peerOut;
        bool anyRead = false;
        for (const char* tool : {"md5sum", "sha1sum", "sha256sum", "sha512sum"}) {
            const Ran peer = runIn(dir.path(), std::string(tool) + " -c " + c.name, true);
            peerOut += peer.out;
            anyRead = anyRead || !peer.out.empty();
        }
        const Ran ours = runIn(dir.path(), cli + " verify " + c.name, true);
        auto sortedLines = [](const std::string& out) {
            std::vector<std::string> lines;
            for (std::size_t pos = 0, end; pos < out.size(); pos = end + 1)
                lines.push_back(out.substr(pos, (end = out.find('\n', pos)) - pos));
            std::sort(lines.begin(), lines.end());
            return lines;
        };
        EXPECT_EQ(sortedLines(ours.out), sortedLines(peerOut)) << c.name << "\n" << ours.out;
        const bool failed = !anyRead || peerOut.find(": FAILED") != std::string::npos;
        EXPECT_EQ(ours.code, failed ? 1 : 0) << c.name;
    }
}

// The system's own package lists, named from "/", checked from "/" by both tools.
TEST(RealLists, PackageListsFromTheRootAsMd5sum) {
    const Ran found = runIn("/", "ls /var/lib/dpkg/info/*.md5sums 2>/dev/null | head -40 | tr '\\n' ' '");
    if (found.out.empty())
        GTEST_SKIP() << "no package lists on this system";
    const Ran ours = runIn("/", cli + " verify " + found.out);
    const Ran peer = runIn("/", "md5sum -c " + found.out);
    EXPECT_EQ(ours.code, peer.code);
    const Ran oursOut = runIn("/", cli + " verify " + found.out, true);
    EXPECT_EQ(oursOut.out, runIn("/", "md5sum -c " + found.out, true).out);
    EXPECT_EQ(runIn("/", cli + " verify --status " + found.out).out, runIn("/", "md5sum -c --status " + found.out).out);
}

TEST_F(Lists, MdFiveSha1Sha512ListsAsTheirTools) {
    for (const char* tool : {"md5sum", "sha1sum", "sha512sum"}) {
        runIn(dir.path(), std::string(tool) + " a 'we ird' 下载.iso > " + tool + ".list");
        list(std::string(tool) + ".bad", std::string(tool) == "md5sum" ? std::string(32, '0') + "  a\n" : "x\n");
        for (const std::string& l : {std::string(tool) + ".list", std::string(tool) + ".bad"}) {
            const Ran peer = runIn(dir.path(), std::string(tool) + " -c " + l);
            const Ran ours = runIn(dir.path(), cli + " verify " + l);
            EXPECT_EQ(withoutSignatureLines(ours.out, 1), peer.out) << l;
            EXPECT_EQ(ours.code, peer.code) << l;
        }
    }
}

// sum writes what the coreutils tool writes, names escaped alike; verify reads back
// whatever sum writes, in every style.
TEST_F(Lists, SumWritesAsTheToolsAndVerifyReadsItBack) {
    const std::string files = "a 'we ird' \"$(printf 'n\\nl')\" 'b\\s' \"$(printf 'r\\rx')\" 下载.iso empty";
    const struct {
        const char* algo;
        const char* tool;
    } peers[] = {{"MD5", "md5sum"}, {"SHA1", "sha1sum"}, {"SHA256", "sha256sum"}, {"SHA512", "sha512sum"}};
    for (const auto& p : peers)
        for (const char* tag : {"", "--tag"}) {
            const Ran ours = runIn(dir.path(), cli + " sum " + p.algo + " " + tag + " " + files);
            const Ran peer = runIn(dir.path(), std::string(p.tool) + " " + tag + " " + files);
            EXPECT_EQ(ours.code, 0);
            EXPECT_EQ(ours.out, peer.out) << p.algo << " " << tag;
        }
    for (const char* way : {"MD2", "MD2 --tag", "CRC32", "CRC32 --tag", "CRC32 --sfv", "SHA256 --tag"}) {
        // SFV has no escapes: a name with a line break is refused, the rest written.
        const bool sfv = std::string(way).find("sfv") != std::string::npos;
        const std::string written = sfv ? "written.sfv" : "written";
        EXPECT_EQ(runIn(dir.path(), cli + " sum " + way + " " + files + " > " + written).code, sfv ? 1 : 0) << way;
        const Ran back = runIn(dir.path(), cli + " verify " + written);
        EXPECT_EQ(back.code, 0) << way << "\n" << back.out;
        EXPECT_NE(back.out.find("empty: OK"), std::string::npos) << way;
        EXPECT_EQ(back.out.find("FAILED"), std::string::npos) << way;
    }
    // "-" is standard input, alone or among files.
    for (const char* way : {"TOOL - < a", "TOOL a - empty < 下载.iso", "TOOL -- - < empty", "TOOL --tag - < a"}) {
        const Ran ours = runAs(dir.path(), way, cli + " sum SHA256"), peer = runAs(dir.path(), way, "sha256sum");
        EXPECT_EQ(ours.code, peer.code) << way;
        EXPECT_EQ(ours.out, peer.out) << way;
    }
    const Ran sfv = runIn(dir.path(), cli + " sum CRC32 --sfv a empty");
    EXPECT_EQ(sfv.out, "a 352441C2\nempty 00000000\n");
    // A folder or a missing file: said, the rest still written, status 1.
    const Ran bad = runIn(dir.path(), cli + " sum SHA256 d missing a");
    EXPECT_EQ(bad.code, 1);
    EXPECT_EQ(bad.out, runIn(dir.path(), "sha256sum d missing a").out);
}

// The digests beyond the window's six, written as their tools write them: b2sum,
// xxhsum for each width, and sha256sum's forms for SHA-3 and SM3 with the values
// openssl dgst gives. Names needing escapes are b2sum's alone: xxhsum writes every
// name as it is.
TEST_F(Lists, SumOfFurtherAlgorithmsAsTheirTools) {
    const std::string plain = "a 'we ird' 下载.iso empty";
    const std::string all = plain + " \"$(printf 'n\\nl')\" 'b\\s' \"$(printf 'r\\rx')\"";
    const struct {
        const char* algo;
        const char* peer; // the options of --tag follow it
        const std::string& files;
    } cases[] = {
        {"BLAKE2b", "b2sum", all},        {"BLAKE2b-512", "b2sum", plain},  {"blake2b", "b2sum", plain},
        {"XXH64", "xxhsum -H1", plain},   {"XXH3", "xxhsum -H3", plain},    {"XXH128", "xxhsum -H2", plain},
        {"xxh3_128", "xxhsum -H2", plain},
    };
    for (const auto& c : cases)
        for (const char* tag : {"", "--tag"}) {
            // xxhsum shows its progress on standard error.
            const bool stdoutOnly = std::string(c.peer).starts_with("xxhsum");
            const Ran ours = runIn(dir.path(), cli + " sum " + c.algo + " " + tag + " " + c.files, stdoutOnly);
            const Ran peer = runIn(dir.path(), std::string(c.peer) + " " + tag + " " + c.files, stdoutOnly);
            EXPECT_EQ(ours.code, 0) << c.algo << " " << tag;
            EXPECT_EQ(ours.out, peer.out) << c.algo << " " << tag;
            // Standard input: "stdin" in xxhsum's lines, "-" in b2sum's.
            const Ran oursIn = runIn(dir.path(), cli + " sum " + c.algo + " " + tag + " - < a", stdoutOnly);
            const Ran peerIn = runIn(dir.path(), std::string(c.peer) + " " + tag + " - < a", stdoutOnly);
            EXPECT_EQ(oursIn.code, 0) << c.algo << " " << tag;
            EXPECT_EQ(oursIn.out, peerIn.out) << c.algo << " " << tag;
        }
    const struct {
        const char* algo;
        const char* dgst; // openssl dgst's option
    } sha3[] = {{"SHA3-256", "-sha3-256"}, {"SHA3-512", "-sha3-512"}, {"SM3", "-sm3"}};
    for (const auto& c : sha3) {
        std::string lines, tagged;
        for (const char* file : {"a", "we ird", "下载.iso", "empty"}) {
            std::string value =
                runIn(dir.path(), std::string("openssl dgst ") + c.dgst + " -r " + shellQuoted(file) + " | cut -d' ' -f1",
                      true)
                    .out;
            ASSERT_FALSE(value.empty()) << c.algo;
            value.pop_back();
            lines += value + "  " + file + "\n";
            tagged += std::string(c.algo) + " (" + file + ") = " + value + "\n";
        }
        EXPECT_EQ(runIn(dir.path(), cli + " sum " + c.algo + " " + plain).out, lines) << c.algo;
        EXPECT_EQ(runIn(dir.path(), cli + " sum " + c.algo + " --tag " + plain).out, tagged) << c.algo;
        // What openssl writes is read as a tagged list.
        runIn(dir.path(), std::string("openssl dgst ") + c.dgst + " " + plain + " > " + c.algo + ".openssl");
        const Ran back = runIn(dir.path(), cli + " verify --quiet " + c.algo + ".openssl", true);
        EXPECT_EQ(back.code, 0) << c.algo << "\n" << back.out;
        EXPECT_EQ(back.out, "") << c.algo;
    }
    // A folder or a missing file: said as for the six, the rest still written.
    const Ran bad = runIn(dir.path(), cli + " sum BLAKE2b d missing a");
    EXPECT_EQ(bad.code, 1);
    EXPECT_EQ(bad.out, runIn(dir.path(), "b2sum d missing a").out);
}

// Lists the tools wrote, then a file changed and one gone: b2sum -c and xxhsum -c
// answer each the same, byte for byte, with the same status (xxhsum's standard output
// and standard error each on its own, as it does not flush one before writing the
// other). Untagged lines of a length the six do not have, or shared with one of them,
// are the list name's or --algo's. xxhsum takes --quiet, --status and --warn each on
// its own, names standard input "stdin", and gives up at an entry that opens but
// cannot be read.
TEST_F(Lists, VerifyOfFurtherAlgorithmsAsTheirTools) {
    const std::string files = "a 'we ird' 下载.iso empty";
    ASSERT_EQ(runIn(dir.path(), "b2sum " + files + " \"$(printf 'n\\nl')\" 'b\\s' > b2sums.txt && "
                                "b2sum --tag " + files + " > B2SUMS && cp b2sums.txt release.b2 && "
                                "cp b2sums.txt other.txt && "
                                "xxhsum -H1 " + files + " > sums.xxh64 && xxhsum -H3 " + files + " > sums.xxh3 && "
                                "xxhsum -H2 " + files + " > sums.xxh128 && cp sums.xxh64 plain64.txt && "
                                "{ xxhsum -H1 --tag a; xxhsum -H3 --tag 'we ird'; xxhsum -H2 --tag " + files +
                                "; xxhsum -H1 empty; } > mixed.xxh64 && "
                                "echo changed > 'we ird'")
                  .code,
              0);
    // Entries of a file that is not there, written as each tool writes them.
    const std::string goneDigest128(128, 'a'), goneDigest16(16, 'b'), goneDigest32(32, 'c');
    for (const char* l : {"b2sums.txt", "B2SUMS", "release.b2"})
        runIn(dir.path(), "echo '" + goneDigest128 + "  gone' >> " + l);
    runIn(dir.path(), "echo '" + goneDigest16 + "  gone' >> sums.xxh64; echo '" + goneDigest32 +
                          "  gone' >> sums.xxh128; echo 'XXH3 (gone) = " + goneDigest16 + "' >> sums.xxh3");
    // A line that is none before the first entry.
    ASSERT_EQ(runIn(dir.path(), "{ echo junk; cat b2sums.txt; } > junk.b2 && cp junk.b2 junk.txt").code, 0);
    // Lines that are none, before the first entry and among them; lists of none, of a
    // folder, and none at all; an entry that is a folder.
    ASSERT_EQ(runIn(dir.path(), "{ echo junk; cat sums.xxh64; echo 'more junk'; } > junk.xxh64 && "
                                "{ echo junk; xxhsum -H1 a empty; } > intact.xxh64 && "
                                "echo junk > nolines.xxh128 && mkdir folder.xxh64 && "
                                "{ xxhsum -H1 a; echo '" + goneDigest16 + "  d'; xxhsum -H1 empty; } > folder-entry.xxh64")
                  .code,
              0);
    const struct {
        const char* list;
        const char* ourOptions;
        const char* peer;
        bool xxhsum;               // its two streams compared each on its own
        std::size_t signatureLines; // ours alone: one a list read, unless --status is said
        const char* peerSays;       // what shows the case is one of faults
    } cases[] = {
        {"b2sums.txt", "", "b2sum -c", false, 1, "FAILED"},
        {"B2SUMS", "", "b2sum -c", false, 1, "FAILED"},
        {"release.b2", "", "b2sum -c", false, 1, "FAILED"},
        {"other.txt", "--algo BLAKE2b", "b2sum -c", false, 1, "FAILED"},
        {"b2sums.txt", "--quiet", "b2sum -c --quiet", false, 1, "FAILED"},
        {"B2SUMS", "--status", "b2sum -c --status", false, 0, ""},
        {"junk.b2", "--warn", "b2sum -c --warn", false, 1, "improperly formatted BLAKE2b"},
        {"junk.txt", "--warn --algo BLAKE2b", "b2sum -c --warn", false, 1, "improperly formatted BLAKE2b"},
        {"junk.b2", "--warn --quiet", "b2sum -c --warn --quiet", false, 1, "FAILED"},
        {"junk.b2", "--quiet --warn", "b2sum -c --quiet --warn", false, 1, "improperly formatted BLAKE2b"},
        {"junk.b2", "--warn --status", "b2sum -c --warn --status", false, 0, ""},
        {"sums.xxh64", "", "xxhsum -c", true, 1, "FAILED"},
        {"sums.xxh3", "", "xxhsum -c", true, 1, "FAILED"},
        {"sums.xxh128", "", "xxhsum -c", true, 1, "FAILED"},
        {"mixed.xxh64", "", "xxhsum -c", true, 1, "FAILED"},
        {"plain64.txt", "--algo XXH64", "xxhsum -c", true, 1, "FAILED"},
        {"sums.xxh128", "--quiet", "xxhsum -c --quiet", true, 1, "FAILED"},
        {"sums.xxh64", "--status", "xxhsum -c --status", true, 0, ""},
        {"junk.xxh64", "", "xxhsum -c", true, 1, "2 lines are improperly formatted"},
        {"junk.xxh64", "--warn", "xxhsum -c --warn", true, 1, "junk.xxh64:1: Error: Improperly formatted"},
        {"junk.xxh64", "--strict", "xxhsum -c --strict", true, 1, "improperly formatted"},
        {"intact.xxh64", "", "xxhsum -c", true, 1, "1 line is improperly formatted"},
        {"intact.xxh64", "--strict --quiet", "xxhsum -c --strict --quiet", true, 1, "1 line is improperly formatted"},
        {"junk.xxh64", "--warn --quiet", "xxhsum -c --warn --quiet", true, 1, "Improperly formatted"},
        {"junk.xxh64", "--quiet --warn", "xxhsum -c --quiet --warn", true, 1, "Improperly formatted"},
        {"junk.xxh64", "--warn --status", "xxhsum -c --warn --status", true, 0, "Improperly formatted"},
        {"junk.xxh64", "--status --warn", "xxhsum -c --status --warn", true, 0, "Improperly formatted"},
        {"junk.xxh64", "--status --quiet", "xxhsum -c --status --quiet", true, 0, ""},
        {"nolines.xxh128", "", "xxhsum -c", true, 1, "no properly formatted xxHash"},
        {"nolines.xxh128", "--status", "xxhsum -c --status", true, 0, "no properly formatted xxHash"},
        {"- < nolines.xxh128", "--algo XXH128", "xxhsum -c", true, 1, "stdin: no properly formatted"},
        {"- < sums.xxh64", "--algo XXH64", "xxhsum -c", true, 1, "stdin:"},
        {"folder.xxh64", "", "xxhsum -c", true, 0, "no properly formatted xxHash"},
        {"absent.xxh3 sums.xxh3", "", "xxhsum -c", true, 1, "Error: Could not open 'absent.xxh3'"},
        {"folder-entry.xxh64 sums.xxh64", "", "xxhsum -c", true, 1, "a failure occurred reading"},
    };
    for (const auto& c : cases) {
        const std::string options = c.ourOptions;
        const std::string peerWay = std::string(c.peer) + " " + c.list;
        const std::string ourWay = cli + " verify " + options + " " + c.list;
        const Ran peer = runIn(dir.path(), peerWay, c.xxhsum);
        const Ran ours = runIn(dir.path(), ourWay, c.xxhsum);
        EXPECT_EQ(ours.code, peer.code) << c.list << " " << options;
        std::string peerSaid = peer.out;
        if (c.xxhsum) {
            EXPECT_EQ(ours.out, peer.out) << c.list << " " << options;
            const Ran peerErr = runIn(dir.path(), "{ " + peerWay + "; } 2>&1 >/dev/null");
            const Ran ourErr = runIn(dir.path(), "{ " + ourWay + "; } 2>&1 >/dev/null");
            EXPECT_EQ(withoutSignatureLines(ourErr.out, c.signatureLines), peerErr.out) << c.list << " " << options;
            peerSaid += peerErr.out;
        } else {
            EXPECT_EQ(withoutSignatureLines(ours.out, c.signatureLines), peer.out) << c.list << " " << options;
        }
        EXPECT_NE(peerSaid.find(c.peerSays), std::string::npos) << c.list << " " << options << ": " << peerSaid;
    }
    // xxhsum 0.8.1 has no --ignore-missing; a list of which nothing was verified is
    // said as later xxhsum says it: on standard output, even with --status.
    list("gone.xxh64", goneDigest16 + "  gone\n");
    for (const char* options : {"--ignore-missing", "--ignore-missing --status"}) {
        const Ran nothing = runIn(dir.path(), cli + " verify " + options + " gone.xxh64", true);
        EXPECT_EQ(nothing.code, 1) << options;
        EXPECT_EQ(nothing.out, "gone.xxh64: no file was verified\n") << options;
    }
    // The same 128 digits in a list of no such name are SHA-512's, as they always were.
    const Ran asSha512 = runIn(dir.path(), cli + " verify --quiet other.txt", true);
    EXPECT_EQ(asSha512.code, 1);
    EXPECT_NE(asSha512.out.find("a: FAILED"), std::string::npos);
    // 16 digits untagged in a list of no such name say nothing of their algorithm.
    const Ran unnamed = runIn(dir.path(), cli + " verify plain64.txt");
    EXPECT_EQ(unnamed.code, 1);
    EXPECT_NE(unnamed.out.find("no properly formatted checksum lines found"), std::string::npos) << unnamed.out;
}

// Tagged lines of every algorithm in one list: each as its tool reads its own, the
// values the peers gave (SHA-3 and SM3 from openssl), wrong ones failing.
TEST_F(Lists, MixedTaggedListOfEveryAlgorithm) {
    const struct {
        const char* tag;
        const char* peer; // prints the digest of the file named after it, first or after " = "
    } rows[] = {
        {"MD5", "md5sum"},           {"SHA1", "sha1sum"},   {"SHA256", "sha256sum"},
        {"SHA512", "sha512sum"},     {"BLAKE2b", "b2sum"},  {"BLAKE2b-512", "b2sum"},
        {"SHA3-256", "openssl dgst -sha3-256 -r"}, {"SHA3-512", "openssl dgst -sha3-512 -r"},
        {"SM3", "openssl dgst -sm3 -r"},            {"XXH64", "xxhsum -H1"},
        {"XXH3", "xxhsum -H3"},                     {"XXH128", "xxhsum -H2"},
    };
    std::string text, expected;
    std::size_t wrong = 0;
    for (const auto& r : rows)
        for (const char* file : {"a", "下载.iso"}) {
            std::string value =
                runIn(dir.path(), std::string(r.peer) + " " + shellQuoted(file) + " | sed 's/.* = //' | cut -d' ' -f1",
                      true)
                    .out;
            ASSERT_GT(value.size(), 1u) << r.tag;
            value.pop_back();
            text += std::string(r.tag) + " (" + file + ") = " + value + "\n";
            expected += std::string(file) + ": OK\n";
            // One wrong value of each: its last digit changed.
            value.back() = value.back() == '0' ? '1' : '0';
            text += std::string(r.tag) + " (" + file + ") = " + value + "\n";
            expected += std::string(file) + ": FAILED\n";
            ++wrong;
        }
    list("every", text);
    const Ran ours = runIn(dir.path(), cli + " verify every", true);
    EXPECT_EQ(ours.code, 1);
    EXPECT_EQ(ours.out, expected);
    const Ran warned = runIn(dir.path(), cli + " verify every");
    EXPECT_NE(warned.out.find(std::to_string(wrong) + " computed checksums did NOT match"), std::string::npos)
        << warned.out;
}

// Names that are no text, or hold characters a terminal does not show, are written
// in messages as coreutils writes them in a UTF-8 locale: those bytes as escapes.
TEST_F(Lists, UnprintableNamesAreQuotedAsCoreutilsQuotesThem) {
    const std::string names =
        "$'a\\xfeb' $'\\xfe' $'x\\xc2\\x85y' $'\\xe4\\xb8' $'\\xe4\\xb8X' $'ab\\xfe\\x01c' $'\\xe4\\xb8\\xad\\xfe' "
        "$'\\xe2\\x80\\xa8' $'\\xcd\\xb8' $'\\xc0\\x80' $'\\xed\\xa0\\x80' $'\\xf4\\x90\\x80\\x80' $'a\\xe2\\x80\\xaeb' "
        "'\xc3\xa9 z' $'it\\'s\\xfe' $'\\xc2\\xa0' $'\\x01it\\'s\\x01' $'\\x01\\'' $'\\'\\x01' $'\\x01a\\'' "
        "$'a\\'\\x01' $'it\\'s\\x01x\\'y' $'a b\\'c\\x7f' $'\\x01a\\'$' '$a'\\'";
    const Ran ours = runIn(dir.path(), cli + " sum SHA256 " + names);
    const Ran peer = runIn(dir.path(), "LC_ALL=C.UTF-8 sha256sum " + names);
    EXPECT_EQ(ours.code, 1);
    EXPECT_EQ(ours.out, peer.out);
    EXPECT_NE(peer.out.find("'a'$'\\376''b'"), std::string::npos) << peer.out; // the peer does escape
    // The same names in a list: each line's verdict and the message before it.
    ASSERT_EQ(runIn(dir.path(), "for n in " + names + "; do printf '%s  %s\\n' " + zeros + " \"$n\"; done > odd").code, 0);
    const Ran oursList = runIn(dir.path(), cli + " verify odd");
    const Ran peerList = runIn(dir.path(), "LC_ALL=C.UTF-8 sha256sum -c odd");
    EXPECT_EQ(oursList.code, peerList.code);
    EXPECT_EQ(withoutSignatureLines(oursList.out, 1), peerList.out);
}

// Lists as people find them: BSD tags, SFV and coreutils lines mixed in one SFV list,
// the algorithm from --algo where the length alone cannot tell, names found beside
// the list when the current folder has none, entries that are no regular file, and a
// list naming itself.
TEST_F(Lists, FormatsFoldersAndBadEntries) {
    ::mkdir((dir / "sub").c_str(), 0755);
    dir.write("sub/inner", "abc");
    list("sub/own.sfv", "SHA256 (inner) = " + abc256 + "\nMD5 (inner) = 900150983cd24fb0d6963f7d28e17f72\n"
                         "; an SFV comment\ninner 352441C2\nCRC32 (inner) = 352441c2\n" +
                         "da853b0d3f88d99b30283a69e6ded6bb  inner\n");
    const Ran own = runIn(dir.path(), cli + " verify sub/own.sfv");
    EXPECT_EQ(own.code, 1) << "32 digits without a tag are MD5, and this is MD2's digest";
    EXPECT_EQ(withoutSignatureLines(own.out, 1), "inner: OK\ninner: OK\ninner: OK\ninner: OK\ninner: FAILED\n"
                                                 "TOOL: WARNING: 1 computed checksum did NOT match\n");
    const Ran md2 = runIn(dir.path(), cli + " verify --algo MD2 sub/own.sfv");
    EXPECT_EQ(md2.code, 0) << md2.out;

    list("bad", zeros + "  fifo\n" + zeros + "  d\n" + zeros + "  /dev/zero\n" + zeros + "  ../../no/such\n" + zeros +
                    "  /etc/hostname\n" + zeros + "  /proc/version\n" + abc256 + "  a\n");
    const Ran bad = runIn(dir.path(), "timeout 120 " + cli + " verify bad");
    EXPECT_EQ(bad.code, 1);
    EXPECT_NE(bad.out.find("fifo: FAILED open or read"), std::string::npos) << bad.out;
    EXPECT_NE(bad.out.find("/dev/zero: FAILED open or read"), std::string::npos);
    EXPECT_NE(bad.out.find("/etc/hostname: FAILED\n"), std::string::npos);
    EXPECT_NE(bad.out.find("TOOL: /proc/version: Cannot be read as a regular file\n/proc/version: FAILED open or read"),
              std::string::npos)
        << "a file that is not what its size says did not change";
    EXPECT_NE(bad.out.find("a: OK"), std::string::npos) << "the rest is still checked";

    // Names longer than any path, in both forms: read as no file, as coreutils reads them.
    const std::string longName(100000, 'n');
    list("long", zeros + "  " + longName + "\nSHA256 (" + longName + ") = " + zeros + "\n" + abc256 + "  a\n");
    const Ran longOurs = runIn(dir.path(), cli + " verify long");
    EXPECT_EQ(longOurs.code, runIn(dir.path(), "sha256sum -c long").code);
    EXPECT_EQ(longOurs.code, 1);
    EXPECT_NE(longOurs.out.find("TOOL: WARNING: 2 listed files could not be read"), std::string::npos);
    EXPECT_NE(longOurs.out.find("\na: OK\n"), std::string::npos);

    // A list naming itself, and a huge list of nothing.
    runIn(dir.path(), cli + " sum SHA256 a > self && " + cli + " sum SHA256 self >> self");
    EXPECT_EQ(withoutSignatureLines(runIn(dir.path(), cli + " verify self").out, 1),
              "a: OK\nself: FAILED\nTOOL: WARNING: 1 computed checksum did NOT match\n");
    {
        std::ofstream huge(dir / "huge", std::ios::binary);
        const std::string block(1 << 20, '\x01');
        for (int i = 0; i < 100; ++i)
            huge << block;
    }
    const Ran huge = runIn(dir.path(), "timeout 300 " + cli + " verify huge");
    EXPECT_EQ(huge.code, 1);
    EXPECT_EQ(withoutSignatureLines(huge.out, 1), "TOOL: huge: no properly formatted checksum lines found\n");
}

// A file of a kernel filesystem given as a list, or linked to under a list's name, is no
// list: said so at once, never read (/proc/self/pagemap reads on for hundreds of
// gigabytes), and the lists after it are still checked.
TEST_F(Lists, AKernelFileIsNoList) {
    std::filesystem::create_symlink("/proc/self/pagemap", dir / "SHA256SUMS");
    list("own", abc256 + "  a\n");
    for (const std::string given : {"SHA256SUMS", "/proc/self/pagemap", "/proc/self/mem"}) {
        SCOPED_TRACE(given);
        const Ran r = runIn(dir.path(), "timeout 60 " + cli + " verify " + given + " own");
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(withoutSignatureLines(r.out, 1),
                  "TOOL: " + given +
                      ": a file of a kernel filesystem (proc, sysfs and the like), never a "
                      "checksum list or a signature\na: OK\n");
    }
}

} // namespace

namespace {

// The value a peer prints first for file `a` (after " = " when it tags its line).
std::string peerValue(const std::string& dir, const std::string& peer) {
    std::string value = runIn(dir, peer + " a | sed 's/.* = //' | cut -d' ' -f1", true).out;
    if (!value.empty())
        value.pop_back();
    return value;
}

std::string bytesReversed(const std::string& hex) {
    std::string out;
    for (std::size_t i = hex.size(); i >= 2; i -= 2)
        out += hex.substr(i - 2, 2);
    return out;
}

// Each line alone in a list of `name`, answered by us and by `peer`, the same.
void expectAnsweredAsPeer(const std::string& dir, const std::string& name, const std::string& peer,
                          const std::vector<std::string>& lines, bool stdoutOnly) {
    std::size_t passed = 0;
    for (const std::string& line : lines) {
        std::ofstream(dir + "/" + name, std::ios::binary) << line << "\n";
        const Ran theirs = runIn(dir, peer + " " + name, stdoutOnly);
        const Ran ours = runIn(dir, cli + " verify " + name, stdoutOnly);
        EXPECT_EQ(ours.code, theirs.code) << name << ": " << line;
        EXPECT_EQ(stdoutOnly ? ours.out : withoutSignatureLines(ours.out, 1), theirs.out) << name << ": " << line;
        passed += theirs.code == 0;
    }
    EXPECT_GT(passed, 0u) << name << ": the peer passed no line";
    EXPECT_LT(passed, lines.size()) << name << ": the peer failed no line";
}

} // namespace

// Lines of xxhsum lists read as xxhsum -c reads them: a carriage return stays in the
// name (so "a\r" beside "a" is the file checked), any one character between digest
// and name, blank and "#" lines improperly formatted, leading blanks not skipped, tags
// read by how they start ("XXH64_LE" with its bytes reversed, "XXH3_64", any unknown
// tag XXH64's) with exactly " (", ") = " around the name, and each width's lines in
// a list named after another width.
TEST_F(Lists, XxhsumListLinesAsXxhsumReadsThem) {
    dir.write("a\r", "not a");
    const std::string h64 = peerValue(dir.path(), "xxhsum -H1"), h3 = peerValue(dir.path(), "xxhsum -H3"),
                      h128 = peerValue(dir.path(), "xxhsum -H2");
    ASSERT_EQ(h64.size(), 16u);
    ASSERT_EQ(h128.size(), 32u);
    const std::vector<std::string> lines = {
        h64 + "  a\r",           h64 + " xa",
        h64 + "\ta",             h64 + " a",
        "\n" + h64 + "  a",      "# a comment\n" + h64 + "  a",
        " " + h64 + "  a",       upper(h64) + " *a",
        "XXH64(a)= " + h64,      "XXH64  (a) = " + h64,
        "XXH64 (a)  = " + h64,   "XXH64 (a) = " + h64 + "\r",
        "XXH64 (a) = " + h3,     "XXH3_64 (a) = " + h3,
        "XXH3-64 (a) = " + h3,   "xxh3 (a) = " + h3,
        "FOO (a) = " + h64,      "XXH64_LE (a) = " + bytesReversed(h64),
        "XXH128_LE (a) = " + bytesReversed(h128), "XXH3_128 (a) = " + h128,
        "XXH3 (a) = " + h128,    "MD5 (a) = " + h128,
        h128 + "  a",            "XXH64 () = " + h64,
        "XXH64 (a (b) = " + h64, h64 + "  -",
        "XXH64 (a" + std::string(1, '\0') + ") = " + h64, h64 + " " + std::string(1, '\0') + "a",
        "XXH64 (a) = " + h64 + std::string(1, '\0') + "junk",
        // xxhsum stops at a line this long, and fails the list.
        h64 + "  a\n" + std::string(32767, '#'), h64 + "  a\n" + std::string(32766, '#'),
    };
    // The ending says whose list it is, whatever its name starts with.
    for (const char* name : {"l.xxh64", "l.xxh128", "b2sums.xxh64"})
        expectAnsweredAsPeer(dir.path(), name, "xxhsum -c", lines, true);
    // Where xxhsum stops at a line too long, it says so as xxhsum says it.
    list("long.xxh64", h64 + "  a\n" + std::string(32767, '#') + "\n");
    const auto errors = [&](const std::string& command) { return runIn(dir.path(), command + " 2>&1 >/dev/null").out; };
    EXPECT_EQ(withoutSignatureLines(errors(cli + " verify long.xxh64"), 1), errors("xxhsum -c long.xxh64"));
    // Another family asked for reads the list as its own tool does.
    list("s.xxh64", peerValue(dir.path(), "sha256sum") + " *a\n");
    const Ran sha = runIn(dir.path(), cli + " verify --algo SHA256 s.xxh64");
    EXPECT_EQ(withoutSignatureLines(sha.out, 1), runIn(dir.path(), "sha256sum -c s.xxh64").out);
    EXPECT_EQ(sha.code, 0);
}

// b2sum ends the tag "BLAKE2b" written without a length at a blank or a tab and then
// takes one more blank. Each tool remembers the form of its untagged lines apart: a
// SHA-512 list's one-blank lines do not rule out a b2sums list's two-blank lines.
TEST_F(Lists, Blake2bLinesAsB2sumReadsThem) {
    const std::string b = peerValue(dir.path(), "b2sum"), s = peerValue(dir.path(), "sha512sum");
    ASSERT_EQ(b.size(), 128u);
    expectAnsweredAsPeer(dir.path(), "l.txt", "b2sum -c",
                         {"BLAKE2b  (a) = " + b, "BLAKE2b\t(a) = " + b, "BLAKE2b\t (a) = " + b,
                          "BLAKE2b   (a) = " + b, "BLAKE2b \t(a) = " + b, "BLAKE2b-512  (a) = " + b,
                          "BLAKE2b(a)= " + b, "BLAKE2b-512(a)= " + b, "BLAKE2b_ (a) = " + b,
                          "BLAKE2bX(a) = " + b, "BLAKE2b_ (a) = " + s},
                         false);
    // BLAKE2b of another length is a digest of its own, never a cut of BLAKE2b-512:
    // b2sum's lists read every even length, its tag names the length in any list.
    const std::string b256 = peerValue(dir.path(), "b2sum -l 256"), b8 = peerValue(dir.path(), "b2sum -l 8");
    expectAnsweredAsPeer(dir.path(), "B2SUMS", "b2sum -c",
                         {b256 + "  a", b8 + "  a", b256.substr(2) + "  a", b8 + "0  a", "BLAKE2b-256 (a) = " + b256,
                          "BLAKE2b-8 (a) = " + b8, "BLAKE2b-256 (a) = " + b256.substr(0, 62) + "00",
                          "BLAKE2b-255 (a) = " + b256, "BLAKE2b-520 (a) = " + b + "00", "BLAKE2b-0 (a) = ",
                          "BLAKE2b-256 (a) = " + b},
                         false);
    list("short.txt", "BLAKE2b-256 (a) = " + b256 + "\nBLAKE2b-8 (a) = " + b8 + "\n");
    const Ran tagged = runIn(dir.path(), cli + " verify short.txt");
    EXPECT_EQ(withoutSignatureLines(tagged.out, 1), runIn(dir.path(), "b2sum -c short.txt").out);
    EXPECT_EQ(tagged.code, 0);
    list("SHA512SUMS", s + " a\n");
    list("b2sums.txt", b + "  a\n" + b + " *a\n");
    const Ran both = runIn(dir.path(), cli + " verify SHA512SUMS b2sums.txt");
    EXPECT_EQ(both.code, 0) << both.out;
    EXPECT_EQ(withoutSignatureLines(both.out, 2),
              runIn(dir.path(), "sha512sum -c SHA512SUMS && b2sum -c b2sums.txt").out);
}

// `text` with each run of 64 KiB or more of "n" made one "N".
std::string withoutLongNames(std::string text) {
    for (std::size_t at = 0; (at = text.find(std::string(64 << 10, 'n'), at)) != std::string::npos;) {
        const std::size_t end = text.find_first_not_of('n', at);
        text.replace(at, (end == std::string::npos ? text.size() : end) - at, "N");
        ++at;
    }
    return text;
}

// Lines the tools read in ways a line reader easily gets wrong, each answered as its
// tool answers it: a NUL after a tagged digest ends the digest; lines longer than any
// buffer are read whole; b2sum takes a digest and one blank for an entry of no name
// and reads later lines in the one-blank form; a list of no telling name whose entries
// are xxhsum's is read as xxhsum reads it, an entry "stdin" its standard input and a
// last line of 32,767 bytes without a line break its own.
TEST_F(Lists, HostileLinesAsTheirToolsAnswer) {
    const std::string nul(1, '\0');
    const std::string b = peerValue(dir.path(), "b2sum"), x = peerValue(dir.path(), "xxhsum -H1");
    const std::string longName(300000, 'n');
    struct Case {
        const char* name;
        std::string peer;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"SUMS", "sha256sum -c", "SHA256 (a) = " + zeros + nul + "junk\nSHA256 (a) = " + abc256 + nul + ")\n"},
        {"SUMS", "sha256sum -c", "SHA256(a)= " + abc256 + nul + "\n" + abc256 + nul + "  a\n"},
        {"SUMS", "sha256sum -c", abc256 + "  " + longName + "\n" + abc256 + "  a\n"},
        {"SUMS", "sha256sum -c", "#" + longName + "\n" + abc256 + "  a" + nul + longName + "\n"},
        {"SUMS", "sha256sum -c", "SHA256 (" + longName + ") = " + abc256 + "\n" + longName + abc256 + "  a\n"},
        {"SUMS", "sha256sum -c", std::string(70000, 'x') + "\n" + abc256 + "  a\n" + std::string(70000, 'x')},
        // Longer than a line is held: its digest ends at a NUL far from either end.
        {"SUMS", "sha256sum -c",
         "SHA256 (" + std::string(2 << 20, 'n') + ") = " + abc256 + nul + std::string(2 << 20, 'j') + "\n" +
             abc256 + "  a\n"},
        {"B2SUMS", "b2sum -c", b + " \n" + b + "  a\n" + b + " a\n"},
        {"B2SUMS", "b2sum -c", b + "  a\n" + b + " \n" + b + " a\n"},
        {"SUMS", "xxhsum -c", "XXH64 (a) = " + x + "\n# comment\n" + x + "  a\r\nXXH64 (stdin) = " + x + "\n"},
        {"x.xxh64", "xxhsum -c", x + "  a\n" + x + "  " + std::string(32767 - 18, 'n')},
        {"x.xxh64", "xxhsum -c", x + "  a\n" + x + "  " + std::string(32768 - 18, 'n')},
        {"x.xxh64", "xxhsum -c", x + "  a\n" + std::string(32767, '#') + "\n" + x + "  a\n"},
        {"MD5SUMS", "md5sum -c --warn", "junk\n" + std::string(32, '0') + "  a\n"},
    };
    for (const Case& c : cases) {
        list(c.name, c.text);
        const std::string options = c.peer.substr(c.peer.find(" -c") + 3);
        // Standard input is the file "a" for an entry that reads it. The two streams apart:
        // xxhsum's standard output is buffered. A name of more than 1 MiB is said by its
        // start and end only: long runs of "n" are left out of the comparison.
        const std::string ours = cli + " verify" + options + " " + c.name + " < a", theirs = c.peer + " " + c.name + " < a";
        const std::string what = std::string(c.name) + ": " + c.text.substr(0, 200);
        EXPECT_EQ(runIn(dir.path(), ours, true).code, runIn(dir.path(), theirs, true).code) << what;
        EXPECT_EQ(withoutLongNames(runIn(dir.path(), ours, true).out), withoutLongNames(runIn(dir.path(), theirs, true).out))
            << what;
        EXPECT_EQ(withoutLongNames(withoutSignatureLines(runIn(dir.path(), ours + " 2>&1 >/dev/null").out, 1)),
                  withoutLongNames(runIn(dir.path(), theirs + " 2>&1 >/dev/null").out))
            << what;
    }
    // A list that is not there, after an xxHash list, is said as xxhsum says it.
    list("x.xxh64", x + "  a\n");
    EXPECT_EQ(withoutSignatureLines(runIn(dir.path(), cli + " verify x.xxh64 absent 2>&1 >/dev/null").out, 1),
              runIn(dir.path(), "xxhsum -c x.xxh64 absent 2>&1 >/dev/null").out);
    // A folder given as a list is one coreutils cannot read.
    EXPECT_EQ(withoutSignatureLines(runIn(dir.path(), cli + " verify d").out, 0), runIn(dir.path(), "md5sum -c d").out);
}

// Files the user names are read as the tools read them: a device, a pipe, a kernel
// file. xxhsum's names are written as xxhsum writes them, escaped only for a line break.
TEST_F(Lists, SumReadsWhatTheToolsRead) {
    for (const char* files : {"/dev/null /proc/version a", "<(echo piped) a", "d missing a"}) {
        const Ran ours = runIn(dir.path(), cli + " sum MD5 " + files);
        const Ran theirs = runIn(dir.path(), std::string("md5sum ") + files);
        EXPECT_EQ(ours.code, theirs.code) << files;
        EXPECT_EQ(ours.out, theirs.out) << files;
    }
    for (const char* files : {"'b\\s' a", "/dev/null 'we ird'", "missing a"}) {
        const Ran ours = runIn(dir.path(), cli + " sum XXH64 " + files, true);
        const Ran theirs = runIn(dir.path(), std::string("xxhsum -H1 ") + files, true);
        EXPECT_EQ(ours.code, theirs.code) << files;
        EXPECT_EQ(ours.out, theirs.out) << files;
    }
}
