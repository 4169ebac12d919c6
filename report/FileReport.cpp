/*
 * Builds the text a result box shows for one file, and the digest list that goes with it.
 * makeFileReport reads the file through digestSource, picks the size to show, and hands the
 * outcome to reportText. reportText escapes the path with shownName and fills the catalog's
 * template through reportOf. A cancel leaves the text empty; an unreadable file still gets a
 * report, with empty digest values and the unreadable line. buildFileReport and severalPathsReport
 * are thin callers over the same pieces.
 */
#include "FileReport.h"

#include "Catalog.h"
#include "ChecksumLine.h"
#include "FilePaths.h"
#include "FileSource.h"

namespace jiaoyan {

// Only control characters are escaped, so no name can break the report into extra lines; `escaped`
// tells the caller whether any escape was made.
std::string shownName(std::string_view name, bool& escaped) {
    return escapedName(name, escaped, NameEscapes::Controls);
}

std::string shownName(std::string_view name) {
    bool escaped = false;
    return shownName(name, escaped);
}

namespace {

// The report's lines, CRLF-broken, with the name and path as given.
constexpr const char* kReportLines =
    "文件名：{name}\r\n文件路径：{path}\r\n文件大小：{size}KB\r\n32位MD5：{md5}\r\n\r\n"
    "SHA1：{sha1}\r\n\r\nSHA256：{sha256}\r\n\r\nSHA512：{sha512}\r\n\r\n"
    "CRC32：{crc32}\r\n";

// When the read failed, every digest placeholder is filled with an empty string so the template
// keeps its shape; the unreadable line and then the escape line are appended after it.
std::string reportOf(const std::string& name, const std::string& path, std::int64_t sizeKb,
                     const DigestOutcome& outcome, bool escaped) {
    const bool read = outcome.ok();
    auto digest = [&](DigestKind k) { return read ? outcome.text(k) : std::string(); };
    std::string text = fill(Catalog::text(kReportLines), {{"name", name},
                                                          {"path", path},
                                                          {"size", std::to_string(sizeKb)},
                                                          {"md5", digest(DigestKind::Md5)},
                                                          {"sha1", digest(DigestKind::Sha1)},
                                                          {"sha256", digest(DigestKind::Sha256)},
                                                          {"sha512", digest(DigestKind::Sha512)},
                                                          {"crc32", digest(DigestKind::Crc32)}});
    if (!read)
        text += Catalog::text(kUnreadableLine);
    if (escaped)
        text += Catalog::text(kEscapedNameLine);
    return text;
}

} // namespace

std::string reportText(const std::string& path, std::int64_t sizeKb, const DigestOutcome& outcome) {
    bool escaped = false;
    const std::string shown = shownName(path, escaped);
    // Escapes hold no "/": the shown path's last part is the name as shown.
    return reportOf(fileNameOf(shown), shown, sizeKb, outcome, escaped);
}

std::string severalPathsReport(const std::vector<std::string>& paths) {
    bool escaped = false;
    std::string shown;
    for (const std::string& p : paths) {
        bool e = false;
        shown += shownName(p, e) + "\r\n";
        escaped = escaped || e;
    }
    // A size of -1 marks that no single file's size applies; the escape line appears if any one of
    // the paths needed escaping.
    return reportOf(fileNameOf(shown), shown, -1, DigestOutcome{}, escaped);
}

FileReport makeFileReport(const std::string& path, const DigestJob& job) {
    // A cancel seen before the file is opened returns at once, with status Cancelled, no text and
    // no digests.
    if (job.cancel && job.cancel->load()) {
        FileReport cancelled;
        cancelled.status = DigestOutcome::Status::Cancelled;
        return cancelled;
    }
    FileSource source(path);
    return makeFileReport(path, source, job);
}

FileReport makeFileReport(const std::string& path, FileSource& source, const DigestJob& job) {
    FileReport report;
    DigestOutcome outcome = digestSource(source, job);
    report.status = outcome.status;
    if (outcome.status == DigestOutcome::Status::Cancelled)
        return report;
    // The size of the version the digests were made from, not of whatever is there now.
    const std::int64_t found = source.foundSize();
    // Falls back in order: the read's identity size when the digests were made, else the size the
    // source found (negative means none), else a fresh look at the path.
    const std::int64_t sizeKb = outcome.ok() ? kilobytes(outcome.identity.size)
                                : found >= 0 ? kilobytes(found)
                                             : fileSizeKb(path);
    report.text = reportText(path, sizeKb, outcome);
    report.identity = outcome.identity;
    if (outcome.ok())
        report.digests.assign(outcome.texts.begin(), outcome.texts.begin() + kDigestCount);
    return report;
}

std::string buildFileReport(const std::string& path, FileDigests& list) {
    FileReport report = makeFileReport(path, DigestJob{});
    // Appends nothing when the file could not be read, since the report's digests are then empty.
    list.insert(list.end(), report.digests.begin(), report.digests.end());
    return report.text;
}

} // namespace jiaoyan
