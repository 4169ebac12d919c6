#include "KnownValuePage.h"

#include "Catalog.h"
#include "MainWindow.h"
#include "MessageSink.h"
#include "PastedValue.h"
#include "ProgressWindow.h"
#include "UriList.h"
#include "Verdicts.h"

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

namespace {

// The digests beyond the six a further read made; those of a file that changed
// meanwhile stay empty and match nothing.
void addFurtherDigests(DigestList& digests, const DigestOutcome& made) {
    digests.resize(kAlgorithmCount);
    for (std::size_t i = kDigestCount; i < kAlgorithmCount; ++i)
        if (!made.texts[i].empty())
            digests[i] = made.texts[i];
}

} // namespace

Handler KnownValuePage::knownValue() {
    const DigestList& list = m_check.list();
    if (list.empty() || list.size() > kDigestCount) {
        co_await InformationBox(Catalog::text(kDropFirst));
        co_return;
    }
    MainWindow& window = m_context.window();
    const int index = window.selectedAlgorithm();
    if (index < 0 || index >= static_cast<int>(kDigestCount))
        co_return;
    const auto selected = static_cast<DigestKind>(index);
    PastedValue pasted = readPastedValue(window.knownValueText().toStdString());
    if (pasted.signature) {
        // GnuPG checks a pasted signed list when the check runs, never as it is typed.
        const auto checked = std::make_shared<PastedValue>(pasted);
        const auto task = DigestTask::startWork(shownName(fileName()),
                                                [checked](DigestTask&) { checkPastedSignature(*checked); });
        if (!co_await TaskWait(task, &window))
            co_return;
        pasted = *checked;
    }
    // The six are made on the drop; the plan says what the check reads beyond them.
    const DigestPlan plan = digestPlanFor(pasted, selected, fileName());
    // MD2 is made beside the report; a check that needs it (selected, or a line's tag)
    // waits for it, or a wrong MD2 line naming the file would go unread.
    if (plan.first.with(plan.second).has(DigestKind::Md2)) {
        if (!co_await TaskWait(pendingMd2Of(&m_check), &window))
            co_return;
        m_check.collectMd2();
    }
    DigestList digests = m_check.list();
    const DigestSet first = plan.first.beyondWindow();
    if (!first.empty()) {
        const auto [task, made] = furtherDigestsTask(first);
        if (!co_await TaskWait(task, &window))
            co_return;
        addFurtherDigests(digests, *made);
    }
    KnownValueCheck check = checkPastedValue(digests, selected, pasted, fileName());
    const DigestSet second = plan.second.beyondWindow();
    if (check.verdict == Verdict::Mismatch && !second.empty()) {
        const auto [task, made] = furtherDigestsTask(second);
        if (!co_await TaskWait(task, &window))
            co_return;
        addFurtherDigests(digests, *made);
        check = checkPastedValue(digests, selected, pasted, fileName());
        noteFurtherRead(check, second);
    }
    noteFurtherRead(check, first);
    // One note under the report, in place of an earlier one, while the box shows it.
    const QByteArray& report = m_context.ownResult();
    if (!report.isEmpty())
        window.setResultText(check.note.empty() ? report : report + QByteArray::fromStdString(check.note) + "\r\n");
    co_await InformationBox(checkText(check.verdict));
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

std::pair<std::shared_ptr<DigestTask>, std::shared_ptr<DigestOutcome>>
KnownValuePage::furtherDigestsTask(DigestSet further) const {
    auto made = std::make_shared<DigestOutcome>();
    auto task = DigestTask::startWork(shownName(fileName()), [path = m_check.path(), identity = m_check.identity(),
                                                              further, made](DigestTask& self) {
        DigestJob job = self.jobFor(further);
        job.expected = identity; // no verdict may mix two versions of the file
        *made = digestFile(path, job);
    });
    return {task, made};
}

std::string KnownValuePage::fileName() const { return fileNameOf(m_check.path()); }

} // namespace jiaoyan::ui
