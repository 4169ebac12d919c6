#include "ListChecker.h"

#include "Hex.h"
#include "PathReason.h"

#include <cerrno>
#include <cstring>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace jiaoyan {
namespace {

constexpr std::size_t kAwaitedRun = 32;
// The names held ahead, in bytes: a list of long lines holds fewer entries ahead.
constexpr std::size_t kHeldNameBytes = 4u << 20;

bool readsInput(const ListItem& item) {
    // xxhsum reads an entry "stdin" from standard input, and "-" as a file.
    return item.kind == ListItem::Kind::Entry && item.names->dashIsInput &&
           item.entry.name == (item.entry.dashIsAFile ? "stdin" : "-");
}

} // namespace

struct ListChecker::Read {
    std::string key;       // in m_readOf
    std::string path;      // where it was read
    std::string otherPath; // where it is read when nothing is at `path`
    bool input = false; // standard input: read on the answering thread, in its turn
    std::size_t blake2bBytes = 64; // the length of its BLAKE2b, as the entry's digest has it
    DigestSet wanted;      // changed only while Waiting, under the lock
    enum class State { Waiting, Running, Done };
    std::atomic<State> state{State::Waiting}; // Done: `path` and `outcome` are the answering thread's
    DigestOutcome outcome;
    std::size_t slots = 0; // entries of the window that take this read
};

struct ListChecker::Slot {
    ListItem item;
    std::shared_ptr<Read> read; // none for a line that is no entry
};

std::string NameLookup::pathOf(const std::string& name) const {
    if (name.empty() || name.front() == '/' || listFolder.empty() || currentFolderFirst ||
        (dashIsInput && name == "-"))
        return name;
    return listFolder + "/" + name;
}

std::string NameLookup::otherPathOf(const std::string& name) const {
    if (name.empty() || name.front() == '/' || listFolder.empty() || !currentFolderFirst ||
        (dashIsInput && name == "-"))
        return {};
    return listFolder + "/" + name;
}

Phrase unreadableReason(const std::string& path, bool& missing, const DigestOutcome& outcome) {
    struct stat st {};
    missing = false;
    if (::stat(path.c_str(), &st) != 0) {
        missing = errno == ENOENT;
        return Phrase::systemError(errno);
    }
    if (std::optional<Phrase> why = whyNotRegular(st))
        return *why;
    if (::access(path.c_str(), R_OK) != 0)
        return Phrase::systemError(errno);
    using Failure = DigestOutcome::Failure;
    const Phrase notAsRegular = Phrase::row("Cannot be read as a regular file");
    switch (outcome.failure) {
    case Failure::Open:
        // A lease held on the file refuses an open that does not wait.
        if (outcome.openError == EWOULDBLOCK || outcome.openError == EAGAIN)
            return notAsRegular;
        if (outcome.openError != 0)
            return Phrase::systemError(outcome.openError);
        break;
    case Failure::Read: return Phrase::systemError(EIO);
    case Failure::NotAsItsSize: return notAsRegular;
    case Failure::Changed:
    case Failure::None: break;
    }
    return Phrase::row("File changed as it was read");
}

ListChecker::ListChecker(Settings settings) : m_settings(std::move(settings)) {
    const unsigned parallel = m_settings.parallel ? m_settings.parallel : coreCount();
    // Far enough ahead to keep every reader busy and to find most repeats of a name.
    m_windowSize = std::max<std::size_t>(256, 16 * parallel);
    try {
        for (unsigned i = 0; i < parallel; ++i)
            m_workers.emplace_back([this] { work(); });
    } catch (const std::system_error&) {
        // Fewer threads than asked; with none, the answering thread reads.
    }
}

ListChecker::~ListChecker() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_work.notify_all();
    for (std::thread& t : m_workers)
        t.join();
}

// Reads the file a name stands for: where it is looked for first, and only when
// nothing is there, in the other place.
void ListChecker::readFile(Read& read, DigestSet digests, bool othersWait) {
    // While other files wait, the other readers are busy: this one needs no threads of its own.
    EngineTuning tuning;
    tuning.oneThread = othersWait;
    DigestJob job;
    job.digests = digests;
    job.blake2bBytes = read.blake2bBytes;
    job.cancel = m_settings.cancel;
    job.beforeChunk = m_settings.beforeChunk;
    std::uint64_t counted = 0;
    job.progress = [this, &counted](std::uint64_t done, std::uint64_t) {
        const std::uint64_t bytes = m_bytes += done - counted;
        counted = done;
        if (m_settings.onBytes)
            m_settings.onBytes(bytes);
    };
    DigestOutcome outcome = digestFile(read.path, job, tuning);
    struct stat st {};
    if (outcome.status == DigestOutcome::Status::Unreadable && !read.otherPath.empty() &&
        ::stat(read.path.c_str(), &st) != 0 && (errno == ENOENT || errno == ENOTDIR) &&
        ::stat(read.otherPath.c_str(), &st) == 0) {
        read.path = read.otherPath;
        counted = 0;
        outcome = digestFile(read.path, job, tuning);
    }
    read.outcome = std::move(outcome);
}

void ListChecker::work() {
    for (;;) {
        std::shared_ptr<Read> read;
        DigestSet digests;
        bool othersWait = false;
        {
            std::unique_lock lock(m_mutex);
            ++m_idle;
            m_work.wait(lock, [this] { return m_stopping || !m_waiting.empty(); });
            --m_idle;
            if (m_stopping)
                return;
            read = std::move(m_waiting.front());
            m_waiting.pop_front();
            read->state = Read::State::Running;
            digests = read->wanted;
            othersWait = !m_waiting.empty();
        }
        readFile(*read, digests, othersWait);
        read->state = Read::State::Done;
        if (m_awaited == read.get()) {
            std::lock_guard lock(m_mutex);
            m_done.notify_one();
        }
    }
}

