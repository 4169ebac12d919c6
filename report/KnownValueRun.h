#pragma once
// The known-value check of one file, as the window's page and `check` run it: the
// plan of what to read, the first read, the check, a second read after a mismatch,
// and the note of what was read again.
#include "PastedValue.h"

#include <functional>
#include <optional>
#include <string>

namespace jiaoyan {

struct KnownValueQuestion {
    PastedValue pasted; // a signed paste's signature checked already (checkPastedSignature)
    // Nothing when the value says no algorithm: it is compared with nothing.
    std::optional<DigestKind> selected;
    Selection how = Selection::Chosen;
    // `selected` stands in for a further algorithm a tag names, and need not be made.
    bool standIn = false;
    std::string fileName;
    // The window's six made when the file was dropped; empty when the file was not read yet.
    FileDigests made;
    // False for what cannot be read twice (a pipe): everything is made in its one read.
    bool rereadable = true;
};

// One read of the file making `digests`: every algorithm's, those not made empty.
// Nothing ends the run without a verdict (a cancel, or a failure its caller reported).
using KnownValueRead = std::function<std::optional<FileDigests>(DigestSet digests)>;

// The check, reading through `read` only what the plan calls for; nothing when a read
// ended the run.
std::optional<KnownValueCheck> runKnownValueCheck(const KnownValueQuestion& question,
                                                  const KnownValueRead& read);

} // namespace jiaoyan
