// Checksum lists made from reports, beside the peers' own output on the same real
// files run from the list's folder; saved safely, and signed with a real key that
// gpgv accepts.
#include "CommandOutput.h"
#include "FileReport.h"
#include "ListNames.h"
#include "ListOwnFiles.h"
#include "ListSaving.h"
#include "ListSignature.h"
#include "ListWriting.h"
#include "PendingFile.h"
#include "ReportedFiles.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/stat.h>

using namespace jiaoyan;
namespace fs = std::filesystem;

namespace {

// The peer's whole output, run in `dir`, its last line feed kept.
std::string peer(const std::string& dir, const std::string& command) {
    // The trailing `echo x` runs whatever the peer's status (`;`, not `&&`) and puts a character
    // after the peer's last line feed, so that feed survives commandOutput. withoutMarker takes
    // the x off again. Callers pass "--" before the names, so a name such as "-dash" is never read
    // as an option.
    return commandOutput("cd " + shellQuoted(dir) + " && " + command + "; echo x") + "";
}

// Drops exactly one last character, so it expects a string that came from peer and ends in the
// marker.
std::string withoutMarker(std::string out) {
    out.erase(out.size() - 1); // the "x" that keeps the last line feed
    return out;
}

// Fills only the list's path and bytes. Signing, the GnuPG home and the local user keep their
// defaults until a test sets them on the returned value.
ListSave saveOf(std::string listPath, std::string bytes) {
    ListSave save;
    save.listPath = std::move(listPath);
    save.bytes = std::move(bytes);
    return save;
}

// Reads the whole file as bytes. A file that cannot be opened reads as an empty string, which the
// failure tests compare against.
std::string contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Adds the path whatever makeFileReport makes of it. A folder or a missing file goes in too, with
// no digests, so the list maker meets it and counts it as unread rather than never seeing it.
void report(ReportedFiles& files, const std::string& path) {
    DigestJob job;
    job.digests = DigestSet::report();
    files.add(path, makeFileReport(path, job).digests);
}

// A folder with subfolders and awkward names, and a file beside it outside.
struct Tree {
    // Declared before `top`, so the temporary folder exists before `top` is built from its path.
    TempDir dir;
    std::string top = dir / "top";
    // Each awkward case gets its own name: a subfolder, a space, a backslash, a line feed, a
    // carriage return, CJK text, a leading dash and bytes that are not UTF-8. The file at index i
    // holds 1000*i+7 copies of 'a'+i, so "a.txt" is 7 'a's and "sub/b c.bin" is 1007 'b's, and no
    // two contents match. "sub/deeper/empty" is the one empty file.
    std::vector<std::string> names{"a.txt",       "sub/b c.bin", "sub/deeper/empty",
                                   "back\\slash", "line\nbreak", "cr\rname",
                                   "中文 名.iso", "-dash",       "not utf-8 \xC3\x28\xFF.bin"};
    Tree() {
        // The subfolders must exist before the writes below, since three of the names lie under
        // sub/.
        fs::create_directories(top + "/sub/deeper");
        for (std::size_t i = 0; i < names.size(); ++i)
            dir.write("top/" + names[i],
                      names[i] == "sub/deeper/empty" ? "" : std::string(1000 * i + 7, char('a' + i)));
        // Sits one level above `top`, so a list in `top` must name it "../outside.dat".
        dir.write("outside.dat", "outside");
    }
    // Each name is shell-quoted and given in the same order as reported(), so the peer's lines and
    // the list's lines come out in the same order.
    std::string peerArgs() const {
        std::string args;
        for (const std::string& n : names)
            args += " " + shellQuoted(n);
        return args + " ../outside.dat";
    }
    // Reports the nine names, then the outside file, matching the order of peerArgs().
    ReportedFiles reported() const {
        ReportedFiles files;
        for (const std::string& n : names)
            report(files, top + "/" + n);
        report(files, dir / "outside.dat");
        return files;
    }
};

} // namespace

// One report set and several list names. The format of each list comes from its name alone, and
// each list sits in `top`, so its lines must equal the peer's output when the peer runs from
// `top`.
TEST(ListMaking, EqualsThePeersOutputFromTheListsFolder) {
    const Tree tree;
    const ReportedFiles files = tree.reported();
    struct Case {
        const char* listName;
        const char* peerTool;
    } cases[] = {{"SHA256SUMS", "sha256sum"},    {"SHA512SUMS", "sha512sum"},     {"SHA1SUMS", "sha1sum"},
                 {"MD5SUMS", "md5sum"},          {"release.sha256", "sha256sum"}, {"x.MD5", "md5sum"},
                 {"checksums.txt", "sha256sum"}, {"sha512sums.txt", "sha512sum"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.listName);
        const std::string list = tree.top + "/" + c.listName;
        // The list's own path is passed so that names are made relative to its folder and its own
        // files can be left out.
        const MadeList made = makeList(files, list, listFormatOfName(c.listName));
        EXPECT_EQ(made.bytes,
                  withoutMarker(peer(tree.top, std::string(c.peerTool) + " --" + tree.peerArgs())));
        // Ten lines: the nine names under `top` plus ../outside.dat.
        EXPECT_EQ(made.written, tree.names.size() + 1);
        EXPECT_EQ(made.leftOut(), 0u);
        // And the peer accepts it from there.
        std::ofstream(list, std::ios::binary) << made.bytes;
        // `echo $?` turns the peer's check status into the output, so "0" means every line
        // verified from the list's folder.
        EXPECT_EQ(commandOutput("cd " + shellQuoted(tree.top) + " && " + c.peerTool + " -c --quiet " +
                                shellQuoted(c.listName) + " >/dev/null 2>&1; echo $?"),
                  "0");
        // Removed so each case starts with only the tree's own files in `top`.
        fs::remove(list);
    }
}

