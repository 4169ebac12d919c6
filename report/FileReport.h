#pragma once
// The report of one file: its name, path, size in KB and digests, as the result
// box shows it (CRLF line breaks, full-width colons), with its digest list.
#include "DigestEngine.h"
#include "FileDigests.h"
#include "FilePaths.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace jiaoyan {

// The lines as the C locale shows them; a report has them in the user's language.
// The line appended to the report of a file whose contents could not be read.
inline constexpr const char* kUnreadableLine = "无法读取文件内容\r\n";

// The line under a report whose name or path holds control characters.
inline constexpr const char* kEscapedNameLine =
    "文件名或路径中有控制字符，已显示为 \\r、\\n、\\t 等转义，其中的反斜杠显示为 \\\\\r\n";

// A name or path as a report shows it: control characters escaped, so no name
// can start a line of its own; any other name exactly as it is.
std::string shownName(std::string_view name, bool& escaped);
std::string shownName(std::string_view name);

// The report text. With `outcome` not ok, every digest value is empty and the
// unreadable line follows.
std::string reportText(const std::string& path, std::int64_t sizeKb, const DigestOutcome& outcome);

// The report of several paths given together where one file is taken: together
// they name no file; the path shows each of them followed by CRLF.
std::string severalPathsReport(const std::vector<std::string>& paths);

struct FileReport {
    DigestOutcome::Status status = DigestOutcome::Status::Unreadable;
    std::string text;   // empty when cancelled
    FileDigests digests; // six entries when read (kinds not asked for are empty texts); empty otherwise
    FileIdentity identity;
};

// Reads the file once and makes its report and digest list.
FileReport makeFileReport(const std::string& path, const DigestJob& job);
// The same of a file opened already, reported under `path`.
class FileSource;
FileReport makeFileReport(const std::string& path, FileSource& source, const DigestJob& job);

// Makes the report of the file at `path`, appending its six digests to `list`
// when its contents could be read.
std::string buildFileReport(const std::string& path, FileDigests& list);

} // namespace jiaoyan
