#pragma once
// Several checksum lists checked for the window, which shows their results at the end.
#include "ListSequence.h"
#include "Phrase.h"

#include <functional>
#include <string>
#include <vector>

namespace jiaoyan {

// Every entry of several lists checked, for a window that shows them at the end:
// the first entries each with its result, the rest only counted.
struct CheckedList {
    std::string path;
    Phrase error; // the list could not be read
    ListSignature signature;
    std::size_t malformed = 0;
    struct Entry {
        EntryResult::Status status;
        std::string name;
        bool missing = false; // unreadable because nothing is there
    };
    std::vector<Entry> entries{};
    std::size_t unkept = 0; // checked entries not in `entries`
};

struct ListsProgress {
    std::uint64_t bytesDone = 0, bytesTotal = 0;
    std::size_t filesDone = 0, filesTotal = 0;
    std::string current; // the name being read
};

// An entry that speaks for a file checked against lists.
struct FileEntry {
    std::size_t list = 0; // of ListsOutcome::lists
    std::size_t lineNumber = 0;
    std::string name; // as the list writes it
    DigestKind kind = DigestKind::Sha256;
    std::size_t bits = 0; // of its digest, as its list writes it: b2sum -l 32 writes 32
    // Its list has no entry for the file's own path, and names it by its last part
    // ("./netboot/initrd.gz" for initrd.gz): one such entry matching is enough.
    bool byLastPart = false;
    EntryResult::Status status = EntryResult::Status::Unreadable;
};

// A file checked against the entries of the lists that name it.
struct CheckedFile {
    std::string path;
    std::size_t ok = 0, failed = 0, unreadable = 0;
    std::vector<std::size_t> lists{}; // the lists whose entries named it, each once
    std::vector<FileEntry> entries{}; // every entry that speaks for it, in list order
    Phrase unreadableReason{};       // why the file itself could not be read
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
// entries the first `kept` are kept with their results. Each list is read on its own:
// how one list writes its lines never changes how another's are read.
// With `files`, only the entries that speak for one of them are checked, against that
// file, read once for all of them: in each list, the entries whose path from the
// list's folder is the file's ("./" and doubled slashes aside, ".." as written), or,
// in a list without such an entry, those naming it by its last part. A file's own
// list holding only a digest (app.iso.sha256) is an entry naming it. Without
// `files`, every entry is checked against the file it names beside its list.
ListsOutcome checkListFiles(const std::vector<std::string>& lists,
                            const std::function<void(const ListsProgress&)>& progress, const DigestJob& job,
                            std::size_t kept, const std::vector<std::string>& files = {});

// What was dropped, sorted (DroppedFiles): lists alone are checked entry by entry;
// files against the lists dropped with them and the lists beside them, both.
ListsOutcome checkDropped(const std::vector<std::string>& paths,
                          const std::function<void(const ListsProgress&)>& progress, const DigestJob& job,
                          std::size_t kept);

} // namespace jiaoyan
