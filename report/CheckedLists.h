#pragma once
// Several checksum lists checked for the window, which shows their results at the end.
#include "ListSequence.h"

#include <functional>
#include <string>
#include <vector>

namespace jiaoyan {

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

} // namespace jiaoyan
