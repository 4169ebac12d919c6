#pragma once
// The entries of a checksum list checked against the files they name, several files
// read at a time (one a core) and the answers given in list order. Only a window of
// entries is held, whatever the list's length.
#include "DigestEngine.h"
#include "ListLineReader.h"
#include "Phrase.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace jiaoyan {

// Where a list's relative names are looked for: in the current folder first, as
// coreutils looks for them, and only a name not found there beside the list; or,
// without `currentFolderFirst`, beside the list alone. An empty `listFolder` is the
// current folder (standard input, a pipe). With `dashIsInput` the name "-" is
// standard input, as in coreutils.
struct NameLookup {
    std::string listFolder;
    bool currentFolderFirst = false;
    bool dashIsInput = false;
    // The path a name is read from first.
    std::string pathOf(const std::string& name) const;
    // Where to look when nothing is at pathOf(name); empty when nowhere else.
    std::string otherPathOf(const std::string& name) const;
};

struct EntryResult {
    enum class Status { Ok, Failed, Unreadable, Cancelled };
    Status status = Status::Unreadable;
    bool missing = false; // unreadable because nothing is there
    Phrase reason;        // why it could not be read, as the system says it
};

// Why a path could not be read, in the words of strerror, and where the reading
// found out more (`outcome`, of that path), in its words.
Phrase unreadableReason(const std::string& path, bool& missing, const DigestOutcome& outcome);

// What a run of lists passes on, in order: the start and end of each list, and
// between them its entries to check and the lines that are none, kept in their place
// for what is said of them.
struct ListItem {
    enum class Kind { ListStart, Entry, NotALine, ListEnd };
    Kind kind = Kind::Entry;
    std::size_t list = 0;               // which list of the run
    ListEntry entry;                    // an Entry, or a NotALine's line number
    const NameLookup* names = nullptr;  // an Entry's; lives until the entry is answered
};

class ListChecker {
public:
    struct Settings {
        unsigned parallel = 0; // files read at a time; 0: one a core
        const std::atomic<bool>* cancel = nullptr;
        // Runs before each chunk of every read (a test's gate), on the reading thread.
        std::function<void(std::uint64_t offset)> beforeChunk;
        // All the bytes read so far, on a reading thread.
        std::function<void(std::uint64_t bytes)> onBytes;
    };
    explicit ListChecker(Settings settings);
    ~ListChecker();
    ListChecker(const ListChecker&) = delete;
    ListChecker& operator=(const ListChecker&) = delete;

    // Takes items from `next` until it gives none, and answers each, in their order,
    // on this thread (any but an entry with Status::Unreadable). Each file is read
    // once for all the entries near one another that name it. False when the checks
    // were cancelled: the items after the last answered one are not answered.
    bool run(const std::function<bool(ListItem&)>& next,
             const std::function<void(const ListItem&, const EntryResult&)>& answer);

private:
    struct Read;
    struct Slot;
    void add(std::vector<ListItem> items);
    EntryResult resultOf(const Slot& slot);
    void await(const Read& read);
    void work();
    void readFile(Read& read, DigestSet digests, bool othersWait);

    Settings m_settings;
    std::size_t m_windowSize;
    // The answering thread's own: the entries ahead, and the latest read of each name among them.
    std::deque<Slot> m_window;
    std::map<std::string, std::shared_ptr<Read>> m_readOf; // by the places a name is looked for
    std::size_t m_inputsAhead = 0; // entries of the window read from standard input
    std::size_t m_heldBytes = 0;   // of the names of the window's entries
    // Shared with the readers. Readers wait for work, the answering thread for the read
    // it needs; each is only woken when it waits, since a wake-up costs more than a
    // small file's read.
    std::mutex m_mutex;
    std::condition_variable m_work, m_done;
    std::size_t m_idle = 0;
    std::atomic<const Read*> m_awaited{nullptr};
    std::deque<std::shared_ptr<Read>> m_waiting;
    std::atomic<std::uint64_t> m_bytes{0};
    bool m_stopping = false;
    std::vector<std::thread> m_workers;
};

} // namespace jiaoyan
