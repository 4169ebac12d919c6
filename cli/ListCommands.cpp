#include "ListCommands.h"

#include "Catalog.h"
#include "CheckedLists.h"
#include "DroppedFiles.h"
#include "FileDecision.h"
#include "Hex.h"
#include "ListJudgement.h"
#include "Phrase.h"
#include "Verdicts.h"

#include "FilePaths.h"
#include "ListNames.h"
#include "ListOwnFiles.h"
#include "ListSaving.h"
#include "ListSequence.h"
#include "NamedInput.h"
#include "PathReason.h"
#include "ListWriting.h"
#include "TerminalNames.h"
#include "ListSignature.h"
#include "SignatureNames.h"
#include "SignatureLines.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace jiaoyan::cli {
namespace {

// How much is said of a list's entries.
struct Saying {
    bool quiet = false;  // no OK lines
    bool status = false; // nothing but what cannot wait
    bool warn = false;   // a line for each improperly formatted line
};

struct VerifyOptions {
    Saying given; // each of --quiet, --status and --warn given, as xxhsum takes them
    Saying last;  // the last of them given alone, as coreutils takes them
    bool strict = false;
    bool ignoreMissing = false;
    bool requireSignature = false;
    std::vector<std::string> keyFiles;
    std::vector<std::string> signers; // a good signature by one of these keys is needed
    std::optional<DigestKind> algorithm;

