#include "PageHandlers.h"

#include "MainWindow.h"
#include "MessageSink.h"
#include "CheckedLists.h"
#include "FileSource.h"
#include "SignatureLines.h"
#include "FolderFiles.h"
#include "PastedValue.h"
#include "UriList.h"
#include "ProgressWindow.h"
#include "Verdicts.h"

#include <sys/stat.h>

#include <algorithm>

namespace jiaoyan::ui {
namespace {

constexpr const char* kFile1Heading = "文件1文件信息：\r\n";
constexpr const char* kReportSeparator = "==============================\r\n";
constexpr const char* kFile2Heading = "==============================\r\n文件2文件信息：\r\n";

// Handlers that never wait still go through the queue, so they keep their turn.
Handler immediately(std::function<void()> work) {
    work();
    co_return;
}


// A line for each part of a folder that could not be read, and what that means.
std::string gapsOf(const FolderFiles& folder, std::size_t reported) {
    std::string text;
    for (const FolderFiles::Gap& gap : folder.unreadable())
        text += std::string(gap.folder ? "无法读取文件夹 " : "无法读取 ") + shownName(gap.path) + "：" + gap.reason + "\r\n";
    text += "共报告 " + std::to_string(reported) + " 个文件，另有 " + std::to_string(folder.unreadable().size()) +
            " 处无法读取：这个文件夹没有完整校验!\r\n";
    return text;
}

// On a task's thread: the reports of the files under a folder, each opened beneath
// it without following links, and the parts that could not be read; none when cancelled.
std::vector<std::string> folderReports(const FolderFiles& folder, DigestTask& self) {
    std::uint64_t total = 0, before = 0;
    for (const FolderFiles::File& f : folder.files())
        total += static_cast<std::uint64_t>(f.size);
    std::vector<std::string> reports;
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
        reports.push_back(report.text);
    }
    if (!folder.unreadable().empty())
        reports.push_back(gapsOf(folder, reports.size()));
    return reports;
}

// On a task's thread: the reports of the files dropped on the single-file page,
// or of those under a dropped folder, in order; none when cancelled.
std::vector<std::string> reportsOf(const std::vector<std::string>& paths, DigestTask& self) {
    if (paths.size() == 1) {
        const FolderFiles folder(paths.front());
        if (folder.isFolder() && (!folder.files().empty() || !folder.unreadable().empty()))
            return folderReports(folder, self);
    }
    // Files, or a folder with no file in it: as it always was.
    std::uint64_t total = 0, before = 0;
    for (const std::string& f : paths)
        total += regularFileBytes(f);
    std::vector<std::string> reports;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        if (paths.size() > 1)
            self.setDetail("第 " + std::to_string(i + 1) + " / " + std::to_string(paths.size()) + " 个文件：" +
                           shownName(fileNameOf(paths[i])));
        const FileReport report = DigestTask::reportOf(paths[i], self.jobFor(DigestSet::report(), before, total));
        if (report.status == DigestOutcome::Status::Cancelled)
            return {};
        before += regularFileBytes(paths[i]);
        reports.push_back(report.text);
    }
    return reports;
}

// The checksum-list page's texts.
constexpr std::size_t kMostListLines = 10000;

std::string listReport(const ListsOutcome& outcome) {
    std::string text;
    std::size_t unlisted = 0;
    for (const CheckedList& list : outcome.lists) {
        if (outcome.lists.size() > 1)
            text += "清单：" + shownName(list.path) + "\r\n";
        if (!list.error.empty()) {
            text += "无法读取清单  " + shownName(list.path) + "：" + list.error + "\r\n";
            continue;
        }
        for (const std::string& line : signatureLinesChinese(list.signature))
            text += line + "\r\n";
        if (list.malformed)
            text += "清单中有 " + std::to_string(list.malformed) + " 行不是校验行，已略过\r\n";
        unlisted += list.unkept;
        for (const CheckedList::Entry& e : list.entries) {
            const char* word = e.status == EntryResult::Status::Ok       ? "成功"
                               : e.status == EntryResult::Status::Failed ? "失败"
                                                                         : "无法读取";
            text += std::string(word) + "  " + shownName(e.name) + "\r\n";
        }
    }
    if (unlisted)
        text += "…… 另有 " + std::to_string(unlisted) + " 个文件未列出\r\n";
    text += "共 " + std::to_string(outcome.ok + outcome.failed + outcome.unreadable) + " 个文件：成功 " +
            std::to_string(outcome.ok) + " 个，失败 " + std::to_string(outcome.failed) + " 个，无法读取 " +
            std::to_string(outcome.unreadable) + " 个\r\n";
    if (outcome.cancelled)
        text += "已取消：其余文件没有校验\r\n";
    return text;
}

