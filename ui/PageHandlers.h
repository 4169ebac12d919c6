#pragma once
#include "DigestSlot.h"
#include "Handler.h"
#include "HandlerQueue.h"
#include "WindowEvents.h"

namespace jiaoyan::ui {

class MainWindow;

// The three pages' handlers: single-file information, two-file comparison and
// the known-value check. The lists are the application's; the handlers fill,
// compare and empty them. Handlers run one after another in the order their
// events came; one that waits for a file lets the window go on meanwhile.
class PageHandlers : public WindowEvents {
    Q_OBJECT
public:
    PageHandlers(MainWindow& window, DigestList& file1, DigestList& file2, DigestList& check,
                 QObject* parent = nullptr);

    // True when no handler runs or waits to run.
    bool isIdle() const { return m_queue.isIdle(); }
    HandlerQueue& queue() { return m_queue; }
    // Whether the comparison page's file 1 holds a file's digests.
    bool holdsFile1() const { return !m_file1.list().empty(); }

public slots:
    void clearOnOuterTabClick() override;
    void showSingleFile(const QByteArrayList& dropped) override;
    void takeFile1(const QByteArrayList& dropped) override;
    void takeFile2(const QByteArrayList& dropped) override;
    void verifyComparison() override;
    void resetComparison() override;
    void takeCheckFile(const QByteArrayList& dropped) override;
    void verifyKnownValue() override;
    void resetKnownValue() override;
    void followKnownValue() override;
    void takeLists(const QByteArrayList& dropped) override;
    void verifyLists() override;
    void resetLists() override;

    // Stops all background work and drops every handler (the window is closing).
    void cancelAll();

public:
    enum class Slot { File1, File2, Check };
    // The background MD2 of a slot, for tests; null when none is pending.
    std::shared_ptr<DigestTask> pendingMd2(Slot slot) const;

private:
    Handler singleFile(std::vector<std::string> paths);
    Handler comparisonFile(DigestSlot& slot, std::vector<std::string> paths, const char* heading);
    Handler comparison();
    Handler checkFile(std::vector<std::string> paths);
    Handler knownValue();
    Handler listCheck(std::vector<std::string> lists);

    // The report of a finished task; nothing when the wait or the task was cancelled.
    static std::optional<FileReport> reportAfter(const std::shared_ptr<DigestTask>& task, bool waited);
    // The report task of the paths dropped where one file is taken (none for several
    // paths), and its report: that of the file, or of the several paths together.
    static std::shared_ptr<DigestTask> reportTask(const std::vector<std::string>& paths);
    static std::optional<FileReport> reportAfter(const std::shared_ptr<DigestTask>& task, bool waited,
                                                 const std::vector<std::string>& paths);
    // The MD2s still being made for these slots (no initializer lists: GCC 12 cannot
    // keep one in a coroutine).
    static std::vector<std::shared_ptr<DigestTask>> pendingMd2Of(DigestSlot* a, DigestSlot* b = nullptr);

    // The result box's text, through which every handler changes it; remembers
    // whether the box still shows the known-value page's report.
    void showResult(const QByteArray& text);
    void appendResult(const QByteArray& text);
    std::string checkFileName() const;

    MainWindow& m_window;
    QByteArray m_checkReport; // the text the box shows for the known-value page's file, when it does
    std::vector<std::string> m_lists; // the checksum lists last dropped
    DigestSlot m_file1;
    DigestSlot m_file2;
    DigestSlot m_check;
    HandlerQueue m_queue;
};

} // namespace jiaoyan::ui
