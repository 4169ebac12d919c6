#pragma once
// Checksum lists opened and read into entries: the signature checked, the lines
// read a chunk at a time and made items for a ListChecker, list after list.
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

// A list opened for checking: its text read once, its signature checked and its lines
// ready. A signed list's lines are read from the text the signature check gives; any
// other list's from its text as read.
struct OpenedList {
    ListSignature signature;
    std::optional<ListText> lines;
    Phrase error;         // the list could not be opened
    bool refused = false; // signed-looking, but no well-formed signed list: none of it is read
};
// With `regularOnly`, anything but a regular file is refused. A list that cannot be
// opened has `error` set and no lines.
OpenedList openList(const std::string& path, bool regularOnly, const std::vector<std::string>& keyFiles);

// A list's bytes read once and its signature files gathered, nothing verified: what a
// check weighs before it spends GnuPG's time on the list.
struct ReadList {
    std::string path;
    Phrase error; // the list could not be read
    std::optional<GatheredSignatures> gathered;
};
ReadList readList(const std::string& path, bool regularOnly);
// The list opened from what was read: its signatures verified, its lines ready.
OpenedList openRead(ReadList read, const std::vector<std::string>& keyFiles);

// Lists read one after another as one stream of items for a ListChecker, so that
// the files of the next list are read while the last of one are being answered.
// Their lines are read as `reader` reads them, but for a list with a reader of its own.
class ListSequence {
public:
    struct List {
        std::string path;
        OpenedList opened;
        NameLookup names;
        ListOrigin origin;
        Phrase readError{};            // the list's text ended early
        std::size_t readErrorLine = 0; // at this line, from 1, when a line ended it
        // Reads this list's lines on its own, when set: how the lists before it write
        // their lines then changes nothing in how its lines are read.
        std::optional<ListLineReader> reader{};
    };
    // `open` opens list `i` of `count` when its turn comes.
    ListSequence(std::size_t count, std::function<List(std::size_t)> open, ListLineReader& reader);
    // The next item of the run; false once the last list has ended.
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

} // namespace jiaoyan
