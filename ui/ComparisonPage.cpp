/*
 * Runs the two-file comparison page as coroutine handlers posted to the page context. Each drop
 * waits for its report, appends it under its heading to the result box, and hands the digests to
 * its slot. Verify checks the digests already made, then may compare the bytes, then waits for the
 * pending MD2 before the final verdict.
 */
#include "ComparisonPage.h"

#include "Catalog.h"
#include "MessageSink.h"
#include "MainWindow.h"
#include "ProgressWindow.h"
#include "UriList.h"
#include "Verdicts.h"

namespace jiaoyan::ui {
namespace {

constexpr const char* kFile1Heading = "文件1文件信息：\r\n";
constexpr const char* kFile2Heading = "==============================\r\n文件2文件信息：\r\n";

} // namespace

Handler ComparisonPage::file(DigestSlot& slot, std::vector<std::string> paths, const char* heading) {
    const auto task = reportTask(paths);
    const bool waited = co_await TaskWait(task, &m_context.window());
    // With no report, the slot and the result box keep what they had.
    const auto report = reportAfter(task, waited, paths);
    if (!report)
        co_return;
    m_context.appendResult(QByteArray(heading) + QByteArray::fromStdString(report->text));
    slot.take(*report, droppedText(paths));
}

void ComparisonPage::takeFile1(std::vector<std::string> paths) {
    if (paths.size() == 2) {
        // Two paths are split across both slots, posted as two handlers in file 1, file 2 order.
        m_context.post(file(m_file1, {paths[0]}, Catalog::text(kFile1Heading)));
        m_context.post(file(m_file2, {paths[1]}, Catalog::text(kFile2Heading)));
        return;
    }
    m_context.post(file(m_file1, std::move(paths), Catalog::text(kFile1Heading)));
}

void ComparisonPage::takeFile2(std::vector<std::string> paths) {
    // Two files dropped on area 2 still become file 1 and file 2, in order.
    if (paths.size() == 2)
        return takeFile1(std::move(paths));
    m_context.post(file(m_file2, std::move(paths), Catalog::text(kFile2Heading)));
}

Handler ComparisonPage::comparison() {
    const FileDigests& a = m_file1.list();
    const FileDigests& b = m_file2.list();
    // NeedFiles is answered before anything waits.
    if (compareFileDigests(a, b) == Verdict::NeedFiles) {
        co_await InformationBox(compareText(Verdict::NeedFiles));
        co_return;
    }
    // The entries that are ready first: any difference is the verdict without MD2.
    for (std::size_t i = 0; i < kDigestCount; ++i) {
        // MD2 is skipped here because its entry may still be empty while the background task runs.
        if (i != indexOf(DigestKind::Md2) && a[i] != b[i]) {
            co_await InformationBox(compareText(Verdict::Mismatch));
            co_return;
        }
    }
    // The five agree. Identical bytes (both files unchanged since their reports)
    // make every digest equal, MD2 too, so only differing bytes wait for it.
    if (!pendingMd2Of(&m_file1, &m_file2).empty()) {
        // The byte comparison is tied to the versions each report saw. A cancelled wait cancels it
        // too.
        auto bytes = DigestTask::startComparison(m_file1.path(), m_file1.identity(), m_file2.path(),
                                                 m_file2.identity());
        if (!co_await TaskWait(bytes, &m_context.window())) {
            bytes->cancel();
            co_return;
        }
        // Identical bytes answer Match without waiting for MD2; any other status falls through to
        // that wait.
        if (bytes->takeResult() == ContentOutcome::Status::Identical) {
            co_await InformationBox(compareText(Verdict::Match));
            co_return;
        }
    }
    // After the wait, collecting puts each MD2 into its list, so the last verdict compares every
    // entry, MD2 included.
    if (!co_await TaskWait(pendingMd2Of(&m_file1, &m_file2), &m_context.window()))
        co_return;
    m_file1.collectMd2();
    m_file2.collectMd2();
    co_await InformationBox(compareText(compareFileDigests(m_file1.list(), m_file2.list())));
}

void ComparisonPage::verify() { m_context.post(comparison()); }

void ComparisonPage::reset() {
    // Clearing is posted as a handler, like drops and verify, rather than run at once.
    m_context.post(immediately([this] {
        m_file1.clear();
        m_file2.clear();
        m_context.showResult({});
    }));
}

void ComparisonPage::cancelBackground() {
    m_file1.cancelBackground();
    m_file2.cancelBackground();
}

} // namespace jiaoyan::ui