TEST(ListMaking, TaggedLinesEqualThePeers) {
    const Tree tree;
    // The name gives SHA-256 in coreutils style; only the style is switched to tagged, so the kind
    // still comes from the name.
    ListFormat tagged = listFormatOfName("SHA256SUMS");
    tagged.style = ListStyle::Tagged;
    EXPECT_EQ(makeList(tree.reported(), tree.top + "/SHA256SUMS", tagged).bytes,
              withoutMarker(peer(tree.top, "sha256sum --tag --" + tree.peerArgs())));
}

// rhash writes SFV with comment lines of its own first; its file lines are the list's.
TEST(ListMaking, SfvOfCrc32sEqualsRhashsLines) {
    TempDir dir;
    dir.write("empty", "");
    dir.write("some file", "123456789");
    dir.write("back\\slash", "x");
    dir.write("line\nbreak", "y");
    ReportedFiles files;
    for (const char* name : {"empty", "some file", "back\\slash", "line\nbreak"})
        report(files, dir / name);
    const MadeList made = makeList(files, dir / "files.sfv", listFormatOfName("files.sfv"));
    // rhash takes a backslash for a folder's: that line is compared apart.
    EXPECT_EQ(made.bytes, withoutMarker(peer(dir.path(), "rhash --sfv empty 'some file' | grep -v '^;'")) +
                              "back\\slash 8CDC1683\n");
    EXPECT_NE(made.bytes.find("empty 00000000\n"), std::string::npos);
    EXPECT_NE(made.bytes.find("some file CBF43926\n"), std::string::npos);
    // This is the line-break file, left out as unnamable rather than written.
    EXPECT_EQ(made.unnamable, 1u); // an SFV line cannot hold a line break
}

TEST(ListMaking, NamesSayTheKindOrAreRefused) {
    struct Case {
        const char* name;
        DigestKind kind;
        ListStyle style;
        std::optional<DigestKind> refused;
    } cases[] = {
        {"SHA256SUMS", DigestKind::Sha256, ListStyle::Coreutils, {}},
        {"sha256sums", DigestKind::Sha256, ListStyle::Coreutils, {}},
        {"SHA512SUMS", DigestKind::Sha512, ListStyle::Coreutils, {}},
        {"SHA1SUMS", DigestKind::Sha1, ListStyle::Coreutils, {}},
        {"MD5SUMS", DigestKind::Md5, ListStyle::Coreutils, {}},
        {"MD5SUMS.txt", DigestKind::Md5, ListStyle::Coreutils, {}},
        {"file.iso.sha256", DigestKind::Sha256, ListStyle::Coreutils, {}},
        {"file.iso.SHA512", DigestKind::Sha512, ListStyle::Coreutils, {}},
        {"file.iso.sha1", DigestKind::Sha1, ListStyle::Coreutils, {}},
        {"file.iso.md5", DigestKind::Md5, ListStyle::Coreutils, {}},
        {"MD5SUMS.sha256", DigestKind::Sha256, ListStyle::Coreutils, {}}, // an ending says more than a start
        {"disc.sfv", DigestKind::Crc32, ListStyle::Sfv, {}},
        {"DISC.SFV", DigestKind::Crc32, ListStyle::Sfv, {}},
        {"checksums.txt", DigestKind::Sha256, ListStyle::Coreutils, {}},
        {"list", DigestKind::Sha256, ListStyle::Coreutils, {}},
        {"b2sums.txt", DigestKind::Sha256, ListStyle::Coreutils, DigestKind::Blake2b},
        {"B2SUMS", DigestKind::Sha256, ListStyle::Coreutils, DigestKind::Blake2b},
        {"file.b2", DigestKind::Sha256, ListStyle::Coreutils, DigestKind::Blake2b},
        {"file.xxh64", DigestKind::Sha256, ListStyle::Coreutils, DigestKind::Xxh64},
        {"file.xxh128", DigestKind::Sha256, ListStyle::Coreutils, DigestKind::Xxh128},
        {"SHA256SUMS.xxh3", DigestKind::Sha256, ListStyle::Coreutils, DigestKind::Xxh3},
        {"SHA3-256SUMS", DigestKind::Sha256, ListStyle::Coreutils, DigestKind::Sha3_256},
        {"x.sm3", DigestKind::Sha256, ListStyle::Coreutils, DigestKind::Sm3},
        {"MD2SUMS", DigestKind::Sha256, ListStyle::Coreutils, DigestKind::Md2},
    };
    // A refused name's kind and style are not compared, so the Sha256/Coreutils written in refused
    // cases carries no meaning. Names that say no kind, such as "list", fall back to SHA-256 in
    // coreutils style.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ListFormat format = listFormatOfName(c.name);
        EXPECT_EQ(format.refused, c.refused);
        if (!c.refused) {
            EXPECT_EQ(format.kind, c.kind);
            EXPECT_EQ(format.style, c.style);
        }
    }
}

