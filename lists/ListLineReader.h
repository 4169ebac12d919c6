#pragma once
#include "ChecksumLine.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace jiaoyan {

struct ListEntry {
    std::size_t lineNumber = 0; // from 1
    std::string name;           // as the list names it
    DigestKind kind = DigestKind::Sha256;
    std::string digest;
    bool dashIsAFile = false;   // a name "-" is a file's, as xxhsum reads it, not standard input
};

// The length in bytes of the BLAKE2b digest an entry's digest is (b2sum -l 256 writes
// 32), to be made for it; BLAKE2b-512's for an entry of another kind. Every check of an
// entry against a file makes its digest so.
std::size_t blake2bBytesOf(DigestKind kind, std::string_view digest);

// Where a list comes from, as far as its lines are read differently for it.
struct ListOrigin {
    bool sfv = false;           // named *.sfv: SFV lines and ";" comments are read too
    bool standardInput = false; // a name "-" is then no file
    std::string fileName;       // without its folder: "b2sums.txt" reads 128 digits as BLAKE2b
    ListTool tool = ListTool::Coreutils; // whose reading its name asks for: "x.xxh64" is xxhsum's
    static ListOrigin of(const std::string& listPath);
};

// Reads list lines into entries exactly as coreutils' sha256sum -c and its kin read
// them: "#" comments only in the first column, the "HASH  name", "HASH *name" and
// one-blank forms, tags as those tools write them ("SHA256", never "sha256" or
// "SHA-256") with or without blanks. The algorithm of a line is its tag's, else the
// preferred one when the digest has its length, else the one the list's name gives
// that length, else the one of the window's six its length gives.
// Each line is read as the tool of its digest's length reads it: one reader serves
// all the lists of a run and, as in that tool, the first line of that length in one
// of the two untagged forms rules out the other for every later line of that length.
// A line of another length never moves it: that tool would not have read the line.
// A list named as xxhsum's ("x.xxh64"), or read with --algo of its family, is read as
// xxhsum -c reads its lines: cut at a NUL, no comments, a carriage return kept in the
// name, any one character between digest and name, "-" a file, tags read by how they
// start ("XXH64_LE" with its digest's bytes reversed). --algo of another family reads
// it as that family's tool would. In any other list, a line starting "XXH" is read
// with xxhsum's tags. A list named as b2sum's ("B2SUMS"), or read with --algo BLAKE2b,
// reads untagged digests of every even length up to 128 digits as BLAKE2b of that
// length; a "BLAKE2b-N" tag is BLAKE2b of N bits in any list.
class ListLineReader {
public:
    explicit ListLineReader(std::optional<DigestKind> preferred = std::nullopt) : m_preferred(preferred) {}

    // The longest line xxhsum reads; at a longer one it stops the list, and fails it.
    // A last line without a line feed may be one byte longer.
    static constexpr std::size_t kXxhsumLongestLine = 32766;

    // TooLong: a line xxhsum would stop the list at.
    enum class Read { Entry, Skipped, Malformed, TooLong };
    // `line` without its line feed; `lineBroken`: it had one.
    Read read(std::string_view line, const ListOrigin& origin, ListEntry& entry, bool lineBroken = true);

private:
    std::optional<ChecksumLine> untagged(std::string_view line, bool escaped, const ListOrigin& origin);
    std::optional<ChecksumLine> xxhsumLine(std::string_view line, bool escaped, const ListOrigin& origin) const;
    std::optional<DigestKind> untaggedKind(std::size_t digits, const ListOrigin& origin) const;
    bool readsAsXxhsum(const ListOrigin& origin) const;
    bool readsAsB2sum(const ListOrigin& origin) const;

    // Each algorithm's tool is a program of its own, with its own memory of the form.
    enum class Form { Undecided, TwoCharacters, OneBlank };
    std::array<Form, kAlgorithmCount> m_forms{}; // by the algorithm's index

    std::optional<DigestKind> m_preferred;

};

} // namespace jiaoyan
