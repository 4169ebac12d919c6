#include "ListCommands.h"

#include "ChecksumList.h"
#include "ListSignature.h"
#include "SignatureLines.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace jiaoyan::cli {
namespace {

struct VerifyOptions {
    bool quiet = false;
    bool status = false;
    bool strict = false;
    bool ignoreMissing = false;
    bool warn = false;
    bool requireSignature = false;
    std::vector<std::string> keyFiles;
    std::optional<DigestKind> algorithm;
};

void out(const std::string& text) { std::fwrite(text.data(), 1, text.size(), stdout); }

void complain(const std::string& text) {
    std::fflush(stdout); // messages keep their place among the entries
    std::fprintf(stderr, "jiaoyan-cli: %s\n", text.c_str());
}

// As coreutils writes a checked name: raw, unless a line break forces escapes.
std::string shownName(const std::string& name) {
    if (name.find('\n') == std::string::npos)
        return name;
    std::string escaped = "\\";
    for (char c : name)
        escaped += c == '\\' ? std::string("\\\\") : c == '\n' ? std::string("\\n") : std::string(1, c);
    return escaped;
}

std::string warning(std::size_t n, const char* one, const char* many) {
    return "WARNING: " + std::to_string(n) + " " + (n == 1 ? one : many);
}

// Where the names of a list are looked for: the current folder first, then beside the
// list when it is a file of its own (not standard input, a pipe or a device).
NameLookup namesOf(const std::string& list) {
    struct stat st {};
    const bool ownFolder = list != "-" && list.rfind("/dev/", 0) != 0 && list.rfind("/proc/", 0) != 0 &&
                           ::stat(list.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    return {ownFolder ? listFolder(list) : std::string(), true, true};
}

// One list: true when every entry was read and matched.
bool verifyList(const std::string& list, const VerifyOptions& options, ListLineReader& reader) {
    const std::string shownList = quotedName(list == "-" ? "standard input" : list);
    std::string error;
    std::optional<std::string> text = readListFile(list, false, error);
    if (!text) {
        complain(shownList + ": " + error);
        return false;
    }
    // Only the text the signature check gives is read: of a clearsigned list, what was signed.
    const SignedList signedList = checkListSignature(list, std::move(*text), options.keyFiles);
    const ListSignature& signature = signedList.signature;
    if (!options.status || signature.fails())
        for (const std::string& line : signatureLines(signature))
            complain(shownList + ": " + line);
    if (!signedList.text)
        return false;
    const bool signatureHolds =
        !signature.fails() && (!options.requireSignature || signature.verified());
    const ChecksumList parsed = parseChecksumList(*signedList.text, reader, ListOrigin::of(list));
    if (options.warn)
        for (std::size_t line : parsed.malformedLines)
            complain(shownList + ": " + std::to_string(line) + ": improperly formatted checksum line");
    if (parsed.entries.empty()) {
        complain(shownList + ": no properly formatted checksum lines found");
        return false;
    }
    EntryChecker checker(namesOf(list), parsed.entries);
    std::size_t matched = 0, mismatched = 0, unreadable = 0;
    for (const ListEntry& entry : parsed.entries) {
        const EntryResult result = checker.check(entry);
        switch (result.status) {
        case EntryResult::Status::Unreadable:
            if (options.ignoreMissing && result.missing)
                break;
            ++unreadable;
            complain(quotedName(entry.name) + ": " + result.reason); // said even with --status
            if (!options.status)
                out(shownName(entry.name) + ": FAILED open or read\n");
            break;
        case EntryResult::Status::Failed:
            ++mismatched;
            if (!options.status)
                out(shownName(entry.name) + ": FAILED\n");
            break;
        case EntryResult::Status::Ok:
            ++matched;
            if (!options.status && !options.quiet)
                out(shownName(entry.name) + ": OK\n");
            break;
        case EntryResult::Status::Cancelled: break;
        }
    }
    const std::size_t malformed = parsed.malformedLines.size();
    if (!options.status) {
        if (malformed)
            complain(warning(malformed, "line is improperly formatted", "lines are improperly formatted"));
        if (unreadable)
            complain(warning(unreadable, "listed file could not be read", "listed files could not be read"));
        if (mismatched)
            complain(warning(mismatched, "computed checksum did NOT match", "computed checksums did NOT match"));
    }
    if (options.ignoreMissing && matched == 0)
        complain(shownList + ": no file was verified");
    return signatureHolds && mismatched == 0 && unreadable == 0 && (!options.strict || malformed == 0) &&
           (!options.ignoreMissing || matched > 0);
}

} // namespace

int verifyLists(const std::vector<std::string>& args) {
    VerifyOptions options;
    std::vector<std::string> lists;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (optionsEnded || a == "-" || a.empty() || a.front() != '-') {
            lists.push_back(a);
        } else if (a == "--") {
            optionsEnded = true;
        } else if (a == "--quiet") {
            options.quiet = true;
        } else if (a == "--status") {
            options.status = true;
        } else if (a == "--strict") {
            options.strict = true;
        } else if (a == "--ignore-missing") {
            options.ignoreMissing = true;
        } else if (a == "--warn" || a == "-w") {
            options.warn = true;
        } else if (a == "--require-signature") {
            options.requireSignature = true;
        } else if (a == "--keyring" || a.rfind("--keyring=", 0) == 0) {
            if (a == "--keyring" && i + 1 >= args.size())
                return -1;
            options.keyFiles.push_back(a == "--keyring" ? args[++i] : a.substr(10));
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
    bool ok = true;
    ListLineReader reader(options.algorithm);
    for (const std::string& list : lists)
        ok = verifyList(list, options, reader) && ok;
    return ok ? 0 : 1;
}

int writeList(const std::vector<std::string>& args) {
    if (args.empty())
        return -1;
    const std::optional<DigestKind> kind = algorithmNamed(args.front());
    if (!kind)
        return -1;
    // 32 digits alone read as MD5: MD2 is always written with its tag.
    ListStyle style = *kind == DigestKind::Md2 ? ListStyle::Tagged : ListStyle::Coreutils;
    std::vector<std::string> files;
    bool optionsEnded = false;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (!optionsEnded && a == "--")
            optionsEnded = true;
        else if (!optionsEnded && a == "--tag")
            style = ListStyle::Tagged;
        else if (!optionsEnded && a == "--sfv" && *kind == DigestKind::Crc32)
            style = ListStyle::Sfv;
        else if (!optionsEnded && a.size() > 1 && a.front() == '-')
            return -1;
        else
            files.push_back(a);
    }
    if (files.empty())
        return -1;
    int code = 0;
    for (const std::string& file : files) {
        DigestJob job;
        job.digests = {*kind};
        const DigestOutcome outcome = file == "-" ? digestStream(0, job) : digestFile(file, job);
        if (!outcome.ok() && file == "-") {
            complain("-: " + std::string(std::strerror(errno)));
            code = 1;
            continue;
        }
        if (!outcome.ok()) {
            bool missing = false;
            complain(quotedName(file) + ": " + unreadableReason(file, missing));
            code = 1;
            continue;
        }
        if (style == ListStyle::Sfv && file.find_first_of("\r\n") != std::string::npos) {
            complain(quotedName(file) + ": a name with a line break cannot be written in an SFV list");
            code = 1;
            continue;
        }
        out(listLine(*kind, listDigest(*kind, outcome.text(*kind)), file, style));
    }
    return code;
}

} // namespace jiaoyan::cli
