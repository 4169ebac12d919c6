#include "CheckedLists.h"

#include "DroppedFiles.h"
#include "FilePaths.h"
#include "Hex.h"
#include "ListWriting.h"
#include "OwnList.h"

#include <algorithm>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <set>

namespace jiaoyan {
namespace {

void count(std::size_t& ok, std::size_t& failed, std::size_t& unreadable, EntryResult::Status status) {
    (status == EntryResult::Status::Ok ? ok : status == EntryResult::Status::Failed ? failed : unreadable)++;
}

// A path as written, without "." parts and doubled slashes; ".." stays as it is.
std::string plainPath(const std::string& path) {
    std::string plain = path.starts_with('/') ? "/" : "";
    for (std::size_t at = 0; at <= path.size();) {
        const std::size_t slash = std::min(path.find('/', at), path.size());
        const std::string_view part(path.data() + at, slash - at);
        if (!part.empty() && part != ".") {
            if (!plain.empty() && plain.back() != '/')
                plain += '/';
            plain += part;
        }
        at = slash + 1;
    }
    return plain;
}

// An entry that speaks for a given file, with the digest it gives.
struct Candidate {
    FileEntry entry;
    std::string digest;
};

// What one check of a file spends on signatures at most: Bitcoin Core's SHA256SUMS.asc
// holds a few dozen builders' signatures; a folder of hundreds is a forger's, there to
// keep the check busy.
constexpr std::size_t kMostSignatureFilesBesideAFile = 16;
constexpr std::size_t kMostSignaturesBesideAFile = 400;

// Of a file's own list (app.iso.sha256), the text read to see whether it is a bare digest.
constexpr std::size_t kBareDigestText = 1024;

// A file's own list holding only a digest is read as the one line naming the file.
void readBareDigestAsLine(const std::string& path, OpenedList& opened) {
    if (!opened.lines)
        return;
    std::string text, line;
    while (text.size() <= kBareDigestText && opened.lines->next(line))
        text += line + "\n";
    opened.lines->rewind();
    if (text.size() > kBareDigestText)
        return;
    if (const std::optional<ListEntry> bare = bareDigestEntry(path, text))
        opened.lines.emplace(listLine(bare->kind, bare->digest, bare->name, ListStyle::Tagged));
}

// Reads one list on its own and keeps, for each of `files`, the entries that speak for it.
// A line it cannot decide on, or a read that fails, sets `checked.error`, and then none
// of the list's entries are kept.
void readListFor(std::size_t index, const std::string& path, OpenedList& opened,
                 const std::vector<std::string>& files, const std::vector<std::string>& plainFiles,
                 CheckedList& checked, std::vector<std::vector<Candidate>>& perFile) {
    if (!opened.lines)
        return;
    ListText& text = *opened.lines;
    ListLineReader reader;
    const ListOrigin origin = ListOrigin::of(path);
    const NameLookup lookup{.listFolder = listFolder(path)};
    std::set<std::string> names;
    for (const std::string& f : files)
        names.insert(fileNameOf(f));
    std::vector<ListEntry> entries; // those naming one of the files by its last part
    std::vector<ListEntry> disguised; // those naming one with returns or blanks after it
    std::string line;
    std::size_t lineNumber = 0;
    while (text.next(line)) {
        ListEntry entry;
        entry.lineNumber = ++lineNumber;
        const ListLineReader::Read read = reader.read(line, origin, entry);
        if (read == ListLineReader::Read::TooLong) {
            checked.error = Phrase::row("Error: Line too long.");
            return;
        }
        if (read == ListLineReader::Read::Malformed) {
            ++checked.malformed;
            // A line for one of the files that cannot be read here (another algorithm, a
            // byte-order mark) might disagree with it: the list fails rather than go unread.
            for (const std::string& name : names)
                if (looksLikeALineFor(line, name)) {
                    checked.error = Phrase::row("line {line} names {name} in a form that cannot be checked",
                                                {{"line", Phrase::verbatim(std::to_string(lineNumber))},
                                                 {"name", Phrase::verbatim(name)}});
                    return;
                }
        }
        if (read == ListLineReader::Read::Entry && names.count(fileNameOf(entry.name)))
            entries.push_back(std::move(entry));
        else if (read == ListLineReader::Read::Entry &&
                 std::any_of(names.begin(), names.end(), [&](const std::string& name) {
                     return disguisesName(fileNameOf(entry.name), name);
                 }))
            disguised.push_back(std::move(entry));
    }
    if (!text.error().empty()) {
        checked.error = text.error();
        return;
    }
    for (std::size_t f = 0; f < files.size(); ++f) {
        const std::string name = fileNameOf(files[f]);
        std::vector<Candidate> found;
        bool exact = false;
        for (const ListEntry& e : entries) {
            if (fileNameOf(e.name) != name)
                continue;
            const bool itsPath = plainPath(lookup.pathOf(e.name)) == plainFiles[f];
            if (itsPath && !exact)
                found.clear(); // the file's own path decides for this list
            exact = exact || itsPath;
            if (itsPath == exact)
                found.push_back({.entry = {.list = index,
                                           .lineNumber = e.lineNumber,
                                           .name = e.name,
                                           .kind = e.kind,
                                           .bits = e.digest.size() * 4,
                                           .byLastPart = !exact,
                                           .status = EntryResult::Status::Unreadable},
                                 .digest = e.digest});
        }
        const auto disguise = std::find_if(disguised.begin(), disguised.end(), [&](const ListEntry& e) {
            return disguisesName(fileNameOf(e.name), name);
        });
        if (!exact && disguise != disguised.end()) {
            checked.error = Phrase::row(
                "line {line} names {name} with carriage returns or blanks after it: the list cannot decide for it",
                {{"line", Phrase::verbatim(std::to_string(disguise->lineNumber))}, {"name", Phrase::verbatim(name)}});
            return;
        }
        for (Candidate& c : found)
            perFile[f].push_back(std::move(c));
    }
}

// One read of a file for some of the entries that speak for it (by their index): a
// read can make BLAKE2b in one length only, and each length b2sum writes is a digest of
// its own. The other digests are made with the first read.
struct FileRead {
    std::size_t blake2bBytes;
    DigestSet digests;
    std::vector<std::size_t> candidates;
};

std::vector<FileRead> readsFor(const std::vector<Candidate>& candidates) {
    std::vector<FileRead> reads;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        const Candidate& c = candidates[i];
        const std::size_t bytes = blake2bBytesOf(c.entry.kind, c.digest);
        auto read = c.entry.kind != DigestKind::Blake2b
                        ? reads.begin()
                        : std::find_if(reads.begin(), reads.end(),
                                       [&](const FileRead& r) { return r.blake2bBytes == bytes; });
        if (read == reads.end())
            read = reads.insert(reads.end(), {.blake2bBytes = bytes, .digests = {}, .candidates = {}});
        read->digests = read->digests.with(c.entry.kind);
        read->candidates.push_back(i);
    }
    return reads;
}

// Every length of BLAKE2b costs a read of the whole file: no publisher writes more than
// a few, and a list with lengths past them fails unread rather than keep the check reading.
constexpr std::size_t kMostReadsOfAFile = 3;

void refuseFurtherReads(std::vector<FileRead>& reads, const std::vector<Candidate>& candidates,
                        const std::string& file, ListsOutcome& outcome) {
    if (reads.size() <= kMostReadsOfAFile)
        return;
    const Phrase reason =
        Phrase::row("more lengths of BLAKE2b for {file} than any publisher writes: {count}",
                    {{"file", Phrase::verbatim(fileNameOf(file))}, {"count", Phrase::verbatim(std::to_string(reads.size()))}});
    for (std::size_t r = kMostReadsOfAFile; r < reads.size(); ++r)
        for (std::size_t c : reads[r].candidates)
            outcome.lists[candidates[c].entry.list].error = reason;
    reads.resize(kMostReadsOfAFile);
}

// Sets the entry's status from the file's digests: Unreadable when the read failed,
// else Ok when the entry's digest is the file's, in any case, else Failed.
void compareWithFile(Candidate& c, const DigestOutcome& digests) {
    const std::string actual = digests.ok() ? listDigest(c.entry.kind, digests.text(c.entry.kind)) : "";
    c.entry.status = !digests.ok() ? EntryResult::Status::Unreadable
                     : !actual.empty() && asciiLower(actual) == asciiLower(c.digest)
                         ? EntryResult::Status::Ok
                         : EntryResult::Status::Failed;
}

// The entries judged, kept with the file and counted. Of a list naming the file by its
// last part, only the entries that matched are shown and counted when one did.
void record(const std::vector<Candidate>& candidates, CheckedFile& file, ListsOutcome& outcome, std::size_t kept,
            std::size_t& keptSoFar) {
    for (const Candidate& c : candidates) {
        const FileEntry& e = c.entry;
        const bool oneMatched = e.byLastPart && std::any_of(candidates.begin(), candidates.end(), [&](const Candidate& o) {
            return o.entry.list == e.list && o.entry.status == EntryResult::Status::Ok;
        });
        file.entries.push_back(e);
        if (std::find(file.lists.begin(), file.lists.end(), e.list) == file.lists.end())
            file.lists.push_back(e.list);
        if (oneMatched && e.status != EntryResult::Status::Ok)
            continue;
        CheckedList& checked = outcome.lists[e.list];
        if (keptSoFar < kept) {
            checked.entries.push_back({.status = e.status, .name = e.name, .missing = false});
            ++keptSoFar;
        } else {
            ++checked.unkept;
        }
        count(outcome.ok, outcome.failed, outcome.unreadable, e.status);
        count(file.ok, file.failed, file.unreadable, e.status);
    }
}

// Whether a signed list's text, as it will be read once its signatures hold, has an
// entry for one of `files` (by its last part, or disguised with returns or blanks after
// it), a line for one in a form that cannot be checked, or is the own list of one.
bool speaksForAny(const std::string& path, const std::string& text, const std::vector<std::string>& files) {
    std::set<std::string> names;
    for (const std::string& f : files)
        names.insert(fileNameOf(f));
    if (const std::optional<ListEntry> bare = bareDigestEntry(path, text.substr(0, kBareDigestText + 1)))
        if (names.count(bare->name))
            return true;
    ListLineReader reader;
    const ListOrigin origin = ListOrigin::of(path);
    ListText lines(text);
    std::string line;
    ListEntry entry;
    while (lines.next(line)) {
        const ListLineReader::Read read = reader.read(line, origin, entry);
        for (const std::string& name : names) {
            if (read == ListLineReader::Read::Entry && namesOrDisguises(fileNameOf(entry.name), name))
                return true;
            if (read != ListLineReader::Read::Entry && looksLikeALineFor(line, name))
                return true;
        }
    }
    return false;
}

std::string withThousands(std::size_t count) {
    const std::string digits = std::to_string(count);
    std::string grouped;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            grouped += ',';
        grouped += digits[i];
    }
    return grouped;
}

