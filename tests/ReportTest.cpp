/*
 * Exercises the digest library end to end on real temporary files: the file report's text and
 * digest list, the chunked digest engine under every split, worker count, change, cancel and
 * throwing callback, the capped reading of lists, the folder walk, and the judging of lists,
 * signatures and pasted values. Many tests reach into a read through DigestJob::beforeChunk, which
 * the engine calls with the offset of the next chunk, to change the file at a chosen point or to
 * count reads. Helpers build the references: oneShotList digests a string whole, abcDigests and
 * madeOnly stand for a file whose digests were only partly made, and inChild runs a check in a
 * forked process under limits or lowered rights. The tests depend on Linux: /proc, fifos, sockets,
 * leases, setuid and rlimits.
 */
#include "CappedReader.h"
#include "CommandOutput.h"
#include "ContentComparison.h"
#include "Crc32.h"
#include "CryptoProvider.h"
#include "FileReport.h"
#include "FileSource.h"
#include "FolderFiles.h"
#include "ListChecker.h"
#include "ListSequence.h"
#include "ProviderDigests.h"
#include "TempDir.h"

#include "TestData.h"
#include "Verdicts.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <csignal>
#include <cstring>
#include <fstream>
#include <random>
#include <thread>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace jiaoyan;

namespace {

// Reference digests made from the whole string in one call each, in the report list's order: MD2,
// MD5, SHA1, SHA256, SHA512, then the CRC-32 text. The report's list and the first kDigestCount
// texts of an engine outcome are compared with it entry by entry, so this order must follow
// theirs.
FileDigests oneShotList(const std::string& contents) {
    ByteView b = asBytes(contents);
    return {md2Hex(b), md5Hex(b), sha1Hex(b), sha256Hex(b), sha512Hex(b), crc32Text(b)};
}

TEST(FileReport, ExactTextOfAReadableFile) {
    TempDir dir;
    std::string path = dir.write("abc.txt", "abc");
    // The list starts non-empty so the test can show that buildFileReport appends its six entries
    // and keeps what was already there.
    FileDigests list{"kept"};
    std::string text = buildFileReport(path, list);
    // The report gives no MD2 line even though the list gets MD2 first; lines end in CRLF, a blank
    // line separates the digests, 3 bytes round up to 1KB, and the CRC-32 is upper-case while the
    // other digests are lower-case.
    EXPECT_EQ(
        text,
        "文件名：abc.txt\r\n文件路径：" + path +
            "\r\n文件大小：1KB\r\n32位MD5：900150983cd24fb0d6963f7d28e17f72\r\n\r\n"
            "SHA1：a9993e364706816aba3e25717850c26c9cd0d89d\r\n\r\n"
            "SHA256：ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad\r\n\r\n"
            "SHA512：ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a2192992a274fc1a836ba3c"
            "23a3feebbd454d4423643ce80e2a9ac94fa54ca49f\r\n\r\nCRC32：352441C2\r\n");
    // The six entries are appended after what the list held, MD2 first.
    FileDigests want{"kept"};
    // The expected list is "kept" followed by the six one-shot digests of "abc", seven entries in
    // all.
    for (const std::string& d : oneShotList("abc"))
        want.push_back(d);
    EXPECT_EQ(list, want);
}

// One path and what the report must say of it: the name shown, the size in KB (-1 where the path
// cannot be looked up at all, 0 for a folder, fifo, socket or device), and whether its six digests
// are made.
struct ReportCase {
    const char* what;
    std::string path;
    std::string name;
    std::int64_t sizeKb;
    bool readable;
};

TEST(FileReport, NamesSizesAndUnreadablePaths) {
    TempDir dir;
    // A name made of bytes that are not valid UTF-8; the report must show it unchanged.
    std::string nonUtf8 = std::string("caf\xE9") + "\xFF.bin";
    std::string fifo = dir / "pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string socketPath = dir / "sock";
    // A socket bound to a path puts a socket file in the folder; it is closed once the cases have
    // run.
    int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", socketPath.c_str());
    ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    std::string link = dir / "link";
    // The link points at a 2048-byte file, so following it gives 2KB and a readable report under
    // the link's own name.
    ASSERT_EQ(::symlink(dir.write("target.dat", std::string(2048, 'x')).c_str(), link.c_str()), 0);
    std::string dangling = dir / "dangling";
    // The link's target is never created, so looking it up fails and the expected size is -1.
    ASSERT_EQ(::symlink((dir / "nowhere").c_str(), dangling.c_str()), 0);

    // Sizes round up: 1025 bytes give (1025 + 1023) / 1024 = 2KB, 1024 bytes give exactly 1KB, an
    // empty file 0KB. A path ending in "/" has an empty name, since nothing follows its last
    // slash.
    const ReportCase cases[] = {
        {"1,025 bytes round up", dir.write("k1025", std::string(1025, 'a')), "k1025", 2, true},
        {"1,024 bytes", dir.write("k1024", std::string(1024, 'a')), "k1024", 1, true},
        {"empty file", dir.write("empty", ""), "empty", 0, true},
        {"several dots", dir.write("a.tar.gz.part", "x"), "a.tar.gz.part", 1, true},
        {"Chinese name", dir.write("下载 文件.iso", "x"), "下载 文件.iso", 1, true},
        {"not UTF-8", dir.write(nonUtf8, "x"), nonUtf8, 1, true},
        {"link followed", link, "link", 2, true},
        {"not found", dir / "missing.bin", "missing.bin", -1, false},
        {"ends in slash", dir.path() + "/", "", -1, false},
        {"directory", dir.path(), fileNameOf(dir.path()), 0, false},
        {"fifo", fifo, "pipe", 0, false},
        {"socket", socketPath, "sock", 0, false},
        {"character device", "/dev/zero", "zero", 0, false},
        {"dangling link", dangling, "dangling", -1, false},
        {"empty path", "", "", -1, false},
    };
    for (const ReportCase& c : cases) {
        SCOPED_TRACE(c.what);
        FileDigests list;
        std::string text = buildFileReport(c.path, list);
        EXPECT_EQ(fileNameOf(c.path), c.name);
        EXPECT_EQ(fileSizeKb(c.path), c.sizeKb);
        // Every report, readable or not, starts with these four lines up to the MD5 label; the
        // size here is printed as the same integer fileSizeKb returns, -1 included.
        std::string head = "文件名：" + c.name + "\r\n文件路径：" + c.path + "\r\n文件大小：" +
                           std::to_string(c.sizeKb) + "KB\r\n32位MD5：";
        EXPECT_EQ(text.substr(0, head.size()), head);
        if (c.readable) {
            // A readable path fills all six list entries and never gets the unreadable note.
            EXPECT_EQ(list.size(), 6u);
            EXPECT_EQ(text.find(kUnreadableLine), std::string::npos);
        } else {
            // An unreadable path leaves the list untouched and its report gives every digest label
            // with nothing after it, then kUnreadableLine as the last text.
            EXPECT_TRUE(list.empty());
            EXPECT_EQ(text, head + "\r\n\r\nSHA1：\r\n\r\nSHA256：\r\n\r\nSHA512：\r\n\r\nCRC32：\r\n" +
                                kUnreadableLine);
        }
    }
    ::close(sock);
}

// Splits only at CRLF, so a lone LF or CR stays inside its line. For "a\r\n\r\nb" the result is
// "a", "", "b"; a trailing CRLF adds no empty last line, because start then equals the text's
// size.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = text.find("\r\n", start);
        lines.push_back(text.substr(start, end - start));
        // When no CRLF is left, find gives npos, substr takes the rest, and start jumps to the end
        // so the loop stops.
        start = end == std::string::npos ? text.size() : end + 2;
    }
    return lines;
}

