#pragma once
// One checksum list judged: whether it holds, and if not the first reason why, with
// the fields that explain it. The command line says each list's judgement in its
// tools' words and exit status; the window folds them into one verdict (ListsVerdict).
#include "ListSignature.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace jiaoyan {

// What a run asks of a list beyond its entries matching.
struct ListPolicy {
    bool strict = false;              // an improperly formatted line fails it
    bool ignoreMissing = false;       // entries whose file is missing are passed over, but one must match
    bool requireSignature = false;    // a good signature is needed
    std::vector<std::string> signers; // fingerprints: a good signature by one of these keys is needed
};

// What reading a list found.
struct ListCounts {
    enum class Reading {
        Read,
        NotOpened,  // it could not be opened, or was refused as signed-looking but not a signed list
        ReadFailed, // reading it stopped before its end
    };
    Reading reading = Reading::Read;
    std::size_t entries = 0, matched = 0, mismatched = 0, unreadable = 0, malformed = 0;
};

// What is wrong with a list's signatures, worst first; None when nothing is.
enum class SignatureFault {
    MalformedSignedList, // signed-looking text that is not exactly one clearsigned block
    BadSignature,        // a bad signature, or one by a revoked key
    Uncheckable,         // a signature file that could not be checked at all
    None,
};

struct ListJudgement {
    enum class Kind {
        NotOpened,         // ListCounts::Reading::NotOpened
        ReadFailed,        // ListCounts::Reading::ReadFailed
        NoEntries,         // not one properly formatted line
        SignatureFails,    // `fault` says how
        SignerMissing,     // no good signature by a key the policy names
        SignatureMissing,  // the policy requires a good signature, and none holds
        Mismatch,          // an entry's digest differs from its file's
        EntriesUnreadable, // an entry's file could not be read
        Malformed,         // improperly formatted lines, and the policy is strict
        NothingVerified,   // the policy passes missing files over, and no entry matched
        Holds,
    };
    Kind kind = Kind::Holds;
    std::size_t list = 0; // of the run
    SignatureFault fault = SignatureFault::None;
    std::optional<std::size_t> signature; // of ListSignature::signatures: the first with `fault`
    ListCounts counts;

    bool holds() const { return kind == Kind::Holds; }
};

// The list's signature faults are weighed whether its lines could be read or not; the
// kind is the first that applies, in the order of ListJudgement::Kind.
ListJudgement judgeList(std::size_t list, const ListCounts& counts, const ListSignature& signature,
                        const ListPolicy& policy);

} // namespace jiaoyan
