/*
 * Turns what reading a list found, and what its signatures said, into one judgement under a run's
 * policy. judgeSignature records the worst signature fault first. kindOf then picks the first kind
 * that applies, so a fault is recorded even when the list could not be opened.
 */
#include "ListJudgement.h"

#include <algorithm>

namespace jiaoyan {
namespace {

// Only bad, revoked and uncheckable signatures are faults; a good one, or one by an unknown or
// expired key, adds none here.
SignatureFault faultOf(Signature::Status status) {
    switch (status) {
    case Signature::Status::Bad:
    case Signature::Status::RevokedKey: return SignatureFault::BadSignature;
    case Signature::Status::CannotCheck: return SignatureFault::Uncheckable;
    case Signature::Status::Good:
    case Signature::Status::UnknownKey:
    case Signature::Status::ExpiredKey: break;
    }
    return SignatureFault::None;
}

// The worst fault of the signature, and the first signature that has it.
void judgeSignature(const ListSignature& signature, ListJudgement& judgement) {
    // A malformed signed list outranks every other fault: the signatures are not looked at, and no
    // index is recorded.
    if (signature.form == ListSignature::Form::Malformed) {
        judgement.fault = SignatureFault::MalformedSignedList;
        return;
    }
    for (std::size_t i = 0; i < signature.signatures.size(); ++i) {
        const SignatureFault fault = faultOf(signature.signatures[i].status);
        // SignatureFault lists the worst first, so a smaller value is worse, and the strict
        // comparison keeps the first signature with it. For example, Uncheckable at 0 and Bad at 1
        // give BadSignature at 1.
        if (fault < judgement.fault) {
            judgement.fault = fault;
            judgement.signature = i;
        }
    }
}

ListJudgement::Kind kindOf(const ListCounts& counts, const ListSignature& signature, const ListPolicy& policy,
                           SignatureFault fault) {
    using Kind = ListJudgement::Kind;
    // The first match wins: a list with both a mismatch and unreadable entries is a Mismatch, and
    // a signature fault hides both.
    if (counts.reading == ListCounts::Reading::NotOpened)
        return Kind::NotOpened;
    if (counts.reading == ListCounts::Reading::ReadFailed)
        return Kind::ReadFailed;
    if (counts.entries == 0)
        return Kind::NoEntries;
    if (fault != SignatureFault::None)
        return Kind::SignatureFails;
    if (!policy.signers.empty() && !signature.verifiedBy(policy.signers))
        return Kind::SignerMissing;
    if (policy.requireSignature && !signature.verified())
        return Kind::SignatureMissing;
    if (counts.mismatched)
        return Kind::Mismatch;
    if (counts.unreadable)
        return Kind::EntriesUnreadable;
    if (policy.strict && counts.malformed)
        return Kind::Malformed;
    if (policy.ignoreMissing && counts.matched == 0)
        return Kind::NothingVerified;
    return Kind::Holds;
}

} // namespace

ListJudgement judgeList(std::size_t list, const ListCounts& counts, const ListSignature& signature,
                        const ListPolicy& policy) {
    ListJudgement judgement;
    judgement.list = list;
    judgement.counts = counts;
    judgeSignature(signature, judgement);
    judgement.kind = kindOf(counts, signature, policy, judgement.fault);
    return judgement;
}

} // namespace jiaoyan
