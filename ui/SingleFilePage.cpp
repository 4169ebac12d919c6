#include "SingleFilePage.h"

#include "DigestTask.h"
#include "FileSource.h"
#include "FolderFiles.h"
#include "MainWindow.h"
#include "ProgressWindow.h"
#include "ResultBox.h"

#include <algorithm>

namespace jiaoyan::ui {
namespace {

constexpr const char* kReportSeparator = "==============================\r\n";

// A line for each part of a folder that could not be read, and what that means.
std::string gapsOf(const FolderFiles& folder, std::size_t reported) {
    std::string text;
    for (const FolderFiles::Gap& gap : folder.unreadable())
        text += std::string(gap.folder ? "无法读取文件夹 " : "无法读取 ") + shownName(gap.path) + "：" + gap.reason + "\r\n";
    text += "共报告 " + std::to_string(reported) + " 个文件，另有 " + std::to_string(folder.unreadable().size()) +
            " 处无法读取：这个文件夹没有完整校验!\r\n";
    return text;
}

// The page's text is made on the task's thread as the reports come, in pieces that
// end between two reports, each taken at its full size at once: the box hands a
// piece back to the system once it has taken it in, so that the reports of a folder
// of many files are held once, and no longer than they have to be.
constexpr qsizetype kPieceBytes = 32 << 20;

void addReport(QByteArrayList& text, const std::string& report) {
    const bool first = text.isEmpty();
    const qsizetype more = (first ? 0 : qstrlen(kReportSeparator)) + static_cast<qsizetype>(report.size());
    if (first || text.back().size() + more > kPieceBytes) {
        text.append(QByteArray());
        text.back().reserve(std::max(more, kPieceBytes));
    }
    if (!first)
        text.back() += kReportSeparator;
    text.back() += QByteArrayView(report);
}

// On a task's thread: the reports of the files under a folder, each opened beneath
// it without following links, and the parts that could not be read; none when cancelled.
QByteArrayList folderReports(const FolderFiles& folder, DigestTask& self) {
    std::uint64_t total = 0, before = 0;
    for (const FolderFiles::File& f : folder.files())
        total += static_cast<std::uint64_t>(f.size);
    QByteArrayList reports;
    std::size_t reported = 0;
    const std::size_t count = folder.files().size();
    for (std::size_t i = 0; i < count; ++i) {
        const FolderFiles::File& f = folder.files()[i];
        if (count > 1)
            self.setDetail("第 " + std::to_string(i + 1) + " / " + std::to_string(count) + " 个文件：" +
                           shownName(fileNameOf(f.path)));
        const std::uint64_t at = before;
        before += static_cast<std::uint64_t>(f.size);
        FileSource source(folder.descriptor(), f.beneath);
        if (source.foundLink())
            continue; // a link put in place since the listing, left out like any other
        const FileReport report = DigestTask::reportOf(f.path, self.jobFor(DigestSet::report(), at, total), &source);
        if (report.status == DigestOutcome::Status::Cancelled)
            return {};
        addReport(reports, report.text);
        ++reported;
    }
    if (!folder.unreadable().empty())
        addReport(reports, gapsOf(folder, reported));
    return reports;
}

// On a task's thread: the reports of the files dropped, or of those under a dropped
// folder, in order; none when cancelled.
QByteArrayList reportsOf(const std::vector<std::string>& paths, DigestTask& self) {
    if (paths.size() == 1) {
        const FolderFiles folder(paths.front());
        if (folder.isFolder() && (!folder.files().empty() || !folder.unreadable().empty()))
            return folderReports(folder, self);
    }
    // Files, or a folder with no file in it: as it always was.
    std::uint64_t total = 0, before = 0;
    for (const std::string& f : paths)
        total += regularFileBytes(f);
    QByteArrayList reports;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        if (paths.size() > 1)
            self.setDetail("第 " + std::to_string(i + 1) + " / " + std::to_string(paths.size()) + " 个文件：" +
                           shownName(fileNameOf(paths[i])));
        const FileReport report = DigestTask::reportOf(paths[i], self.jobFor(DigestSet::report(), before, total));
        if (report.status == DigestOutcome::Status::Cancelled)
            return {};
        before += regularFileBytes(paths[i]);
        addReport(reports, report.text);
    }
    return reports;
}

} // namespace

void SingleFilePage::show(std::vector<std::string> paths) { m_context.post(reports(std::move(paths))); }

void SingleFilePage::clearOnOuterTabClick() {
    m_context.post(immediately([this] { m_context.showResult({}); }));
}

// No MD2 is made here. Several files, or the files of a folder, are reported one
// after another under one progress window.
Handler SingleFilePage::reports(std::vector<std::string> paths) {
    auto text = std::make_shared<QByteArrayList>();
    auto task = DigestTask::startWork(shownName(fileNameOf(paths.front())),
                                      [paths, text](DigestTask& self) { *text = reportsOf(paths, self); });
    if (!co_await TaskWait(task, &m_context.window())) {
        task->cancel();
        co_return;
    }
    if (task->isCancelled() || text->isEmpty())
        co_return;
    m_context.showResultPieces(std::exchange(*text, {}));
    co_await BoxFilled(m_context.window().resultBox());
}

} // namespace jiaoyan::ui
