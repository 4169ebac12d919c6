#pragma once
#include "Handler.h"
#include "HandlerQueue.h"

#include <QAction>
#include <QByteArray>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTimer>

#include <deque>

namespace jiaoyan::ui {

// The read-only, selectable result box. Texts keep their CRLF line breaks outside;
// inside, each CRLF is one line break. Lines are held a few dozen to a paragraph
// (line separators within it), so that a text of millions of lines costs tens of
// thousands of blocks; what the box gives out (its plain text, a copy) has one "\n"
// per line all the same.
class ResultBox : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit ResultBox(QWidget* parent);

    // Replaces the whole text (UTF-8) and shows its beginning. A text longer than a
    // slice goes in a slice at a time from the event loop, so the window answers
    // meanwhile; `filled` comes once all of it is in (at once for a short text).
    void setWholeText(const QByteArray& text) { setWholeTextPieces({text}); }
    // The same for a text given in pieces, each ending between two lines: the box
    // lets go of each piece once it has taken it in.
    void setWholeTextPieces(QByteArrayList pieces);
    // Inserts at the end, after the rest of a text still going in; caret and view
    // follow; the insertion cannot be undone.
    void appendAtEnd(const QByteArray& text);
    bool isFilling() const { return !m_pending.empty(); }

    // The box's plain text for a text given to it.
    static QString forDisplay(const QString& text);

    // An entry added to the box's context menu, under the standard ones.
    void addMenuAction(QAction* action) { m_menuActions.append(action); }

    // Test seam: the size of a slice (256 KiB unless set).
    static void setSliceBytes(qsizetype bytes);

signals:
    void filled();

protected:
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;

private:
    void showSelection(bool shown);
    // The document's form of a piece of text: its line breaks as line or paragraph
    // separators, counting on from the pieces before it.
    QString documentForm(QByteArrayView text);
    void insertNextSlice();
    void insertAtEnd(QByteArrayView text);
    void finishFill();

    std::deque<QByteArray> m_pending; // the pieces still going in, the first from m_pendingAt
    qsizetype m_pendingAt = 0;
    int m_linesInBlock = 0;
    QTimer m_slices;
    QList<QPointer<QAction>> m_menuActions;
};

// `co_await BoxFilled(box)` in a handler: continues once the box holds the whole
// text it was last given.
class BoxFilled {
public:
    explicit BoxFilled(ResultBox* box) : m_box(box) {}
    ~BoxFilled();
    BoxFilled(const BoxFilled&) = delete;
    BoxFilled& operator=(const BoxFilled&) = delete;

    bool await_ready() const { return !m_box || !m_box->isFilling(); }
    void await_suspend(Handler::Handle handle);
    void await_resume() const {}

private:
    QPointer<ResultBox> m_box;
    QMetaObject::Connection m_filled;
};

} // namespace jiaoyan::ui
