#pragma once
// What people paste as the known value: a bare digest, a line of a checksum list,
// or a whole list. The value for the file is found in it; nothing else is guessed.
#include "ChecksumLine.h"
#include "DigestList.h"
#include "Verdicts.h"

#include <optional>
#include <string>

namespace jiaoyan {

struct PastedValue {
    std::string text;                // as pasted
    std::vector<ChecksumLine> lines; // the text's checksum lines, in order
    bool onlyChecksumLines = false;  // nothing else in it but blank and comment lines
};

PastedValue readPastedValue(const std::string& text);

// The algorithm the pasted text points to, when it points to exactly one: a tag
// names it; otherwise the length of the digest for this file (32 digits are MD5
// unless MD2 is selected). `fileName` picks the line of a list; may be empty.
std::optional<DigestKind> suggestedAlgorithm(const PastedValue& pasted, DigestKind selected,
                                             const std::string& fileName);

struct KnownValueCheck {
    Verdict verdict = Verdict::NeedFiles;
    std::string note; // one line in the tool's voice, without its line break; empty when nothing needs saying
};

// The digests beyond the window's six that a check of the text needs: the selected
// one when it is one of them, and for the line naming the file (or each line of a
// list naming it nowhere) the one its tag names or, when it is untagged and of the
// selected algorithm's length, the others tried with that length (BLAKE2b beside
// SHA-512; SHA3-256 and SM3 beside SHA-256); and the further ones of its namesakes
// (namesakeDigestsFor). Empty when the six are enough.
DigestSet furtherDigestsFor(const PastedValue& pasted, DigestKind selected, const std::string& fileName);

// The digests the other lines naming the file by the same name are read with, the six
// among them: a match is undone by any of them that differs from the file. The window
// always has the six; the command line, making only what it needs, makes these too.
DigestSet namesakeDigestsFor(const PastedValue& pasted, DigestKind selected, const std::string& fileName);

// Whether one of those lines can be read only with digests beyond the six (a BLAKE2b
// tag, 16 digits): a match of the six stands only once they are made. Any other is
// read with the six first, and a mismatch brings the further ones anyway.
bool namesakeBeyondSix(const PastedValue& pasted, DigestKind selected, const std::string& fileName);

// The known-value check of `list` (a file's digests: the window's six, or every
// algorithm's, those not made empty) for the selected algorithm: one of the six, or
// in the command line any of the table. A tagged line of a further algorithm is
// checked with it; an untagged value that is not the selected algorithm's is tried
// with the further ones of its length when one of the six is selected.
KnownValueCheck checkPastedValue(const DigestList& list, DigestKind selected, const PastedValue& pasted,
                                 const std::string& fileName);

} // namespace jiaoyan
