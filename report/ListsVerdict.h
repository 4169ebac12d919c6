#pragma once
// The one verdict of the checksum-list page on what was dropped: each list judged
// with the page's policy (nothing strict, no signer named, no signature required),
// the judgements folded worst first, then the files' decisions or the run's counts.
#include "CheckedLists.h"
#include "FileDecision.h"
#include "ListJudgement.h"

#include <cstddef>
#include <optional>
#include <vector>

namespace jiaoyan {

struct ListsVerdict {
    enum class Kind {
        Cancelled,
        MalformedSignedList,  // `list`
        BadSignature,         // `list`, `signature`: a bad one, or one by a revoked key
        UncheckableSignature, // `list`, `signature`
        ListUnreadable,       // `list`, of files checked against lists
        // Of files checked against lists:
        NoListBeside, // none was found beside the files that came alone
        NoListDropped,
        Files, // `files`: a decision for each
        // Of lists checked alone:
        NothingFound,   // none of their files was there
        NothingToCheck, // they name no file
        SomeFailed,     // a file failed or could not be read, or a list could not be read
        FoundPassed,    // `checked` passed, `missing` were not there
        AllPassed,
    };
    Kind kind = Kind::AllPassed;
    std::optional<std::size_t> list;      // of ListsOutcome::lists
    std::optional<std::size_t> signature; // of that list's signatures
    std::vector<FileDecision> files;      // of ListsOutcome::files
    std::size_t checked = 0, missing = 0;
};

// The page's policy: every list judged alike, no key pinned.
ListJudgement judgeDroppedList(const ListsOutcome& outcome, std::size_t list);

ListsVerdict listsVerdict(const ListsOutcome& outcome);

} // namespace jiaoyan
