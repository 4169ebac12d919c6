/*
 * Turns the results of checking lists for one file into a verdict and an exit code. It records
 * failed lists, agreeing and disagreeing entries, and lists whose signature vouches for the file,
 * and it notes whether only damage, not authenticity, was checked.
 */
#include "FileDecision.h"

#include <algorithm>

namespace jiaoyan {
namespace {

template <class T>
bool holds(const std::vector<T>& values, const T& value) {
    return std::find(values.begin(), values.end(), value) != values.end();
}

bool listFails(const CheckedList& list) { return !list.error.empty() || list.signature.fails(); }

bool signedFor(const ListSignature& signature, const std::vector<std::string>& signers) {
    return signature.verified() && (signers.empty() || signature.verifiedBy(signers));
}

} // namespace

// Only a provider-made digest of at least kShortestAuthenticBits bits proves more than damage.
bool provesAuthenticity(const FileEntry& entry) {
    return algorithmOf(entry.kind).maker == DigestMaker::Provider && entry.bits >= kShortestAuthenticBits;
}

// Intact gives 0, NotNamed and Unreadable give 2, and a mismatch, a failed list or a missing
// signer gives 1.
int FileDecision::exitCode() const {
    switch (verdict) {
    case Verdict::Intact: return 0;
    case Verdict::NotNamed:
    case Verdict::Unreadable: return 2;
    case Verdict::Mismatch:
    case Verdict::ListFailed:
    case Verdict::SignerMissing: break;
    }
    return 1;
}

FileDecision decideFile(const ListsOutcome& outcome, const CheckedFile& file, const std::vector<std::string>& signers) {
    FileDecision d;
    // A list that fails might have named the file had it been read: every one counts.
    for (std::size_t i = 0; i < outcome.lists.size(); ++i)
        if (listFails(outcome.lists[i]))
            d.failedLists.push_back(i);
    // Each list decides on its own: by the entries for the file's path, all of which must
    // agree, or, without such entries, by those naming it by its last part, one of which must.
    std::vector<std::size_t> agreeing;
    for (std::size_t list : file.lists) {
        std::vector<std::size_t> mine;
        for (std::size_t e = 0; e < file.entries.size(); ++e)
            if (file.entries[e].list == list)
                mine.push_back(e);
        const auto ok = [&](std::size_t e) { return file.entries[e].status == EntryResult::Status::Ok; };
        // Expects each list in file.lists to have at least one entry in file.entries; whether the
        // list matched by last part is taken from its first entry.
        const bool byLastPart = file.entries[mine.front()].byLastPart;
        const bool oneMatched = std::any_of(mine.begin(), mine.end(), ok);
        for (std::size_t e : mine) {
            if (ok(e)) {
                agreeing.push_back(e);
                if (byLastPart)
                    d.matchedByLastPart.push_back(e);
            } else if (!byLastPart || !oneMatched) {
                d.disagreeing.push_back(e);
            }
        }
    }
    for (std::size_t e : agreeing) {
        const FileEntry& entry = file.entries[e];
        // Each signed list is recorded once, however many of its entries agree.
        if (provesAuthenticity(entry) && signedFor(outcome.lists[entry.list].signature, signers) &&
            !holds(d.signedLists, entry.list))
            d.signedLists.push_back(entry.list);
    }
    d.damageOnly = !agreeing.empty() && std::none_of(agreeing.begin(), agreeing.end(), [&](std::size_t e) {
        return provesAuthenticity(file.entries[e]);
    });
    // Set when some list of the file is signed for the signers, yet no agreeing entry from such a
    // list proves authenticity, and the agreeing entries are not all damage-only.
    d.signatureUnearned = !d.damageOnly && d.signedLists.empty() &&
                          std::any_of(file.lists.begin(), file.lists.end(), [&](std::size_t list) {
                              return signedFor(outcome.lists[list].signature, signers);
                          });
    // Checked in order: an unreadable file outranks a failed list, which outranks a mismatch;
    // SignerMissing arises only when signers were asked for.
    if (!file.unreadableReason.empty())
        d.verdict = FileDecision::Verdict::Unreadable;
    else if (!d.failedLists.empty())
        d.verdict = FileDecision::Verdict::ListFailed;
    else if (!d.disagreeing.empty())
        d.verdict = FileDecision::Verdict::Mismatch;
    else if (agreeing.empty())
        d.verdict = FileDecision::Verdict::NotNamed;
    else if (!signers.empty() && d.signedLists.empty())
        d.verdict = FileDecision::Verdict::SignerMissing;
    else
        d.verdict = FileDecision::Verdict::Intact;
    return d;
}

} // namespace jiaoyan
