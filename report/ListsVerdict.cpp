#include "ListsVerdict.h"

#include <algorithm>

namespace jiaoyan {
namespace {

// What the page keeps of a list: its entries so far, a list that could not be read.
ListCounts countsOf(const CheckedList& list) {
    ListCounts counts;
    counts.reading = list.error.empty() ? ListCounts::Reading::Read : ListCounts::Reading::ReadFailed;
    counts.malformed = list.malformed;
    counts.entries = list.entries.size() + list.unkept;
    for (const CheckedList::Entry& e : list.entries) {
        counts.matched += e.status == EntryResult::Status::Ok;
        counts.mismatched += e.status == EntryResult::Status::Failed;
        counts.unreadable += e.status == EntryResult::Status::Unreadable;
    }
    return counts;
}

// The first judgement whose signature has `fault`.
const ListJudgement* withFault(const std::vector<ListJudgement>& judgements, SignatureFault fault) {
    const auto found = std::find_if(judgements.begin(), judgements.end(),
                                    [&](const ListJudgement& j) { return j.fault == fault; });
    return found == judgements.end() ? nullptr : &*found;
}

ListsVerdict aboutList(ListsVerdict::Kind kind, const ListJudgement& judgement) {
    ListsVerdict verdict;
    verdict.kind = kind;
    verdict.list = judgement.list;
    verdict.signature = judgement.signature;
    return verdict;
}

ListsVerdict ofKind(ListsVerdict::Kind kind) {
    ListsVerdict verdict;
    verdict.kind = kind;
    return verdict;
}

// Files checked against lists: a decision for each.
ListsVerdict filesVerdict(const ListsOutcome& outcome) {
    using Kind = ListsVerdict::Kind;
    if (outcome.lists.empty())
        return ofKind(outcome.listsLookedUp ? Kind::NoListBeside : Kind::NoListDropped);
    ListsVerdict verdict = ofKind(Kind::Files);
    for (const CheckedFile& file : outcome.files)
        verdict.files.push_back(decideFile(outcome, file));
    return verdict;
}

// Lists checked alone: by the counts of the whole run.
ListsVerdict countsVerdict(const ListsOutcome& outcome, const std::vector<ListJudgement>& judgements) {
    using Kind = ListsVerdict::Kind;
    ListsVerdict verdict;
    verdict.checked = outcome.ok + outcome.failed + outcome.unreadable;
    verdict.missing = outcome.missing;
    const bool listsRead = std::none_of(judgements.begin(), judgements.end(), [](const ListJudgement& j) {
        return j.counts.reading != ListCounts::Reading::Read;
    });
    if (verdict.checked == 0)
        verdict.kind = outcome.missing ? Kind::NothingFound : Kind::NothingToCheck;
    else if (outcome.failed || outcome.unreadable || !listsRead)
        verdict.kind = Kind::SomeFailed;
    else if (outcome.missing)
        verdict.kind = Kind::FoundPassed;
    else
        verdict.kind = Kind::AllPassed;
    return verdict;
}

} // namespace

ListJudgement judgeDroppedList(const ListsOutcome& outcome, std::size_t list) {
    const CheckedList& checked = outcome.lists[list];
    return judgeList(list, countsOf(checked), checked.signature, ListPolicy{});
}

ListsVerdict listsVerdict(const ListsOutcome& outcome) {
    using Kind = ListsVerdict::Kind;
    if (outcome.cancelled)
        return ofKind(Kind::Cancelled);
    std::vector<ListJudgement> judgements;
    for (std::size_t i = 0; i < outcome.lists.size(); ++i)
        judgements.push_back(judgeDroppedList(outcome, i));
    // A signature that could not be checked at all is told apart from a bad one: the
    // user may mend what stopped the check (a temporary folder, a keyring) and check again.
    const std::pair<SignatureFault, Kind> signatureFaults[] = {
        {SignatureFault::MalformedSignedList, Kind::MalformedSignedList},
        {SignatureFault::BadSignature, Kind::BadSignature},
        {SignatureFault::Uncheckable, Kind::UncheckableSignature},
    };
    for (const auto& [fault, kind] : signatureFaults)
        if (const ListJudgement* j = withFault(judgements, fault))
            return aboutList(kind, *j);
    if (!outcome.filesGiven)
        return countsVerdict(outcome, judgements);
    const auto unread = std::find_if(judgements.begin(), judgements.end(), [](const ListJudgement& j) {
        return j.counts.reading != ListCounts::Reading::Read;
    });
    if (unread != judgements.end())
        return aboutList(Kind::ListUnreadable, *unread);
    return filesVerdict(outcome);
}

} // namespace jiaoyan
