#include "DroppedFiles.h"

#include "AsciiText.h"
#include "ClearsignedText.h"
#include "FilePaths.h"
#include "Hex.h"
#include "ListLineReader.h"
#include "ListNames.h"
#include "ListSequence.h"
#include "ListText.h"
#include "OwnList.h"
#include "SignatureFilesBeside.h"
#include "SignatureNames.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string_view>

namespace jiaoyan {
namespace {

// Named as a list, or as a list's signature (SHA256SUMS.asc): a clearsigned list is
// often published under the name of the list it signs with a signature's ending.
bool namedAsListOrItsSignature(const std::string& path) {
    const std::string signedName = signedPathOf(path);
    return namedAsList(fileNameOf(path)) || (!signedName.empty() && namedAsList(fileNameOf(signedName)));
}

// How a file reads as a list. `named` (of readLines and lookAt) looks for an entry
// naming that file; reading stops as soon as the answer cannot change.
struct Reading {
    bool list = false;       // it counts as a list
    bool namesFile = false;  // it has an entry naming the file looked for
    bool lookedInto = true;  // false: not a regular file, or unreadable
    bool unusable = false;   // cannot be read as a list: unreadable, too large, a refused signed list
    bool kernelFile = false; // of a kernel filesystem: no list, and not worth a word
};

// What cannot be looked into counts as a list, so that the check says why it cannot be read.
constexpr Reading kNotLookedInto{.list = true, .lookedInto = false, .unusable = true};
// A list, but none that can be read: a form the check fails, or a refused signed list.
constexpr Reading kUnusableList{.list = true, .unusable = true};

template <class NextLine>
Reading readLines(NextLine next, const std::string& path, bool hinted, const std::string* named) {
    ListLineReader reader;
    const ListOrigin origin = ListOrigin::of(path);
    std::size_t entries = 0, others = 0;
    bool namesFile = false;
    std::string line;
    ListEntry entry;
    while (next(line)) {
        const ListLineReader::Read read = reader.read(line, origin, entry);
        if (read == ListLineReader::Read::Malformed || read == ListLineReader::Read::TooLong) {
            if (named && looksLikeALineFor(line, *named))
                return kUnusableList; // names it in a form not read here: the check fails it
            ++others;
            if (!hinted)
                return {};
        } else if (read == ListLineReader::Read::Entry) {
            ++entries;
            namesFile = namesFile || (named && namesOrDisguises(fileNameOf(entry.name), *named));
            if (hinted && (!named || namesFile))
                return {.list = true, .namesFile = namesFile};
        }
    }
    return {.list = entries > 0, .namesFile = namesFile};
}

// A file's own list holding only a digest (app.iso.sha256) is read as long as this.
constexpr std::uint64_t kSmallText = 1024;
// A signed file of a name no list has is looked into as a list up to this size: past
// it, it is a signed download, not worth reading through.
constexpr std::uint64_t kLargestListOfItsOwnName = 16u << 20;

// How a file's own list holding only a digest reads: a list with one entry.
Reading bareDigestReading(const std::string& path, std::string_view text, const std::string* named) {
    const std::optional<ListEntry> entry = bareDigestEntry(path, text);
    return {.list = entry.has_value(), .namesFile = entry && named && entry->name == *named};
}

// How the file at `path` reads as a list; `named` as for readLines. `hinted`: its name
// is a list's, and one checksum line makes it one. A file that is not a regular one,
// or cannot be read, is kNotLookedInto; one too large for a list is no list.
Reading lookAt(const std::string& path, const std::string* named, bool hinted) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return kNotLookedInto;
    if (static_cast<std::uint64_t>(st.st_size) > kMaxListBytes)
        return {.unusable = true}; // no list is that large: a download
    Phrase error;
    std::optional<ListText> text = ListText::open(path, error);
    if (!text && error == Phrase::row(kKernelFileText))
        return {.kernelFile = true};
    if (!text)
        return kNotLookedInto;
    // Signed-looking anywhere, as the check reads it: text before a clearsigned block
    // (which GnuPG passes over) must not make the block's lines read as plain ones.
    std::string line;
    bool signedLooking = false;
    while (!signedLooking && text->next(line))
        signedLooking = opensClearsignedBlock(line);
    if (!signedLooking) {
        text->rewind();
        const Reading reading = readLines([&](std::string& line) { return text->next(line); }, path, hinted, named);
        if (!text->error().empty())
            return kNotLookedInto; // a read that failed: the check says why
        if (reading.list || static_cast<std::uint64_t>(st.st_size) > kSmallText)
            return reading;
        const std::optional<std::string> whole = text->whole(error);
        return whole ? bareDigestReading(path, *whole, named) : kNotLookedInto;
    }
    // A clearsigned text: its signed lines are what it lists (the check reads them
    // again, from what the signature covers).
    text->rewind();
    std::optional<std::string> whole = text->whole(error);
    if (!whole)
        return kNotLookedInto;
    const ClearsignedSplit split = splitClearsigned(*whole);
    if (split.kind != ClearsignedSplit::Kind::WellFormed)
        return kUnusableList;
    if (const Reading bare = bareDigestReading(path, split.signedText, named); bare.list)
        return bare;
    std::string_view rest = split.signedText;
    return readLines(
        [&](std::string& line) {
            std::string_view taken;
            if (!takeLine(rest, taken))
                return false;
            line.assign(taken);
            return true;
        },
        path, hinted, named);
}

// A name in lower case without a signature's ending, if it has one.
std::string withoutSignatureEnding(const std::string& lower) {
    const std::string signedName = signedNameOf(lower);
    return signedName.empty() ? lower : signedName;
}

} // namespace

