/*
 * Checks several checksum lists in one run for a window. A first pass opens every list and counts
 * its entries and the bytes of the regular files they name, so progress can be given against the
 * total. Then a ListSequence feeds all the lists' lines to one ListChecker, and each result is
 * tallied per list and overall. Progress is written by both the byte callback and the result
 * callback, always under one mutex.
 */
#include "CheckedLists.h"

#include "FileReport.h"

#include <mutex>

namespace jiaoyan {

ListsOutcome checkListFiles(const std::vector<std::string>& lists,
                            const std::function<void(const ListsProgress&)>& progress, const DigestJob& job,
                            std::size_t kept) {
    ListsOutcome outcome;
    std::vector<OpenedList> opened;
    ListsProgress p;
    // The sizes first, for a progress of all the bytes to come.
    for (const std::string& path : lists) {
        // The signature is checked here with no key files; the opened list waits in `opened` until
        // the sequence takes it.
        opened.push_back(openList(path, true, {}));
        outcome.lists.push_back({path, opened.back().error, opened.back().signature, 0, {}, 0});
        if (!opened.back().lines)
            continue;
        ListText& text = *opened.back().lines;
        ListLineReader reader;
        const NameLookup names{listFolder(path)};
        std::string line;
        ListEntry entry;
        while (text.next(line)) {
            if (reader.read(line, ListOrigin::of(path), entry) != ListLineReader::Read::Entry)
                continue;
            ++p.filesTotal;
            p.bytesTotal += regularFileBytes(names.pathOf(entry.name));
        }
        // Rewound so that the checking pass reads the lines again from the first.
        text.rewind();
    }
    std::mutex progressMutex;
    // Copies the progress under the lock, so `progress` is called without the lock held.
    auto report = [&] {
        ListsProgress now;
        {
            std::lock_guard lock(progressMutex);
            now = p;
        }
        if (progress)
            progress(now);
    };
    ListChecker checker({0, job.cancel, job.beforeChunk, [&](std::uint64_t bytes) {
                             {
                                 std::lock_guard lock(progressMutex);
                                 p.bytesDone = bytes;
                             }
                             report();
                         }});
    std::size_t keptSoFar = 0;
    ListLineReader reader;
    ListSequence sequence(
        lists.size(),
        [&](std::size_t i) {
            // Moves the list opened in the first pass, so opened[i] is empty once its turn has
            // come.
            return ListSequence::List{lists[i], std::move(opened[i]), {listFolder(lists[i])}, ListOrigin::of(lists[i]), {}};
        },
        reader);
    outcome.cancelled = !checker.run([&](ListItem& item) { return sequence.next(item); },
                                     [&](const ListItem& item, const EntryResult& r) {
        CheckedList& checked = outcome.lists[item.list];
        if (item.kind == ListItem::Kind::NotALine)
            ++checked.malformed;
        if (item.kind != ListItem::Kind::Entry)
            return;
        // `keptSoFar` spans all lists: with kept 3 and lists of 2 and 4 entries, the second list
        // keeps one and counts three as unkept.
        if (keptSoFar < kept) {
            checked.entries.push_back({r.status, item.entry.name});
            ++keptSoFar;
        } else {
            ++checked.unkept;
        }
        (r.status == EntryResult::Status::Ok       ? outcome.ok
         : r.status == EntryResult::Status::Failed ? outcome.failed
                                                   : outcome.unreadable)++;
        {
            std::lock_guard lock(progressMutex);
            ++p.filesDone;
            p.current = item.entry.name;
        }
        report();
    });
    return outcome;
}

} // namespace jiaoyan