TEST(ListMaking, LeavesOutWhatWasNotReadAndTheListsOwnFiles) {
    TempDir dir;
    dir.write("a", "a");
    dir.write("SHA256SUMS", "old list\n");
    dir.write("SHA256SUMS.asc", "old signature\n");
    dir.write("SHA256SUMS.gpg", "old signature\n");
    dir.write("z", "z");
    fs::create_directory(dir / "folder");
    fs::create_directory_symlink(dir.path(), dir / "again");
    ReportedFiles files;
    // Seven paths are reported: two plain files, the list, one signature, a folder, a missing
    // path, and the other signature reached through a link to the same folder.
    for (const std::string& p : {dir / "a", dir / "SHA256SUMS", dir / "SHA256SUMS.asc", dir / "folder",
                                 dir / "missing", dir / "again/SHA256SUMS.gpg", dir / "z"})
        report(files, p);
    files.add(dir / "unreadable", {}); // a report with no digests
    // Counts worked from the cases: written are a and z (2). Unread are the folder, the missing
    // path and the report with no digests (3). The list's own files are SHA256SUMS, SHA256SUMS.asc
    // and again/SHA256SUMS.gpg (3). leftOut is 3 + 3 = 6.
    const MadeList made = makeList(files, dir / "SHA256SUMS", listFormatOfName("SHA256SUMS"));
    // The old SHA256SUMS on disk holds "old list", yet it never reaches the list's bytes.
    EXPECT_EQ(made.bytes, withoutMarker(peer(dir.path(), "sha256sum a z")));
    EXPECT_EQ(made.written, 2u);
    EXPECT_EQ(made.unread, 3u);
    EXPECT_EQ(made.ownFiles, 3u); // the linked folder's SHA256SUMS.gpg is the same file
    EXPECT_EQ(made.leftOut(), 6u);
}

// The list being written and its signatures are left out however a file reaches them:
// by their path, by a signature's name beside the list, there or not, and as the same
// file under another name (a hard link) or through a linked folder.
TEST(ListMaking, TheListsOwnFilesByPathNameAndIdentity) {
    TempDir dir;
    dir.write("SHA256SUMS", "old list\n");
    dir.write("SHA256SUMS.sig", "old signature\n");
    dir.write("other", "other");
    // A hard link shares the list's inode, so only a check of file identity can catch it under its
    // other name.
    fs::create_hard_link(dir / "SHA256SUMS", dir / "hard link");
    // "again" points at dir itself, so again/SHA256SUMS.sig is the list's signature by another
    // path.
    fs::create_directory_symlink(dir.path(), dir / "again");
    // A linked folder whose parent holds another list of the same name.
    TempDir elsewhere;
    elsewhere.write("SHA256SUMS", "another list\n");
    fs::create_directory(elsewhere / "sub");
    // "link" points into `elsewhere`, so "link/.." resolves to `elsewhere`, whose SHA256SUMS is a
    // different file even though the words spell dir/SHA256SUMS.
    fs::create_directory_symlink(elsewhere / "sub", dir / "link");
    // Built once for the list's path; every case below asks the same object.
    const ListOwnFiles own(dir / "SHA256SUMS");
    const struct Case {
        std::string path;
        bool held;
    } cases[] = {
        {dir / "SHA256SUMS", true},
        {dir / "./sub/../SHA256SUMS", true},
        {dir / "SHA256SUMS.sig", true},
        {dir / "SHA256SUMS.ASC", true}, // not there (yet): a save would make it stale
        {dir / "hard link", true},
        {dir / "again/SHA256SUMS.sig", true},
        {dir / "other", false},
        {dir / "SHA256SUMS.txt", false},
        {dir / "link/../SHA256SUMS", false}, // the other folder's list, whatever its words say
        {"-", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(own.holds(c.path), c.held);
    }
    // An empty list path holds nothing, not even a file of the list's name.
    EXPECT_FALSE(ListOwnFiles("").holds(dir / "SHA256SUMS"));
}

// What a file's name says of it as a list, one question of the names table a column.
TEST(ListNames, WhatANameSays) {
    // Each field is one question about a name. toolsList is the kind whose own tool writes lists
    // of that name, and it also decides listToolOfName below.
    const struct Case {
        const char* name;
        bool namedAsList;
        bool releaseList;
        std::optional<DigestKind> toolsList; // the kind whose tool's lists it is named as
        bool sfv;
        std::optional<DigestKind> warned;
    } cases[] = {
        {"SHA256SUMS", true, true, {}, false, DigestKind::Sha256},
        {"sha1sums.txt", false, false, {}, false, DigestKind::Sha1},
        {"SHA-512SUMS", true, true, {}, false, DigestKind::Sha512},
        {"CHECKSUMS.txt", true, true, {}, false, {}},
        {"app_1.0_checksums.txt", true, true, {}, false, {}},
        {"app-CHECKSUM", true, true, {}, false, {}},
        {"app.iso.sha256", true, false, {}, false, {}},
        {"app.iso.SHA1SUM", true, false, {}, false, {}},
        {"app.iso.sha3-256", false, false, {}, false, {}},
        {"B2SUMS.txt", true, true, DigestKind::Blake2b, false, {}},
        {"b2sums.xxh64", true, true, DigestKind::Xxh64, false, {}}, // an ending says more than a start
        {"app.iso.XXH128", true, false, DigestKind::Xxh128, false, {}},
        {"disc.SFV", true, true, {}, true, {}},
        {"notes.txt", false, false, {}, false, {}},
        {"SHA256SUMS.asc", false, false, {}, false, DigestKind::Sha256},
    };
    // Shown by the cases: "sha1sums.txt" and "SHA256SUMS.asc" are not named as lists, yet still
    // warn of their kind.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(namedAsList(c.name), c.namedAsList);
        EXPECT_EQ(namedAsReleaseList(c.name), c.releaseList);
        EXPECT_EQ(algorithmOfListName(c.name), c.toolsList);
        // A name with no tool's kind falls back to the coreutils tool. Otherwise the tool is the
        // one the kind's algorithm entry names.
        EXPECT_EQ(listToolOfName(c.name), c.toolsList ? algorithmOf(*c.toolsList).tool : ListTool::Coreutils);
        EXPECT_EQ(namedAsSfv(c.name), c.sfv);
        EXPECT_EQ(warnedAlgorithmOfName(c.name), c.warned);
    }
}

