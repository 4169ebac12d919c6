#pragma once
// What people paste as the known value: a bare digest, a line of a checksum list,
// or a whole list. The value for the file is found in it; nothing else is guessed.
#include "ChecksumLine.h"
#include "FileDigests.h"
#include "ListSignature.h"
#include "Phrase.h"
#include "Verdicts.h"

#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace jiaoyan {

// A clearsigned list pasted whole, as a publisher's web page shows it. Its lines are
// believed only once its signature was checked, and then only the text GPGME
// returns for the one block; nothing around the block is read.
struct PastedSignature {
    std::string block;                    // from its header line to its footer line, as pasted
    bool textAround = false;              // lines outside the block, not read
    bool severalBlocks = false;           // refused
    std::optional<ListSignature> checked; // once checkPastedSignature has run
};

struct PastedValue {
    std::string text;                // as pasted, without a byte-order mark; of a checked block, its signed text
    std::vector<ChecksumLine> lines; // the text's checksum lines, in order (of a block not yet checked, its
                                     // lines as they look, for the drop-down to follow and nothing else)
    bool onlyChecksumLines = false;  // nothing else in it but blank and comment lines
    std::optional<PastedSignature> signature;
};

PastedValue readPastedValue(const std::string& text);

// Checks the signature of a pasted clearsigned block against the keyring, and reads
// the lines of the text it covers. It takes a while (GnuPG runs): on a task's thread,
// when the check runs. `gnupgHome`: empty for GNUPGHOME or ~/.gnupg.
void checkPastedSignature(PastedValue& pasted, const std::string& gnupgHome = {});

// The algorithm the pasted text points to, when it points to exactly one: a tag
// names it; otherwise the length of the digest for this file (32 digits are MD5
// unless MD2 is selected). `fileName` picks the line of a list; may be empty.
std::optional<DigestKind> suggestedAlgorithm(const PastedValue& pasted, DigestKind selected,
                                             const std::string& fileName);

// One part of a known-value note: a row of the catalog with its fields, or the lines
// that say a pasted list's signature. Each row of a part begins "说明：", the note's
// start, which a note says once; the lines of a signature do not.
using NotePart = std::variant<Phrase, ListSignature>;
// A note's parts as rows, a signature by the window's lines of it, in order.
std::vector<Phrase> notePhrases(const std::vector<NotePart>& note);

// The decision of a known-value check, and what explains it.
struct KnownValueCheck {
    // What decided the verdict.
    enum class Finding {
        NoDigests,        // the file's digests are not there to check: NeedFiles
        Same,             // the value (or the digest of the line that speaks for the file) is the file's
        NotADigest,       // the value holds no digest
        NotMade,          // the file's digest of `algorithm` could not be made
        OtherLength,      // the value has `digits` digits, and a digest of `algorithm` another number
        DiffersAt,        // the value and the file's digest of `algorithm` part at digit `at`
        OtherTag,         // the line is tagged `algorithm`, another than the one selected
        LineDisagrees,    // another line naming the file, `line`, holds another digest of `algorithm`
        NoLineNamesFile,  // no line names the file, and none holds its digest
        SignatureRefused, // the lines of a signed paste cannot be believed
        NoAlgorithm,      // the value says no algorithm, and is compared with nothing
    };
    Verdict verdict = Verdict::NeedFiles;
    Finding finding = Finding::NoDigests;
    std::optional<DigestKind> algorithm; // of the digest that decided
    std::string line;           // the name written on the line that decided, when another than the file's
    std::size_t digits = 0;     // of OtherLength
    std::size_t at = 0;         // of DiffersAt, from 1
    std::vector<NotePart> note; // in order; empty when nothing needs saying
};

// How the algorithm of a check was given: chosen in the window's drop-down or found
// from the value, and then an untagged value that is not its digest is tried with the
// others of its length too; or named on the command line, and then it is that one alone.
enum class Selection { Chosen, Named };

// What a check of the pasted text reads of the file. The first read makes `first`:
// the selected algorithm's digest, the one a tag of the line for the file names, and
// what the other lines naming the file call for (by their tags, or the usual one for
// their length). Only when the check of those is a mismatch are the others the values
// may be made, in a second read: SHA3-256 and SM3 beside SHA-256, BLAKE2b beside
// SHA-512 for the untagged value, and the other algorithms of their length for the
// other untagged lines naming the file. The window has its six already.
struct DigestPlan {
    DigestSet first;
    DigestSet second; // empty: a mismatch of the first read stands
    bool operator==(const DigestPlan&) const = default;
};
DigestPlan digestPlanFor(const PastedValue& pasted, DigestKind selected, const std::string& fileName,
                         Selection how = Selection::Chosen);

// The known-value check of `list` (a file's digests: the window's six, or every
// algorithm's, those not made empty) for the selected algorithm: one of the six, or
// in the command line any of the table. A tagged line of a further algorithm is
// checked with it, and an untagged value that is not the selected algorithm's is
// tried with the further ones of its length made, unless the algorithm was named.
KnownValueCheck checkPastedValue(const FileDigests& list, DigestKind selected, const PastedValue& pasted,
                                 const std::string& fileName, Selection how = Selection::Chosen);

// Of a signed paste whose lines cannot be believed (several blocks, a block not yet
// checked or not well formed, a bad signature or one that could not be checked),
// the note that says why; nothing otherwise.
std::optional<std::vector<NotePart>> refusedSignature(const PastedValue& pasted);

// Says in the note that the check read the file once more and made `made` (before
// what the verdict's note says).
void noteFurtherRead(KnownValueCheck& check, DigestSet made);

} // namespace jiaoyan