    const Saying& saying(ListTool tool) const { return tool == ListTool::Xxhsum ? given : last; }
};

void out(const std::string& text) { std::fwrite(text.data(), 1, text.size(), stdout); }

void say(const std::string& text) {
    std::fflush(stdout); // messages keep their place among the entries
    std::fprintf(stderr, "%s\n", text.c_str());
}

void complain(const std::string& text) { say("jiaoyan-cli: " + text); }

// Where the names of a list are looked for: the current folder first, then beside the
// list when it is a file of its own (not standard input, a pipe or a device).
NameLookup namesOf(const std::string& list) {
    struct stat st {};
    const bool ownFolder = list != "-" && list.rfind("/dev/", 0) != 0 && list.rfind("/proc/", 0) != 0 &&
                           ::stat(list.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    return {.listFolder = ownFolder ? listFolder(list) : std::string(),
            .currentFolderFirst = true,
            .dashIsInput = true};
}

// What was found in one list.
struct Counts {
    std::size_t entries = 0, matched = 0, mismatched = 0, unreadable = 0, malformed = 0;
    std::optional<DigestKind> lastKind; // of the list's last entry, to name in --warn lines
    std::optional<DigestKind> named;    // the one asked for, else the one the list's name gives
    ListTool read = ListTool::Coreutils; // whose reading its lines had
    std::optional<ListTool> tool;       // the one tool of all its entries so far; coreutils' when they differ
    std::vector<std::size_t> unsaid;    // improperly formatted lines before the first entry, said with it
};

// `before`: the tool whose answers the list before it in the run had. A list that
// cannot be opened and whose name says nothing of its tool is answered in the words
// of the one before it, as the tool that read that one would answer it.
Counts countsOf(const ListSequence::List& list, const VerifyOptions& options, ListTool before) {
    Counts counts;
    counts.read = list.origin.tool;
    if (!list.opened.error.empty() && !algorithmOfListName(list.origin.fileName))
        counts.read = before;
    counts.named = options.algorithm ? options.algorithm : algorithmOfListName(list.origin.fileName);
    if (!counts.named)
        counts.named = warnedAlgorithmOfName(list.origin.fileName);
    return counts;
}

// The algorithm a --warn line names, as the tool of the list's lines names its own:
// the one asked for, else that of the list's entries so far, else the one the list's
// name gives, else SHA256.
const char* warnedAlgorithm(const VerifyOptions& options, const Counts& counts) {
    return algorithmOf(options.algorithm.value_or(counts.lastKind.value_or(counts.named.value_or(DigestKind::Sha256))))
        .name;
}

std::string shownListName(const std::string& list) { return quotedName(list == "-" ? "standard input" : list); }

// Each of a list's counts of faults that is not naught, in the tools' words.
std::vector<std::string> countLines(const ListCounts& counts) {
    std::vector<std::string> lines;
    const auto add = [&](std::size_t n, const char* one, const char* many) {
        if (n)
            lines.push_back(std::to_string(n) + " " + (n == 1 ? one : many));
    };
    add(counts.malformed, "line is improperly formatted", "lines are improperly formatted");
    add(counts.unreadable, "listed file could not be read", "listed files could not be read");
    add(counts.mismatched, "computed checksum did NOT match", "computed checksums did NOT match");
    return lines;
}

// The tool whose answers a list's are: that of the algorithms of its entries so far
// when they have one, else that of the algorithm asked for or the list's name gives,
// else that of the reading of its lines.
ListTool toolOf(const Counts& counts) {
    return counts.tool.value_or(counts.named ? algorithmOf(*counts.named).tool : counts.read);
}

// A list as xxhsum names it in its messages; a line break is escaped all the same.
std::string xxhsumListName(const std::string& list) { return checkedName(list == "-" ? "stdin" : list); }

// xxhsum says of an entry it cannot open where the list names it, on standard output.
std::string unreadableAtLine(const std::string& list, const ListItem& item, const EntryResult& result) {
    return xxhsumListName(list) + ":" + std::to_string(item.entry.lineNumber) + ": Could not open or read '" +
           checkedName(item.entry.name) + "': " + result.reason.plain() + ".\n";
}

// A file that opens but cannot be read: xxhsum gives up on all its lists there. Of
// the reasons unreadableReason gives, a folder's and that of a failing read.
bool opensButFailsToRead(const EntryResult& result) {
    return result.reason.plain() == std::strerror(EISDIR) || result.reason.plain() == std::strerror(EIO);
}
constexpr const char* kXxhsumReadFailure = "Error: a failure occurred reading the input file.";

bool isFolder(const std::string& path) {
    struct stat st {};
    return path != "-" && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool signerHolds(const ListSignature& signature, const VerifyOptions& options) {
    return options.signers.empty() || signature.verifiedBy(options.signers);
}

// The start of a list: why it cannot be read, or the lines on its signatures.
void startList(const ListSequence::List& list, const VerifyOptions& options, const Counts& counts) {
    const ListSignature& signature = list.opened.signature;
    const bool xxhsum = toolOf(counts) == ListTool::Xxhsum;
    if (!list.opened.error.empty()) {
        // xxhsum reads a folder as a list of no lines, said at its end.
        // coreutils opens a folder and fails to read it.
        if (!xxhsum)
            complain(shownListName(list.path) + ": " +
                     (isFolder(list.path) ? std::string("read error") : list.opened.error.plain()));
        else if (!isFolder(list.path))
            say("Error: Could not open '" + xxhsumListName(list.path) + "': " + list.opened.error.plain());
    } else if (!options.saying(toolOf(counts)).status || signature.fails())
        for (const Phrase& line : signatureLines(signature, SignatureVoice::Terminal))
            complain(shownListName(list.path) + ": " + line.shown());
    if (list.opened.error.empty() && !list.opened.refused && !signerHolds(signature, options))
        complain(shownListName(list.path) + ": no good signature by a key named with --signer");
}

void warnUnsaid(const std::string& list, const VerifyOptions& options, Counts& counts);

// False when the checks end here, as xxhsum's do.
bool answerEntry(const std::string& list, const ListItem& item, const EntryResult& result,
                 const VerifyOptions& options, Counts& counts) {
    const ListEntry& entry = item.entry;
    ++counts.entries;
    counts.lastKind = entry.kind;
    const ListTool tool = algorithmOf(entry.kind).tool;
    counts.tool = !counts.tool || counts.tool == tool ? tool : ListTool::Coreutils;
    warnUnsaid(list, options, counts);
    const Saying& saying = options.saying(toolOf(counts));
    switch (result.status) {
    case EntryResult::Status::Unreadable:
        if (options.ignoreMissing && result.missing)
            break;
        if (toolOf(counts) == ListTool::Xxhsum && opensButFailsToRead(result)) {
            say(kXxhsumReadFailure);
            return false;
        }
        ++counts.unreadable;
        if (toolOf(counts) == ListTool::Xxhsum) {
            if (!saying.status)
                out(unreadableAtLine(list, item, result));
            break;
        }
        complain(quotedName(entry.name) + ": " + result.reason.plain()); // said even with --status
        if (!saying.status)
            out(checkedName(entry.name) + ": FAILED open or read\n");
        break;
    case EntryResult::Status::Failed:
        ++counts.mismatched;
        if (!saying.status)
            out(checkedName(entry.name) + ": FAILED\n");
        break;
    case EntryResult::Status::Ok:
        ++counts.matched;
        if (!saying.status && !saying.quiet)
            out(checkedName(entry.name) + ": OK\n");
        break;
    case EntryResult::Status::Cancelled: break;
    }
    return true;
}

void warnNotALine(const std::string& list, std::size_t lineNumber, const VerifyOptions& options,
                  const Counts& counts) {
    if (!options.saying(toolOf(counts)).warn)
        return;
    const std::string line = std::to_string(lineNumber);
    if (toolOf(counts) == ListTool::Xxhsum)
        say(xxhsumListName(list) + ":" + line + ": Error: Improperly formatted checksum line.");
    else
        complain(shownListName(list) + ": " + line + ": improperly formatted " + warnedAlgorithm(options, counts) +
                 " checksum line");
}

// The lines before a list's first entry are said in the words of the tool of that entry.
void warnUnsaid(const std::string& list, const VerifyOptions& options, Counts& counts) {
    for (std::size_t line : counts.unsaid)
        warnNotALine(list, line, options, counts);
    counts.unsaid.clear();
}

void answerNotALine(const std::string& list, const ListItem& item, const VerifyOptions& options,
                    Counts& counts) {
    ++counts.malformed;
    if (counts.entries == 0)
        counts.unsaid.push_back(item.entry.lineNumber);
    else
        warnNotALine(list, item.entry.lineNumber, options, counts);
}

// What a list's reading found, as its tool reads it: xxhsum reads a folder as a list of no lines.
ListJudgement judgementOf(std::size_t index, const ListSequence::List& list, const VerifyOptions& options,
                          const Counts& counts) {
    ListCounts facts;
    facts.entries = counts.entries;
    facts.matched = counts.matched;
    facts.mismatched = counts.mismatched;
    facts.unreadable = counts.unreadable;
    facts.malformed = counts.malformed;
    const bool xxhsum = toolOf(counts) == ListTool::Xxhsum;
    if (list.opened.refused || (!list.opened.error.empty() && !(xxhsum && isFolder(list.path))))
        facts.reading = ListCounts::Reading::NotOpened;
    else if (!list.readError.empty())
        facts.reading = ListCounts::Reading::ReadFailed;
    const ListPolicy policy{.strict = options.strict,
                            .ignoreMissing = options.ignoreMissing,
                            .requireSignature = options.requireSignature,
                            .signers = options.signers};
    return judgeList(index, facts, list.opened.signature, policy);
}

// The end of a list as xxhsum ends it: what stopped its reading, and its counts.
void endXxhsumList(const ListSequence::List& list, const VerifyOptions& options,
                   const ListJudgement& judgement) {
    if (judgement.kind == ListJudgement::Kind::NotOpened)
        return; // said at its start
    const std::string shownList = xxhsumListName(list.path);
    if (judgement.kind == ListJudgement::Kind::ReadFailed)
        say(shownList + (list.readErrorLine ? ":" + std::to_string(list.readErrorLine) : "") + ": " +
            list.readError.plain());
    const ListCounts& counts = judgement.counts;
    if (counts.entries == 0)
        say(shownList + ": no properly formatted xxHash checksum lines found");
    else if (!options.given.status)
        for (const std::string& line : countLines(counts))
            out(line + "\n"); // without a warning's words, on standard output
    if (options.ignoreMissing && counts.matched == 0 && judgement.kind != ListJudgement::Kind::ReadFailed)
        out(shownList + ": no file was verified\n"); // even with --status
}

// The end of a list as coreutils ends it: what stopped its reading, or its warnings.
void endCoreutilsList(const ListSequence::List& list, const VerifyOptions& options,
                      const ListJudgement& judgement) {
    const std::string shownList = shownListName(list.path);
    switch (judgement.kind) {
    case ListJudgement::Kind::NotOpened: return; // said at its start
    case ListJudgement::Kind::ReadFailed: complain(shownList + ": " + list.readError.plain()); return;
    case ListJudgement::Kind::NoEntries:
        complain(shownList + ": no properly formatted checksum lines found");
        return;
    default: break;
    }
    if (options.last.status)
        return;
    for (const std::string& line : countLines(judgement.counts))
        complain("WARNING: " + line);
    if (options.ignoreMissing && judgement.counts.matched == 0)
        complain(shownList + ": no file was verified");
}

// The end of a list: its warnings; true when it holds.
bool endList(std::size_t index, const ListSequence::List& list, const VerifyOptions& options,
             const Counts& counts) {
    const ListJudgement judgement = judgementOf(index, list, options, counts);
    if (toolOf(counts) == ListTool::Xxhsum)
        endXxhsumList(list, options, judgement);
    else
        endCoreutilsList(list, options, judgement);
    return judgement.holds();
}

// Every list in turn, as one stream: entries are read, checked and answered in list
// order, the files of a list read while the last of the one before are answered.
bool verify(const std::vector<std::string>& paths, const VerifyOptions& options) {
    ListLineReader reader(options.algorithm);
    ListSequence lists(
        paths.size(),
        [&](std::size_t i) {
            ListSequence::List list{.path = paths[i],
                                    .opened = openList(paths[i], false, options.keyFiles),
                                    .names = namesOf(paths[i]),
                                    .origin = ListOrigin::of(paths[i])};
            // A signed list's lines are read on their own: the form of an unsigned list's
            // lines, carried over as coreutils carries it, never changes how they read.
            if (list.opened.signature.form != ListSignature::Form::Unsigned)
                list.reader.emplace(options.algorithm);
            return list;
        },
        reader);
    bool ok = true;
    Counts counts;
    std::atomic<bool> givenUp{false};
    ListChecker::Settings settings;
    settings.cancel = &givenUp;
    ListChecker checker(std::move(settings));
    checker.run([&](ListItem& item) { return lists.next(item); },
                [&](const ListItem& item, const EntryResult& result) {
                    if (givenUp)
                        return;
                    const ListSequence::List& list = lists.list(item.list);
                    switch (item.kind) {
                    case ListItem::Kind::ListStart:
                        counts = countsOf(list, options, item.list > 0 ? toolOf(counts) : ListTool::Coreutils);
                        startList(list, options, counts);
                        break;
                    case ListItem::Kind::NotALine: answerNotALine(list.path, item, options, counts); break;
                    case ListItem::Kind::Entry:
                        if (!answerEntry(list.path, item, result, options, counts))
                            givenUp = true;
                        break;
                    case ListItem::Kind::ListEnd:
                        warnUnsaid(list.path, options, counts);
                        ok = endList(item.list, list, options, counts) && ok;
                        break;
                    }
                });
    return ok && !givenUp;
}

} // namespace

// A long option as written, or shortened to any start that names one option alone,
// as coreutils takes it ("--stat" is --status); any other text unchanged.
std::string longOption(const std::string& arg) {
    static const char* const names[] = {"--quiet",  "--status",           "--strict",  "--ignore-missing", "--warn",
                                        "--algo", "--require-signature", "--keyring", "--signer"};
    if (arg.size() < 3 || arg.rfind("--", 0) != 0)
        return arg;
    const std::size_t equals = arg.find('=');
    const std::string written = arg.substr(0, equals);
    std::string found;
    for (const char* name : names) {
        if (written == name)
            return arg;
        if (std::string_view(name).starts_with(written))
            found = found.empty() ? name : "--";
    }
    if (found.empty() || found == "--")
        return arg;
    return equals == std::string::npos ? found : found + arg.substr(equals);
}

int verifyLists(const std::vector<std::string>& args) {
    VerifyOptions options;
    std::vector<std::string> lists;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string a = optionsEnded ? args[i] : longOption(args[i]);
        if (optionsEnded || a == "-" || a.empty() || a.front() != '-') {
            lists.push_back(a);
        } else if (a == "--") {
            optionsEnded = true;
        } else if (a == "--quiet" || a == "--status" || a == "--warn" || a == "-w") {
            // Each list's tool decides which hold: the last of them given, or each given.
            options.last = {
                .quiet = a == "--quiet", .status = a == "--status", .warn = a == "--warn" || a == "-w"};
            options.given.quiet |= options.last.quiet;
            options.given.status |= options.last.status;
            options.given.warn |= options.last.warn;
        } else if (a == "--strict") {
            options.strict = true;
        } else if (a == "--ignore-missing") {
            options.ignoreMissing = true;
        } else if (a == "--require-signature") {
            options.requireSignature = true;
        } else if (a == "--keyring" || a.rfind("--keyring=", 0) == 0) {
            if (a == "--keyring" && i + 1 >= args.size())
                return -1;
            options.keyFiles.push_back(a == "--keyring" ? args[++i] : a.substr(10));
        } else if (a == "--signer" || a.rfind("--signer=", 0) == 0) {
            const std::string fingerprint = a == "--signer" ? (i + 1 < args.size() ? args[++i] : "") : a.substr(9);
            if (!normalFingerprint(fingerprint))
                return -1; // only a whole fingerprint pins a key
            options.signers.push_back(fingerprint);
        } else if (a == "--algo" || a.rfind("--algo=", 0) == 0) {
            const std::string name = a == "--algo" ? (i + 1 < args.size() ? args[++i] : "") : a.substr(7);
            options.algorithm = algorithmNamed(name);
            if (!options.algorithm)
                return -1;
        } else {
            return -1;
        }
    }
    if (lists.empty())
        lists.push_back("-");
    return verify(lists, options) ? 0 : 1;
}

namespace {

// --output LIST, --sign, --local-user KEY (and their "=" forms); false for any other argument.
bool takesSaveOption(const std::vector<std::string>& args, std::size_t& i, ListSave& save) {
    const std::string& a = args[i];
    auto value = [&](const std::string& option, std::string& to) {
        if (a == option && i + 1 < args.size()) {
            to = args[++i];
            return !to.empty();
        }
        if (a.rfind(option + "=", 0) == 0) {
            to = a.substr(option.size() + 1);
            return !to.empty();
        }
        return false;
    };
    if (a == "--sign") {
        save.sign = true;
        return true;
    }
    return value("--output", save.listPath) || value("--local-user", save.localUser);
}

// How the list names a file: as given when the list lies in the current folder, as
// sha256sum writes it there; else from the list's folder, where it is checked.
class NamesInList {
public:
    explicit NamesInList(const std::string& listPath) {
        const std::string folder(folderOf(listPath));
        std::error_code failed;
        if (!folder.empty() && !std::filesystem::equivalent(folder, ".", failed))
            m_folder = folder;
    }
    std::string nameFor(const std::string& file) const {
        return m_folder.empty() || file == "-" ? file : nameFromFolder(file, m_folder);
    }

private:
    std::string m_folder; // empty: the current folder
};

int savedCode(const ListSave& save) {
    const SavedList saved = saveList(save);
    if (!saved.saved) {
        complain(translated("{list} not saved: {reason}",
                            {{"list", quotedName(save.listPath)}, {"reason", saved.error.shown()}}));
        return 2;
    }
    for (const std::string& stale : staleSignatures(save.listPath, save.sign))
        complain(
            translated("{file}: no longer the list's signature; remove it", {{"file", quotedName(stale)}}));
    return 0;
}

// What xxhsum says of a file it cannot read.
void complainAsXxhsum(const std::string& file, const std::string& reason) {
    if (reason == std::strerror(EISDIR))
        complain(file + ": " + reason + " ");
    else
        say("Error: Could not open '" + file + "': " + reason + ". ");
}

} // namespace

int writeList(const std::vector<std::string>& args) {
    if (args.empty())
        return -1;
    const std::optional<DigestKind> kind = algorithmNamed(args.front());
    if (!kind)
        return -1;
    // MD2's 32 digits alone would read as MD5's, XXH3's 16 as XXH64's: those are written with their tag.
    ListStyle style = algorithmOf(*kind).alwaysTagged ? ListStyle::Tagged : ListStyle::Coreutils;
    std::vector<std::string> files;
    ListSave save;
    bool optionsEnded = false;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (!optionsEnded && a == "--")
            optionsEnded = true;
        else if (!optionsEnded && a == "--tag")
            style = ListStyle::Tagged;
        else if (!optionsEnded && a == "--sfv" && *kind == DigestKind::Crc32)
            style = ListStyle::Sfv;
        else if (!optionsEnded && takesSaveOption(args, i, save))
            continue;
        else if (!optionsEnded && a.size() > 1 && a.front() == '-')
            return -1;
        else
            files.push_back(a);
    }
    if (files.empty() || (save.sign && save.listPath.empty()) || (!save.localUser.empty() && !save.sign))
        return -1;
    int code = 0;
    const ListOwnFiles ownFiles(save.listPath);
    const NamesInList names(save.listPath);
    for (const std::string& file : files) {
        // A file named that is not there is read, and fails as coreutils' would.
        struct stat st {};
        if (::stat(file.c_str(), &st) == 0 && ownFiles.holds(file)) {
            complain(quotedName(file) + ": left out, being the list written or its signature");
            continue;
        }
        DigestJob job;
        job.digests = {*kind};
        const DigestOutcome outcome = digestNamedInput(file, job);
        if (!outcome.ok()) {
            bool missing = false;
            const std::string reason = outcome.openError ? std::strerror(outcome.openError)
                                                         : unreadableReason(file, missing, outcome).plain();
            if (algorithmOf(*kind).tool == ListTool::Xxhsum)
                complainAsXxhsum(file, reason);
            else
                complain(quotedName(file) + ": " + reason);
            code = 1;
            continue;
        }
        // xxhsum names standard input "stdin"; coreutils' tools write "-".
        const bool stdinNamed = file == "-" && algorithmOf(*kind).tool == ListTool::Xxhsum;
        const std::string name = stdinNamed ? "stdin" : names.nameFor(file);
        if (!canName(style, name)) {
            complain(quotedName(file) + ": a name with a line break cannot be written in an SFV list");
            code = 1;
            continue;
        }
        const std::string line = listLine(*kind, listDigest(*kind, outcome.text(*kind)), name, style);
        if (save.listPath.empty())
            out(line);
        else
            save.bytes += line;
    }
    return save.listPath.empty() ? code : std::max(code, savedCode(save));
}