// The lists read, each once, with their signatures gathered and weighed before GnuPG
// runs. A signed list that does not name one of `files` cannot speak for it: it is left
// out, its signatures never checked. More signatures than any publisher uses beside the
// files are refused all together, unchecked, and fail the check.
std::vector<ReadList> listsSpeakingFor(const std::vector<std::string>& lists, const std::vector<std::string>& files) {
    std::vector<ReadList> speaking;
    std::size_t signatureFiles = 0, signatures = 0;
    std::uint64_t listBytes = 0;
    for (const std::string& path : lists) {
        // Each list is capped; so are all of them together, lest many links to one large
        // list keep the check reading.
        const std::uint64_t size = regularFileBytes(path); // one too large alone is refused as such
        if (size <= kMaxListBytes && listBytes + size > kMaxListBytes) {
            ReadList refused;
            refused.path = path;
            refused.error =
                Phrase::row("more checksum lists beside the file than any publisher writes: not read");
            speaking.push_back(std::move(refused));
            continue;
        }
        ReadList read = readList(path, true);
        if (read.gathered)
            listBytes += read.gathered->listBytes();
        if (read.gathered && read.gathered->signedLooking()) {
            if (!speaksForAny(path, read.gathered->textToRead(), files))
                continue;
            signatureFiles += read.gathered->fileCount();
            signatures += read.gathered->signatureCount();
        }
        speaking.push_back(std::move(read));
    }
    if (signatureFiles <= kMostSignatureFilesBesideAFile && signatures <= kMostSignaturesBesideAFile)
        return speaking;
    const Phrase file = Phrase::verbatim(fileNameOf(files.front()));
    const Phrase reason =
        signatures > kMostSignaturesBesideAFile
            ? Phrase::row("more signatures beside {file} than any publisher uses: {count}",
                          {{"file", file}, {"count", Phrase::verbatim(withThousands(signatures))}})
            : Phrase::row("more signature files beside {file} than any publisher uses: {count}",
                          {{"file", file}, {"count", Phrase::verbatim(withThousands(signatureFiles))}});
    for (ReadList& read : speaking)
        if (read.gathered)
            read.gathered->refuse(reason);
    return speaking;
}

