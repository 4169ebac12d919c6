#include "KnownValuePage.h"

#include "Catalog.h"
#include "KnownValueRun.h"
#include "MainWindow.h"
#include "MessageSink.h"
#include "NoteLine.h"
#include "PastedValue.h"
#include "ProgressWindow.h"
#include "UriList.h"
#include "Verdicts.h"

#include <variant>

namespace jiaoyan::ui {

Handler KnownValuePage::file(std::vector<std::string> paths) {
    const auto task = reportTask(paths);
    const bool waited = co_await TaskWait(task, &m_context.window());
    const auto report = reportAfter(task, waited, paths);
    if (!report)
        co_return;
    m_context.showOwnResult(QByteArray::fromStdString(report->text));
    m_check.take(*report, droppedText(paths));
}

void KnownValuePage::take(std::vector<std::string> paths) { m_context.post(file(std::move(paths))); }

Handler KnownValuePage::knownValue() {
    const FileDigests& list = m_check.list();
    if (list.empty() || list.size() > kDigestCount) {
        co_await InformationBox(Catalog::text(kDropFirst));
        co_return;
    }
    MainWindow& window = m_context.window();
    const int index = window.selectedAlgorithm();
    if (index < 0 || index >= static_cast<int>(kDigestCount))
        co_return;
    KnownValueQuestion question;
    question.selected = static_cast<DigestKind>(index);
    question.fileName = fileName();
    question.pasted = readPastedValue(window.knownValueText().toStdString());
    if (question.pasted.signature) {
        // GnuPG checks a pasted signed list when the check runs, never as it is typed.
        const auto task = DigestTask::startWork<PastedValue>(shownName(question.fileName),
                                                             [pasted = question.pasted](DigestTask&) mutable {
                                                                 checkPastedSignature(pasted);
                                                                 return pasted;
                                                             });
        if (!co_await TaskWait(task, &window))
            co_return;
        // Work that failed leaves the paste unchecked, and its lines unread.
        if (std::optional<PastedValue> checked = task->takeResult())
            question.pasted = std::move(*checked);
    }
    // MD2 is made beside the report; a check that needs it (selected, or a line's tag)
    // waits for it, or a wrong MD2 line naming the file would go unread.
    const DigestPlan plan = digestPlanFor(question.pasted, *question.selected, question.fileName);
    if (plan.first.with(plan.second).has(DigestKind::Md2)) {
        if (!co_await TaskWait(pendingMd2Of(&m_check), &window))
            co_return;
        m_check.collectMd2();
    }
    question.made = m_check.list();
    const auto task = checkTask(std::move(question));
    if (!co_await TaskWait(task, &window)) {
        task->cancel();
        co_return;
    }
    const std::optional<std::optional<KnownValueCheck>> check = task->takeResult();
    if (!check || !*check)
        co_return;
    // One note under the report, in place of an earlier one, while the box shows it.
    const std::string note = noteLine(notePhrases((*check)->note));
    const QByteArray& report = m_context.ownResult();
    if (!report.isEmpty())
        window.setResultText(note.empty() ? report : report + QByteArray::fromStdString(note) + "\r\n");
    co_await InformationBox(checkText((*check)->verdict));
}

void KnownValuePage::verify() { m_context.post(knownValue()); }

void KnownValuePage::reset() {
    m_context.post(immediately([this] {
        m_check.clear();
        m_context.showResult({});
    }));
}

void KnownValuePage::followValue() {
    MainWindow& window = m_context.window();
    const int index = window.selectedAlgorithm();
    const auto selected = index >= 0 && index < static_cast<int>(kDigestCount) ? static_cast<DigestKind>(index)
                                                                                : DigestKind::Md5;
    const auto kind = suggestedAlgorithm(readPastedValue(window.knownValueText().toStdString()), selected, fileName());
    if (kind && inWindow(*kind))
        window.selectAlgorithm(static_cast<int>(indexOf(*kind)));
}

std::shared_ptr<Task<std::optional<KnownValueCheck>>>
KnownValuePage::checkTask(KnownValueQuestion question) const {
    return DigestTask::startWork<std::optional<KnownValueCheck>>(
        shownName(question.fileName), [question = std::move(question), path = m_check.path(),
                                       identity = m_check.identity()](DigestTask& self) {
            // Each read of the file the drop reported, and no other version: no verdict may
            // mix two. Of a file that changed meanwhile, the digests stay empty and match nothing.
            // The second read's progress goes on from the first's.
            std::uint64_t before = 0;
            const KnownValueRead read = [&](DigestSet further) -> std::optional<FileDigests> {
                DigestJob job = self.jobFor(further);
                job.expected = identity;
                job.progress = [&self, from = before](std::uint64_t done, std::uint64_t size) {
                    self.progress(from + done, from + size);
                };
                const DigestOutcome made = digestFile(path, job);
                if (made.status == DigestOutcome::Status::Cancelled)
                    return std::nullopt;
                before = self.bytesTotal();
                return FileDigests(made.texts.begin(), made.texts.end());
            };
            return runKnownValueCheck(question, read);
        });
}

std::string KnownValuePage::fileName() const { return fileNameOf(m_check.path()); }

} // namespace jiaoyan::ui
