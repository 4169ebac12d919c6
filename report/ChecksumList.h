#pragma once
// Checksum lists: read, checked entry by entry against the files they name, and
// written, in the forms coreutils reads and writes (plus BSD tags and SFV).
#include "ChecksumLine.h"
#include "DigestEngine.h"
#include "ListLineReader.h"
#include "ListSignature.h"

#include <atomic>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace jiaoyan {

struct ChecksumList {
    std::vector<ListEntry> entries;
    std::vector<std::size_t> malformedLines; // line numbers of lines that are no checksum line
};

// The lines of a list as `reader` reads them, CRLF taken.
ChecksumList parseChecksumList(std::string_view text, ListLineReader& reader, const ListOrigin& origin);

struct EntryResult {
    enum class Status { Ok, Failed, Unreadable, Cancelled };
    Status status = Status::Unreadable;
    bool missing = false; // unreadable because nothing is there
    std::string reason;   // why it could not be read, as the system says it
};

// Where a list's relative names are looked for: in the current folder first, as
// coreutils looks for them, and only a name not found there beside the list; or,
// without `currentFolderFirst`, beside the list alone. An empty `listFolder` is the
// current folder (standard input, a pipe). With `dashIsInput` the name "-" is
// standard input, as in coreutils.
struct NameLookup {
    std::string listFolder;
    bool currentFolderFirst = false;
    bool dashIsInput = false;
    std::string pathOf(const std::string& name) const;
};

// Checks the entries of a list in order. Each file is read once, for every
// algorithm the list asks of it, and only if it is a regular file.
class EntryChecker {
public:
    EntryChecker(NameLookup names, const std::vector<ListEntry>& entries);

    // Bytes read so far, for progress.
    std::function<void(std::uint64_t bytes)> onBytes;
    const std::atomic<bool>* cancel = nullptr;
    // Test seam: runs before each chunk is read.
    std::function<void(std::uint64_t offset)> beforeChunk;

    EntryResult check(const ListEntry& entry);
    std::string pathOf(const std::string& name) const;

private:
    NameLookup m_names;
    std::map<std::string, DigestSet> m_wanted; // path -> the digests its entries ask for
    std::map<std::string, DigestOutcome> m_read;
    std::uint64_t m_bytesBefore = 0;
};

// Why a path could not be read, in the words of strerror.
std::string unreadableReason(const std::string& path, bool& missing);

// The text of a list file. Lists larger than this are not read: checksum lists are
// small, and a large file dropped as one by mistake must not fill the memory.
inline constexpr std::uint64_t kMaxListBytes = 256ull << 20;
// "-" is standard input. With `regularOnly` anything but a regular file is refused
// unopened (a pipe could block); a list the user names on the command line may be a pipe.
std::optional<std::string> readListFile(const std::string& path, bool regularOnly, std::string& error);

// The folder a list lies in ("" for standard input and the current folder).
std::string listFolder(const std::string& listPath);

// Every entry of several lists checked, for a window that shows them all at the end.
struct CheckedList {
    std::string path;
    std::string error; // the list could not be read
    ListSignature signature;
    std::size_t malformed = 0;
    struct Entry {
        EntryResult::Status status;
        std::string name;
    };
    std::vector<Entry> entries;
};

struct ListsProgress {
    std::uint64_t bytesDone = 0, bytesTotal = 0;
    std::size_t filesDone = 0, filesTotal = 0;
    std::string current; // the name being read
};

struct ListsOutcome {
    std::vector<CheckedList> lists;
    std::size_t ok = 0, failed = 0, unreadable = 0;
    bool cancelled = false; // what was checked before is kept
};

// `job` gives the cancel flag and the chunk seam of every read.
ListsOutcome checkListFiles(const std::vector<std::string>& lists,
                            const std::function<void(const ListsProgress&)>& progress, const DigestJob& job);

// A list line for a file, as sha256sum and its kin write it ("HASH  name"), or
// BSD-style with `tagged` ("SHA256 (name) = HASH"), or SFV ("name CRC32").
enum class ListStyle { Coreutils, Tagged, Sfv };
std::string listLine(DigestKind kind, const std::string& digest, const std::string& name, ListStyle style);

// A name as coreutils quotes it in its messages (shell quoting, colons quoted too).
std::string quotedName(const std::string& name);

} // namespace jiaoyan