// The endings after a file's name that make the name its own list's, and the kind each gives.
TEST(ListNames, OwnListEndings) {
    // An ending counts only as one dot followed by a known word. ".tar.sha256" has two dots,
    // "sha256" has none and "." has no word, so none of the three counts. ".sfv" counts but gives
    // no kind.
    const struct Case {
        const char* ending;
        bool own;
        std::optional<DigestKind> kind;
    } cases[] = {
        {".sha256", true, DigestKind::Sha256},
        {".SHA512SUM", true, DigestKind::Sha512},
        {".sha3-256sums", true, DigestKind::Sha3_256},
        {".sha-1", true, DigestKind::Sha1},
        {".b2", true, DigestKind::Blake2b},
        {".blake2b", true, DigestKind::Blake2b},
        {".xxh3", true, DigestKind::Xxh3},
        {".sfv", true, {}},
        {".md2", false, {}},
        {".tar.sha256", false, {}},
        {"sha256", false, {}},
        {".", false, {}},
    };
    // ".md2" gives neither an ending nor a kind, while the hash-named endings give their kind
    // whatever their case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ending);
        EXPECT_EQ(isOwnListEnding(c.ending), c.own);
        EXPECT_EQ(algorithmOfOwnListEnding(c.ending), c.kind);
    }
    // Of lines of a length, the kind a tool's list name gives them.
    EXPECT_EQ(algorithmOfListName("B2SUMS", 128), DigestKind::Blake2b);
    EXPECT_EQ(algorithmOfListName("B2SUMS", 64), std::nullopt);
    EXPECT_EQ(algorithmOfListName("x.xxh3", 16), DigestKind::Xxh3);
    EXPECT_EQ(algorithmOfListName("x.xxh64", 16), DigestKind::Xxh64);
}

// Names are worked out part by part, not by text prefix. "/a/bc/d" from "/a/b" climbs to
// "../bc/d", not "c/d". A doubled slash, a "." and a trailing slash on the folder change nothing,
// and "/a/b/../x" first becomes "/a/x" and then "../x".
TEST(ListMaking, NamesFromTheListsFolder) {
    struct Case {
        const char* path;
        const char* folder;
        const char* name;
    } cases[] = {
        {"/a/b/c", "/a/b", "c"},       {"/a/b/c/d", "/a/b", "c/d"},   {"/a/x", "/a/b", "../x"},
        {"/y/z", "/a/b", "../../y/z"}, {"/a/b/./c", "/a/b/", "c"},    {"/etc/x", "/", "etc/x"},
        {"/a//b/c", "/a/b", "c"},      {"/a/b/../x", "/a/b", "../x"}, {"/a/bc/d", "/a/b", "../bc/d"}};
    for (const Case& c : cases)
        EXPECT_EQ(nameFromFolder(c.path, c.folder), c.name) << c.path << " from " << c.folder;
}

