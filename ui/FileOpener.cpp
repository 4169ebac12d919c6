/*
 * Routes files that arrive by double click, Ctrl+O, Ctrl+V or openFiles to the window's drop areas
 * through DropObject::deliver, the same signal a drop raises. The constructor wires each drop
 * frame and both shortcuts; currentArea picks the area of the shown page, show switches tabs to an
 * area, and remember keeps the folder of each drop's first file for the next chooser. openFiles
 * has a task look for a checksum list and routes once it has finished, counting pending routes in
 * m_opening.
 */
#include "FileOpener.h"

#include "Catalog.h"
#include "ControlLayout.h"
#include "DigestTask.h"
#include "DroppedFiles.h"
#include "FileReport.h"
#include "DropObject.h"
#include "FileChooser.h"
#include "MainWindow.h"
#include "TabControl.h"
#include "UriList.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QShortcut>

#include <algorithm>

namespace jiaoyan::ui {

FileOpener::FileOpener(MainWindow& window, std::function<bool()> holdsFile1, QObject* parent)
    : QObject(parent), m_window(window), m_holdsFile1(std::move(holdsFile1)), m_lastFolder(QDir::homePath()) {
    for (const DropArea& area : kDropAreas) {
        QWidget* frame = window.control(area.frame);
        frame->setAccessibleName(QString::fromUtf8(Catalog::text(area.accessibleName)));
        frame->setAccessibleDescription(QString::fromUtf8(Catalog::text(area.accessibleDescription)));
        frame->installEventFilter(this);
        // Real drops and deliveries alike pass through remember, so the chooser's folder follows
        // both.
        connect(window.dropObject(area.dropObject), &DropObject::filesDropped, this, &FileOpener::remember);
    }
    auto* open = new QShortcut(QKeySequence::Open, &window);
    open->setContext(Qt::WindowShortcut);
    connect(open, &QShortcut::activated, this, [this] { chooseFor(currentArea()); });
    // The input box takes its own Ctrl+V before a window shortcut sees it.
    auto* paste = new QShortcut(QKeySequence::Paste, &window);
    paste->setContext(Qt::WindowShortcut);
    connect(paste, &QShortcut::activated, this, [this] { this->paste(); });
}

DropObject* FileOpener::currentArea() const {
    // Outer tab 0 is the single-file page and 2 the list page; otherwise the comparison page,
    // whose inner tab 1 is the check area, else file 2 once file 1 is held.
    if (m_window.outerTabs()->currentIndex() == 0)
        return m_window.dropObject(kSingleDrop);
    if (m_window.outerTabs()->currentIndex() == 2)
        return m_window.dropObject(kListDrop);
    if (m_window.innerTabs()->currentIndex() == 1)
        return m_window.dropObject(kCheckDrop);
    return m_window.dropObject(m_holdsFile1() ? kFile2Drop : kFile1Drop);
}

void FileOpener::chooseFor(DropObject* area) {
    // Only the single-file and list areas take several files; each comparison slot takes one.
    const bool several = area == m_window.dropObject(kSingleDrop) || area == m_window.dropObject(kListDrop);
    FileChooser::current().choose(&m_window, m_lastFolder, several, [this, area](const QStringList& files) {
        std::vector<std::string> paths;
        for (const QString& f : files)
            paths.push_back(QFile::encodeName(f).toStdString());
        area->deliver(paths);
    });
}

bool FileOpener::paste() {
    // With a line edit focused, its own paste is left to it and nothing is delivered.
    if (qobject_cast<QLineEdit*>(QApplication::focusWidget()))
        return false;
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data)
        return false;
    // Only the formats read are asked for: any other (a copied picture) could be
    // large, and each is a transfer the window waits for.
    std::vector<std::pair<std::string, std::string>> formats;
    for (std::string_view used : kPastedFormats) {
        const QString format = QString::fromLatin1(used.data(), static_cast<qsizetype>(used.size()));
        if (data->hasFormat(format))
            formats.emplace_back(std::string(used), data->data(format).toStdString());
    }
    std::optional<std::vector<std::string>> paths = pastedPaths(formats);
    return paths && currentArea()->deliver(*paths);
}

void FileOpener::show(DropObject* area) const {
    if (area == m_window.dropObject(kSingleDrop)) {
        m_window.outerTabs()->setCurrentIndex(0);
    } else if (area == m_window.dropObject(kListDrop)) {
        m_window.outerTabs()->setCurrentIndex(2);
    } else {
        m_window.outerTabs()->setCurrentIndex(1);
        m_window.innerTabs()->setCurrentIndex(area == m_window.dropObject(kCheckDrop) ? 1 : 0);
    }
}

void FileOpener::openFiles(const std::vector<std::string>& paths) {
    if (paths.empty())
        return;
    auto task = DigestTask::startWork<bool>(shownName(fileNameOf(paths.front())), [paths](DigestTask&) {
        return std::any_of(paths.begin(), paths.end(), isChecksumList);
    });
    ++m_opening;
    // The work can already be done here when it ran on the starting thread, so it is routed at
    // once with no waiting.
    if (task->isFinished()) {
        --m_opening;
        routeFound(paths, *task);
        return;
    }
    // A throwaway context object: finished fires whenever any task ends, so each firing checks
    // this task, and clearing the parent marks the answer taken before deleteLater ends the
    // connection. If the opener goes first, the child and the connection go with it.
    auto* wait = new QObject(this);
    connect(DigestTask::events(), &TaskEvents::finished, wait, [this, wait, task, paths] {
        if (!task->isFinished() || !wait->parent())
            return;
        wait->setParent(nullptr); // answered once
        wait->deleteLater();
        --m_opening;
        routeFound(paths, *task);
    });
}

void FileOpener::routeFound(const std::vector<std::string>& paths, Task<bool>& looked) {
    if (looked.isCancelled())
        return; // the tool is closing
    // Work that threw leaves no result, so the paths are routed as holding no list.
    route(paths, looked.takeResult().value_or(false));
}

void FileOpener::route(const std::vector<std::string>& paths, bool listAmong) {
    if (listAmong) {
        DropObject* lists = m_window.dropObject(kListDrop);
        show(lists);
        lists->deliver(paths);
        return;
    }
    // Two paths go to the comparison page, one per slot, each delivered alone; with a list among
    // them, even two go together to the list page.
    if (paths.size() == 2) {
        show(m_window.dropObject(kFile1Drop));
        m_window.dropObject(kFile1Drop)->deliver({paths[0]});
        m_window.dropObject(kFile2Drop)->deliver({paths[1]});
        return;
    }
    DropObject* single = m_window.dropObject(kSingleDrop);
    show(single);
    single->deliver(paths);
}

bool FileOpener::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonDblClick &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        for (const DropArea& area : kDropAreas)
            if (watched == m_window.control(area.frame))
                chooseFor(m_window.dropObject(area.dropObject));
    }
    // The double click is not consumed: the base filter returns false and the frame still sees it.
    return QObject::eventFilter(watched, event);
}

void FileOpener::remember(const QByteArrayList& dropped) {
    if (dropped.isEmpty())
        return;
    const QByteArray& first = dropped.front();
    // For example, /data/a.iso keeps /data, /a.iso keeps /, and a name with no slash leaves the
    // last folder as it was.
    const int slash = first.lastIndexOf('/');
    if (slash >= 0)
        m_lastFolder = QFile::decodeName(slash == 0 ? QByteArray("/") : first.left(slash));
}

} // namespace jiaoyan::ui
