#pragma once
// What a file's name says of it as a checksum list: whether it is named as lists are,
// a release's list or a file's own one (app.iso.sha256), of which algorithm, whose
// tool reads its lines, and what a list of that name is written as. One table, read
// by everything that tells lists by their names; names are compared in any case.
// A signature's name, and the file it signs, are SignatureNames.h's.
#include "Algorithms.h"

#include <optional>
#include <string_view>

namespace jiaoyan {

// Where a row's text is looked for in a name.
enum class NamePlace : std::uint8_t {
    Whole,  // the whole name: "sha256sums"
    Stem,   // the name's part before its first ".": "b2sums" of "B2SUMS.txt"
    End,    // the name's end, or all of it: "sums" of "SHA1SUMS"
    Ending, // the name's end, with something before it: ".sha256" of "app.iso.sha256"
};

// How "{}" in a row's text stands for an algorithm's name.
enum class Spelling : std::uint8_t {
    None, // the text holds no "{}"
    Own,  // the name the table gives it ("SHA256")
    Any,  // any of its spellings ("SHA256", "SHA-256", "SHA2-256")
};

// One form of name, and what a name of that form says. A row with "{}" stands for a
// name of every algorithm (but `except`), the algorithm being the one named there.
struct ListName {
    NamePlace place;
    std::string_view text;                         // in lower case
    std::optional<DigestKind> kind = std::nullopt; // the algorithm it says, of a row without "{}"
    Spelling spelling = Spelling::None;
    std::optional<DigestKind> except = std::nullopt;
    bool namedAsList = false; // a file of this name with one checksum line reads as a list
    bool releaseList = false; // the list of a whole release, looked for beside each download
    bool ownList = false;     // an Ending: after a file's name, that file's own list
    bool toolsList = false;   // the name `kind`'s tool gives its lists: their untagged lines of its
                              // length are `kind`'s, and read as that tool reads them
    bool sfv = false;         // an SFV list of CRC-32s: ";" comments, "name CRC32" lines
    bool written = false;     // a list saved under this name is written in `kind`
    bool warned = false;      // `verify` names `kind` in the warnings on the list's lines
};

// Whether a file's name is one lists have: of a release (SHA256SUMS, CHECKSUMS.txt,
// *SUMS), a file's own list (app.iso.sha256, *.sfv), or a tool's (b2sums.txt, x.xxh64).
bool namedAsList(std::string_view fileName);

// Whether a file's name is one publishers give the list of a whole release
// (SHA256SUMS, checksums.txt, app_1.0_checksums.txt, B2SUMS, *.sfv).
bool namedAsReleaseList(std::string_view fileName);

// Whether `ending`, as a whole, makes a file's name into the name of its own list:
// ".sha256", ".sha256sum", ".md5", ".b2", ".xxh128", ".sfv", and "." with any
// algorithm's spelling and "sum" or "sums" after it, MD2's aside.
bool isOwnListEnding(std::string_view ending);

// The algorithm an own list's ending, as a whole, gives (".sha256", ".b2"); nothing for
// ".sfv" and any ending that is no own list's.
std::optional<DigestKind> algorithmOfOwnListEnding(std::string_view ending);

// The kind whose tool's lists a file's name says it is ("b2sums.txt", "x.xxh64"),
// whatever the length of its lines; an ending says more than a start. Nothing for any
// other name.
std::optional<DigestKind> algorithmOfListName(std::string_view fileName);

// The kind a tool's list name gives its untagged lines of `digits` digits ("b2sums.txt",
// "B2SUMS", "x.xxh128"); nothing when no such kind has that length.
std::optional<DigestKind> algorithmOfListName(std::string_view fileName, std::size_t digits);

// The tool whose lists a file's name says it is ("x.xxh64" is xxhsum's); coreutils' for
// any other name.
ListTool listToolOfName(std::string_view fileName);

// Whether a file's name is an SFV list's (*.sfv).
bool namedAsSfv(std::string_view fileName);

// What a list saved under this name is written as: an SFV list, or lines of a kind;
// nothing for a name that says neither. An ending says more than a start.
struct WrittenListName {
    bool sfv = false;
    std::optional<DigestKind> kind;
};
WrittenListName writtenAs(std::string_view fileName);

// The algorithm `verify` names in the warnings on a list's lines by the list's name:
// MD5 of "MD5SUMS", SHA1 of "sha1sums.txt"; nothing for any other name.
std::optional<DigestKind> warnedAlgorithmOfName(std::string_view fileName);

} // namespace jiaoyan
