#pragma once
#include "ComparisonPage.h"
#include "KnownValuePage.h"
#include "ListPage.h"
#include "PageContext.h"
#include "SingleFilePage.h"
#include "WindowEvents.h"

namespace jiaoyan::ui {

class MainWindow;

// The window's events, each handed to its page: single-file information, two-file
// comparison, the known-value check and the checksum lists. The digest lists are
// the application's; the pages fill, compare and empty them. Handlers run one after
// another in the order their events came; one that waits for a file lets the window
// go on meanwhile.
class PageHandlers : public WindowEvents {
    Q_OBJECT
public:
    PageHandlers(MainWindow& window, FileDigests& file1, FileDigests& file2, FileDigests& check,
                 QObject* parent = nullptr);

    // True when no handler runs or waits to run.
    bool isIdle() const { return m_context.queue().isIdle(); }
    HandlerQueue& queue() { return m_context.queue(); }
    // Whether the comparison page's file 1 holds a file's digests.
    bool holdsFile1() const { return m_comparison.holdsFile1(); }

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
    std::shared_ptr<DigestTask> pendingMd2(Slot slot);

private:
    void addSaveActions(MainWindow& window);

    PageContext m_context;
    SingleFilePage m_singleFile;
    ComparisonPage m_comparison;
    KnownValuePage m_knownValue;
    ListPage m_list;
};

} // namespace jiaoyan::ui
