/*
 * Implements the result-box bookkeeping of PageContext and small helpers the page handlers share.
 * Every way of changing the box clears the remembered own text and reported files, except the two
 * setters that set them again after the box changed. The report helpers pair with each other:
 * reportTask starts a task only for exactly one path, and reportAfter takes the outcome once the
 * wait for it is over.
 */
#include "PageContext.h"

#include "Catalog.h"
#include "DigestSlot.h"
#include "DigestTask.h"
#include "MainWindow.h"
#include "MessageSink.h"
#include "Verdicts.h"

#include <array>

namespace jiaoyan::ui {

void PageContext::showResultPieces(QByteArrayList pieces) {
    m_window.setResultPieces(std::move(pieces));
    // Any new text means the box no longer shows a page's own text or earlier reports.
    m_ownResult.clear();
    m_reported.reset();
}

void PageContext::showReports(QByteArrayList pieces, std::shared_ptr<const ReportedFiles> files) {
    // showResultPieces resets m_reported, so the files must be stored after it, not before.
    showResultPieces(std::move(pieces));
    m_reported = std::move(files);
}

void PageContext::appendResult(const QByteArray& text) {
    m_window.appendResultText(text);
    m_ownResult.clear();
    m_reported.reset();
}

void PageContext::showOwnResult(const QByteArray& text) {
    m_window.setResultText(text);
    // Remembered after the box changed, because ownResult is only valid while the box shows this
    // text.
    m_ownResult = text;
    m_reported.reset();
}

Handler immediately(std::function<void()> work) {
    // There is no co_await, so once the handler starts, the work finishes in that one step.
    work();
    co_return;
}

Handler dropFirst() { co_await InformationBox(Catalog::text(kDropFirst)); }

std::vector<std::string> pathsOf(const QByteArrayList& dropped) {
    std::vector<std::string> paths;
    paths.reserve(static_cast<std::size_t>(dropped.size()));
    for (const QByteArray& p : dropped)
        paths.push_back(p.toStdString());
    return paths;
}

std::vector<std::shared_ptr<Task<FileReport>>> reportTask(const std::vector<std::string>& paths) {
    // Zero paths give no task as well, and reportAfter then builds the several-paths report from
    // the empty list.
    if (paths.size() != 1)
        return {};
    return {DigestTask::start(paths.front(), DigestSet::report())};
}

std::optional<FileReport> reportAfter(const std::vector<std::shared_ptr<Task<FileReport>>>& task, bool waited,
                                      const std::vector<std::string>& paths) {
    if (task.empty()) {
        FileReport several;
        several.text = severalPathsReport(paths);
        return several;
    }
    // A cancelled wait also cancels the task, and nothing is reported.
    if (!waited) {
        task.front()->cancel();
        return std::nullopt;
    }
    std::optional<FileReport> report = task.front()->takeResult();
    // A task that stopped itself as cancelled also reports nothing. A missing result is passed on
    // as none.
    if (report && report->status == DigestOutcome::Status::Cancelled)
        return std::nullopt;
    return report;
}

std::vector<std::shared_ptr<DigestTask>> pendingMd2Of(DigestSlot* a, DigestSlot* b) {
    std::vector<std::shared_ptr<DigestTask>> pending;
    // Null slots are skipped. The result holds a's task before b's.
    for (DigestSlot* s : std::array{a, b})
        if (s && s->md2Pending())
            pending.push_back(s->md2Task());
    return pending;
}

} // namespace jiaoyan::ui
