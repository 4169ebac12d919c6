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
        bool missing = false; // unreadable because nothing is there
    };
    std::vector<Entry> entries;
    std::size_t unkept = 0; // checked entries not in `entries`
};

struct ListsProgress {
    std::uint64_t bytesDone = 0, bytesTotal = 0;
    std::size_t filesDone = 0, filesTotal = 0;
    std::string current; // the name being read
};

// A file checked against the entries of the lists that name it.
struct CheckedFile {
    std::string path;
    std::size_t ok = 0, failed = 0, unreadable = 0;
    std::vector<std::size_t> lists; // the lists whose entries named it, each once
};

struct ListsOutcome {
    std::vector<CheckedList> lists;
    std::size_t ok = 0, failed = 0, unreadable = 0;
    // Of lists checked alone: entries whose file is not there, counted apart.
    std::size_t missing = 0;
    bool cancelled = false; // what was checked before is kept
    // Files checked against the lists, when files came with them or alone.
    std::vector<CheckedFile> files;
    bool filesGiven = false;
    bool listsLookedUp = false; // the lists were found beside a file that came alone
};

// `job` gives the cancel flag and the chunk seam of every read. Of all the lists'
// entries the first `kept` are kept with their results. With `files`, only the
// entries naming one of them (by the name's last part) are checked, against that
// file; without, every entry against the file it names beside its list.
ListsOutcome checkListFiles(const std::vector<std::string>& lists,
                            const std::function<void(const ListsProgress&)>& progress, const DigestJob& job,
                            std::size_t kept, const std::vector<std::string>& files = {});

// What was dropped, sorted (DroppedFiles): lists alone are checked entry by entry;
// files with lists against the lists; a file alone against the lists beside it.
ListsOutcome checkDropped(const std::vector<std::string>& paths,
                          const std::function<void(const ListsProgress&)>& progress, const DigestJob& job,
                          std::size_t kept);

} // namespace jiaoyan
