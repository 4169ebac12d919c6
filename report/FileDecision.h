#pragma once
// What the lists that name a file say of it, taken together: the one decision behind
// the command line's check of a download and the window's list page.
#include "CheckedLists.h"

#include <string>
#include <vector>

namespace jiaoyan {

struct FileDecision {
    enum class Verdict {
        Intact,        // every entry that speaks for it agrees, one at least
        Mismatch,      // an entry that speaks for it disagrees
        ListFailed,    // a list cannot be read, is refused, or its signature fails
        SignerMissing, // a signer is pinned, and no list with that key's good signature speaks for it
        NotNamed,      // no list names it
        Unreadable,    // the file itself cannot be read
    };
    Verdict verdict = Verdict::NotNamed;
    std::vector<std::size_t> failedLists;       // of ListsOutcome::lists
    std::vector<std::size_t> disagreeing;       // of CheckedFile::entries
    std::vector<std::size_t> matchedByLastPart; // of CheckedFile::entries: the ones that matched by name
    // Lists whose good signature speaks for the file through an entry of a cryptographic digest
    // of 128 bits or more.
    std::vector<std::size_t> signedLists;
    // Intact, but only entries of CRC-32, xxHash or a digest under 128 bits speak for it:
    // they find damage, never a forger.
    bool damageOnly = false;
    // Intact through a cryptographic digest, but of a list without a good signature: a
    // good signature of another list naming the file (through CRC-32, say) earns nothing.
    bool signatureUnearned = false;

    // 0 intact; 1 a mismatch, a failed list or signature; 2 nothing names it or it cannot be read.
    int exitCode() const;
};

// `signers`: fingerprints pinned; a good signature by another key then counts as none.
FileDecision decideFile(const ListsOutcome& outcome, const CheckedFile& file,
                        const std::vector<std::string>& signers = {});

// A digest shorter than this a forger matches cheaply (b2sum -l 32).
inline constexpr std::size_t kShortestAuthenticBits = 128;

// Whether an entry's agreement tells anything against a forger: CRC-32, the xxHash
// family and digests under kShortestAuthenticBits only find damage.
bool provesAuthenticity(const FileEntry& entry);

} // namespace jiaoyan
