#pragma once
// Checksum lists: read, checked entry by entry against the files they name, and
// written, in the forms coreutils reads and writes (plus BSD tags and SFV).
#include "ChecksumLine.h"
#include "DigestEngine.h"
#include "ListChecker.h"
#include "ListLineReader.h"
#include "ListSignature.h"
#include "ListText.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace jiaoyan {

struct ChecksumList {
    std::vector<ListEntry> entries;
    std::vector<std::size_t> malformedLines; // line numbers of lines that are no checksum line
};

// The lines of a list as `reader` reads them, CRLF taken.
ChecksumList parseChecksumList(std::string_view text, ListLineReader& reader, const ListOrigin& origin);

// A list opened for checking: its signature checked and its lines ready. A signed
// list's lines are read from the text the signature check gives, held for it; any
// other list's are read from the file as they are needed.
struct OpenedList {
    ListSignature signature;
    std::optional<ListText> lines;
    std::string error;    // the list could not be opened
    bool refused = false; // signed-looking, but no well-formed signed list: none of it is read
};
OpenedList openList(const std::string& path, bool regularOnly, const std::vector<std::string>& keyFiles);

// Lists read one after another as one stream of items for a ListChecker, so that
// the files of the next list are read while the last of one are being answered.
// Their lines are read as `reader` reads them; a line that is too long is none.
class ListSequence {
public:
    struct List {
        std::string path;
        OpenedList opened;
        NameLookup names;
        ListOrigin origin;
        std::string readError; // the list's text ended early
    };
    // `open` opens list `i` of `count` when its turn comes.
    ListSequence(std::size_t count, std::function<List(std::size_t)> open, ListLineReader& reader);
    bool next(ListItem& item);
    // The list of an item; a list is kept until the run ends, without its text once read.
    const List& list(std::size_t i) const { return *m_lists[i]; }

private:
    std::size_t m_count;
    std::function<List(std::size_t)> m_open;
    ListLineReader& m_reader;
    std::vector<std::unique_ptr<List>> m_lists;
    bool m_inList = false;
    std::size_t m_lineNumber = 0;
    std::string m_line;
};

// The folder a list lies in ("" for standard input and the current folder).
std::string listFolder(const std::string& listPath);

// Every entry of several lists checked, for a window that shows them at the end:
// the first entries each with its result, the rest only counted.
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
    std::size_t unkept = 0; // checked entries not in `entries`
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

// `job` gives the cancel flag and the chunk seam of every read. Of all the lists'
// entries the first `kept` are kept with their results.
ListsOutcome checkListFiles(const std::vector<std::string>& lists,
                            const std::function<void(const ListsProgress&)>& progress, const DigestJob& job,
                            std::size_t kept);

// A list line for a file, as sha256sum and its kin write it ("HASH  name"), or
// BSD-style with `tagged` ("SHA256 (name) = HASH"), or SFV ("name CRC32").
enum class ListStyle { Coreutils, Tagged, Sfv };
std::string listLine(DigestKind kind, const std::string& digest, const std::string& name, ListStyle style);

// A name as coreutils quotes it in its messages (shell quoting, colons quoted too).
std::string quotedName(const std::string& name);

} // namespace jiaoyan
