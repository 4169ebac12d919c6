#pragma once
#include "FileReport.h"
#include "Handler.h"
#include "HandlerQueue.h"
#include "ReportedFiles.h"

#include <QByteArray>
#include <QByteArrayList>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace jiaoyan::ui {

class DigestSlot;
class DigestTask;
template <class T> class Task;
class MainWindow;

// What the pages share: the window, the queue their handlers run in one after
// another, and the result box, through which every page changes it.
class PageContext {
public:
    explicit PageContext(MainWindow& window) : m_window(window) {}

    MainWindow& window() { return m_window; }
    HandlerQueue& queue() { return m_queue; }
    const HandlerQueue& queue() const { return m_queue; }
    void post(Handler handler) { m_queue.post(std::move(handler)); }

    void showResult(const QByteArray& text) { showResultPieces({text}); }
    // A text in pieces that end between lines (the box lets go of each once it is in).
    void showResultPieces(QByteArrayList pieces);
    void appendResult(const QByteArray& text);
    // Shows a page's own text and remembers it while the box still shows it.
    void showOwnResult(const QByteArray& text);
    // The text of showOwnResult while the box shows it; empty once another replaced it.
    const QByteArray& ownResult() const { return m_ownResult; }

    // Reports, and what a checksum list needs of each, kept while the box shows them.
    void showReports(QByteArrayList pieces, std::shared_ptr<const ReportedFiles> files);
    // Those of the reports the box shows; none once another text replaced them.
    std::shared_ptr<const ReportedFiles> reportedFiles() const { return m_reported; }

private:
    MainWindow& m_window;
    QByteArray m_ownResult;
    std::shared_ptr<const ReportedFiles> m_reported;
    HandlerQueue m_queue;
};

// Handlers that never wait still go through the queue, so they keep their turn.
Handler immediately(std::function<void()> work);
// The "请先拖入文件!" box.
Handler dropFirst();

std::vector<std::string> pathsOf(const QByteArrayList& dropped);

// The report task of the paths dropped where one file is taken; none for several
// paths: together they name no file.
std::vector<std::shared_ptr<Task<FileReport>>> reportTask(const std::vector<std::string>& paths);
// The report once the wait for `task` has ended: that of the file, or of the several
// paths together; nothing when the wait or the task was cancelled.
std::optional<FileReport> reportAfter(const std::vector<std::shared_ptr<Task<FileReport>>>& task, bool waited,
                                      const std::vector<std::string>& paths);

// The MD2s still being made for these slots (no initializer lists: GCC 12 cannot
// keep one in a coroutine).
std::vector<std::shared_ptr<DigestTask>> pendingMd2Of(DigestSlot* a, DigestSlot* b = nullptr);

} // namespace jiaoyan::ui
