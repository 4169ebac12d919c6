/*
 * Connects the window's events to the four pages and owns the one PageContext they share. Every
 * event handler turns dropped byte arrays into paths with pathsOf and forwards to its page. The
 * constructor also installs the two save actions for the single-file page. cancelAll stops queued
 * handlers and background digests before the program ends, and pendingMd2 exposes a slot's MD2
 * task.
 */
#include "PageHandlers.h"

#include "Catalog.h"
#include "DigestTask.h"
#include "MainWindow.h"
#include "ResultBox.h"
#include "TabControl.h"

#include <QAction>

namespace jiaoyan::ui {

// The pages take m_context by reference, so m_context must be declared before them for it to be
// built first.
PageHandlers::PageHandlers(MainWindow& window, FileDigests& file1, FileDigests& file2, FileDigests& check,
                           QObject* parent)
    : WindowEvents(parent), m_context(window), m_singleFile(m_context), m_comparison(m_context, file1, file2),
      m_knownValue(m_context, check), m_list(m_context) {
    addSaveActions(window);
}

// Ctrl+S and Ctrl+Shift+S, and the same entries in the result box's menu, while
// the single-file page is shown.
void PageHandlers::addSaveActions(MainWindow& window) {
    // Two actions with the same wiring: plain save, and save with signing when `sign` is true.
    for (const bool sign : {false, true}) {
        auto* action = new QAction(QString::fromUtf8(Catalog::text(sign ? "保存并签名…" : "保存为校验清单…")), this);
        action->setObjectName(sign ? QStringLiteral("saveSignedList") : QStringLiteral("saveList"));
        action->setShortcut(sign ? QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S) : QKeySequence(Qt::CTRL | Qt::Key_S));
        action->setShortcutContext(Qt::WindowShortcut);
        // Starts enabled only if the single-file tab is already current. The connection below
        // keeps this in step with every later tab change.
        action->setEnabled(window.outerTabs()->currentIndex() == 0);
        window.addAction(action);
        window.resultBox()->addMenuAction(action);
        connect(window.outerTabs(), &TabControl::currentChanged, action,
                [action](int index) { action->setEnabled(index == 0); });
        // The action passes its `sign` flag on to saveList, so the one call covers both save
        // kinds.
        connect(action, &QAction::triggered, this, [this, sign] { m_singleFile.saveList(sign); });
    }
}

void PageHandlers::clearOnOuterTabClick() { m_singleFile.clearOnOuterTabClick(); }
void PageHandlers::showSingleFile(const QByteArrayList& dropped) { m_singleFile.show(pathsOf(dropped)); }

void PageHandlers::takeFile1(const QByteArrayList& dropped) { m_comparison.takeFile1(pathsOf(dropped)); }
void PageHandlers::takeFile2(const QByteArrayList& dropped) { m_comparison.takeFile2(pathsOf(dropped)); }
void PageHandlers::verifyComparison() { m_comparison.verify(); }
void PageHandlers::resetComparison() { m_comparison.reset(); }

void PageHandlers::takeCheckFile(const QByteArrayList& dropped) { m_knownValue.take(pathsOf(dropped)); }
void PageHandlers::verifyKnownValue() { m_knownValue.verify(); }
void PageHandlers::resetKnownValue() { m_knownValue.reset(); }
void PageHandlers::followKnownValue() { m_knownValue.followValue(); }

void PageHandlers::takeLists(const QByteArrayList& dropped) { m_list.take(pathsOf(dropped)); }
void PageHandlers::verifyLists() { m_list.verify(); }
void PageHandlers::resetLists() { m_list.reset(); }

void PageHandlers::cancelAll() {
    // The queue is cleared first, so no waiting handler starts while background work is being
    // cancelled.
    m_context.queue().clear();
    m_comparison.cancelBackground();
    m_knownValue.slot().cancelBackground();
    DigestTask::cancelAllAndWait(0);
}

std::shared_ptr<DigestTask> PageHandlers::pendingMd2(Slot slot) {
    // Any value other than File1 or File2 selects the known-value page's slot.
    DigestSlot& s = slot == Slot::File1 ? m_comparison.file1() : slot == Slot::File2 ? m_comparison.file2()
                                                                                      : m_knownValue.slot();
    return s.md2Task();
}

} // namespace jiaoyan::ui
