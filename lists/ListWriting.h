#pragma once
// Checksum lists written as coreutils and its kin write them: single lines, and
// whole lists made from the files a report holds.
#include "ChecksumLine.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace jiaoyan {

class ReportedFiles;

// A list line for a file, as sha256sum and its kin write it ("HASH  name"), or
// BSD-style with `tagged` ("SHA256 (name) = HASH"), or SFV ("name CRC32"). Names
// are escaped as coreutils escapes them; xxhsum's lines escape only a name with a
// line break.
enum class ListStyle { Coreutils, Tagged, Sfv };
std::string listLine(DigestKind kind, const std::string& digest, const std::string& name, ListStyle style);

// Whether a line of `style` can hold `name`: an SFV line cannot escape a line break.
bool canName(ListStyle style, std::string_view name);

// The list a file's name asks for: "SHA256SUMS", "SHA512SUMS", "SHA1SUMS", "MD5SUMS"
// (the part before the first "."), or an ending ".sha256", ".sha512", ".sha1", ".md5",
// in coreutils' form; ".sfv" as SFV of CRC-32s; any other name SHA-256. A name the
// algorithm table gives to a kind a report does not make ("b2sums.txt", "x.xxh64",
// "SHA3-256SUMS") is refused: `refused` names that kind. An ending says more than a start.
struct ListFormat {
    DigestKind kind = DigestKind::Sha256;
    ListStyle style = ListStyle::Coreutils;
    std::optional<DigestKind> refused;
};
ListFormat listFormatOfName(std::string_view fileName);

// A list made from reports, and what was left out of it.
struct MadeList {
    std::string bytes;
    std::size_t written = 0;
    std::size_t unread = 0;    // files not read: unreadable, folders, missing
    std::size_t ownFiles = 0;  // the list itself and its signatures (ListOwnFiles), as reported
    std::size_t unnamable = 0; // names its lines cannot hold (canName)
    std::size_t leftOut() const { return unread + ownFiles + unnamable; }
};

// The lines for the files read, in the order reported, named relative to the list's
// folder (`../` for a file outside it), as the peer writes them when run from there.
MadeList makeList(const ReportedFiles& files, const std::string& listPath, const ListFormat& format);

// A path as named from `folder`: relative to it, "../" for the parts above it. Both
// are made absolute from the current folder first.
std::string nameFromFolder(const std::string& path, const std::string& folder);

// The folder every reported file lies in, the deepest such; empty for none.
std::string commonFolderOf(const ReportedFiles& files);

// The signature files beside `listPath` (signatureNamesBeside) that a save would leave
// in place: a signed save writes LIST.asc, so that one is not stale.
std::vector<std::string> staleSignatures(const std::string& listPath, bool signing);

} // namespace jiaoyan