const char* listVerdict(const ListsOutcome& outcome) {
    if (outcome.cancelled)
        return "校验已取消! 已校验的文件见结果框。";
    if (std::any_of(outcome.lists.begin(), outcome.lists.end(), [](const CheckedList& l) {
            return l.signature.form == ListSignature::Form::Malformed;
        }))
        return "清单不是格式完好的签名清单! 清单可能被篡改过!";
    if (std::any_of(outcome.lists.begin(), outcome.lists.end(),
                    [](const CheckedList& l) { return l.signature.fails(); }))
        return "清单的签名无效或签名密钥已吊销! 清单可能被篡改过!";
    if (outcome.ok + outcome.failed + outcome.unreadable == 0)
        return "清单中没有可以校验的文件!";
    const bool listsRead = std::all_of(outcome.lists.begin(), outcome.lists.end(),
                                       [](const CheckedList& l) { return l.error.empty(); });
    return outcome.failed == 0 && outcome.unreadable == 0 && listsRead ? "清单中的文件全部校验成功!"
                                                                       : "清单中有文件校验失败或无法读取! 谨防假冒文件!";
}

std::vector<std::string> pathsOf(const QByteArrayList& dropped) {
    std::vector<std::string> paths;
    paths.reserve(static_cast<std::size_t>(dropped.size()));
    for (const QByteArray& p : dropped)
        paths.push_back(p.toStdString());
    return paths;
}

Handler dropFirst() {
    co_await InformationBox(kDropFirst);
}

} // namespace

PageHandlers::PageHandlers(MainWindow& window, DigestList& file1, DigestList& file2, DigestList& check,
                           QObject* parent)
    : WindowEvents(parent), m_window(window), m_file1(file1), m_file2(file2), m_check(check) {}

std::optional<FileReport> PageHandlers::reportAfter(const std::shared_ptr<DigestTask>& task, bool waited) {
    if (!waited) {
        task->cancel();
        return std::nullopt;
    }
    FileReport report = task->result();
    if (report.status == DigestOutcome::Status::Cancelled)
        return std::nullopt;
    return report;
}

std::vector<std::shared_ptr<DigestTask>> PageHandlers::pendingMd2Of(DigestSlot* a, DigestSlot* b) {
    std::vector<std::shared_ptr<DigestTask>> pending;
    for (DigestSlot* s : std::array{a, b})
        if (s && s->md2Pending())
            pending.push_back(s->md2Task());
    return pending;
}

void PageHandlers::clearOnOuterTabClick() {
    m_queue.post(immediately([this] { showResult({}); }));
}

// The single-file page keeps no digests, so it never makes an MD2. Several files,
// or the files of a folder, are reported one after another under one progress window.
Handler PageHandlers::singleFile(std::vector<std::string> paths) {
    auto reports = std::make_shared<std::vector<std::string>>();
    auto task = DigestTask::startWork(shownName(fileNameOf(paths.front())),
                                      [paths, reports](DigestTask& self) { *reports = reportsOf(paths, self); });
    if (!co_await TaskWait(task, &m_window)) {
        task->cancel();
        co_return;
    }
    if (task->isCancelled() || reports->empty())
        co_return;
    std::string text;
    for (const std::string& report : *reports)
        text += (text.empty() ? "" : kReportSeparator) + report;
    showResult(QByteArray::fromStdString(text));
}

