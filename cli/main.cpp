// jiaoyan-cli: the window's engine and texts from a terminal. Each verb computes
// only the digests its answer needs.
#include "Catalog.h"
#include "ContentComparison.h"
#include "FileReport.h"
#include "KnownValueRun.h"
#include "ListCommands.h"
#include "NamedInput.h"
#include "NoteLine.h"
#include "PastedValue.h"
#include "Phrase.h"
#include "Verdicts.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <optional>
#include <string>
#include <variant>
#include <vector>

using namespace jiaoyan;

namespace {

constexpr int kExitUsage = 64;
constexpr int kExitNoDigests = 2;

const char* const kUsage =
    "usage: jiaoyan-cli report FILE...          the report of each file, as the window shows it\n"
    "       jiaoyan-cli list FILE               the six digests, one a line: MD2 MD5 SHA1 SHA256 SHA512 "
    "CRC32\n"
    "       jiaoyan-cli check [ALGO] VALUE FILE the known-value verdict; ALGO is any that sum takes,\n"
    "                                           found from VALUE when left out; VALUE may be a checksum line or list\n"
    "       jiaoyan-cli check [--signer FPR] FILE\n"
    "                                           the same, against every checksum list beside FILE that names it\n"
    "       jiaoyan-cli compare FILE1 FILE2     the two-file verdict\n"
    "       jiaoyan-cli verify [--quiet|--status|--strict|--ignore-missing|--warn|--algo ALGO] LIST...\n"
    "                                           checks checksum lists as sha256sum -c does (\"-\": standard input);\n"
    "                                           names from the current folder, else beside the list\n"
    "       jiaoyan-cli sum ALGO [--tag|--sfv] FILE...\n"
    "                                           writes a checksum list as sha256sum and its kin do; ALGO may\n"
    "                                           also be BLAKE2b SHA3-256 SHA3-512 SM3 XXH64 XXH3 XXH128\n"
    "       jiaoyan-cli sum ALGO [--tag|--sfv] --output LIST [--sign [--local-user KEY]] FILE...\n"
    "                                           the same list saved as LIST (and signed: LIST.asc), whole or not at all\n"
    "       jiaoyan-cli --help | --version\n"
    "exit codes: 0 success or same, 1 failure or different, 2 no digests could be made or the output\n"
    "could not be written, 64 bad usage\n";

int usage() {
    std::fputs(Catalog::text(kUsage), stderr);
    return kExitUsage;
}

void write(const std::string& text) { std::fwrite(text.data(), 1, text.size(), stdout); }

int exitCodeOf(Verdict v) {
    switch (v) {
    case Verdict::Match: return 0;
    case Verdict::Mismatch: return 1;
    case Verdict::NeedFiles: return kExitNoDigests;
    }
    return kExitNoDigests;
}

// The digests of `path` as a list of every algorithm holding only `digests`, made in
// one read; empty when unreadable.
FileDigests digestsOf(const std::string& path, DigestSet digests) {
    DigestJob job;
    job.digests = digests;
    DigestOutcome outcome = digestFile(path, job);
    return outcome.ok() ? FileDigests(outcome.texts.begin(), outcome.texts.end()) : FileDigests();
}

int report(const std::vector<std::string>& files) {
    int code = 0;
    for (const std::string& path : files) {
        DigestJob job;
        job.digests = DigestSet::report();
        FileReport r = makeFileReport(path, job);
        write(r.text);
        if (r.digests.empty())
            code = kExitNoDigests;
    }
    return code;
}

int printDigests(const std::string& path) {
    FileDigests digests = digestsOf(path, DigestSet::windowSix());
    for (std::size_t i = 0; i < std::min(digests.size(), kDigestCount); ++i)
        write(digests[i] + "\n");
    return digests.empty() ? kExitNoDigests : 0;
}

// A read of FILE as the user typed it: every algorithm's digests, those not made
// empty; nothing when it could not be read, and then the reason is said. A second
// read of another version than the first makes nothing.
KnownValueRead namedFileRead(const std::string& path) {
    return [path,
            version = std::optional<FileIdentity>()](DigestSet kinds) mutable -> std::optional<FileDigests> {
        DigestJob job;
        job.digests = kinds;
        job.expected = version;
        const DigestOutcome outcome = digestNamedInput(path, job);
        if (!outcome.ok()) {
            const int error = outcome.openError;
            std::fprintf(stderr, "jiaoyan-cli: %s: %s\n", path.c_str(),
                         error ? Phrase::systemError(error).shown().c_str()
                               : Catalog::text(outcome.failure == DigestOutcome::Failure::Changed
                                                   ? "changed while it was read"
                                                   : "read error"));
            return std::nullopt;
        }
        version = outcome.identity;
        return FileDigests(outcome.texts.begin(), outcome.texts.end());
    };
}

// The known-value check of a pasted value: a bare digest, a checksum line or a list.
// With no algorithm named, the value's own tag or length says which, and a mismatch
// of an untagged value reads the file again for the others of its length; a named
// algorithm is that one alone.
int check(std::optional<std::string> algorithm, const std::string& value, const std::string& path) {
    KnownValueQuestion question;
    question.pasted = readPastedValue(value);
    checkPastedSignature(
        question.pasted); // a signed list pasted whole: only what its signature covers is read
    question.fileName = fileNameOf(path);
    question.rereadable = isRereadable(path);
    if (algorithm) {
        question.selected = algorithmNamed(*algorithm);
        if (!question.selected)
            return usage();
        question.how = Selection::Named;
    } else if (const std::optional<DigestKind> found =
                   suggestedAlgorithm(question.pasted, DigestKind::Md5, question.fileName)) {
        // A further algorithm's tag: its lines are checked with it, as in the window,
        // where MD5 stands in for the selection and is not made.
        question.standIn = !inWindow(*found);
        question.selected = question.standIn ? DigestKind::Md5 : *found;
    }
    const std::optional<KnownValueCheck> result = runKnownValueCheck(question, namedFileRead(path));
    if (!result)
        return kExitNoDigests;
    write(std::string(checkText(result->verdict)) + "\n");
    const std::string note = noteLine(notePhrases(result->note));
    if (!note.empty() && result->verdict != Verdict::NeedFiles)
        std::fprintf(stderr, "%s\n", note.c_str());
    return exitCodeOf(result->verdict);
}

int compare(const std::string& file1, const std::string& file2) {
    Verdict v = compareFiles(file1, file2);
    write(std::string(compareText(v)) + "\n");
    return exitCodeOf(v);
}

int run(std::vector<std::string> args) {
    if (args.empty())
        return usage();
    const std::string command = args.front();
    args.erase(args.begin());
    if ((command == "--help" || command == "-h") && args.empty()) {
        std::fputs(Catalog::text(kUsage), stdout);
        return 0;
    }
    if (command == "--version" && args.empty()) {
        write("jiaoyan-cli " JIAOYAN_VERSION "\n");
        return 0;
    }
    if (command == "report" && !args.empty())
        return report(args);
    if (command == "list" && args.size() == 1)
        return printDigests(args[0]);
    if (command == "check" && (args.size() == 1 || args[0].rfind("--signer", 0) == 0)) {
        const int code = cli::checkBeside(args);
        return code < 0 ? usage() : code;
    }
    if (command == "check" && args.size() == 3)
        return check(args[0], args[1], args[2]);
    if (command == "check" && args.size() == 2)
        return check(std::nullopt, args[0], args[1]);
    if (command == "compare" && args.size() == 2)
        return compare(args[0], args[1]);
    if (command == "verify" || command == "sum") {
        const int code = command == "verify" ? cli::verifyLists(args) : cli::writeList(args);
        return code < 0 ? usage() : code;
    }
    return usage();
}

} // namespace

int main(int argc, char** argv) {
    const int code = run(std::vector<std::string>(argv + 1, argv + argc));
    // Output that never arrived is a failure, whatever the verdict was.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        const int error = errno;
        const std::string said = fill(Catalog::text("jiaoyan-cli: cannot write the output: {reason}\n"),
                                      {{"reason", Phrase::systemError(error).shown()}});
        std::fputs(said.c_str(), stderr);
        return kExitNoDigests;
    }
    return code;
}