// A name may hold any byte but "/" and NUL. Its control characters are shown as
// escapes, so no name can write a line of its own into the report; any other
// name is shown exactly as it is.
TEST(FileReport, ControlCharactersInNamesAreShownEscaped) {
    TempDir dir;
    // Sixty-four zeros look like a SHA-256 value, so the first case's name would forge a second
    // digest block if its CR LF reached the report raw.
    const std::string zeros(64, '0');
    const struct {
        const char* what;
        std::string name;
        std::string shown; // empty: exactly the name
    } cases[] = {
        {"CR LF forging digest lines",
         "setup.iso\r\n32位MD5：00112233445566778899aabbccddeeff\r\n\r\nSHA256：" + zeros,
         "setup.iso\\r\\n32位MD5：00112233445566778899aabbccddeeff\\r\\n\\r\\nSHA256：" + zeros},
        {"a trailing CR LF", "a\r\n", "a\\r\\n"},
        {"a lone LF", "line\nbreak", "line\\nbreak"},
        {"tab", "a\tb", "a\\tb"},
        {"other C0", "a\x01\x1b[2J", "a\\001\\033[2J"},
        {"DEL", "a\x7f", "a\\177"},
        {"backslash beside a control", "a\\b\n", "a\\\\b\\n"},
        {"Unicode line separator", "a\xE2\x80\xA8" "b", "a\\u2028b"},
        {"C1 next line", "a\xC2\x85", "a\\u0085"},
        {"backslashes alone stay", "a\\nb\\", ""},
        {"not UTF-8 stays", "caf\xE9\xFF\xC3\x28", ""},
        {"Chinese and blanks stay", "下载 文件 (1).iso", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each name is created as a real file holding "abc" in the same folder, so its MD5 and
        // size are known.
        const std::string path = dir.write(c.name, "abc");
        const std::string shown = c.shown.empty() ? c.name : c.shown;
        // Only the report text is checked; the default DigestJob makes the report's digests.
        const std::string text = makeFileReport(path, DigestJob{}).text;
        const std::vector<std::string> lines = linesOf(text);
        // At least the name, path and size lines must come first; a raw line break in a name would
        // shift them and fail the checks below.
        ASSERT_GE(lines.size(), 3u);
        EXPECT_EQ(lines[0], "文件名：" + shown);
        // The path line shows the name escaped in the same way as the name line.
        EXPECT_EQ(lines[1], "文件路径：" + dir.path() + "/" + shown);
        EXPECT_EQ(lines[2], "文件大小：1KB");
        // rfind with position 0 tests whether a line starts with a label. A forged name writing
        // its own label line would raise either count above one.
        std::size_t md5Lines = 0, sha256Lines = 0;
        for (const std::string& line : lines) {
            md5Lines += line.rfind("32位MD5：", 0) == 0;
            sha256Lines += line.rfind("SHA256：", 0) == 0;
            // No line may keep a byte below 0x20 or DEL: CR and LF must appear only as the
            // separators linesOf removed.
            for (char ch : line)
                EXPECT_FALSE(static_cast<unsigned char>(ch) < 0x20 || ch == 0x7F) << "a raw control character";
        }
        EXPECT_EQ(md5Lines, 1u);
        EXPECT_EQ(sha256Lines, 1u);
        // The real MD5 of "abc" still stands on a line of its own, whatever the name holds.
        EXPECT_NE(text.find("\r\n32位MD5：900150983cd24fb0d6963f7d28e17f72\r\n"), std::string::npos);
        // noted is true when the text ends with kEscapedNameLine; the guard on size keeps
        // compare's position from going negative on a short text.
        const bool noted = text.size() >= std::string(kEscapedNameLine).size() &&
                           text.compare(text.size() - std::string(kEscapedNameLine).size(), std::string::npos,
                                        kEscapedNameLine) == 0;
        // The note appears exactly when the name needed escaping, which is what a non-empty shown
        // field marks.
        EXPECT_EQ(noted, !c.shown.empty()) << "the note says when names are shown escaped";
    }
}

// Several paths given together where one file is taken name no file: the path
// shows each followed by CRLF; a name's own CR LF stays escaped within it.
TEST(FileReport, SeveralPathsTogetherNameNoFile) {
    TempDir dir;
    // a holds 1024 bytes and b is empty; both exist, yet the report taking them together must name
    // no file.
    const std::string a = dir.write("k1024", std::string(1024, 'a')), b = dir.write("empty", "");
    // The tail of any report on no readable file: empty digest labels, then the unreadable note.
    const std::string unread = "\r\n\r\nSHA1：\r\n\r\nSHA256：\r\n\r\nSHA512：\r\n\r\nCRC32：\r\n" +
                               std::string(kUnreadableLine);
    // The name comes from the last path only, the path line holds each path followed by CRLF after
    // a blank line, and the size is -1 even though both files exist.
    EXPECT_EQ(severalPathsReport({a, b}),
              "文件名：empty\r\n\r\n文件路径：" + a + "\r\n" + b + "\r\n\r\n文件大小：-1KB\r\n32位MD5：" + unread);
    // A name holding CR LF: in the joined path line it shows as "\r\n" text, and the escaped-name
    // note follows the unreadable note at the very end.
    const std::string crlf = dir.write("e\r\n", "x");
    EXPECT_EQ(severalPathsReport({a, crlf}),
              "文件名：e\\r\\n\r\n\r\n文件路径：" + a + "\r\n" + dir.path() + "/e\\r\\n\r\n\r\n文件大小：-1KB\r\n32位MD5：" +
                  unread + kEscapedNameLine);
}

// An empty file is readable: it gets the digests of no bytes, and the test expects its CRC-32 text
// to be empty.
TEST(FileReport, EmptyFileHasEmptyMessageDigestsAndNoCrc) {
    TempDir dir;
    FileDigests list;
    std::string text = buildFileReport(dir.write("e", ""), list);
    EXPECT_EQ(list, oneShotList(""));
    EXPECT_EQ(list[5], "");
    // The CRC label is followed directly by CRLF, after the blank line that separates it from
    // SHA512.
    EXPECT_NE(text.find("\r\n\r\nCRC32：\r\n"), std::string::npos);
    EXPECT_EQ(text.find(kUnreadableLine), std::string::npos);
}

// Runs `check` in a child process (for limits or rights the test itself must not
// take on) and expects it to return true there.
void inChild(const std::function<bool()>& check) {
    // fork keeps the test's own limits and user untouched: only the child lowers them. The child's
    // failed EXPECTs stay in the child, so a check must report everything through its return
    // value.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // _exit leaves without running the child's atexit handlers or static destructors, which belong
    // to the parent's test run.
    if (child == 0)
        ::_exit(check() ? 0 : 1);
    int status = 0;
    // The parent waits for this exact child, then requires a normal exit with status 0; a crash or
    // signal in the child fails WIFEXITED.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// As root the check runs in a child that has given up root for nobody's rights.
TEST(FileReport, UnreadableForLackOfPermission) {
    // The folder is opened to everyone so a lowered user can reach the file, while mode 0 on the
    // file itself refuses the read.
    TempDir dir;
    ::chmod(dir.path().c_str(), 0755);
    std::string path = dir.write("secret", "abc");
    ::chmod(path.c_str(), 0);
    auto check = [&] {
        FileDigests list;
        std::string text = buildFileReport(path, list);
        // Looking up the size needs no read permission, so the report still gives 1KB while the
        // list stays empty and the unreadable note appears.
        return list.empty() && text.find("文件大小：1KB") != std::string::npos &&
               text.find(kUnreadableLine) != std::string::npos;
    };
    if (::geteuid() != 0) {
        EXPECT_TRUE(check());
        return;
    }
    // setgid must come before setuid: once the user is no longer root, the group can no longer be
    // changed. Both go to 65534, the nobody user's rights.
    inChild([&] { return ::setgid(65534) == 0 && ::setuid(65534) == 0 && check(); });
}

// What a peer prints for `path`: the first word of its output, or what follows " = ".
std::string peerDigest(const std::string& command, const std::string& path) {
    // sed strips everything up to the last " = " for tagged output, and cut keeps the first
    // blank-separated word, which for "digest  path" output is the digest. stderr is dropped, so a
    // missing tool gives an empty string and the length check below fails.
    return commandOutput(command + " '" + path + "' 2>/dev/null | sed 's/.* = //' | cut -d' ' -f1");
}

// The digests beyond the window's six, fed in chunks of every split and spread over
// one to three workers, give what their peers give for the same files.
TEST(DigestEngine, FurtherAlgorithmsAsTheirPeersAcrossChunkBoundaries) {
    // Each further algorithm beside the command whose output it must equal.
    const struct {
        DigestKind kind;
        const char* peer;
    } peers[] = {
        {DigestKind::Blake2b, "b2sum"},
        {DigestKind::Sha3_256, "openssl dgst -sha3-256 -r"},
        {DigestKind::Sha3_512, "openssl dgst -sha3-512 -r"},
        {DigestKind::Sm3, "openssl dgst -sm3 -r"},
        {DigestKind::Xxh64, "xxhsum -H1"},
        {DigestKind::Xxh3, "xxhsum -H3"},
        {DigestKind::Xxh128, "xxhsum -H2"},
    };
    TempDir dir;
    // Small chunks and only three ring slots make even a 12 KiB file cross several chunks and
    // reuse slots.
    EngineTuning small;
    small.chunkSize = 4096;
    small.ringSlots = 3;
    DigestJob job;
    // Starts from an empty set, so the window's six are not asked for and only the seven peer
    // algorithms are made.
    job.digests = {};
    for (const auto& p : peers)
        job.digests = job.digests.with(p.kind);
    // 3 * 4096 + 17 = 12305 bytes from seed 11; each size below takes a prefix of the same bytes.
    const std::string data = randomBytes(3 * 4096 + 17, 11);
    // Sizes at and around a chunk's end (4095, 4096, 4097), a few small ones, and three whole
    // chunks plus 17 bytes.
    for (std::size_t size : {0ul, 1ul, 63ul, 240ul, 4095ul, 4096ul, 4097ul, 3ul * 4096 + 17}) {
        const std::string path = dir.write("f" + std::to_string(size), data.substr(0, size));
        std::vector<std::string> wants;
        for (const auto& p : peers) {
            wants.push_back(peerDigest(p.peer, path));
            // A digest of the peer's expected length shows the tool ran and its output was cut
            // correctly before it is trusted as the reference.
            ASSERT_EQ(wants.back().size(), algorithmOf(p.kind).hexLength) << p.peer;
        }
        // The same file is digested by one, two and three workers; all must agree with the peer.
        for (unsigned workers : {1u, 2u, 3u}) {
            small.workers = workers;
            const DigestOutcome out = digestFile(path, job, small);
            ASSERT_TRUE(out.ok());
            for (std::size_t i = 0; i < std::size(peers); ++i)
                EXPECT_EQ(out.text(peers[i].kind), wants[i])
                    << algorithmOf(peers[i].kind).name << ", " << size << " bytes, " << workers;
            // The first kDigestCount texts belong to the window's six, none of which were asked
            // for, so each must be empty.
            for (std::size_t i = 0; i < kDigestCount; ++i)
                EXPECT_EQ(out.texts[i], "") << "not asked for";
        }
    }
}

TEST(DigestEngine, StreamedEqualsOneShotAcrossChunkBoundaries) {
    TempDir dir;
    EngineTuning small;
    small.chunkSize = 4096;
    small.ringSlots = 3;
    // 12305 bytes from seed 9; the sizes include exact multiples of the chunk, 8192 and 12288, as
    // well as off-by-one sizes.
    const std::string data = randomBytes(3 * 4096 + 17, 9);
    for (std::size_t size : {0ul, 1ul, 63ul, 4095ul, 4096ul, 4097ul, 8192ul, 12288ul, 3ul * 4096 + 17}) {
        std::string contents = data.substr(0, size);
        std::string path = dir.write("f" + std::to_string(size), contents);
        FileDigests want = oneShotList(contents);
        for (unsigned workers : {1u, 2u, 3u}) {
            small.workers = workers;
            DigestOutcome out = digestFile(path, DigestJob{}, small);
            ASSERT_TRUE(out.ok());
            // Only the first kDigestCount texts are compared, since oneShotList makes just the
            // six.
            EXPECT_EQ(FileDigests(out.texts.begin(), out.texts.begin() + kDigestCount), want) << size << " bytes, " << workers;
        }
        // The default tuning reads such files in one piece on the calling thread.
        DigestOutcome whole = digestFile(path, DigestJob{});
        EXPECT_EQ(FileDigests(whole.texts.begin(), whole.texts.begin() + kDigestCount), want) << size;
    }
}

TEST(DigestEngine, OnlyTheAskedDigestsAreMade) {
    TempDir dir;
    std::string path = dir.write("f", "abc");
    DigestJob job;
    // The report's set: the test expects MD5 and CRC-32 made and MD2 left empty.
    job.digests = DigestSet::report();
    DigestOutcome out = digestFile(path, job);
    ASSERT_TRUE(out.ok());
    EXPECT_EQ(out.text(DigestKind::Md2), "");
    EXPECT_EQ(out.text(DigestKind::Md5), "900150983cd24fb0d6963f7d28e17f72");
    // CRC-32 comes back upper-case, as in the report.
    EXPECT_EQ(out.text(DigestKind::Crc32), "352441C2");
}

// Writes to the file from the engine's seam, so the change lands between two chunks.
TEST(DigestEngine, FileChangedWhileReadIsUnreadable) {
    TempDir dir;
    // Five chunks of 4096 bytes, so the hook at offset 8192 fires with two chunks read and three
    // still to come.
    EngineTuning tuning;
    tuning.chunkSize = 4096;
    const std::string data = randomBytes(5 * 4096, 4);
    struct Change {
        const char* what;
        std::function<void(const std::string&)> apply;
    };
    const Change changes[] = {
        {"grown", [](const std::string& p) { std::ofstream(p, std::ios::app) << "more"; }},
        {"truncated", [](const std::string& p) { ::truncate(p.c_str(), 100); }},
        {"rewritten in place",
         [&](const std::string& p) {
             // The rewrite keeps the size, changes the first two bytes and sets the modification
             // time to 12345 seconds (UTIME_OMIT leaves the access time), so the change shows in
             // neither the size nor the contents read so far.
             int fd = ::open(p.c_str(), O_WRONLY);
             ::pwrite(fd, "zz", 2, 0);
             struct timespec times[2] = {{0, UTIME_OMIT}, {12345, 0}};
             ::futimens(fd, times);
             ::close(fd);
         }},
        {"deleted", [](const std::string& p) { ::unlink(p.c_str()); }},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        // Each change starts from a fresh copy of the same 20480 bytes, since the previous change
        // grew, cut, altered or removed the file.
        std::string path = dir.write("changing", data);
        DigestJob job;
        // Captures c and path by reference; both live until digestFile returns within the same
        // iteration.
        job.beforeChunk = [&](std::uint64_t offset) {
            if (offset == 2 * 4096)
                c.apply(path);
        };
        DigestOutcome out = digestFile(path, job, tuning);
        // A deleted file is still the same open version: its digests are those of what was opened.
        if (std::string(c.what) == "deleted")
            EXPECT_TRUE(out.ok());
        else
            EXPECT_EQ(out.status, DigestOutcome::Status::Unreadable);
    }
}

// Why a file could not be read, as the tools say it: a file whose contents are not
// what its size says (the kernel's own files), and a file whose open a lease holds
// back, cannot be read as a regular file; only a file that did change is "changed".
TEST(DigestEngine, ReasonsSayWhatHappened) {
    TempDir dir;
    const std::string plain = dir.write("plain", "abc");
    const std::string leased = dir.write("leased", "abc");
    // Five chunks of 4096 bytes from seed 5, so appending at offset 8192 happens in the middle of
    // the read.
    const std::string changing = dir.write("changing", randomBytes(5 * 4096, 5));
    ::mkdir((dir / "folder").c_str(), 0755);
    const std::string asRegular = "Cannot be read as a regular file";
    EngineTuning tuning;
    tuning.chunkSize = 4096;

    // The lease is this test's own: its holder is told of the open (SIGIO, ignored
    // here), and an open that does not wait is refused at once while it is held.
    std::signal(SIGIO, SIG_IGN);
    // A write lease needs the holder's descriptor to be the file's only open one; the file was
    // just written and closed by dir.write.
    const int holder = ::open(leased.c_str(), O_RDONLY);
    // Taking a lease also needs the caller to own the file, which holds for a file this test
    // created.
    ASSERT_EQ(::fcntl(holder, F_SETLEASE, F_WRLCK), 0) << std::strerror(errno);

    struct Case {
        std::string path;
        std::function<void(const std::string&)> duringRead;
        std::string reason;
    };
    // /proc files and a leased file all give the same reason; only the changing file gives
    // "changed", and a missing path or a folder gives the system's own message.
    const Case cases[] = {
        {"/proc/self/status", {}, asRegular},
        {"/proc/version", {}, asRegular},
        {leased, {}, asRegular},
        {changing, [](const std::string& p) { std::ofstream(p, std::ios::app) << "more"; },
         "File changed as it was read"},
        {dir / "missing", {}, std::strerror(ENOENT)},
        {dir / "folder", {}, std::strerror(EISDIR)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        DigestJob job;
        // Only the changing case sets duringRead; for the others the hook does nothing, and the
        // /proc files may never reach offset 8192.
        job.beforeChunk = [&](std::uint64_t offset) {
            if (offset == 2 * 4096 && c.duringRead)
                c.duringRead(c.path);
        };
        const DigestOutcome out = digestFile(c.path, job, tuning);
        EXPECT_EQ(out.status, DigestOutcome::Status::Unreadable);
        bool missing = false;
        // missing is an out-parameter unreadableReason fills in; these cases check only the
        // reason's plain text.
        EXPECT_EQ(unreadableReason(c.path, missing, out).plain(), c.reason);
    }
    ::fcntl(holder, F_SETLEASE, F_UNLCK);
    ::close(holder);
    EXPECT_TRUE(digestFile(leased, {}).ok()) << "once the lease is gone";
    // SIGIO gets its default action back so later tests run as before.
    std::signal(SIGIO, SIG_DFL);
}

// The bytes this process has read so far, as the kernel counts them.
std::uint64_t bytesReadSoFar() {
    // rchar counts every byte this process passed through read calls, reading this very file
    // included; callers take differences, so only what happened between two calls counts.
    std::ifstream io("/proc/self/io");
    std::string key;
    std::uint64_t value = 0;
    // Reads "key: value" pairs until rchar turns up; gives 0 if it never does.
    while (io >> key >> value)
        if (key == "rchar:")
            return value;
    return 0;
}

// A list larger than lists may be is refused from its size, before any of it is read,
// whether only regular files are taken (the window) or not (the command line).
TEST(ListText, AListOverTheCapIsRefusedUnread) {
    TempDir dir;
    // One byte past the cap and 8 GiB; truncate makes each a sparse file of that size without
    // writing its bytes.
    for (const std::uint64_t size : {kMaxListBytes + 1, std::uint64_t{8} << 30}) {
        const std::string path = dir.write("SHA256SUMS", "");
        ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(size)), 0);
        for (const bool regularOnly : {true, false}) {
            SCOPED_TRACE(std::to_string(size) + (regularOnly ? " regular only" : ""));
            const std::uint64_t before = bytesReadSoFar();
            const OpenedList opened = openList(path, regularOnly, {});
            // Less than 1 MiB read in all, the reading of /proc/self/io included, shows the list's
            // contents were never read.
            EXPECT_LT(bytesReadSoFar() - before, 1u << 20);
            EXPECT_FALSE(opened.lines);
            EXPECT_EQ(opened.error.plain(), "File too large for a checksum list");
        }
    }
}

// Files of the kernel's own filesystems are no lists, whatever a link makes them look
// like: refused once opened, nothing of them read. /proc/self/pagemap reports no size
// and reads on for hundreds of gigabytes; /proc/self/mem fails its reads.
TEST(ListText, AKernelFileIsNoListAndIsNotRead) {
    TempDir dir;
    const std::string link = dir / "SHA256SUMS";
    for (const char* kernelFile : {"/proc/self/pagemap", "/proc/self/mem"}) {
        // remove returns false without throwing when the link is absent, and create_symlink would
        // fail over an existing link.
        std::filesystem::remove(link);
        std::filesystem::create_symlink(kernelFile, link);
        for (const bool regularOnly : {true, false}) {
            SCOPED_TRACE(std::string(kernelFile) + (regularOnly ? " regular only" : ""));
            const std::uint64_t before = bytesReadSoFar();
            const OpenedList opened = openList(link, regularOnly, {});
            EXPECT_LT(bytesReadSoFar() - before, 1u << 20);
            EXPECT_FALSE(opened.lines);
            // The same refusal whether only regular files are taken or not, and nothing of the
            // file is read.
            EXPECT_EQ(opened.error.plain(),
                      "a file of a kernel filesystem (proc, sysfs and the like), never a checksum list "
                      "or a signature");
        }
    }
}

// A list or a signature is read up to its cap and one byte past it, whatever size its
// file reports: a file that reports none and never ends (a kernel file, here read
// through the loop directly) is refused as too large as soon as the cap is passed.
TEST(CappedReader, StopsOneBytePastTheCapWhateverTheFileReports) {
    TempDir dir;
    const std::string small = dir.write("small", std::string(4096, 'x'));
    const struct {
        const char* what;
        std::string path;
        std::uint64_t cap;
        bool whole, tooLarge;
        std::size_t bytes; // what was read
        // The errno the reader reports; 0 where no read failed.
        int error = 0;
    } cases[] = {
        {"a file of the cap's size", small, 4096, true, false, 4096},
        {"a file one byte over the cap", small, 4095, false, true, 4096},
        {"a file far over the cap", small, 7, false, true, 8},
        {"a file that reports no size and never ends", "/proc/self/pagemap", (1u << 20) - 1, false, true,
         1u << 20},
        {"a file whose read fails", "/proc/self/mem", 1u << 20, false, false, 0, EIO},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int fd = ::open(c.path.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        CappedReader reader(fd, c.cap);
        // readAll appends, so the four bytes already held must stay in front of what was read.
        std::string text = "kept";
        EXPECT_EQ(reader.readAll(text), c.whole);
        EXPECT_EQ(reader.tooLarge(), c.tooLarge);
        EXPECT_EQ(reader.error(), c.error);
        EXPECT_EQ(text.size(), 4 + c.bytes);
        EXPECT_EQ(text.substr(0, 4), "kept");
        ::close(fd);
    }
}

TEST(DigestEngine, CancelStopsEarlyAndGivesNoDigests) {
    TempDir dir;
    EngineTuning tuning;
    tuning.chunkSize = 4096;
    // 64 chunks of 4096 bytes, 262144 bytes in all, from seed 5.
    std::string path = dir.write("big", randomBytes(64 * 4096, 5));
    std::atomic<bool> cancel{false};
    std::uint64_t lastProgress = 0;
    DigestJob job;
    job.cancel = &cancel;
    // Progress sets the cancel flag once 8 chunks are done; the engine must stop before 16 chunks,
    // leaving room for chunks already under way.
    job.progress = [&](std::uint64_t done, std::uint64_t total) {
        lastProgress = done;
        // The total given to progress is the file's whole size at every call.
        EXPECT_EQ(total, 64u * 4096);
        if (done >= 8 * 4096)
            cancel = true;
    };
    DigestOutcome out = digestFile(path, job, tuning);
    EXPECT_EQ(out.status, DigestOutcome::Status::Cancelled);
    // A cancelled run leaves every text empty, not just the window's six.
    EXPECT_EQ(out.texts, (std::array<std::string, kAlgorithmCount>{}));
    EXPECT_LT(lastProgress, 16u * 4096);
}

TEST(DigestEngine, ExpectedVersionMustStillHold) {
    TempDir dir;
    std::string path = dir.write("f", "abc");
    DigestOutcome first = digestFile(path, DigestJob{});
    ASSERT_TRUE(first.ok());
    DigestJob again;
    // The identity of the version first read; a read whose file no longer has it must fail.
    again.expected = first.identity;
    EXPECT_TRUE(digestFile(path, again).ok());
    dir.write("f", "abd");
    // The rewrite keeps three bytes, and moving the modification time five seconds past the first
    // version's makes the identity differ even if both writes fall in the same timestamp tick.
    struct timespec times[2] = {{0, UTIME_OMIT}, {first.identity.mtimeSec + 5, 0}};
    ::utimensat(AT_FDCWD, path.c_str(), times, 0);
    EXPECT_EQ(digestFile(path, again).status, DigestOutcome::Status::Unreadable);
}

// Slow: a sparse file past 4 GiB is read whole (page-cache zeros, about four seconds).
TEST(DigestEngineSlow, SparseFileOverFourGiB) {
    TempDir dir;
    std::string path = dir / "sparse.img";
    // 4 GiB plus 1000 bytes, past what 32 bits can count.
    const std::int64_t size = (std::int64_t(4) << 30) + 1000;
    int fd = ::open(path.c_str(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(fd, 0);
    // Only the last three bytes are written; the rest of the file is a hole that reads as zeros.
    ASSERT_EQ(::pwrite(fd, "end", 3, size - 3), 3);
    ::close(fd);
    // 4 GiB is exactly 4194304 KB; the extra 1000 bytes round up to one more, 4194305.
    EXPECT_EQ(fileSizeKb(path), (size + 1023) / 1024);
    DigestJob job;
    // Only two digests are asked, to keep the four-second read from growing.
    job.digests = {DigestKind::Md5, DigestKind::Crc32};
    DigestOutcome out = digestFile(path, job);
    ASSERT_TRUE(out.ok());
    // Reference values computed with Python's hashlib and zlib over the same bytes.
    EXPECT_EQ(out.text(DigestKind::Md5), "10802c2ffb9d63939979a79fa0aeceae");
    EXPECT_EQ(out.text(DigestKind::Crc32), "C0018D19");
}


// The report's size is that of the version its digests were made from: a file
// put in the path's place once the reading has ended changes neither.
TEST(FileReport, SizeAndDigestsDescribeTheSameVersion) {
    TempDir dir;
    // The file holds "abc"; bigger holds 5000 bytes, which would show as 5KB.
    const std::string path = dir.write("download", "abc");
    const std::string bigger = dir.write("bigger", std::string(5000, 'x'));
    DigestJob job;
    job.digests = DigestSet::report();
    // Offset 3 is past every byte of the 3-byte file, so the rename can only land once the file
    // has been read; after it the path names the 5000-byte file.
    job.beforeChunk = [&](std::uint64_t offset) {
        if (offset == 3)
            ::rename(bigger.c_str(), path.c_str());
    };
    FileReport report = makeFileReport(path, job);
    ASSERT_EQ(report.status, DigestOutcome::Status::Ok);
    EXPECT_EQ(report.digests[indexOf(DigestKind::Md5)], "900150983cd24fb0d6963f7d28e17f72");
    // The size line still says 1KB: the size comes from the version that was digested, not from
    // what stands at the path afterwards.
    EXPECT_NE(report.text.find("文件大小：1KB\r\n"), std::string::npos) << report.text;
}

// A caller's callback that throws stops the reader and its workers: the
// exception comes back instead of a hang.
TEST(DigestEngine, ACallbackThatThrowsStopsTheWorkers) {
    TempDir dir;
    EngineTuning tuning;
    tuning.chunkSize = 4096;
    // Two workers and 64 chunks make sure workers are busy when the callback throws.
    tuning.workers = 2;
    const std::string path = dir.write("big", randomBytes(64 * 4096, 6));
    struct Case {
        const char* what;
        bool throwInProgress;
    } cases[] = {{"progress", true}, {"chunk", false}};
    for (const Case& c : cases) {
        DigestJob job;
        // Throws once 3 chunks, 12288 bytes, are done; the same rule is used as a progress
        // callback and as the chunk hook.
        auto thrower = [](std::uint64_t done) {
            if (done >= 3 * 4096)
                throw std::runtime_error("callback failed");
        };
        if (c.throwInProgress)
            job.progress = [&](std::uint64_t done, std::uint64_t) { thrower(done); };
        else
            job.beforeChunk = thrower;
        // Shared so the detached thread can still write it after the loop has gone on; the thread
        // gets its own copies of path, job and tuning.
        auto finished = std::make_shared<std::atomic<int>>(0); // 1 threw, 2 returned
        // Detached, so a hung digestFile cannot block the test in a join; only the flag tells
        // whether it returned or threw.
        std::thread([=] {
            try {
                digestFile(path, job, tuning);
                *finished = 2;
            } catch (const std::runtime_error&) {
                *finished = 1;
            }
        }).detach();
        // 12000 waits of 5 ms give a minute at most before the verdict is read.
        for (int i = 0; i < 12000 && *finished == 0; ++i) // a minute at most
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_EQ(*finished, 1) << c.what << ": the exception must come back, not hang";
    }
}

// Two files compared as the six digests would compare them, from the cheapest
// evidence: the bytes, then the digests by cost.
TEST(ContentComparison, VerdictsAsTheDigestsWouldGive) {
    TempDir dir;
    // 1 MiB + 17 bytes from seed 7; lastByte flips the lowest bit of its last byte only.
    const std::string data = randomBytes(1024 * 1024 + 17, 7);
    std::string lastByte = data;
    lastByte.back() ^= 1;
    // A message followed by its own CRC-32 always has the CRC-32 2144DF1C.
    auto withOwnCrc = [](std::string m) {
        // The CRC of the message is appended low byte first, so crcX and crcY share a CRC-32 while
        // their bytes differ.
        Crc32 running;
        running.add(asBytes(m));
        const std::uint32_t crc = running.value();
        for (int shift = 0; shift < 32; shift += 8)
            m += static_cast<char>((crc >> shift) & 0xFF);
        return m;
    };
    const std::string same1 = dir.write("same1", data), same2 = dir.write("same2", data);
    const std::string last = dir.write("last", lastByte), shorter = dir.write("short", data.substr(1));
    const std::string empty1 = dir.write("empty1", ""), empty2 = dir.write("empty2", "");
    // Both files are 5004 bytes: 5000 letters and four CRC bytes, so neither size nor CRC-32 tells
    // them apart.
    const std::string crcX = dir.write("crcX", withOwnCrc(std::string(5000, 'x')));
    const std::string crcY = dir.write("crcY", withOwnCrc(std::string(5000, 'y')));
    const std::string missing = dir / "missing";
    ::symlink(same1.c_str(), (dir / "link").c_str());
    struct Case {
        const char* what;
        std::string one, two;
        Verdict verdict;
        bool onlyCrcAndMd2; // the providers' four digests unavailable
    } cases[] = {
        {"the same contents", same1, same2, Verdict::Match, false},
        {"the same file twice", same1, same1, Verdict::Match, false},
        {"a link to the file", same1, dir / "link", Verdict::Match, false},
        {"differing in the last byte", same1, last, Verdict::Mismatch, false},
        {"one byte shorter", same1, shorter, Verdict::Mismatch, false},
        {"two empty files", empty1, empty2, Verdict::Match, false},
        {"empty and not", empty1, same1, Verdict::Mismatch, false},
        {"a missing file", same1, missing, Verdict::NeedFiles, false},
        {"a folder", dir.path(), same1, Verdict::NeedFiles, false},
        {"one CRC-32, different SHA-1", crcX, crcY, Verdict::Mismatch, false},
        {"one CRC-32, MD2 decides", crcX, crcY, Verdict::Mismatch, true},
    };
    // For the last case the four digests the providers give are made unavailable, leaving CRC-32
    // and MD2.
    for (const Case& c : cases) {
        if (c.onlyCrcAndMd2)
            for (std::uint32_t a : {crypto::CALG_MD5, crypto::CALG_SHA1, crypto::CALG_SHA_256, crypto::CALG_SHA_512})
                crypto::setAlgorithmAvailable(a, false);
        // The reference: the six digests of each file, compared whole.
        FileDigests one, two;
        // The reference verdict comes from the report's six digests compared whole; compareFiles
        // must agree with it in every case.
        buildFileReport(c.one, one);
        buildFileReport(c.two, two);
        EXPECT_EQ(compareFileDigests(one, two), c.verdict) << c.what << " (the reference)";
        EXPECT_EQ(compareFiles(c.one, c.two), c.verdict) << c.what;
        // Availability is restored after each case, so every later case sees all algorithms.
        crypto::resetAvailability();
    }
    // With MD2 unavailable too, all six texts of the CRC pair agree: so must the verdict.
    for (std::uint32_t a : {crypto::CALG_MD2, crypto::CALG_MD5, crypto::CALG_SHA1, crypto::CALG_SHA_256,
                            crypto::CALG_SHA_512})
        crypto::setAlgorithmAvailable(a, false);
    EXPECT_EQ(compareFiles(crcX, crcY), Verdict::Match);
    crypto::resetAvailability();
}

// The listed paths in the order files() gives them.
std::vector<std::string> pathsOf(const FolderFiles& folder) {
    std::vector<std::string> paths;
    for (const FolderFiles::File& f : folder.files())
        paths.push_back(f.path);
    return paths;
}

// Listed once, opened later beneath the folder: whatever stands where a file was
// listed is opened without following a link, and a link found there is left out.
TEST(FolderFiles, LinksPutInPlaceAfterTheListingAreNotFollowed) {
    TempDir dir, outside;
    // The secret lives in a second folder, outside the one that is listed.
    const std::string secret = outside.write("secret", "secret");
    ::mkdir((dir / "sub").c_str(), 0755);
    dir.write("a", "a");
    dir.write("b", "b");
    dir.write("sub/c", "c");
    ::symlink((dir / "a").c_str(), (dir / "in-link").c_str());
    // The folder is listed once, here; the later swaps change only what stands at the listed
    // paths.
    const FolderFiles folder(dir.path());
    ASSERT_TRUE(folder.isFolder());
    // Sorted order, files in subfolders included; in-link is listed though it is a link, since it
    // points at a file inside.
    EXPECT_EQ(pathsOf(folder), (std::vector<std::string>{dir / "a", dir / "b", dir / "in-link", dir / "sub/c"}));

    // After the listing: b becomes a link out of the folder, sub a link to a folder outside.
    ::symlink(secret.c_str(), (dir / "b.tmp").c_str());
    // rename puts the link in b's place in one step, so b is never missing.
    ASSERT_EQ(::rename((dir / "b.tmp").c_str(), (dir / "b").c_str()), 0);
    ::mkdir((outside / "sub").c_str(), 0755);
    outside.write("sub/c", "secret c");
    ::rename((dir / "sub").c_str(), (dir / "sub.old").c_str());
    ::symlink((outside / "sub").c_str(), (dir / "sub").c_str());
    for (const FolderFiles::File& f : folder.files()) {
        SCOPED_TRACE(f.path);
        // Each file is opened relative to the folder's descriptor by its path beneath it.
        FileSource source(folder.descriptor(), f.beneath);
        // b and sub/c are the two paths that now lead through a link put in place after the
        // listing.
        const bool swapped = f.path == dir / "b" || f.path == dir / "sub/c";
        EXPECT_EQ(source.isOpen(), !swapped);
        EXPECT_EQ(source.foundLink(), swapped);
        if (!source.isOpen())
            continue;
        std::uint8_t byte = 0;
        // The two files left, a and in-link, both read the byte 'a'.
        EXPECT_EQ(source.read(&byte, 1), 1);
        EXPECT_EQ(byte, 'a') << "the link inside is read where it pointed: a";
    }
}

// A walk never stops at what it cannot read: it goes on and keeps a line for each.
TEST(FolderFiles, TheWalkGoesOnPastWhatItCannotRead) {
    TempDir dir;
    ::chmod(dir.path().c_str(), 0755);
    dir.write("top", "t");
    // 300 nested folders named d; a file is put at depth 151 and at depth 300.
    std::string deep = dir.path();
    for (int i = 0; i < 300; ++i) {
        deep += "/d";
        ::mkdir(deep.c_str(), 0755);
        if (i == 150 || i == 299)
            dir.write(deep.substr(dir.path().size() + 1) + "/f", "f");
    }
    ::mkdir((dir / "locked").c_str(), 0755);
    dir.write("locked/hidden", "h");
    ::chmod((dir / "locked").c_str(), 0);
    const std::size_t files = 4; // top, two deep ones and hidden

    // A chain of folders far deeper than the open-files limit is walked to its end.
    inChild([&] {
        // Sixteen descriptors against 300 levels: a walk that kept one open for each level on the
        // way down could not reach the end.
        const rlimit few{16, 16};
        if (::setrlimit(RLIMIT_NOFILE, &few) != 0)
            return false;
        const FolderFiles folder(dir.path());
        return folder.files().size() == files && folder.unreadable().empty();
    });
    // Out of descriptors below the top: each subfolder is a line, the top's file still counts.
    inChild([&] {
        // Closes every descriptor the test process had open, so only the walk's own count against
        // the limit.
        for (int fd = 3; fd < 1024; ++fd)
            ::close(fd);
        const rlimit two{5, 5}; // 3 for the folder, 4 for its listing
        if (::setrlimit(RLIMIT_NOFILE, &two) != 0)
            return false;
        const FolderFiles folder(dir.path());
        std::vector<std::string> gaps;
        // Each gap becomes "path：reason" so the pair can be compared at once.
        for (const FolderFiles::Gap& g : folder.unreadable())
            gaps.push_back(g.path + "：" + g.reason.plain());
        // Sorted, because the order in which the two subfolders fail is not part of the
        // expectation.
        std::sort(gaps.begin(), gaps.end());
        return pathsOf(folder) == std::vector<std::string>{dir / "top"} &&
               gaps == std::vector<std::string>{dir / "d" + "：同时打开的文件太多", dir / "locked" + "：同时打开的文件太多"};
    });
    // A folder without permission (the child gives up root, which would read it anyway).
    inChild([&] {
        // setgid before setuid, since after setuid the group can no longer change; as nobody the
        // locked folder cannot be opened.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            return false;
        const FolderFiles folder(dir.path());
        // Three files found, one gap for locked, and the gap is marked as a folder with the reason
        // "没有权限".
        return folder.files().size() == files - 1 && folder.unreadable().size() == 1 &&
               folder.unreadable()[0].path == dir / "locked" &&
               folder.unreadable()[0].reason.plain() == "没有权限" && folder.unreadable()[0].folder;
    });
}

} // namespace

#include "CheckedLists.h"
#include "FileDecision.h"

namespace {

// A download named by many lists, in several algorithms and by several entries, is
// read once for all of them; the decision rests on every one of them.
TEST(CheckedLists, AFileIsReadOnceForEveryListAndEntry) {
    TempDir dir;
    const std::string file = dir.write("app.iso", "abc");
    // Five lists, six entries for app.iso: SHA256SUMS names it twice (once as ./app.iso), and the
    // .sha1 list holds a bare digest with no name.
    const std::vector<std::string> lists = {
        dir.write("SHA256SUMS", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad  app.iso\n"
                                "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad  ./app.iso\n"),
        dir.write("MD5SUMS", "900150983cd24fb0d6963f7d28e17f72  app.iso\n"),
        dir.write("release.sfv", "app.iso 352441C2\n"),
        dir.write("app.iso.sha1", "a9993e364706816aba3e25717850c26c9cd0d89d\n"),
        dir.write("SHA512SUMS", "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a2192992a274fc1a836ba3c23a3"
                                "feebbd454d4423643ce80e2a9ac94fa54ca49f  app.iso\n"),
    };
    std::atomic<int> reads{0};
    jiaoyan::DigestJob job;
    // A read starts at offset 0, so counting hook calls at 0 counts reads of the file.
    job.beforeChunk = [&](std::uint64_t offset) {
        if (offset == 0)
            ++reads;
    };
    const jiaoyan::ListsOutcome outcome = jiaoyan::checkListFiles(lists, {}, job, 100, {file});
    EXPECT_EQ(reads.load(), 1);
    ASSERT_EQ(outcome.files.size(), 1u);
    // All six entries belong to the one file, and all six agree with it.
    EXPECT_EQ(outcome.files[0].entries.size(), 6u);
    EXPECT_EQ(outcome.files[0].ok, 6u);
    const jiaoyan::FileDecision decision = jiaoyan::decideFile(outcome, outcome.files[0]);
    EXPECT_EQ(decision.verdict, jiaoyan::FileDecision::Verdict::Intact);
    // With every entry matching the decision is Intact, and damageOnly stays false.
    EXPECT_FALSE(decision.damageOnly);
}

} // namespace

#include "ListJudgement.h"
#include "ListsVerdict.h"
#include "SignatureLines.h"

namespace {

using jiaoyan::ListCounts;
using jiaoyan::ListJudgement;
using jiaoyan::ListSignature;
using jiaoyan::ListsVerdict;
using jiaoyan::Signature;
using jiaoyan::SignatureFault;
using Status = Signature::Status;

// Two fingerprints that differ in every character, one for the signer a policy pins and one for
// anyone else.
const std::string kPublisher(40, 'A'), kStranger(40, 'B');

// One signature by key with the given status; the key is both the signature's fingerprint and its
// only key fingerprint, so a pin on kPublisher holds exactly when key is kPublisher.
Signature signatureOf(Status status, const std::string& key = kPublisher) {
    Signature s;
    s.status = status;
    s.signer = "Tester <tester@example.invalid>";
    s.fingerprint = key;
    s.keyFingerprints = {key};
    s.validity = "full";
    s.file = "SHA256SUMS.gpg";
    return s;
}

// An empty detached signature means the list is not signed at all; a malformed form stays
// malformed even with no signatures.
ListSignature signatureWith(std::vector<Signature> signatures,
                            ListSignature::Form form = ListSignature::Form::Detached) {
    ListSignature signature;
    signature.form =
        signatures.empty() && form == ListSignature::Form::Detached ? ListSignature::Form::Unsigned : form;
    signature.signatures = std::move(signatures);
    return signature;
}

// Counts of a list that was read, unless reading says otherwise; every count after matched
// defaults to zero.
ListCounts countsOf(std::size_t entries, std::size_t matched, std::size_t mismatched = 0,
                    std::size_t unreadable = 0, std::size_t malformed = 0,
                    ListCounts::Reading reading = ListCounts::Reading::Read) {
    return {.reading = reading,
            .entries = entries,
            .matched = matched,
            .mismatched = mismatched,
            .unreadable = unreadable,
            .malformed = malformed};
}

// A list is judged by the first thing wrong with it: what stopped its reading, then
// its signatures, then what the policy asks, then its entries. Its signatures' worst
// fault is named however it was read.
TEST(ListJudgement, AListFailsForTheFirstThingWrongWithIt) {
    using Kind = ListJudgement::Kind;
    using Reading = ListCounts::Reading;
    // Each policy sets one rule, so each case can show what that rule alone does.
    jiaoyan::ListPolicy none, strict, ignoreMissing, required, pinned;
    strict.strict = true;
    ignoreMissing.ignoreMissing = true;
    required.requireSignature = true;
    pinned.signers = {kPublisher};
    // Order as the cases show it: reading first (a list not opened is NotOpened yet still names
    // its bad signature), then signatures, then the policy, then entries. Unknown and expired keys
    // fail nothing unless a signature is required, and among signatures a bad one outweighs one
    // that could not be checked.
    const struct {
        const char* what;
        ListCounts counts;
        ListSignature listSignature;
        jiaoyan::ListPolicy policy;
        Kind kind;
        SignatureFault fault;
        // The index of the signature the fault points to within the list's signatures; empty when
        // no single signature is at fault.
        std::optional<std::size_t> signature; // the one with the fault
    } cases[] = {
        {"every entry matched",
         countsOf(3, 3),
         signatureWith({}),
         none,
         Kind::Holds,
         SignatureFault::None,
         {}},
        {"a good signature",
         countsOf(3, 3),
         signatureWith({signatureOf(Status::Good)}),
         none,
         Kind::Holds,
         SignatureFault::None,
         {}},
        {"not opened, with a bad signature", countsOf(0, 0, 0, 0, 0, Reading::NotOpened),
         signatureWith({signatureOf(Status::Bad)}), none, Kind::NotOpened, SignatureFault::BadSignature, 0},
        {"its reading stopped",
         countsOf(2, 2, 0, 0, 0, Reading::ReadFailed),
         signatureWith({}),
         none,
         Kind::ReadFailed,
         SignatureFault::None,
         {}},
        {"no properly formatted line", countsOf(0, 0, 0, 0, 4), signatureWith({signatureOf(Status::Bad)}),
         none, Kind::NoEntries, SignatureFault::BadSignature, 0},
        {"signed-looking, no signed list",
         countsOf(1, 1),
         signatureWith({}, ListSignature::Form::Malformed),
         none,
         Kind::SignatureFails,
         SignatureFault::MalformedSignedList,
         {}},
        {"a bad signature after a good one", countsOf(1, 1),
         signatureWith({signatureOf(Status::Good), signatureOf(Status::Bad)}), none, Kind::SignatureFails,
         SignatureFault::BadSignature, 1},
        {"a revoked key", countsOf(1, 1), signatureWith({signatureOf(Status::RevokedKey)}), none,
         Kind::SignatureFails, SignatureFault::BadSignature, 0},
        {"an unchecked signature before a bad one", countsOf(1, 1),
         signatureWith({signatureOf(Status::CannotCheck), signatureOf(Status::Bad)}), none,
         Kind::SignatureFails, SignatureFault::BadSignature, 1},
        {"an unchecked signature", countsOf(1, 1),
         signatureWith({signatureOf(Status::Good), signatureOf(Status::CannotCheck)}), none,
         Kind::SignatureFails, SignatureFault::Uncheckable, 1},
        {"a bad signature before a mismatch", countsOf(2, 1, 1), signatureWith({signatureOf(Status::Bad)}),
         none, Kind::SignatureFails, SignatureFault::BadSignature, 0},
        {"an unknown key fails nothing",
         countsOf(1, 1),
         signatureWith({signatureOf(Status::UnknownKey)}),
         none,
         Kind::Holds,
         SignatureFault::None,
         {}},
        {"an expired key fails nothing",
         countsOf(1, 1),
         signatureWith({signatureOf(Status::ExpiredKey)}),
         none,
         Kind::Holds,
         SignatureFault::None,
         {}},
        {"required, by an unknown key",
         countsOf(1, 1),
         signatureWith({signatureOf(Status::UnknownKey)}),
         required,
         Kind::SignatureMissing,
         SignatureFault::None,
         {}},
        {"required, unsigned",
         countsOf(1, 1),
         signatureWith({}),
         required,
         Kind::SignatureMissing,
         SignatureFault::None,
         {}},
        {"required, good",
         countsOf(1, 1),
         signatureWith({signatureOf(Status::Good)}),
         required,
         Kind::Holds,
         SignatureFault::None,
         {}},
        {"pinned, signed by another key",
         countsOf(1, 1),
         signatureWith({signatureOf(Status::Good, kStranger)}),
         pinned,
         Kind::SignerMissing,
         SignatureFault::None,
         {}},
        {"pinned, unsigned, before a mismatch",
         countsOf(2, 1, 1),
         signatureWith({}),
         pinned,
         Kind::SignerMissing,
         SignatureFault::None,
         {}},
        {"pinned, signed by it",
         countsOf(1, 1),
         signatureWith({signatureOf(Status::Good)}),
         pinned,
         Kind::Holds,
         SignatureFault::None,
         {}},
        {"a mismatch before an unreadable file",
         countsOf(3, 1, 1, 1),
         signatureWith({}),
         none,
         Kind::Mismatch,
         SignatureFault::None,
         {}},
        {"an unreadable file",
         countsOf(3, 2, 0, 1),
         signatureWith({}),
         none,
         Kind::EntriesUnreadable,
         SignatureFault::None,
         {}},
        {"improperly formatted lines",
         countsOf(1, 1, 0, 0, 2),
         signatureWith({}),
         none,
         Kind::Holds,
         SignatureFault::None,
         {}},
        {"improperly formatted lines, strict",
         countsOf(1, 1, 0, 0, 2),
         signatureWith({}),
         strict,
         Kind::Malformed,
         SignatureFault::None,
         {}},
        {"a mismatch before strictness",
         countsOf(2, 1, 1, 0, 2),
         signatureWith({}),
         strict,
         Kind::Mismatch,
         SignatureFault::None,
         {}},
        {"missing files passed over, none matched",
         countsOf(2, 0),
         signatureWith({}),
         ignoreMissing,
         Kind::NothingVerified,
         SignatureFault::None,
         {}},
        {"missing files passed over, one matched",
         countsOf(2, 1),
         signatureWith({}),
         ignoreMissing,
         Kind::Holds,
         SignatureFault::None,
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // 7 stands for the list's index and must come back unchanged, as must the counts.
        const ListJudgement judgement = jiaoyan::judgeList(7, c.counts, c.listSignature, c.policy);
        EXPECT_EQ(judgement.kind, c.kind);
        EXPECT_EQ(judgement.holds(), c.kind == Kind::Holds);
        EXPECT_EQ(judgement.fault, c.fault);
        EXPECT_EQ(judgement.signature, c.signature);
        EXPECT_EQ(judgement.list, 7u);
        EXPECT_EQ(judgement.counts.entries, c.counts.entries);
        EXPECT_EQ(judgement.counts.malformed, c.counts.malformed);
    }
}

// A checked list with a path, a signature (unsigned by default), and an error phrase only when
// error is not empty.
jiaoyan::CheckedList listOf(const std::string& path, ListSignature signature = signatureWith({}),
                            const std::string& error = {}) {
    jiaoyan::CheckedList list;
    list.path = path;
    list.signature = std::move(signature);
    if (!error.empty())
        list.error = jiaoyan::Phrase::verbatim(error);
    return list;
}

// What the list page says of what was dropped, worst first: a cancel, then of any
// list a malformed signed text, a bad signature, one that could not be checked, then
// (of files checked against lists) a list that could not be read, then the files'
// decisions; of lists alone, the run's counts.
TEST(ListsVerdict, TheWorstOfTheListsDecidesThePage) {
    using Kind = ListsVerdict::Kind;
    // An outcome with the given lists; filesGiven says whether files were checked against them.
    const auto outcomeOf = [](std::vector<jiaoyan::CheckedList> lists, bool filesGiven = false) {
        jiaoyan::ListsOutcome outcome;
        outcome.lists = std::move(lists);
        outcome.filesGiven = filesGiven;
        return outcome;
    };
    const ListSignature malformed = signatureWith({}, ListSignature::Form::Malformed);
    // A good signature followed by one from a revoked key, which counts as bad.
    const ListSignature bad = signatureWith({signatureOf(Status::Good), signatureOf(Status::RevokedKey)});
    const ListSignature unchecked = signatureWith({signatureOf(Status::CannotCheck)});
    const ListSignature unknown = signatureWith({signatureOf(Status::UnknownKey)});
    struct Case {
        const char* what;
        jiaoyan::ListsOutcome outcome;
        Kind kind;
        std::optional<std::size_t> list, signature;
        std::size_t checked = 0, missing = 0;
    };
    // Each case gives what, outcome, kind, then list, signature, checked and missing; a bare 1
    // after the kind is the list index.
    std::vector<Case> cases = {
        {"a bad list, cancelled", outcomeOf({listOf("a", bad)}), Kind::Cancelled, {}, {}},
        {"a malformed list after a bad one",
         outcomeOf({listOf("a", bad), listOf("b", malformed)}),
         Kind::MalformedSignedList,
         1,
         {}},
        {"a bad signature after an unchecked one", outcomeOf({listOf("a", unchecked), listOf("b", bad)}),
         Kind::BadSignature, 1, 1},
        {"an unchecked signature after an unreadable list",
         outcomeOf({listOf("a", signatureWith({}), "gone"), listOf("b", unchecked)}, true),
         Kind::UncheckableSignature, 1, 0},
        {"files, an unreadable list",
         outcomeOf({listOf("a"), listOf("b", signatureWith({}), "gone")}, true),
         Kind::ListUnreadable,
         1,
         {}},
        {"files, no list dropped", outcomeOf({}, true), Kind::NoListDropped, {}, {}},
        {"files, no list beside them", outcomeOf({}, true), Kind::NoListBeside, {}, {}},
        {"lists alone, an unreadable list",
         outcomeOf({listOf("a"), listOf("b", signatureWith({}), "gone")}),
         Kind::SomeFailed,
         {},
         {},
         1},
        {"lists alone, nothing there", outcomeOf({listOf("a")}), Kind::NothingFound, {}, {}, 0, 2},
        {"lists alone, nothing named", outcomeOf({listOf("a")}), Kind::NothingToCheck, {}, {}},
        {"lists alone, one failed", outcomeOf({listOf("a")}), Kind::SomeFailed, {}, {}, 2},
        {"lists alone, one unreadable", outcomeOf({listOf("a")}), Kind::SomeFailed, {}, {}, 2},
        {"lists alone, found ones passed", outcomeOf({listOf("a")}), Kind::FoundPassed, {}, {}, 2, 3},
        {"lists alone, by an unknown key, all passed",
         outcomeOf({listOf("a", unknown)}),
         Kind::AllPassed,
         {},
         {},
         2},
    };
    // Counts and flags are set here by index into cases, so these indices must follow the cases'
    // order above. Worked numbers: case 10 has 1 passed and 1 failed, 2 checked; case 12 has 2
    // passed and 3 missing, FoundPassed; case 13 passes 2 despite an unknown key.
    cases[0].outcome.cancelled = true;
    cases[6].outcome.listsLookedUp = true;
    cases[7].outcome.ok = 1;
    cases[8].outcome.missing = 2;
    cases[10].outcome.ok = 1;
    cases[10].outcome.failed = 1;
    cases[11].outcome.ok = 1;
    cases[11].outcome.unreadable = 1;
    cases[12].outcome.ok = 2;
    cases[12].outcome.missing = 3;
    cases[13].outcome.ok = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ListsVerdict verdict = jiaoyan::listsVerdict(c.outcome);
        EXPECT_EQ(verdict.kind, c.kind);
        EXPECT_EQ(verdict.list, c.list);
        EXPECT_EQ(verdict.signature, c.signature);
        EXPECT_EQ(verdict.checked, c.checked);
        EXPECT_EQ(verdict.missing, c.missing);
        // None of these cases checks files, so no file decisions come back.
        EXPECT_TRUE(verdict.files.empty());
    }
}

// Files checked against readable lists with sound signatures: a decision for each file, in their order.
TEST(ListsVerdict, FilesAgainstListsAreDecidedEachOnItsOwn) {
    TempDir dir;
    // changed.iso holds "abd" but its list line carries the SHA-256 of "abc"; alone.iso is in no
    // list.
    const std::string good = dir.write("good.iso", "abc"), changed = dir.write("changed.iso", "abd");
    const std::string alone = dir.write("alone.iso", "abc");
    const std::string list = dir.write(
        "SHA256SUMS", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad  good.iso\n"
                      "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad  changed.iso\n");
    const jiaoyan::ListsOutcome outcome =
        jiaoyan::checkListFiles({list}, {}, {}, 100, {good, changed, alone});
    const ListsVerdict verdict = jiaoyan::listsVerdict(outcome);
    ASSERT_EQ(verdict.kind, ListsVerdict::Kind::Files);
    ASSERT_EQ(verdict.files.size(), 3u);
    using Verdict = jiaoyan::FileDecision::Verdict;
    EXPECT_EQ(verdict.files[0].verdict, Verdict::Intact);
    EXPECT_EQ(verdict.files[1].verdict, Verdict::Mismatch);
    // disagreeing holds the indices of lists whose entries did not match; here the only list,
    // index 0.
    EXPECT_EQ(verdict.files[1].disagreeing, std::vector<std::size_t>{0});
    EXPECT_EQ(verdict.files[2].verdict, Verdict::NotNamed);
}

// The lines of both voices, exactly: each voice's rows said as under C, a reason made
// safe as a whole, a signature file named when a list has several.
TEST(SignatureLines, ExactLinesOfBothVoices) {
    using jiaoyan::SignatureVoice;
    // A short fingerprint replaces the 40-character key so the expected lines stay readable.
    Signature good = signatureOf(Status::Good);
    good.fingerprint = "0123ABCD";
    Signature keyless = signatureOf(Status::UnknownKey);
    // Without a signer's name, the unknown key is named only by its fingerprint.
    keyless.signer.clear();
    keyless.fingerprint = "0123ABCD";
    Signature bad = signatureOf(Status::Bad);
    bad.reason = jiaoyan::Phrase::row("{file}: {reason}", {{"file", jiaoyan::Phrase::verbatim("a\\b")},
                                                           {"reason", jiaoyan::Phrase::verbatim("c\nd")}});
    Signature other = signatureOf(Status::Bad);
    // A second signature file; with two, each line is led by its file's name.
    other.file = "SHA256SUMS.asc";
    const struct {
        const char* what;
        ListSignature signature;
        std::vector<std::string> terminal, window;
    } cases[] = {
        {"unsigned", signatureWith({}), {"not signed"}, {"清单没有签名：无法确认清单本身是否真实"}},
        {"malformed",
         signatureWith({}, ListSignature::Form::Malformed),
         {"not a well-formed signed list"},
         {"清单不是格式完好的签名清单：签名之外另有内容，不予校验!"}},
        {"good",
         signatureWith({good}),
         {"good signature by Tester <tester@example.invalid>, key 0123ABCD (validity: full)"},
         {"签名有效：由 Tester <tester@example.invalid>，密钥指纹 0123ABCD 签名（GnuPG "
          "认定此密钥的有效性：完全）"}},
        {"a key not in the keyring",
         signatureWith({keyless}),
         {"signed by a key not in the keyring: 0123ABCD"},
         {"清单的签名密钥不在钥匙环中（0123ABCD）：无法确认清单本身是否真实"}},
        {"bad, for a reason with a backslash and a line break",
         signatureWith({bad}),
         {"BAD signature (a\\\\b: c\\nd): the list may have been tampered with"},
         {"签名无效：清单可能被篡改过!"}},
        {"two signature files",
         signatureWith({signatureOf(Status::Good), other}),
         {"SHA256SUMS.gpg: good signature by Tester <tester@example.invalid>, key " + kPublisher +
              " (validity: full)",
          "SHA256SUMS.asc: BAD signature: the list may have been tampered with"},
         {"签名文件 SHA256SUMS.gpg：签名有效：由 Tester <tester@example.invalid>，密钥指纹 " + kPublisher +
              " 签名（GnuPG 认定此密钥的有效性：完全）",
          "签名文件 SHA256SUMS.asc：签名无效：清单可能被篡改过!"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const SignatureVoice voice : {SignatureVoice::Terminal, SignatureVoice::Window}) {
            std::vector<std::string> plain, shown;
            for (const jiaoyan::Phrase& line : jiaoyan::signatureLines(c.signature, voice)) {
                plain.push_back(line.plain());
                // plain is the text as such and shown is what is displayed; under the C locale the
                // two must be equal.
                shown.push_back(line.shown());
            }
            EXPECT_EQ(plain, voice == SignatureVoice::Terminal ? c.terminal : c.window);
            EXPECT_EQ(shown, plain) << "the test runs under C";
        }
    }
}

} // namespace

#include "KnownValueRun.h"
#include "PastedCases.h"
#include "PastedValue.h"

namespace jiaoyan {

// gtest finds this by argument-dependent lookup because it sits in DigestPlan's namespace, and
// uses it to print a plan when EXPECT_EQ fails, as "first: …" then " second: …" with names in the
// algorithm table's order.
void PrintTo(const DigestPlan& plan, std::ostream* os) {
    for (const DigestSet* set : {&plan.first, &plan.second}) {
        *os << (set == &plan.first ? "first:" : " second:");
        for (const Algorithm& a : kAlgorithms)
            if (set->has(a.kind))
                *os << " " << a.name;
    }
}

} // namespace jiaoyan

namespace {

// The digests of "abc" in the order of the algorithm table.
FileDigests abcDigests() {
    // Thirteen digests of "abc", each at its algorithm's position in the table; the sixteen-digit
    // string sits at the position after SM3. madeOnly indexes it by DigestKind, so the order must
    // stay the table's.
    return {pasted::md2,      pasted::md5,      pasted::sha1,   pasted::sha256, pasted::sha512,
            "352441C2",       pasted::blake2b,  pasted::sha3_256, pasted::sha3_512, pasted::sm3,
            "44bc2cf5ad770999", pasted::xxh3,   pasted::xxh128};
}

// Of `all`, only the digests in `made` (and the window's six when `six`).
FileDigests madeOnly(const FileDigests& all, DigestSet made, bool six) {
    // Unmade digests are empty strings. Example: made {Sm3} with six false keeps only SM3's entry;
    // with six true the first kDigestCount entries are kept too.
    FileDigests list(kAlgorithmCount);
    for (std::size_t i = 0; i < kAlgorithmCount; ++i)
        if (made.has(static_cast<DigestKind>(i)) || (six && i < kDigestCount))
            list[i] = all[i];
    return list;
}

// The same decision: what decided it, and the same note, row for row with the same fields.
void expectSameDecision(const KnownValueCheck& check, const KnownValueCheck& expected) {
    // Compares the decision's fields and its note row by row; a note row that is not a Phrase
    // fails at once.
    EXPECT_EQ(check.finding, expected.finding);
    EXPECT_EQ(check.algorithm, expected.algorithm);
    EXPECT_EQ(check.line, expected.line);
    EXPECT_EQ(check.digits, expected.digits);
    EXPECT_EQ(check.at, expected.at);
    ASSERT_EQ(check.note.size(), expected.note.size());
    for (std::size_t i = 0; i < check.note.size(); ++i) {
        const Phrase* row = std::get_if<Phrase>(&check.note[i]);
        const Phrase* expectedRow = std::get_if<Phrase>(&expected.note[i]);
        ASSERT_TRUE(row && expectedRow) << "no signature in these notes";
        EXPECT_TRUE(*row == *expectedRow) << row->plain() << " / " << expectedRow->plain();
    }
}

// What each read of a check makes, for the window (with its six) and the command
// line (with nothing), and that following the plan gives the verdict and note that
// every digest made at once would give.
TEST(KnownValuePlan, TheFirstReadMakesTheLikelyDigestAndAMismatchTheOthersOfItsLength) {
    using K = DigestKind;
    // An SM3 tagged line and an untagged 64-digit line, both naming abc.txt.
    const std::string sha512Sm3 = "SM3 (abc.txt) = " + pasted::sm3 + "\n" + pasted::sha256 + "  abc.txt\n";
    const struct Case {
        const char* what;
        std::string text;
        K selected;
        Selection how;
        DigestSet first, second;
        bool passes;
        // A 64-digit bare value gets SHA-256 first and SHA3-256 with SM3 on a mismatch; 128 digits
        // get BLAKE2b only, never SHA3-512; 32 or 16 digits get nothing more. A tag adds its own
        // algorithm to the first read, and a named selection has no fallback.
        bool secondRead; // on the command line, the first read's mismatch was undone by the second
    } cases[] = {
        {"a bare SHA-256", pasted::sha256, K::Sha256, Selection::Chosen, {K::Sha256}, {K::Sha3_256, K::Sm3}, true, false},
        {"a bare SM3", pasted::sm3, K::Sha256, Selection::Chosen, {K::Sha256}, {K::Sha3_256, K::Sm3}, true, true},
        {"a bare SM3, SHA256 named", pasted::sm3, K::Sha256, Selection::Named, {K::Sha256}, {}, false, false},
        {"a bare SHA-256, SHA256 named", pasted::sha256, K::Sha256, Selection::Named, {K::Sha256}, {}, true, false},
        {"a bare BLAKE2b", pasted::blake2b, K::Sha512, Selection::Chosen, {K::Sha512}, {K::Blake2b}, true, true},
        {"a bare SHA3-512 is tried by no length", pasted::sha3_512, K::Sha512, Selection::Chosen, {K::Sha512},
         {K::Blake2b}, false, false},
        {"32 digits: MD5 alone, never MD2 or XXH128", pasted::xxh128, K::Md5, Selection::Chosen, {K::Md5}, {}, false,
         false},
        {"16 digits are no value of a selected length", pasted::xxh3, K::Md5, Selection::Chosen, {K::Md5}, {}, false,
         false},
        {"a tag: its algorithm, no fallback", "SM3 (abc.txt) = " + pasted::sha3_256, K::Md5, Selection::Chosen,
         {K::Md5, K::Sm3}, {}, false, false},
        {"a BLAKE2b tag", "BLAKE2b (abc.txt) = " + pasted::blake2b, K::Md5, Selection::Chosen, {K::Md5, K::Blake2b}, {},
         true, false},
        {"a line for the file and an SM3 line of its name", sha512Sm3, K::Sha256, Selection::Chosen,
         {K::Sha256, K::Sm3}, {K::Sha3_256}, true, false},
        {"an untagged SM3 line beside the file's MD5 line",
         pasted::md5 + "  abc.txt\n" + pasted::sm3 + "  abc.txt\n", K::Md5, Selection::Chosen, {K::Md5, K::Sha256},
         {K::Sha3_256, K::Sm3}, true, true},
        {"an untagged MD5 line beside the file's SHA-256 line: XXH128 too",
         "SHA256 (abc.txt) = " + pasted::sha256 + "\n" + pasted::xxh128 + "  abc.txt\n", K::Sha256, Selection::Chosen,
         {K::Sha256, K::Md5}, {K::Xxh128}, true, true},
        {"SM3 named, an SHA-256 line of its name", "SM3(abc.txt)= " + pasted::sm3 + "\n" + pasted::sha256 + " abc.txt",
         K::Sm3, Selection::Named, {K::Sm3}, {K::Sha256, K::Sha3_256}, true, true},
        {"16 digits beside the file's line: both xxHash ones first",
         pasted::sha256 + "  abc.txt\n" + pasted::xxh3 + "  abc.txt\n", K::Sha256, Selection::Chosen,
         {K::Sha256, K::Xxh64, K::Xxh3}, {K::Sha3_256, K::Sm3}, true, false},
        {"a b2sum list without the file", pasted::otherBlake2b + "  one.iso\n" + pasted::blake2b + "  renamed.txt\n",
         K::Sha512, Selection::Chosen, {K::Sha512}, {K::Blake2b}, true, true},
        {"words", "checksum please", K::Md5, Selection::Chosen, {K::Md5}, {}, false, false},
    };
    const FileDigests all = abcDigests();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The pasted text is parsed once and the same value feeds the plan and every check.
        const PastedValue value = readPastedValue(c.text);
        const DigestPlan plan = digestPlanFor(value, c.selected, "abc.txt", c.how);
        EXPECT_EQ(plan, (DigestPlan{c.first, c.second}));
        // The reference decision, with every digest of the file available at once.
        const KnownValueCheck whole = checkPastedValue(all, c.selected, value, "abc.txt", c.how);
        EXPECT_EQ(whole.verdict == Verdict::Match, c.passes);
        // six true stands for the window, which already holds its six; false for the command line,
        // which holds only what the plan reads.
        for (const bool six : {true, false}) {
            KnownValueCheck check = checkPastedValue(madeOnly(all, plan.first, six), c.selected, value, "abc.txt", c.how);
            // On the command line a first-read mismatch that turns into a pass must happen exactly
            // where the case says a second read undoes it.
            if (!six) {
                EXPECT_EQ(check.verdict == Verdict::Mismatch && c.passes, c.secondRead);
            }
            // The second read adds the plan's second set to what the first made, and the check
            // runs again on the larger list.
            if (check.verdict == Verdict::Mismatch)
                check = checkPastedValue(madeOnly(all, plan.first.with(plan.second), six), c.selected, value,
                                         "abc.txt", c.how);
            EXPECT_EQ(check.verdict, whole.verdict) << six;
            // Following the plan must give not only the same verdict as the reference but the same
            // finding, algorithm, line, digits, position and note.
            expectSameDecision(check, whole);
        }
    }
}

// The run reads what the plan calls for and no more: the window, holding its six,
// reads only beyond them and notes every read as a further one; the command line
// reads the file first, in one read when it cannot be read twice, and a value that
// names no algorithm, or whose signature is refused, is compared with nothing.
TEST(KnownValueRun, ReadsWhatThePlanCallsForAndNotesTheFurtherReads) {
    using K = DigestKind;
    using F = KnownValueCheck::Finding;
    const FileDigests all = abcDigests();
    // The window's six digests of "abc", in table order.
    const FileDigests six(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(kDigestCount));
    const std::string blake2bLine = "BLAKE2b (abc.txt) = " + pasted::blake2b;
    const struct Case {
        const char* what;
        std::string text;
        std::optional<K> selected;
        bool window, standIn, rereadable;
        std::vector<DigestSet> reads;
        Verdict verdict;
        F finding;
        std::optional<K> algorithm;
        std::size_t noteParts;
    } cases[] = {
        {"window: a bare SM3",
         pasted::sm3,
         K::Sha256,
         true,
         false,
         true,
         {{K::Sha3_256, K::Sm3}},
         Verdict::Match,
         F::Same,
         K::Sm3,
         2},
        {"window: a bare SHA-256",
         pasted::sha256,
         K::Sha256,
         true,
         false,
         true,
         {},
         Verdict::Match,
         F::Same,
         K::Sha256,
         0},
        {"window: a BLAKE2b line",
         blake2bLine,
         K::Md5,
         true,
         false,
         true,
         {{K::Blake2b}},
         Verdict::Match,
         F::Same,
         K::Blake2b,
         2},
        {"command line: a bare SM3",
         pasted::sm3,
         K::Sha256,
         false,
         false,
         true,
         {{K::Sha256}, {K::Sha3_256, K::Sm3}},
         Verdict::Match,
         F::Same,
         K::Sm3,
         2},
        {"command line: a bare SM3 from a pipe",
         pasted::sm3,
         K::Sha256,
         false,
         false,
         false,
         {{K::Sha256, K::Sha3_256, K::Sm3}},
         Verdict::Match,
         F::Same,
         K::Sm3,
         1},
        {"command line: a BLAKE2b line, MD5 standing in",
         blake2bLine,
         K::Md5,
         false,
         true,
         true,
         {{K::Blake2b}},
         Verdict::Match,
         F::Same,
         K::Blake2b,
         1},
        {"command line: a wrong SHA-1",
         pasted::sha1.substr(0, 39) + "e",
         K::Sha1,
         false,
         false,
         true,
         {{K::Sha1}},
         Verdict::Mismatch,
         F::DiffersAt,
         K::Sha1,
         1},
        {"command line: no algorithm",
         "checksum please",
         std::nullopt,
         false,
         false,
         true,
         {},
         Verdict::Mismatch,
         F::NoAlgorithm,
         std::nullopt,
         1},
        {"command line: no algorithm, from a pipe",
         "checksum please",
         std::nullopt,
         false,
         false,
         false,
         {{}},
         Verdict::Mismatch,
         F::NoAlgorithm,
         std::nullopt,
         1},
        {"command line: a signed list not yet checked",
         "-----BEGIN PGP SIGNED MESSAGE-----\nHash: SHA256\n\n" + pasted::sha256 + "  abc.txt\n",
         K::Sha256,
         false,
         false,
         true,
         {},
         Verdict::Mismatch,
         F::SignatureRefused,
         std::nullopt,
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KnownValueQuestion question;
        question.pasted = readPastedValue(c.text);
        question.selected = c.selected;
        question.standIn = c.standIn;
        question.rereadable = c.rereadable;
        question.fileName = "abc.txt";
        // Only the window's question holds the six beforehand.
        if (c.window)
            question.made = six;
        std::vector<DigestSet> reads;
        // Stands in for reading the file: records each set asked for and returns exactly those
        // digests of "abc", with nothing else made.
        const auto check = runKnownValueCheck(question, [&](DigestSet digests) -> std::optional<FileDigests> {
            reads.push_back(digests);
            return madeOnly(all, digests, false);
        });
        ASSERT_TRUE(check.has_value());
        EXPECT_EQ(reads, c.reads);
        EXPECT_EQ(check->verdict, c.verdict);
        EXPECT_EQ(check->finding, c.finding);
        EXPECT_EQ(check->algorithm, c.algorithm);
        // The count of the note's parts, not their text.
        EXPECT_EQ(check->note.size(), c.noteParts);
    }
}

// A read that ends the run (a cancel, or a failure its caller has said) leaves no verdict.
TEST(KnownValueRun, AReadThatEndsTheRunLeavesNoVerdict) {
    KnownValueQuestion question;
    question.pasted = readPastedValue(pasted::sm3);
    question.selected = DigestKind::Sha256;
    question.fileName = "abc.txt";
    int reads = 0;
    // A reader that ends the run: returning nothing stops it after its first read, with no
    // verdict.
    const auto ended = [&](DigestSet) -> std::optional<FileDigests> {
        ++reads;
        return std::nullopt;
    };
    EXPECT_FALSE(runKnownValueCheck(question, ended).has_value());
    EXPECT_EQ(reads, 1);
}

// A further read of a file that changed since its report makes nothing: a line
// naming the file in that algorithm was never checked and undoes the match.
TEST(KnownValuePlan, ALineWhoseDigestWasNotMadeUndoesAMatch) {
    // A right SHA-256 line and a wrong SHA3-256 line, both naming abc.txt.
    const PastedValue value =
        readPastedValue("SHA256 (abc.txt) = " + pasted::sha256 + "\nSHA3-256 (abc.txt) = " + pasted::otherSha256);
    // Only the window's six are made, so SHA3-256 is missing; the test expects a mismatch both
    // here and when every digest is made.
    const FileDigests sixOnly = madeOnly(abcDigests(), {}, true);
    EXPECT_EQ(checkPastedValue(sixOnly, DigestKind::Sha256, value, "abc.txt").verdict, Verdict::Mismatch);
    EXPECT_EQ(checkPastedValue(abcDigests(), DigestKind::Sha256, value, "abc.txt").verdict, Verdict::Mismatch);
}

} // namespace
