/*
 * Turns drags over one recorded window into filesDropped signals of local paths, answering only
 * with copy. The event filter reads the dragged paths once on entry, keeps them through moves, and
 * on the drop takes them out whether or not the drop is taken, so no list outlives its drag.
 * deliver sends paths from elsewhere through the same signal.
 */
#include "DropObject.h"

#include "UriList.h"

#include <QDropEvent>
#include <QMimeData>

namespace jiaoyan::ui {
namespace {

std::optional<std::vector<std::string>> droppedPaths(const QMimeData* data) {
    // Nothing when there is no data or it offers no uri-list; otherwise whatever
    // localPathsFromUriList makes of the raw bytes.
    if (!data || !data->hasFormat(QStringLiteral("text/uri-list")))
        return std::nullopt;
    const QByteArray list = data->data(QStringLiteral("text/uri-list"));
    return localPathsFromUriList(std::string_view(list.constData(), static_cast<std::size_t>(list.size())));
}

QByteArrayList listOf(const std::vector<std::string>& paths) {
    QByteArrayList list;
    list.reserve(static_cast<qsizetype>(paths.size()));
    for (const std::string& p : paths)
        list.append(QByteArray::fromStdString(p));
    return list;
}

} // namespace

DropObject::DropObject(const QString& name, QObject* parent) : QObject(parent) { setObjectName(name); }

bool DropObject::registerDropTarget(QWidget* window) {
    if (m_recorded)
        return false;
    // Set before the null check, so a first call with a null window still uses up the one
    // registration and any later call returns false.
    m_recorded = true;
    m_window = window;
    if (!window)
        return false;
    window->setAcceptDrops(true);
    window->installEventFilter(this);
    return true;
}

bool DropObject::deliver(const std::vector<std::string>& paths) {
    if (!acceptFiles || !m_window || paths.empty())
        return false;
    emit filesDropped(listOf(paths));
    return true;
}

// Copy when the source offers it and no modifier is held, or with Ctrl alone;
// nothing with Ctrl and Shift together, and never move or link.
Qt::DropAction DropObject::effectFor(const QDropEvent* event) const {
    if (!acceptFiles || !m_dragPaths)
        return Qt::IgnoreAction;
    // Only Ctrl and Shift are looked at: with Alt alone and copy offered, the masked value is
    // NoModifier and the answer is copy.
    const Qt::KeyboardModifiers mods = event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier);
    if (mods == Qt::ControlModifier)
        return Qt::CopyAction;
    if (mods == Qt::NoModifier && (event->possibleActions() & Qt::CopyAction))
        return Qt::CopyAction;
    return Qt::IgnoreAction;
}

bool DropObject::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_window)
        return false;
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* drag = static_cast<QDragMoveEvent*>(event);
        if (event->type() == QEvent::DragEnter)
            m_dragPaths = droppedPaths(drag->mimeData());
        if (effectFor(drag) == Qt::CopyAction) {
            drag->setDropAction(Qt::CopyAction);
            drag->accept();
        } else {
            drag->setDropAction(Qt::IgnoreAction);
            drag->ignore();
        }
        // Both drag events are consumed, so the window's own drag handlers never answer them.
        return true;
    }
    case QEvent::DragLeave: m_dragPaths.reset(); return true;
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        if (!m_dragPaths) // a drop that no entry announced
            m_dragPaths = droppedPaths(drop->mimeData());
        const Qt::DropAction effect = effectFor(drop);
        // Taken out before the check so a refused drop clears the state too; effectFor returns
        // copy only when the paths were present, so the dereference below has a value.
        std::optional<std::vector<std::string>> paths = std::exchange(m_dragPaths, std::nullopt);
        if (effect != Qt::CopyAction) {
            drop->setDropAction(Qt::IgnoreAction);
            drop->ignore();
            return true;
        }
        drop->setDropAction(Qt::CopyAction);
        drop->accept();
        emit filesDropped(listOf(*paths));
        return true;
    }
    default: return false;
    }
}

} // namespace jiaoyan::ui