namespace {

// What decided, after the lists' own lines: the entries that disagree, those that
// matched by name alone, and what the agreement is worth.
void sayDecision(const ListsOutcome& outcome, const CheckedFile& file, const FileDecision& decision) {
    const auto entryOf = [&](std::size_t e) {
        const FileEntry& entry = file.entries[e];
        return fill(Catalog::text("{list}: line {line}: {name}"), {{"list", shownListName(outcome.lists[entry.list].path)},
                                                                   {"line", std::to_string(entry.lineNumber)},
                                                                   {"name", quotedName(entry.name)}});
    };
    for (std::size_t e : decision.disagreeing)
        complain(fill(Catalog::text("{entry} does not match the file"), {{"entry", entryOf(e)}}));
    for (std::size_t e : decision.matchedByLastPart)
        complain(fill(Catalog::text("{entry} matches it, by its last path part"), {{"entry", entryOf(e)}}));
    switch (decision.verdict) {
    case FileDecision::Verdict::SignerMissing:
        complain(Catalog::text("no list with a good signature by a key named with --signer speaks for it"));
        break;
    case FileDecision::Verdict::Intact:
        if (decision.damageOnly)
            complain(Catalog::text("only CRC-32, xxHash or short digests (under 128 bits) speak for it: they "
                                   "find damage, but prove no authenticity"));
        if (decision.signatureUnearned)
            complain(
                Catalog::text("no list with a good signature speaks for it through a cryptographic digest: it is not signed"));
        break;
    default: break;
    }
}

} // namespace

