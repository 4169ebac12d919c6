/*
 * Turns file digests and file contents into the three verdicts of the verification pages, and each
 * verdict into its text. compareFiles reads the files' bytes first and makes digests only when the
 * bytes differ but the CRC-32s agree. checkKnownValue and compareFileDigests work on digest lists
 * already made.
 */
#include "Verdicts.h"

#include "AsciiText.h"
#include "Catalog.h"
#include "ContentComparison.h"
#include "Hex.h"

#include <algorithm>
#include <vector>

namespace jiaoyan {

Verdict compareFileDigests(const FileDigests& file1, const FileDigests& file2) {
    // Either side not yet made gives NeedFiles before equality is tested, so two empty lists never
    // count as a match.
    if (file1.empty() || file2.empty())
        return Verdict::NeedFiles;
    return file1 == file2 ? Verdict::Match : Verdict::Mismatch;
}

const char* compareText(Verdict v) {
    switch (v) {
    case Verdict::NeedFiles: return Catalog::text(kDropFirst);
    case Verdict::Match: return Catalog::text(kFilesSame);
    case Verdict::Mismatch: return Catalog::text(kFilesDiffer);
    }
    // Reached only for a value outside the enum, which falls back to the first-drop text.
    return Catalog::text(kDropFirst);
}

std::string normalisedKnownValue(const std::string& text) {
    return asciiLower(std::string(trimmed(text, kWhiteSpace)));
}

Verdict checkKnownValue(const FileDigests& list, int index, const std::string& known) {
    // A list longer than the table counts as no list, while an index outside the list is a
    // Mismatch, not NeedFiles.
    if (list.empty() || list.size() > kDigestCount)
        return Verdict::NeedFiles;
    if (index < 0 || static_cast<std::size_t>(index) >= list.size())
        return Verdict::Mismatch;
    // Both sides are lowered, so "AB12" matches "ab12"; only the known value is trimmed.
    return asciiLower(list[static_cast<std::size_t>(index)]) == normalisedKnownValue(known)
               ? Verdict::Match
               : Verdict::Mismatch;
}

const char* checkText(Verdict v) {
    switch (v) {
    case Verdict::NeedFiles: return Catalog::text(kDropFirst);
    case Verdict::Match: return Catalog::text(kCheckPassed);
    case Verdict::Mismatch: return Catalog::text(kCheckFailed);
    }
    return Catalog::text(kDropFirst);
}

Verdict compareFiles(const std::string& path1, const std::string& path2) {
    ContentOutcome bytes = compareContents(path1, path2);
    if (bytes.status == ContentOutcome::Status::Unreadable)
        return Verdict::NeedFiles;
    if (bytes.status == ContentOutcome::Status::Identical)
        return Verdict::Match;
    if (bytes.crc32[0] != bytes.crc32[1])
        return Verdict::Mismatch;
    // Different bytes with one CRC-32: the further digests, cheapest first.
    std::vector<DigestKind> rest;
    for (std::size_t i = 0; i < kDigestCount; ++i)
        if (kAlgorithms[i].kind != DigestKind::Crc32)
            rest.push_back(kAlgorithms[i].kind);
    // Stable, so algorithms of equal cost keep their table order.
    std::stable_sort(rest.begin(), rest.end(),
                     [](DigestKind a, DigestKind b) { return algorithmOf(a).cost < algorithmOf(b).cost; });
    for (DigestKind kind : rest) {
        std::array<DigestOutcome, 2> digests;
        for (std::size_t i = 0; i < 2; ++i) {
            DigestJob job;
            job.digests = {kind};
            job.expected = bytes.identity[i];
            digests[i] = digestFile(i == 0 ? path1 : path2, job);
            // A digest that cannot be made for either file ends the comparison with NeedFiles,
            // even after earlier algorithms agreed.
            if (!digests[i].ok())
                return Verdict::NeedFiles;
        }
        if (digests[0].text(kind) != digests[1].text(kind))
            return Verdict::Mismatch;
    }
    // Reached only when every algorithm but CRC-32 gave equal digests.
    return Verdict::Match;
}

} // namespace jiaoyan