// The lists' entries against the files given, each file read once for all of them.
ListsOutcome checkFiles(const std::vector<std::string>& lists,
                        const std::function<void(const ListsProgress&)>& progress, const DigestJob& job,
                        std::size_t kept, const std::vector<std::string>& givenFiles) {
    ListsOutcome outcome;
    outcome.filesGiven = true;
    std::vector<std::string> files;
    for (const std::string& f : givenFiles)
        if (std::find(files.begin(), files.end(), f) == files.end())
            files.push_back(f);
    std::vector<std::string> plainFiles;
    for (const std::string& f : files) {
        outcome.files.push_back({.path = f});
        plainFiles.push_back(plainPath(f));
    }
    std::vector<std::vector<Candidate>> perFile(files.size());
    std::vector<std::vector<FileRead>> readsOf(files.size());
    for (ReadList& read : listsSpeakingFor(lists, files)) {
        const std::string path = read.path;
        OpenedList opened = openRead(std::move(read), {});
        readBareDigestAsLine(path, opened);
        outcome.lists.push_back(
            {.path = path, .error = opened.error, .signature = opened.signature});
        readListFor(outcome.lists.size() - 1, path, opened, files, plainFiles, outcome.lists.back(), perFile);
    }
    ListsProgress p;
    for (std::size_t f = 0; f < files.size(); ++f)
        if (!perFile[f].empty()) {
            readsOf[f] = readsFor(perFile[f]);
            refuseFurtherReads(readsOf[f], perFile[f], files[f], outcome);
            ++p.filesTotal;
            p.bytesTotal += regularFileBytes(files[f]) * readsOf[f].size();
        }
    std::size_t keptSoFar = 0;
    for (std::size_t f = 0; f < files.size() && !outcome.cancelled; ++f) {
        if (perFile[f].empty())
            continue;
        CheckedFile& file = outcome.files[f];
        p.current = fileNameOf(files[f]);
        std::optional<FileIdentity> firstRead; // a further read must find the file as the first did
        for (const FileRead& fileRead : readsOf[f]) {
            DigestJob read = job;
            read.digests = fileRead.digests;
            read.blake2bBytes = fileRead.blake2bBytes;
            if (firstRead && !read.expected)
                read.expected = firstRead;
            const std::uint64_t before = p.bytesDone;
            read.progress = [&](std::uint64_t done, std::uint64_t) {
                p.bytesDone = before + done;
                if (progress)
                    progress(p);
            };
            const DigestOutcome digests = digestFile(files[f], read);
            if (digests.status == DigestOutcome::Status::Cancelled) {
                outcome.cancelled = true;
                break;
            }
            if (!digests.ok() && file.unreadableReason.empty()) {
                bool missing = false;
                file.unreadableReason = unreadableReason(files[f], missing, digests);
            }
            if (!firstRead && digests.ok())
                firstRead = digests.identity;
            for (std::size_t c : fileRead.candidates)
                compareWithFile(perFile[f][c], digests);
        }
        if (outcome.cancelled)
            break;
        record(perFile[f], file, outcome, kept, keptSoFar);
        ++p.filesDone;
        if (progress)
            progress(p);
    }
    return outcome;
}