int checkBeside(const std::vector<std::string>& args) {
    std::vector<std::string> signers;
    std::optional<std::string> path;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (!path && (a == "--signer" || a.rfind("--signer=", 0) == 0)) {
            const std::string fingerprint = a == "--signer" ? (i + 1 < args.size() ? args[++i] : "") : a.substr(9);
            if (!normalFingerprint(fingerprint))
                return -1; // only a whole fingerprint pins a key
            signers.push_back(fingerprint);
        } else if (!path && a == "--" && i + 1 < args.size()) {
            path = args[++i];
        } else if (!path && !(a.size() > 1 && a.front() == '-')) {
            path = a;
        } else {
            return -1;
        }
    }
    if (!path)
        return -1;
    if (const std::optional<Phrase> why = whyNotRegular(*path)) {
        complain(quotedName(*path) + ": " + why->shown());
        return 2;
    }
    const std::vector<std::string> lists = listsBeside(*path);
    const std::string noList = fill(Catalog::text("{file}: no checksum list beside it names it; check it against the "
                                                  "published value with: jiaoyan-cli check VALUE FILE"),
                                    {{"file", quotedName(*path)}});
    if (lists.empty()) {
        complain(noList);
        return 2;
    }
    const ListsOutcome outcome = checkListFiles(lists, {}, DigestJob{}, 0, {*path});
    const CheckedFile& file = outcome.files.front();
    const FileDecision decision = decideFile(outcome, file, signers);
    if (decision.verdict == FileDecision::Verdict::NotNamed) {
        complain(noList);
        return 2;
    }
    if (decision.verdict == FileDecision::Verdict::Unreadable) {
        complain(quotedName(*path) + ": " + file.unreadableReason.shown());
        return 2;
    }
    std::fputs(checkText(decision.verdict == FileDecision::Verdict::Intact ? Verdict::Match : Verdict::Mismatch),
               stdout);
    std::fputs("\n", stdout);
    for (std::size_t i = 0; i < outcome.lists.size(); ++i) {
        const CheckedList& list = outcome.lists[i];
        if (!list.error.empty()) {
            complain(shownListName(list.path) + ": " + list.error.shown());
            continue;
        }
        if (!list.signature.fails() &&
            std::find(decision.failedLists.begin(), decision.failedLists.end(), i) == decision.failedLists.end() &&
            std::find(file.lists.begin(), file.lists.end(), i) == file.lists.end())
            continue; // read, and naming other files only
        complain(fill(Catalog::text("list used: {list}"), {{"list", shownListName(list.path)}}));
        for (const Phrase& line : signatureLines(list.signature, SignatureVoice::Terminal))
            complain(shownListName(list.path) + ": " + line.shown());
    }
    sayDecision(outcome, file, decision);
    return decision.exitCode();
}

} // namespace jiaoyan::cli