// Only the paths matter, so the files are added with no digests. One file gives its parent folder,
// "/a/bc/x" with "/a/b/y" share only "/a", and no files give "".
TEST(ListMaking, TheFolderTheReportedFilesShare) {
    struct Case {
        std::vector<std::string> paths;
        const char* folder;
    } cases[] = {{{"/a/b/c"}, "/a/b"},
                 {{"/a/b/c", "/a/b/d/e"}, "/a/b"},
                 {{"/a/bc/x", "/a/b/y"}, "/a"}, // a shared start of a name is no shared folder
                 {{"/a/b/d/e", "/a/b/x"}, "/a/b"},
                 {{"/x/1", "/y/2"}, "/"},
                 {{}, ""}};
    for (const Case& c : cases) {
        ReportedFiles files;
        for (const std::string& p : c.paths)
            files.add(p, {});
        EXPECT_EQ(commonFolderOf(files), c.folder) << (c.paths.empty() ? "" : c.paths.back());
    }
}

TEST(ReportedFiles, KeepsTheReportsDigestsCompactly) {
    TempDir dir;
    ReportedFiles files;
    report(files, dir.write("f", "123456789"));
    report(files, dir.write("empty", ""));
    // Six texts that are not hex digests: the entry is stored, but read() says it was not read.
    FileDigests wrong(6, "zz");
    files.add("/nowhere", wrong);
    ASSERT_EQ(files.size(), 3u);
    EXPECT_TRUE(files.read(0));
    EXPECT_TRUE(files.read(1));
    EXPECT_FALSE(files.read(2)); // texts that are not digests are not believed
    DigestJob job;
    job.digests = DigestSet::report();
    // A second report of the same file, to check that the stored digests come back unchanged for
    // each kind.
    const FileDigests digests = makeFileReport(dir / "f", job).digests;
    for (DigestKind k :
         {DigestKind::Md5, DigestKind::Sha1, DigestKind::Sha256, DigestKind::Sha512, DigestKind::Crc32})
        EXPECT_EQ(files.digest(0, k), digests[indexOf(k)]);
    EXPECT_EQ(files.digest(0, DigestKind::Crc32), "CBF43926");
    EXPECT_EQ(files.digest(1, DigestKind::Crc32), "00000000");
    EXPECT_EQ(files.path(0), dir / "f");

    // The stated budget: 16 bytes, the path and 136 digest bytes a file, at most twice while growing.
    ReportedFiles many;
    const std::string path(100, 'p');
    for (int i = 0; i < 200000; ++i)
        many.add(path, digests);
    // 16 + 100 + 136 = 252 bytes a file; twice that for 200000 files is 100,800,000 bytes at most.
    EXPECT_LE(many.bytesHeld(), 2u * 200000u * (16 + 100 + 136));
    many.clear();
    // Below 64 bytes means the storage itself was freed, not just its size set to zero.
    EXPECT_LT(many.bytesHeld(), 64u); // given back, not only emptied
}

TEST(ListSaving, ReplacesTheListWholeAndLeavesNoTemporaryFile) {
    TempDir dir;
    dir.write("SHA256SUMS", "old\n");
    // The save replaces an existing list outright.
    const SavedList saved = saveList(saveOf(dir / "SHA256SUMS", "new list\n"));
    ASSERT_TRUE(saved.saved) << saved.error.plain();
    EXPECT_EQ(contents(dir / "SHA256SUMS"), "new list\n");
    // A single entry means no temporary file was left beside the list.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
    struct stat st {};
    ::stat((dir / "SHA256SUMS").c_str(), &st);
    // umask can only be read by setting it, so the old mask is put straight back. With a mask of
    // 022 the list must be 0644.
    const mode_t mask = ::umask(022);
    ::umask(mask);
    EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
}

TEST(ListSaving, AFolderThatCannotBeWrittenSaysSo) {
    TempDir dir;
    dir.write("not a folder", "x");
    // The parent is a regular file here, so no folder can hold the list; the error names the path.
    const SavedList saved = saveList(saveOf(dir / "not a folder/SHA256SUMS", "list\n"));
    EXPECT_FALSE(saved.saved);
    EXPECT_NE(saved.error.plain().find("not a folder"), std::string::npos) << saved.error.plain();
    // A missing folder gives the system's "No such file" text in the error.
    const SavedList missing = saveList(saveOf(dir / "gone/SHA256SUMS", "list\n"));
    EXPECT_FALSE(missing.saved);
    EXPECT_NE(missing.error.plain().find("No such file"), std::string::npos) << missing.error.plain();
}

TEST(ListSaving, APendingFileNotPutInPlaceIsRemoved) {
    TempDir dir;
    std::string temporary;
    {
        // Leaving this scope without the file being put in place must delete the temporary, and
        // the target is never created.
        PendingFile file(dir / "SHA256SUMS");
        ASSERT_TRUE(file.write("half"));
        temporary = file.path();
        EXPECT_TRUE(fs::exists(temporary));
        // The temporary lives in the target's own folder, so putting it in place is a rename
        // within that folder.
        EXPECT_EQ(fs::path(temporary).parent_path(), fs::path(dir.path()));
    }
    EXPECT_FALSE(fs::exists(temporary));
    EXPECT_FALSE(fs::exists(dir / "SHA256SUMS"));
}