// Every entry of the lists against the file it names beside its list.
ListsOutcome checkLists(const std::vector<std::string>& lists,
                        const std::function<void(const ListsProgress&)>& progress, const DigestJob& job,
                        std::size_t kept) {
    ListsOutcome outcome;
    std::vector<OpenedList> opened;
    ListsProgress p;
    // The sizes first, for a progress of all the bytes to come.
    for (const std::string& path : lists) {
        opened.push_back(openList(path, true, {}));
        readBareDigestAsLine(path, opened.back());
        outcome.lists.push_back(
            {.path = path, .error = opened.back().error, .signature = opened.back().signature});
        if (!opened.back().lines)
            continue;
        ListText& text = *opened.back().lines;
        ListLineReader reader;
        const NameLookup names{.listFolder = listFolder(path)};
        std::string line;
        ListEntry entry;
        while (text.next(line)) {
            if (reader.read(line, ListOrigin::of(path), entry) != ListLineReader::Read::Entry)
                continue;
            ++p.filesTotal;
            p.bytesTotal += regularFileBytes(names.pathOf(entry.name));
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
    ListChecker checker({.parallel = 0,
                         .cancel = job.cancel,
                         .beforeChunk = job.beforeChunk,
                         .onBytes = [&](std::uint64_t bytes) {
                             {
                                 std::lock_guard lock(progressMutex);
                                 p.bytesDone = bytes;
                             }
                             report();
                         }});
    std::size_t keptSoFar = 0;
    ListLineReader unused;
    ListSequence sequence(
        lists.size(),
        [&](std::size_t i) {
            // Each list read on its own.
            return ListSequence::List{.path = lists[i],
                                      .opened = std::move(opened[i]),
                                      .names = {.listFolder = listFolder(lists[i])},
                                      .origin = ListOrigin::of(lists[i]),
                                      .reader = ListLineReader()};
        },
        unused);
    outcome.cancelled = !checker.run([&](ListItem& item) { return sequence.next(item); },
                                     [&](const ListItem& item, const EntryResult& r) {
        CheckedList& checked = outcome.lists[item.list];
        if (item.kind == ListItem::Kind::NotALine)
            ++checked.malformed;
        if (item.kind != ListItem::Kind::Entry)
            return;
        const bool missing = r.status == EntryResult::Status::Unreadable && r.missing;
        if (keptSoFar < kept) {
            checked.entries.push_back({r.status, item.entry.name, missing});
            ++keptSoFar;
        } else {
            ++checked.unkept;
        }
        if (missing)
            ++outcome.missing;
        else
            count(outcome.ok, outcome.failed, outcome.unreadable, r.status);
        {
            std::lock_guard lock(progressMutex);
            ++p.filesDone;
            p.current = item.entry.name;
        }
        report();
    });
    return outcome;
}

} // namespace

ListsOutcome checkListFiles(const std::vector<std::string>& lists,
                            const std::function<void(const ListsProgress&)>& progress, const DigestJob& job,
                            std::size_t kept, const std::vector<std::string>& files) {
    return files.empty() ? checkLists(lists, progress, job, kept) : checkFiles(lists, progress, job, kept, files);
}

ListsOutcome checkDropped(const std::vector<std::string>& paths,
                          const std::function<void(const ListsProgress&)>& progress, const DigestJob& job,
                          std::size_t kept) {
    DroppedFiles sorted = sortDropped(paths);
    const bool lookedUp = sorted.lists.empty() && !sorted.data.empty();
    // The lists beside each file count as well as those dropped with it: a list dropped
    // never hides one the publisher put beside the download. Only the very list is read
    // once: the same bytes under another path (a link from another folder) are another
    // list, its names read from its own folder and its signature looked for beside it.
    for (const std::string& file : sorted.data)
        for (std::string& list : listsBeside(file))
            if (!std::any_of(sorted.lists.begin(), sorted.lists.end(),
                             [&](const std::string& l) { return plainPath(l) == plainPath(list); }))
                sorted.lists.push_back(std::move(list));
    ListsOutcome outcome = checkListFiles(sorted.lists, progress, job, kept, sorted.data);
    outcome.listsLookedUp = lookedUp;
    return outcome;
}

} // namespace jiaoyan
