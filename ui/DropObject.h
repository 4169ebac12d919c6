#pragma once
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <optional>
#include <string>
#include <vector>

class QDropEvent;

namespace jiaoyan::ui {

// Receives files dropped on one frame. Bound to the frame's window by
// registerDropTarget; accepts only local file lists, and only while acceptFiles
// is on. It only reads the dropped paths, so it never answers move or link.
class DropObject : public QObject {
    Q_OBJECT
public:
    explicit DropObject(const QString& name, QObject* parent = nullptr);

    // False, changing nothing, when a window was recorded already; the window stays
    // recorded even when it cannot become a drop target.
    bool registerDropTarget(QWidget* window);
    QWidget* window() const { return m_window; }

    // Hands on files that arrived another way (chosen, pasted, named on the command
    // line) exactly as a drop of them: false, doing nothing, when no drop would be taken.
    bool deliver(const std::vector<std::string>& paths);

    bool acceptText = false;
    bool acceptHtml = false;
    bool acceptLink = false;
    bool acceptFiles = false;

signals:
    // The dropped paths, in order, each exactly as the file system names it.
    void filesDropped(const QByteArrayList& paths);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Qt::DropAction effectFor(const QDropEvent* event) const;

    bool m_recorded = false;
    // The paths of the drag over the window, read once when it entered: asking the
    // drag source again on every move would be a round trip each time.
    std::optional<std::vector<std::string>> m_dragPaths;
    QPointer<QWidget> m_window;
};

} // namespace jiaoyan::ui