TEST(ListSaving, StaleSignaturesAreThoseTheSaveDoesNotReplace) {
    TempDir dir;
    const std::string list = dir / "SHA256SUMS";
    // With no signature files present, nothing is stale.
    EXPECT_TRUE(staleSignatures(list, false).empty());
    dir.write("SHA256SUMS.gpg", "x");
    dir.write("SHA256SUMS.asc", "x");
    dir.write("SHA256SUMS.sign", "x");
    // The second argument is false: every existing signature is stale, in the order .gpg, .sign,
    // .asc, which the comparison depends on.
    EXPECT_EQ(staleSignatures(list, false),
              (std::vector<std::string>{list + ".gpg", list + ".sign", list + ".asc"}));
    // With true, .asc is no longer listed, since the save writes that file anew.
    EXPECT_EQ(staleSignatures(list, true), (std::vector<std::string>{list + ".gpg", list + ".sign"}));
}

namespace {

// A GnuPG home with one secret key and no passphrase, its public key exported for gpgv.
struct SigningHome {
    // Its permissions are set to 0700 before gpg uses it as a home.
    TempDir home;
    std::string fingerprint;
    // With false the home is left empty and `fingerprint` stays empty; the tests use that for the
    // "no secret key" cases.
    SigningHome(bool withKey = true) {
        ::chmod(home.path().c_str(), 0700);
        if (withKey) {
            gpg("--quick-gen-key 'Publisher <publisher@example.invalid>' ed25519 sign never");
            // A binary export, used as the keyring passed to gpgv.
            gpg("--output " + shellQuoted(home / "public.gpg") + " --export");
            // The fingerprint is field 10 of the first "fpr" record in gpg's colon listing.
            fingerprint = commandOutput(
                "gpg --homedir " + shellQuoted(home.path()) +
                " --with-colons --list-secret-keys 2>/dev/null | awk -F: '/^fpr/ {print $10; exit}'");
        }
    }
    // Ends the agents gpg started for this home, so none outlives the temporary folder.
    ~SigningHome() {
        std::system(
            ("gpgconf --homedir " + shellQuoted(home.path()) + " --kill all >/dev/null 2>&1").c_str());
    }
    // gpg's exit status is ignored here. A failed step shows up later as a missing key or a failed
    // check.
    void gpg(const std::string& args) {
        std::system(("gpg --homedir " + shellQuoted(home.path()) +
                     " --batch --pinentry-mode loopback --passphrase '' --quiet " + args + " >/dev/null 2>&1")
                        .c_str());
    }
    // `echo $?` makes gpgv's status the output, so only status 0 counts as accepted.
    bool gpgvAccepts(const std::string& signature, const std::string& list) {
        return commandOutput("gpgv --keyring " + shellQuoted(home / "public.gpg") + " " +
                             shellQuoted(signature) + " " + shellQuoted(list) +
                             " >/dev/null 2>&1; echo $?") == "0";
    }
};

} // namespace

TEST(ListSigning, SignsWithTheDefaultKeyAndGpgvAccepts) {
    SigningHome key;
    TempDir dir;
    // An old signature in the way, which the save must replace.
    dir.write("SHA256SUMS.asc", "an old signature\n");
    ListSave save = saveOf(dir / "SHA256SUMS", "abc  file\n");
    save.sign = true;
    save.gnupgHome = key.home.path();
    const SavedList saved = saveList(save);
    ASSERT_TRUE(saved.saved) << saved.error.plain();
    // An armored detached signature is written beside the list as .asc, and the signer reported is
    // the default key's fingerprint.
    EXPECT_EQ(saved.signaturePath, dir / "SHA256SUMS.asc");
    EXPECT_EQ(saved.signer, key.fingerprint);
    EXPECT_EQ(contents(dir / "SHA256SUMS.asc").rfind("-----BEGIN PGP SIGNATURE-----", 0), 0u);
    EXPECT_TRUE(key.gpgvAccepts(dir / "SHA256SUMS.asc", dir / "SHA256SUMS"));
    // Two entries, the list and its signature, so no temporary file is left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2);

    // A key named, as --local-user names it.
    save.localUser = "publisher@example.invalid";
    // New bytes, so that gpgv accepting the signature again shows it was remade for them.
    save.bytes = "def  other\n";
    ASSERT_TRUE(saveList(save).saved);
    EXPECT_TRUE(key.gpgvAccepts(dir / "SHA256SUMS.asc", dir / "SHA256SUMS"));
}

