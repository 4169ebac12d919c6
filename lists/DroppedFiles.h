#pragma once
// What arrives on the list page, sorted by what it is: checksum lists (by their
// content; a name is only a hint), the signatures of what was dropped with them,
// and the files to check, everything else. And, for a downloaded file alone, the
// lists published beside it.
#include <string>
#include <vector>

namespace jiaoyan {

struct DroppedFiles {
    // The lists dropped, then those whose signature was dropped without them.
    std::vector<std::string> lists;
    // A list's signature files (SignatureNames.h) beside a file dropped or there: never read as lists,
    // never checked as files (but one whose text is clearsigned is a list of its own).
    std::vector<std::string> signatures;
    // The files to check: everything else, and a list dropped with its signature that
    // another list names (it is read as a list as well).
    std::vector<std::string> data;
};

// Each path dropped in one of the three (a list dropped with its signature that another
// list names in two). The files are read to tell lists from the rest.
DroppedFiles sortDropped(const std::vector<std::string>& paths);

// Whether the file reads as a checksum list. Its lines that are neither blank nor
// comments must all be checksum lines, and one at least; of a file named as lists
// are (SHA256SUMS, *.sha256, CHECKSUM, *.sfv ...) one checksum line is enough, the
// others being shown as lines skipped. Of a clearsigned text its signed lines count;
// signed-looking text that is no well-formed block is a list, to be refused as one.
// What cannot be looked into (not a regular file, unreadable) counts as a list too,
// so that why it cannot be read is said.
bool readsAsList(const std::string& path);
// A regular file that reads as a checksum list (readsAsList without what cannot be looked into).
bool isChecksumList(const std::string& path);

// The checksum lists in the folder of `dataPath` that name its file (their entries'
// last path part): FILE.sha256, FILE.sha512, FILE.md5 ..., SHA256SUMS, SHA512SUMS,
// SHA1SUMS, MD5SUMS, CHECKSUM, *SUMS, checksums.txt, app_1.0_checksums.txt, *.sfv,
// in the spellings publishers use, and any of them clearsigned under a signature's
// name (SHA256SUMS.asc). In name order. With `signedToo`, signed lists of a name of the
// publisher's own (SHASUMS256.txt beside SHASUMS256.txt.gpg) that name it as well. A
// list that does not name the file cannot speak for it, signed or not: one whose entry
// for it was taken out is as good as gone, which no check can see.
std::vector<std::string> listsBeside(const std::string& dataPath, bool signedToo = true);

} // namespace jiaoyan
