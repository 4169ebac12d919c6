// Whatever is pasted as a known value: every line read holds a digest of hex
// digits (of its tag's length when it has one); every note is one line; a check
// passes only on a digest of the file in an algorithm the text may mean; and the
// digests the plan reads are all the check needs.
#include "PastedValue.h"

#include "Hex.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

using namespace jiaoyan;

namespace {

// The digests of "abc", as the peers give them, in the order of the algorithm table.
const FileDigests kAbc = {
    "da853b0d3f88d99b30283a69e6ded6bb",
    "900150983cd24fb0d6963f7d28e17f72",
    "a9993e364706816aba3e25717850c26c9cd0d89d",
    "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad",
    "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e2a9ac"
    "94fa54ca49f",
    "352441C2",
    "ba80a53f981c4d0d6a2797b69f12f6e94c212f14685ac4b74b12bb6fdbffa2d17d87c5392aab792dc252d5de4533cc9518d38aa8dbf1925ab92"
    "386edd4009923",
    "3a985da74fe225b2045c172d6bd390bd855f086e3e9d525b46bfe24511431532",
    "b751850b1a57168a5693cd924b6b096e08f621827444f70d884f5d0240d2712e10e116e9192af3c91a7ec57647e3934057340b4cf408d5a5659"
    "2f8274eec53f0",
    "66c7f0f462eeedd9d1f2d46bdc10e4e24167c4875cf2f7a2297da02b8f4ba8e0",
    "44bc2cf5ad770999",
    "78af5f94892f3950",
    "06b05ab6733a618578af5f94892f3950",
};

// Whether `digest` as written is the file's digest of `kind`.
bool isDigestOf(const std::string& digest, DigestKind kind) {
    return asciiLower(digest) == asciiLower(kAbc[indexOf(kind)]);
}

// Whether a match of the text for `selected` stands on a digest it may mean.
bool matchIsFounded(const PastedValue& pasted, DigestKind selected) {
    if (isDigestOf(normalisedKnownValue(pasted.text), selected))
        return true;
    for (const ChecksumLine& line : pasted.lines)
        for (const Algorithm& a : kAlgorithms) {
            const bool meant = line.algorithm ? *line.algorithm == a.kind
                                              : a.kind == selected || (inWindow(selected) && a.triedByLength);
            if (meant && isDigestOf(line.digest, a.kind))
                return true;
        }
    return false;
}

// The file's digests with only the window's six and `further` made.
FileDigests madeOnly(DigestSet further) {
    FileDigests list = kAbc;
    for (std::size_t i = kDigestCount; i < kAlgorithmCount; ++i)
        if (!further.has(static_cast<DigestKind>(i)))
            list[i].clear();
    return list;
}

// The same note, row for row with the same fields (no signature is checked here).
bool sameRows(const std::vector<NotePart>& a, const std::vector<NotePart>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const NotePart& x, const NotePart& y) {
        const Phrase* px = std::get_if<Phrase>(&x);
        const Phrase* py = std::get_if<Phrase>(&y);
        return px && py ? *px == *py : !px && !py;
    });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const PastedValue pasted = readPastedValue(std::string(reinterpret_cast<const char*>(data), size));
    for (const ChecksumLine& line : pasted.lines)
        if (line.digest.empty() || !isHex(line.digest) ||
            (line.algorithm && line.digest.size() != algorithmOf(*line.algorithm).hexLength))
            std::abort();
    for (const Algorithm& a : kAlgorithms) {
        suggestedAlgorithm(pasted, a.kind, "abc.txt");
        const KnownValueCheck check = checkPastedValue(kAbc, a.kind, pasted, "abc.txt");
        // A name may hold a line break (as coreutils escapes it); the note is one line whatever it names.
        for (const NotePart& part : check.note)
            if (const Phrase* row = std::get_if<Phrase>(&part);
                row && row->plain().find_first_of("\r\n") != std::string::npos)
                std::abort();
        if (check.verdict == Verdict::Match && !matchIsFounded(pasted, a.kind))
            std::abort();
        // Following the plan (the window's six made) gives what every digest gives.
        const DigestPlan plan = digestPlanFor(pasted, a.kind, "abc.txt");
        KnownValueCheck planned = checkPastedValue(madeOnly(plan.first), a.kind, pasted, "abc.txt");
        if (planned.verdict == Verdict::Mismatch)
            planned = checkPastedValue(madeOnly(plan.first.with(plan.second)), a.kind, pasted, "abc.txt");
        if (planned.verdict != check.verdict || planned.finding != check.finding ||
            planned.algorithm != check.algorithm || planned.line != check.line ||
            !sameRows(planned.note, check.note))
            std::abort();
    }
    return 0;
}