// A key with a passphrase whose pinentry is closed without one, as Cancel does.
TEST(ListSigning, ACancelledPassphraseLeavesNeitherListNorSignature) {
    // The home has no key yet; the one made below carries a passphrase.
    SigningHome key(false);
    // A minimal pinentry: it answers OK to every request, but a PIN request gets the cancel error,
    // which is what the signing must report as cancelled.
    const std::string pinentry =
        key.home.write("pinentry", "#!/bin/sh\necho 'OK ready'\nwhile read -r line; do\n"
                                   "  case \"$line\" in\n"
                                   "    GETPIN*) echo 'ERR 83886179 Operation cancelled <Pinentry>';;\n"
                                   "    BYE*) echo OK; exit 0;;\n"
                                   "    *) echo OK;;\n  esac\ndone\n");
    ::chmod(pinentry.c_str(), 0755);
    // The agent is told to use this script in place of a real pinentry.
    key.home.write("gpg-agent.conf", "pinentry-program " + pinentry + "\n");
    // The passphrase is given in loopback here, so generating the key needs no pinentry.
    key.gpg("--passphrase secret --quick-gen-key 'Guarded <g@example.invalid>' ed25519 sign never");
    // Stops the agent the generation started, so the signing starts a fresh agent that reads
    // gpg-agent.conf.
    std::system(("gpgconf --homedir " + shellQuoted(key.home.path()) + " --kill gpg-agent").c_str());
    TempDir dir;
    ListSave save = saveOf(dir / "SHA256SUMS", "new list\n");
    save.sign = true;
    save.gnupgHome = key.home.path();
    const SavedList saved = saveList(save);
    EXPECT_FALSE(saved.saved);
    EXPECT_TRUE(saved.cancelled) << saved.error.plain();
    // Nothing at all remains in the target folder: no list, no signature and no temporary file.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 0);
}

