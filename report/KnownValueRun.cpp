#include "KnownValueRun.h"

#include <algorithm>

namespace jiaoyan {
namespace {

// `made` added to `digests`; a digest a read could not make stays empty and matches nothing.
void addDigests(FileDigests& digests, const FileDigests& made) {
    digests.resize(kAlgorithmCount);
    for (std::size_t i = 0; i < std::min(made.size(), kAlgorithmCount); ++i)
        if (!made[i].empty())
            digests[i] = made[i];
}

// The decision on a value compared with nothing; nothing when it is compared.
std::optional<KnownValueCheck> notCompared(const KnownValueQuestion& question) {
    KnownValueCheck check;
    check.verdict = Verdict::Mismatch;
    if (std::optional<std::vector<NotePart>> refused = refusedSignature(question.pasted)) {
        check.finding = KnownValueCheck::Finding::SignatureRefused;
        check.note = std::move(*refused);
        return check;
    }
    if (question.selected)
        return std::nullopt;
    check.finding = KnownValueCheck::Finding::NoAlgorithm;
    check.note = {Phrase::row("说明：从输入的值看不出是哪种校验值")};
    return check;
}

} // namespace

std::optional<KnownValueCheck> runKnownValueCheck(const KnownValueQuestion& question,
                                                  const KnownValueRead& read) {
    const std::optional<KnownValueCheck> refusal = notCompared(question);
    DigestPlan plan =
        refusal ? DigestPlan{}
                : digestPlanFor(question.pasted, *question.selected, question.fileName, question.how);
    if (question.standIn)
        plan.first = plan.first.without(*question.selected);
    if (!question.rereadable)
        plan = {plan.first.with(plan.second), {}};
    // The window has its six: the reads make what it lacks, and say so.
    const bool readBefore = !question.made.empty();
    if (readBefore)
        plan = {plan.first.beyondWindow(), plan.second.beyondWindow()};
    FileDigests digests = question.made;
    // A value compared with nothing leaves the file unread, unless it cannot be read
    // again: then it is read as it would have been.
    if (!plan.first.empty() || (!readBefore && (!refusal || !question.rereadable))) {
        const std::optional<FileDigests> made = read(plan.first);
        if (!made)
            return std::nullopt;
        addDigests(digests, *made);
    }
    if (refusal)
        return refusal;
    KnownValueCheck check =
        checkPastedValue(digests, *question.selected, question.pasted, question.fileName, question.how);
    if (check.verdict == Verdict::Mismatch && !plan.second.empty()) {
        const std::optional<FileDigests> made = read(plan.second);
        if (!made)
            return std::nullopt;
        addDigests(digests, *made);
        check =
            checkPastedValue(digests, *question.selected, question.pasted, question.fileName, question.how);
        noteFurtherRead(check, plan.second);
    }
    if (readBefore)
        noteFurtherRead(check, plan.first);
    return check;
}

} // namespace jiaoyan