void ListChecker::add(std::vector<ListItem> items) {
    std::lock_guard lock(m_mutex);
    const std::size_t waitingBefore = m_waiting.size();
    for (ListItem& item : items) {
        Slot slot{std::move(item), nullptr};
        if (slot.item.kind == ListItem::Kind::Entry) {
            const ListEntry& entry = slot.item.entry;
            const NameLookup& names = *slot.item.names;
            const bool input = readsInput(slot.item);
            m_inputsAhead += input ? 1 : 0;
            // BLAKE2b of another length than 512 bits is a digest of its own, read apart.
            const std::size_t blake2bBytes = blake2bBytesOf(entry.kind, entry.digest);
            std::string key = names.pathOf(entry.name) + '\0' + names.otherPathOf(entry.name);
            if (blake2bBytes != 64)
                key += '\0' + std::to_string(blake2bBytes);
            auto found = m_readOf.find(key);
            std::shared_ptr<Read> read = found == m_readOf.end() || input ? nullptr : found->second;
            if (read && read->state != Read::State::Waiting && !read->wanted.has(entry.kind))
                read = nullptr; // already being read, for other digests
            if (!read) {
                read = std::make_shared<Read>();
                read->path = names.pathOf(entry.name);
                read->otherPath = names.otherPathOf(entry.name);
                read->key = std::move(key);
                read->input = input;
                read->blake2bBytes = blake2bBytes;
                if (!input) {
                    m_readOf[read->key] = read;
                    m_waiting.push_back(read);
                }
            }
            if (read->state == Read::State::Waiting)
                read->wanted = read->wanted.with(entry.kind);
            ++read->slots;
            slot.read = std::move(read);
        }
        m_window.push_back(std::move(slot));
    }
    const std::size_t added = m_waiting.size() - waitingBefore;
    if (added > 1 && m_idle > 1)
        m_work.notify_all();
    else if (added > 0 && m_idle > 0)
        m_work.notify_one();
}

void ListChecker::await(const Read& read) {
    if (read.state == Read::State::Done)
        return;
    std::unique_lock lock(m_mutex);
    m_awaited = &read;
    m_done.wait(lock, [&] { return read.state == Read::State::Done; });
    m_awaited = nullptr;
}

EntryResult ListChecker::resultOf(const Slot& slot) {
    Read& read = *slot.read;
    if (read.input) {
        DigestJob job;
        job.digests = read.wanted;
        job.blake2bBytes = read.blake2bBytes;
        job.cancel = m_settings.cancel;
        read.outcome = digestStream(0, job);
    } else if (m_workers.empty()) {
        std::unique_lock lock(m_mutex);
        if (read.state == Read::State::Waiting) {
            std::erase(m_waiting, slot.read);
            read.state = Read::State::Running;
            lock.unlock();
            readFile(read, read.wanted, false);
            read.state = Read::State::Done;
        }
    } else if (read.state != Read::State::Done) {
        // Woken once for a run of entries rather than for each: the read of an entry
        // further on is awaited first, and most of those before it are done by then.
        const std::size_t ahead = std::min<std::size_t>(kAwaitedRun, m_window.size()) - 1;
        for (std::size_t i = ahead; i > 0; --i)
            if (const Read* later = m_window[i].read.get(); later && !later->input) {
                await(*later);
                break;
            }
        await(read);
    }
    const DigestOutcome& outcome = read.outcome;
    if (outcome.status == DigestOutcome::Status::Cancelled)
        return {EntryResult::Status::Cancelled, false, {}};
    if (!outcome.ok()) {
        EntryResult result{EntryResult::Status::Unreadable, false, {}};
        result.reason =
            read.input ? Phrase::systemError(EIO) : unreadableReason(read.path, result.missing, outcome);
        return result;
    }
    const ListEntry& entry = slot.item.entry;
    const std::string actual = listDigest(entry.kind, outcome.text(entry.kind));
    const bool same = !actual.empty() && asciiLower(actual) == asciiLower(entry.digest);
    return {same ? EntryResult::Status::Ok : EntryResult::Status::Failed, false, {}};
}

bool ListChecker::run(const std::function<bool(ListItem&)>& next,
                      const std::function<void(const ListItem&, const EntryResult&)>& answer) {
    bool more = true;
    for (;;) {
        // Refilled half a window at a time, under one lock.
        // Nothing after an entry read from standard input is taken before it is answered:
        // a later list may read standard input too, and must find it where it is left.
        if (more && m_window.size() <= m_windowSize / 2 && m_inputsAhead == 0 && m_heldBytes <= kHeldNameBytes / 2) {
            std::vector<ListItem> items;
            while (more && m_window.size() + items.size() < m_windowSize &&
                   ((m_window.empty() && items.empty()) || m_heldBytes < kHeldNameBytes)) {
                ListItem item;
                more = next(item);
                if (!more)
                    break;
                const bool input = readsInput(item);
                m_heldBytes += item.entry.name.size();
                items.push_back(std::move(item));
                if (input)
                    break;
            }
            add(std::move(items));
        }
        if (m_window.empty())
            return true;
        const Slot& front = m_window.front();
        const EntryResult result = front.read ? resultOf(front) : EntryResult{};
        if (result.status == EntryResult::Status::Cancelled)
            return false;
        answer(front.item, result);
        if (front.read && front.read->input)
            --m_inputsAhead;
        m_heldBytes -= front.item.entry.name.size();
        if (front.read && --front.read->slots == 0) {
            auto found = m_readOf.find(front.read->key);
            if (found != m_readOf.end() && found->second == front.read)
                m_readOf.erase(found);
        }
        m_window.pop_front();
    }
}

} // namespace jiaoyan
