// A report from arbitrary path bytes: never a crash, always the report's shape with
// the name and path escaped, and digests only for what could be read as a regular file.
#include "FileReport.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

bool endsWith(const std::string& text, const char* tail) {
    const std::size_t n = std::strlen(tail);
    return text.size() >= n && text.compare(text.size() - n, n, tail) == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path(reinterpret_cast<const char*>(data), size);
    jiaoyan::FileDigests list;
    const std::string report = jiaoyan::buildFileReport(path, list);
    bool escaped = false;
    const std::string shown = jiaoyan::shownName(path, escaped);
    if (shown.find_first_of("\r\n") != std::string::npos)
        std::abort();
    const std::string head =
        "文件名：" + jiaoyan::fileNameOf(shown) + "\r\n文件路径：" + shown + "\r\n文件大小：";
    if (report.compare(0, head.size(), head) != 0)
        std::abort();
    std::string body = report;
    if (escaped) {
        if (!endsWith(body, jiaoyan::kEscapedNameLine))
            std::abort();
        body.resize(body.size() - std::strlen(jiaoyan::kEscapedNameLine));
    }
    const bool unreadable = endsWith(body, jiaoyan::kUnreadableLine);
    if (list.size() != (unreadable ? 0u : 6u))
        std::abort();
    return 0;
}
