#include "PageHandlers.h"

#include "MainWindow.h"
#include "MessageSink.h"
#include "PastedValue.h"
#include "ProgressWindow.h"
#include "Verdicts.h"

namespace jiaoyan::ui {
namespace {

constexpr const char* kFile1Heading = "文件1文件信息：\r\n";
constexpr const char* kFile2Heading = "==============================\r\n文件2文件信息：\r\n";

// Handlers that never wait still go through the queue, so they keep their turn.
Handler immediately(std::function<void()> work) {
    work();
    co_return;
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

// The single-file page keeps no digests, so it never makes an MD2.
Handler PageHandlers::singleFile(QByteArray dropped) {
    auto task = DigestTask::start(dropped.toStdString(), DigestSet::report());
    if (auto report = reportAfter(task, co_await TaskWait(task, &m_window)))
        showResult(QByteArray::fromStdString(report->text));
}

void PageHandlers::showSingleFile(const QByteArray& dropped) { m_queue.post(singleFile(dropped)); }

Handler PageHandlers::comparisonFile(DigestSlot& slot, QByteArray dropped, const char* heading) {
    const std::string path = dropped.toStdString();
    auto task = DigestTask::start(path, DigestSet::report());
    auto report = reportAfter(task, co_await TaskWait(task, &m_window));
    if (!report)
        co_return;
    appendResult(QByteArray(heading) + QByteArray::fromStdString(report->text));
    slot.take(*report, path);
}

void PageHandlers::takeFile1(const QByteArray& dropped) {
    m_queue.post(comparisonFile(m_file1, dropped, kFile1Heading));
}
void PageHandlers::takeFile2(const QByteArray& dropped) {
    m_queue.post(comparisonFile(m_file2, dropped, kFile2Heading));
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

Handler PageHandlers::checkFile(QByteArray dropped) {
    const std::string path = dropped.toStdString();
    auto task = DigestTask::start(path, DigestSet::report());
    auto report = reportAfter(task, co_await TaskWait(task, &m_window));
    if (!report)
        co_return;
    showResult(QByteArray::fromStdString(report->text));
    m_checkReport = QByteArray::fromStdString(report->text);
    m_check.take(*report, path);
}

void PageHandlers::takeCheckFile(const QByteArray& dropped) { m_queue.post(checkFile(dropped)); }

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

void PageHandlers::followKnownValue() {
    const int index = m_window.selectedAlgorithm();
    const auto selected = index >= 0 && index < static_cast<int>(kDigestCount) ? static_cast<DigestKind>(index)
                                                                                : DigestKind::Md5;
    if (auto kind = suggestedAlgorithm(m_window.knownValueText().toStdString(), selected, checkFileName()))
        m_window.selectAlgorithm(static_cast<int>(indexOf(*kind)));
}

std::string PageHandlers::checkFileName() const { return std::string(lastPathPart(m_check.path())); }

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