void PageHandlers::showSingleFile(const QByteArrayList& dropped) { m_queue.post(singleFile(pathsOf(dropped))); }

// Several paths where one file is taken name no file together: nothing to read.
std::shared_ptr<DigestTask> PageHandlers::reportTask(const std::vector<std::string>& paths) {
    return paths.size() == 1 ? DigestTask::start(paths.front(), DigestSet::report()) : nullptr;
}

std::optional<FileReport> PageHandlers::reportAfter(const std::shared_ptr<DigestTask>& task, bool waited,
                                                    const std::vector<std::string>& paths) {
    if (!task) {
        FileReport several;
        several.text = severalPathsReport(paths);
        return several;
    }
    return reportAfter(task, waited);
}

Handler PageHandlers::comparisonFile(DigestSlot& slot, std::vector<std::string> paths, const char* heading) {
    auto task = reportTask(paths);
    bool waited = true;
    if (task)
        waited = co_await TaskWait(task, &m_window);
    auto report = reportAfter(task, waited, paths);
    if (!report)
        co_return;
    appendResult(QByteArray(heading) + QByteArray::fromStdString(report->text));
    slot.take(*report, droppedText(paths));
}

// Two files dropped together on either area are file 1 and file 2, in order.
void PageHandlers::takeFile1(const QByteArrayList& dropped) {
    std::vector<std::string> paths = pathsOf(dropped);
    if (paths.size() == 2) {
        m_queue.post(comparisonFile(m_file1, {paths[0]}, kFile1Heading));
        m_queue.post(comparisonFile(m_file2, {paths[1]}, kFile2Heading));
        return;
    }
    m_queue.post(comparisonFile(m_file1, std::move(paths), kFile1Heading));
}
void PageHandlers::takeFile2(const QByteArrayList& dropped) {
    if (dropped.size() == 2)
        return takeFile1(dropped);
    m_queue.post(comparisonFile(m_file2, pathsOf(dropped), kFile2Heading));
}

Handler PageHandlers::comparison() {
    const DigestList& a = m_file1.list();
    const DigestList& b = m_file2.list();
    if (compareDigestLists(a, b) == Verdict::NeedFiles) {
        co_await InformationBox(kDropFirst);
        co_return;
    }
    // The entries that are ready first: any difference is the verdict without MD2.
    for (std::size_t i = 0; i < kDigestCount; ++i) {
        if (i != indexOf(DigestKind::Md2) && a[i] != b[i]) {
            co_await InformationBox(kFilesDiffer);
            co_return;
        }
    }
    // The five agree. Identical bytes (both files unchanged since their reports)
    // make every digest equal, MD2 too, so only differing bytes wait for it.
    if (!pendingMd2Of(&m_file1, &m_file2).empty()) {
        auto bytes = DigestTask::startComparison(m_file1.path(), m_file1.identity(), m_file2.path(),
                                                 m_file2.identity());
        if (!co_await TaskWait(bytes, &m_window)) {
            bytes->cancel();
            co_return;
        }
        if (bytes->comparison() == ContentOutcome::Status::Identical) {
            co_await InformationBox(kFilesSame);
            co_return;
        }
    }
    if (!co_await TaskWait(pendingMd2Of(&m_file1, &m_file2), &m_window))
        co_return;
    m_file1.collectMd2();
    m_file2.collectMd2();
    co_await InformationBox(compareText(compareDigestLists(m_file1.list(), m_file2.list())));
}

void PageHandlers::verifyComparison() { m_queue.post(comparison()); }

void PageHandlers::resetComparison() {
    m_queue.post(immediately([this] {
        m_file1.clear();
        m_file2.clear();
        showResult({});
    }));
}

Handler PageHandlers::checkFile(std::vector<std::string> paths) {
    auto task = reportTask(paths);
    bool waited = true;
    if (task)
        waited = co_await TaskWait(task, &m_window);
    auto report = reportAfter(task, waited, paths);
    if (!report)
        co_return;
    showResult(QByteArray::fromStdString(report->text));
    m_checkReport = QByteArray::fromStdString(report->text);
    m_check.take(*report, droppedText(paths));
}