bool readsAsList(const std::string& path) { return lookAt(path, nullptr, namedAsListOrItsSignature(path)).list; }

bool isChecksumList(const std::string& path) {
    const Reading reading = lookAt(path, nullptr, namedAsListOrItsSignature(path));
    return reading.list && reading.lookedInto;
}

namespace {

// Whether a file that reads as a list is rather a download: one that a list named as
// one, dropped with it or beside it, names. A forged download may well be a checksum
// line (of the genuine list, say); it is still the file the user means to check.
bool namedByAList(const std::string& path, const std::vector<std::string>& dropped) {
    if (namedAsListOrItsSignature(path))
        return false; // a list dropped (SHA256SUMS.asc) stays one, whatever another list names
    const std::string name = fileNameOf(path);
    for (const std::string& other : dropped)
        if (other != path && namedAsList(fileNameOf(other)) && lookAt(other, &name, true).namesFile)
            return true;
    return !listsBeside(path, false).empty();
}

// Whether a signature of `path` (LIST.gpg ...) is among the paths dropped.
bool signatureDropped(const std::string& path, const std::set<std::string>& dropped) {
    return std::any_of(dropped.begin(), dropped.end(),
                       [&](const std::string& other) { return signedPathOf(other) == path; });
}

} // namespace

DroppedFiles sortDropped(const std::vector<std::string>& paths) {
    DroppedFiles sorted;
    const std::set<std::string> dropped(paths.begin(), paths.end());
    std::vector<std::string> broughtIn;
    std::vector<std::string> broughtInIfFiles; // lists another list names: only beside files dropped
    for (const std::string& path : paths) {
        // The signature of a file dropped with it; or of a file beside it (a list left
        // out of the drop, found again beside the download), unless it is a list itself
        // (LIST.asc, clearsigned).
        const std::string signedFile = signedPathOf(path);
        const bool signature = !signedFile.empty() && !holdsClearsignedText(path);
        struct stat st {};
        const bool besideSigned = signature && ::stat(signedFile.c_str(), &st) == 0 && S_ISREG(st.st_mode);
        if (signature && dropped.count(signedFile)) {
            sorted.signatures.push_back(path);
            continue;
        }
        const bool list = readsAsList(path);
        const bool named = list && namedByAList(path, paths);
        if (list && (!named || signatureDropped(path, dropped))) {
            // Dropped with its signature, it is a list the user means to be read, even
            // when another list names it; then it is checked as a file too.
            sorted.lists.push_back(path);
            if (named)
                sorted.data.push_back(path);
        } else if (besideSigned) {
            sorted.signatures.push_back(path);
            // The list it signs is checked as if it had been dropped too: a signature
            // dropped is one the user means to be judged.
            std::vector<std::string>& into = namedByAList(signedFile, paths) ? broughtInIfFiles : broughtIn;
            if (readsAsList(signedFile) && std::find(into.begin(), into.end(), signedFile) == into.end())
                into.push_back(signedFile);
        } else {
            sorted.data.push_back(path);
        }
    }
    sorted.lists.insert(sorted.lists.end(), broughtIn.begin(), broughtIn.end());
    // A list that another list names may be a download; with files to check it can only
    // tell against them, so the signature dropped for it is judged.
    if (!sorted.data.empty())
        sorted.lists.insert(sorted.lists.end(), broughtInIfFiles.begin(), broughtInIfFiles.end());
    return sorted;
}