TEST(ListSigning, FailuresLeaveNeitherListNorSignature) {
    SigningHome none(false);
    SigningHome key;
    TempDir dir;
    dir.write("SHA256SUMS", "old list\n");
    struct Case {
        const char* what;
        std::string home;
        std::string localUser;
        const char* error;
    } cases[] = {{"no secret key", none.home.path(), "", "no secret key"},
                 {"no such key", key.home.path(), "nobody@example.invalid", "no secret key"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ListSave save = saveOf(dir / "SHA256SUMS", "new list\n");
        save.sign = true;
        save.gnupgHome = c.home;
        save.localUser = c.localUser;
        const SavedList saved = saveList(save);
        EXPECT_FALSE(saved.saved);
        EXPECT_NE(saved.error.plain().find(c.error), std::string::npos) << saved.error.plain();
        // The old list is untouched, and the single entry shows no signature or temporary file was
        // left.
        EXPECT_EQ(contents(dir / "SHA256SUMS"), "old list\n");
        EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
    }
}

namespace {

// The exit status and the standard output of one run of the CLI.
struct CliRun {
    int code;
    std::string out;
};

// jiaoyan-cli in `dir` with GNUPGHOME set; standard output and error apart.
CliRun cli(const std::string& dir, const std::string& args, const std::string& gnupgHome = "/nonexistent") {
    // Both outputs go to files inside `dir`. They are read and then removed, so folder counts
    // taken afterwards do not see them. The status comes back through `echo $?`. By default
    // GNUPGHOME points to a folder that does not exist, so no real keys are reached.
    const std::string code =
        commandOutput("cd " + shellQuoted(dir) + " && GNUPGHOME=" + shellQuoted(gnupgHome) + " " +
                      JIAOYAN_CLI + " " + args + " >.out 2>.err; echo $?");
    CliRun run{std::atoi(code.c_str()), contents(dir + "/.out")};
    fs::remove(dir + "/.out");
    fs::remove(dir + "/.err");
    return run;
}

} // namespace

TEST(CliSumOutput, SavesWhatSumWritesAndSignsIt) {
    const Tree tree;
    SigningHome key;
    // The expected list is the peer's output for the same arguments, run from `top`.
    const std::string expected = withoutMarker(peer(tree.top, "sha256sum --" + tree.peerArgs()));
    const CliRun plain = cli(tree.top, "sum SHA256 --output SHA256SUMS --" + tree.peerArgs());
    EXPECT_EQ(plain.code, 0);
    // With --output, nothing is printed to standard output.
    EXPECT_EQ(plain.out, "");
    EXPECT_EQ(contents(tree.top + "/SHA256SUMS"), expected);

    // Again, the old list among the files: it is left out, and the list signed.
    const CliRun sign =
        cli(tree.top, "sum SHA256 --output SHA256SUMS --sign --" + tree.peerArgs() + " SHA256SUMS",
            key.home.path());
    EXPECT_EQ(sign.code, 0);
    EXPECT_EQ(contents(tree.top + "/SHA256SUMS"), expected);
    EXPECT_TRUE(key.gpgvAccepts(tree.top + "/SHA256SUMS.asc", tree.top + "/SHA256SUMS"));

    // This covers the "--output=" form, tagged lines and a key picked by fingerprint; the
    // signature lands at x.sha512.asc.
    const CliRun tagged =
        cli(tree.top, "sum SHA512 --tag --output=x.sha512 --sign --local-user " + key.fingerprint + " a.txt",
            key.home.path());
    EXPECT_EQ(tagged.code, 0);
    EXPECT_EQ(contents(tree.top + "/x.sha512"), withoutMarker(peer(tree.top, "sha512sum --tag a.txt")));
    EXPECT_TRUE(key.gpgvAccepts(tree.top + "/x.sha512.asc", tree.top + "/x.sha512"));
}

// A list saved in another folder names the files from there, as the peer run there
// does, and the peer accepts it there.
TEST(CliSumOutput, AListInAnotherFolderNamesFilesFromThere) {
    const Tree tree;
    std::string fromSub;
    for (const std::string& n : tree.names)
        fromSub += " " + shellQuoted(n.starts_with("sub/") ? n.substr(4) : "../" + n);
    const std::string sub = tree.top + "/sub";
    const std::string expected = withoutMarker(peer(sub, "sha256sum --" + fromSub + " ../../outside.dat"));
    const CliRun run = cli(tree.top, "sum SHA256 --output sub/SHA256SUMS --" + tree.peerArgs());
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(contents(sub + "/SHA256SUMS"), expected);
    EXPECT_EQ(commandOutput("cd " + shellQuoted(sub) + " && sha256sum -c --quiet SHA256SUMS >/dev/null 2>&1; echo $?"),
              "0");
    // From a folder beside it, by a path through "..".
    const CliRun beside = cli(tree.top + "/sub/deeper", "sum SHA256 --output ../../SHA256SUMS -- ../../a.txt empty");
    EXPECT_EQ(beside.code, 0);
    EXPECT_EQ(contents(tree.top + "/SHA256SUMS"),
              withoutMarker(peer(tree.top, "sha256sum -- a.txt sub/deeper/empty")));
}

// A list saved through a symbolic link to a folder elsewhere: ".." climbs from where
// the link points, so a file outside is named from there, never as another file
// of its name beside the link.
TEST(CliSumOutput, AListThroughALinkNamesTheFileItRead) {
    TempDir dir;
    fs::create_directories(dir / "work");
    fs::create_directories(dir / "other/deep");
    dir.write("work/a", "real");
    dir.write("other/a", "decoy");
    // work/lnk resolves to other/deep. Read word by word, "lnk/.." would be work, and "../a" from
    // there would reach the decoy other/a.
    fs::create_directory_symlink("../other/deep", dir / "work/lnk");
    const CliRun run = cli(dir / "work", "sum SHA256 --output lnk/SHA256SUMS a");
    EXPECT_EQ(run.code, 0);
    // The list lands in other/deep, and work/a is named "../../work/a" from there, so the peer
    // checks the real file.
    EXPECT_EQ(contents(dir / "other/deep/SHA256SUMS"), withoutMarker(peer(dir / "other/deep", "sha256sum ../../work/a")));
    EXPECT_EQ(commandOutput("cd " + shellQuoted(dir / "work/lnk") +
                            " && sha256sum -c --quiet SHA256SUMS >/dev/null 2>&1; echo $?"),
              "0");
}

// Files named as the list or its signature but not there are read, and fail as
// sha256sum's would; one through a linked folder is the file it reaches.
TEST(CliSumOutput, OnlyTheListsOwnFilesThereNowAreLeftOut) {
    TempDir dir;
    dir.write("a", "a");
    // L.asc is not there, so it is read and fails as sha256sum's would: status 1, with a's line
    // still written to L.
    EXPECT_EQ(cli(dir.path(), "sum SHA256 --output L a L.asc").code, 1);
    EXPECT_EQ(contents(dir / "L"), withoutMarker(peer(dir.path(), "sha256sum a")));
    fs::create_directories(dir / "real/sub");
    dir.write("real/L", "another file of the list's name");
    fs::create_directory_symlink(dir / "real/sub", dir / "lnk");
    // lnk points to real/sub, so "lnk/../L" is real/L, a different file from dir/L. It is read
    // like any other file, and the status is 0.
    EXPECT_EQ(cli(dir.path(), "sum SHA256 --output L a lnk/../L").code, 0);
    EXPECT_EQ(contents(dir / "L"), withoutMarker(peer(dir.path(), "sha256sum a lnk/../L")));
}

TEST(CliSumOutput, FailuresLeaveTheOldListAndNothingNew) {
    TempDir dir;
    dir.write("a", "a");
    dir.write("LIST", "old\n");
    SigningHome none(false);
    struct Case {
        const char* args;
        int code;
    } cases[] = {
        {"sum SHA256 --output LIST --sign a", 2},          // no secret key
        {"sum SHA256 --output gone/LIST a", 2},            // no such folder
        {"sum SHA256 --sign a", 64},                       // nothing to sign
        {"sum SHA256 --output LIST --local-user K a", 64}, // a key without signing
        {"sum SHA256 --output a", 64},                     // no file
    };
    // Status 2 is for a run that fails while working; 64 is for arguments that cannot make a run.
    // Every case is run against a home with no key.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        EXPECT_EQ(cli(dir.path(), c.args, none.home.path()).code, c.code);
        EXPECT_EQ(contents(dir / "LIST"), "old\n");
        // Two entries, a and LIST, so no list, signature or temporary file was added.
        EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2);
    }
}
