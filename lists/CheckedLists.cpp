#include "CheckedLists.h"

#include "DroppedFiles.h"
#include "FilePaths.h"

#include <algorithm>
#include <deque>
#include <map>
#include <mutex>

namespace jiaoyan {
namespace {

// Where the entries naming a given file are read from: the file itself, wherever it is.
const NameLookup kAsGiven{};

// The files to check against lists, found by the last part of the names entries give.
class GivenFiles {
public:
    explicit GivenFiles(const std::vector<std::string>& files) {
        for (const std::string& f : files)
            if (m_index.emplace(f, m_index.size()).second)
                m_byName.emplace(fileNameOf(f), f);
    }
    bool any() const { return !m_index.empty(); }
    // The files an entry's name names.
    std::vector<std::string> named(const std::string& entryName) const {
        std::vector<std::string> found;
        const auto [from, to] = m_byName.equal_range(fileNameOf(entryName));
        for (auto it = from; it != to; ++it)
            found.push_back(it->second);
        return found;
    }
    std::size_t indexOf(const std::string& path) const { return m_index.at(path); }

private:
    std::map<std::string, std::size_t> m_index;
    std::multimap<std::string, std::string> m_byName;
};

void count(std::size_t& ok, std::size_t& failed, std::size_t& unreadable, EntryResult::Status status) {
    (status == EntryResult::Status::Ok ? ok : status == EntryResult::Status::Failed ? failed : unreadable)++;
}

} // namespace

ListsOutcome checkListFiles(const std::vector<std::string>& lists,
                            const std::function<void(const ListsProgress&)>& progress, const DigestJob& job,
                            std::size_t kept, const std::vector<std::string>& files) {
    ListsOutcome outcome;
    const GivenFiles given(files);
    outcome.filesGiven = given.any();
    for (const std::string& f : files)
        if (outcome.files.size() < given.indexOf(f) + 1)
            outcome.files.push_back({f, 0, 0, 0, {}});
    std::vector<OpenedList> opened;
    ListsProgress p;
    // The sizes first, for a progress of all the bytes to come.
    for (const std::string& path : lists) {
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
            if (!given.any()) {
                ++p.filesTotal;
                p.bytesTotal += regularFileBytes(names.pathOf(entry.name));
            }
            for (const std::string& f : given.named(entry.name)) {
                ++p.filesTotal;
                p.bytesTotal += regularFileBytes(f);
            }
        }
        text.rewind();
    }
    std::mutex progressMutex;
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
            return ListSequence::List{lists[i], std::move(opened[i]), {listFolder(lists[i])}, ListOrigin::of(lists[i]), {}};
        },
        reader);
    // With files given, each entry naming one becomes an entry read from that file,
    // and the others are passed over.
    std::deque<ListItem> ahead;
    auto next = [&](ListItem& item) {
        while (ahead.empty()) {
            ListItem read;
            if (!sequence.next(read))
                return false;
            if (!given.any() || read.kind != ListItem::Kind::Entry) {
                ahead.push_back(std::move(read));
                continue;
            }
            for (const std::string& f : given.named(read.entry.name)) {
                ListItem forFile = read;
                forFile.entry.name = f;
                forFile.names = &kAsGiven;
                ahead.push_back(std::move(forFile));
            }
        }
        item = std::move(ahead.front());
        ahead.pop_front();
        return true;
    };
    outcome.cancelled = !checker.run(next, [&](const ListItem& item, const EntryResult& r) {
        CheckedList& checked = outcome.lists[item.list];
        if (item.kind == ListItem::Kind::NotALine)
            ++checked.malformed;
        if (item.kind != ListItem::Kind::Entry)
            return;
        const bool missing = !given.any() && r.status == EntryResult::Status::Unreadable && r.missing;
        const std::string shown = given.any() ? fileNameOf(item.entry.name) : item.entry.name;
        if (keptSoFar < kept) {
            checked.entries.push_back({r.status, shown, missing});
            ++keptSoFar;
        } else {
            ++checked.unkept;
        }
        if (missing)
            ++outcome.missing;
        else
            count(outcome.ok, outcome.failed, outcome.unreadable, r.status);
        if (given.any()) {
            CheckedFile& file = outcome.files[given.indexOf(item.entry.name)];
            count(file.ok, file.failed, file.unreadable, r.status);
            if (std::find(file.lists.begin(), file.lists.end(), item.list) == file.lists.end())
                file.lists.push_back(item.list);
        }
        {
            std::lock_guard lock(progressMutex);
            ++p.filesDone;
            p.current = shown;
        }
        report();
    });
    return outcome;
}

ListsOutcome checkDropped(const std::vector<std::string>& paths,
                          const std::function<void(const ListsProgress&)>& progress, const DigestJob& job,
                          std::size_t kept) {
    DroppedFiles sorted = sortDropped(paths);
    bool lookedUp = false;
    if (sorted.lists.empty() && !sorted.data.empty()) {
        for (const std::string& file : sorted.data)
            for (std::string& list : listsBeside(file))
                if (std::find(sorted.lists.begin(), sorted.lists.end(), list) == sorted.lists.end())
                    sorted.lists.push_back(std::move(list));
        lookedUp = true;
    }
    ListsOutcome outcome = checkListFiles(sorted.lists, progress, job, kept, sorted.data);
    outcome.listsLookedUp = lookedUp;
    return outcome;
}

} // namespace jiaoyan