void PageHandlers::takeCheckFile(const QByteArrayList& dropped) { m_queue.post(checkFile(pathsOf(dropped))); }

Handler PageHandlers::knownValue() {
    const DigestList& list = m_check.list();
    if (list.empty() || list.size() > kDigestCount) {
        co_await InformationBox(kDropFirst);
        co_return;
    }
    const int index = m_window.selectedAlgorithm();
    if (index < 0 || index >= static_cast<int>(kDigestCount))
        co_return;
    const auto selected = static_cast<DigestKind>(index);
    if (selected == DigestKind::Md2) {
        if (!co_await TaskWait(pendingMd2Of(&m_check), &m_window))
            co_return;
        m_check.collectMd2();
    }
    const KnownValueCheck check = checkPastedValue(m_check.list(), selected,
                                                   m_window.knownValueText().toStdString(), checkFileName());
    // One note under the report, in place of an earlier one, while the box shows it.
    if (!m_checkReport.isEmpty())
        m_window.setResultText(check.note.empty() ? m_checkReport
                                                  : m_checkReport + QByteArray::fromStdString(check.note) + "\r\n");
    co_await InformationBox(checkText(check.verdict));
}

void PageHandlers::verifyKnownValue() { m_queue.post(knownValue()); }

void PageHandlers::resetKnownValue() {
    m_queue.post(immediately([this] {
        m_check.clear();
        showResult({});
    }));
}

// The checksum-list page: every file each list names, checked under one progress
// window; a line for each, then the counts, then the verdict.
Handler PageHandlers::listCheck(std::vector<std::string> lists) {
    auto task = DigestTask::startListCheck(lists, kMostListLines);
    const bool waited = co_await TaskWait(task, &m_window);
    if (!waited) {
        task->cancel(); // what was checked so far still comes
        co_await TaskWait(task, &m_window);
    }
    const ListsOutcome outcome = task->listsOutcome();
    showResult(QByteArray::fromStdString(listReport(outcome)));
    co_await InformationBox(listVerdict(outcome));
}

void PageHandlers::takeLists(const QByteArrayList& dropped) {
    m_lists = pathsOf(dropped);
    m_queue.post(listCheck(m_lists));
}

void PageHandlers::verifyLists() { m_queue.post(m_lists.empty() ? dropFirst() : listCheck(m_lists)); }

void PageHandlers::resetLists() {
    m_queue.post(immediately([this] {
        m_lists.clear();
        showResult({});
    }));
}

void PageHandlers::followKnownValue() {
    const int index = m_window.selectedAlgorithm();
    const auto selected = index >= 0 && index < static_cast<int>(kDigestCount) ? static_cast<DigestKind>(index)
                                                                                : DigestKind::Md5;
    if (auto kind = suggestedAlgorithm(m_window.knownValueText().toStdString(), selected, checkFileName()))
        m_window.selectAlgorithm(static_cast<int>(indexOf(*kind)));
}

std::string PageHandlers::checkFileName() const { return fileNameOf(m_check.path()); }

void PageHandlers::showResult(const QByteArray& text) {
    m_window.setResultText(text);
    m_checkReport.clear();
}

void PageHandlers::appendResult(const QByteArray& text) {
    m_window.appendResultText(text);
    m_checkReport.clear();
}

void PageHandlers::cancelAll() {
    m_queue.clear();
    for (DigestSlot* s : {&m_file1, &m_file2, &m_check})
        s->cancelBackground();
    DigestTask::cancelAllAndWait(0);
}

std::shared_ptr<DigestTask> PageHandlers::pendingMd2(Slot slot) const {
    const DigestSlot& s = slot == Slot::File1 ? m_file1 : slot == Slot::File2 ? m_file2 : m_check;
    return s.md2Task();
}

} // namespace jiaoyan::ui