std::vector<std::string> listsBeside(const std::string& dataPath, bool signedToo) {
    const std::string folder = listFolder(dataPath);
    const std::string name = fileNameOf(dataPath);
    const std::string lowerName = asciiLower(name);
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.empty() ? "." : folder.c_str()), ::closedir);
    if (!dir || name.empty())
        return {};
    std::vector<std::string> entries;
    while (const dirent* e = ::readdir(dir.get()))
        entries.emplace_back(e->d_name);
    std::sort(entries.begin(), entries.end());
    std::set<std::string> signedNames; // of the signatures among them
    for (const std::string& entry : entries)
        if (std::string signedName = signedNameOf(entry); !signedName.empty())
            signedNames.insert(std::move(signedName));
    // Named as lists are (true), or a file of another name with a signature beside it (false).
    std::vector<std::pair<std::string, bool>> candidates;
    for (const std::string& entry : entries) {
        if (entry == name)
            continue;
        // A list clearsigned under a signature's name (SHA256SUMS.asc) is a list of its own.
        const std::string lower = withoutSignatureEnding(asciiLower(entry));
        const bool startsWithName =
            lower.size() > lowerName.size() && lower.compare(0, lowerName.size(), lowerName) == 0;
        const std::string_view ending = startsWithName ? std::string_view(lower).substr(lowerName.size()) : "";
        const bool own = startsWithName && isOwnListEnding(ending);
        if (own || namedAsReleaseList(lower))
            candidates.emplace_back(entry, true);
        else if (signedToo && signedNameOf(entry).empty() && signedNames.count(entry))
            candidates.emplace_back(entry, false);
    }
    std::vector<std::string> found;
    for (const auto& [candidate, namedAsAList] : candidates) {
        const std::string path = folder.empty() ? candidate : folder == "/" ? "/" + candidate : folder + "/" + candidate;
        struct stat st {};
        if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
            continue;
        if (!signedPathOf(path).empty() && !holdsClearsignedText(path))
            continue; // a detached signature
        if (!namedAsAList) {
            // A signed list of a name of the publisher's own (SHASUMS256.txt) counts as
            // one when a line of it is a checksum line, titles and notes around them; a
            // signed download or text does not, and one this large is no such list.
            if (static_cast<std::uint64_t>(st.st_size) <= kLargestListOfItsOwnName) {
                const Reading reading = lookAt(path, &name, true);
                if (reading.namesFile)
                    found.push_back(path);
            }
            continue;
        }
        // A list that cannot be read (or a signed one refused) might name the file: it is
        // taken, so that the check fails and says why, rather than left out unsaid.
        // Every candidate is named as a list: one line naming the file makes it one.
        const Reading reading = lookAt(path, &name, true);
        if (reading.kernelFile)
            continue;
        if (reading.namesFile || reading.unusable)
            found.push_back(path);
    }
    return found;
}

} // namespace jiaoyan
