#include "ResultBox.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QScrollBar>
#include <QTextCursor>

namespace jiaoyan::ui {
namespace {

// Lines held in one paragraph: laying one out stays cheap, and the document keeps
// one block for this many lines.
constexpr int kLinesPerBlock = 64;

qsizetype& sliceBytes() {
    static qsizetype bytes = 256 * 1024;
    return bytes;
}

} // namespace

ResultBox::ResultBox(QWidget* parent) : QPlainTextEdit(parent) {
    setReadOnly(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setUndoRedoEnabled(false);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setTabChangesFocus(true);
    setAcceptDrops(false);
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
    QPalette p = palette();
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        p.setColor(group, QPalette::Base, Qt::white);
        p.setColor(group, QPalette::Text, Qt::black);
    }
    setPalette(p);
    showSelection(false);
    m_slices.setSingleShot(true);
    m_slices.setInterval(0);
    connect(&m_slices, &QTimer::timeout, this, &ResultBox::insertNextSlice);
}

void ResultBox::setSliceBytes(qsizetype bytes) { sliceBytes() = bytes; }

QString ResultBox::forDisplay(const QString& text) {
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return shown;
}

// CRLF becomes a line separator, or a paragraph break once the paragraph holds
// enough lines; any other character stays as it was (a lone CR or LF still breaks
// the paragraph, as it always did).
QString ResultBox::documentForm(QByteArrayView text) {
    const QString decoded = QString::fromUtf8(text);
    QString out;
    out.reserve(decoded.size());
    const QChar* p = decoded.constData();
    const qsizetype n = decoded.size();
    for (qsizetype i = 0; i < n; ++i) {
        const bool crlf = p[i] == u'\r' && i + 1 < n && p[i + 1] == u'\n';
        if (!crlf) {
            if (p[i] == u'\r' || p[i] == u'\n' || p[i] == QChar::ParagraphSeparator)
                m_linesInBlock = 0;
            out += p[i];
            continue;
        }
        ++i;
        if (++m_linesInBlock >= kLinesPerBlock) {
            out += QChar::ParagraphSeparator;
            m_linesInBlock = 0;
        } else {
            out += QChar::LineSeparator;
        }
    }
    return out;
}

void ResultBox::setWholeTextPieces(QByteArrayList pieces) {
    m_slices.stop();
    m_pending.assign(std::make_move_iterator(pieces.begin()), std::make_move_iterator(pieces.end()));
    pieces.clear();
    m_pendingAt = 0;
    m_linesInBlock = 0;
    setPlainText(QString());
    insertNextSlice();
    moveCursor(QTextCursor::Start);
    verticalScrollBar()->setValue(0);
}

void ResultBox::appendAtEnd(const QByteArray& text) {
    while (isFilling()) // the rest of the earlier text first
        insertNextSlice();
    moveCursor(QTextCursor::End);
    QTextCursor cursor = textCursor();
    cursor.insertText(documentForm(text));
    setTextCursor(cursor);
    ensureCursorVisible();
}

// A slice ends after a CRLF, or with its piece, so that no line and no character is split.
void ResultBox::insertNextSlice() {
    while (!m_pending.empty()) {
        const QByteArrayView rest = QByteArrayView(m_pending.front()).sliced(m_pendingAt);
        qsizetype end = rest.size();
        if (rest.size() > sliceBytes()) {
            const qsizetype crlf = rest.indexOf(QByteArrayView("\r\n"), sliceBytes() - 1);
            if (crlf >= 0)
                end = crlf + 2;
        }
        insertAtEnd(rest.first(end));
        m_pendingAt += end;
        if (m_pendingAt < m_pending.front().size())
            break;
        m_pending.pop_front();
        m_pendingAt = 0;
        if (end > 0)
            break;
    }
    if (isFilling())
        m_slices.start();
    else
        finishFill();
}

void ResultBox::insertAtEnd(QByteArrayView text) {
    QTextCursor end(document());
    end.movePosition(QTextCursor::End);
    end.insertText(documentForm(text));
}

void ResultBox::finishFill() {
    m_slices.stop();
    emit filled();
}

void ResultBox::focusInEvent(QFocusEvent* e) {
    showSelection(true);
    QPlainTextEdit::focusInEvent(e);
}

void ResultBox::focusOutEvent(QFocusEvent* e) {
    showSelection(false);
    QPlainTextEdit::focusOutEvent(e);
}

// The selection is hidden while the box does not have the keyboard focus.
void ResultBox::showSelection(bool shown) {
    QPalette p = palette();
    const QPalette system;
    for (auto group : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(group, QPalette::Highlight,
                   shown ? system.color(QPalette::Active, QPalette::Highlight) : Qt::white);
        p.setColor(group, QPalette::HighlightedText,
                   shown ? system.color(QPalette::Active, QPalette::HighlightedText) : Qt::black);
    }
    setPalette(p);
}

BoxFilled::~BoxFilled() { QObject::disconnect(m_filled); }

// Wakes the handler once: a later wake could reach it while it waits on something else.
void BoxFilled::await_suspend(Handler::Handle handle) {
    const Suspended suspended = Suspended::of(handle);
    m_filled = QObject::connect(m_box.data(), &ResultBox::filled, m_box.data(), [this, suspended] {
        QObject::disconnect(m_filled);
        suspended.wake();
    });
}

// The standard menu and the entries added, opened without waiting for it (no
// nested event loop); it goes once closed.
void ResultBox::contextMenuEvent(QContextMenuEvent* e) {
    QMenu* menu = createStandardContextMenu(e->pos());
    menu->setObjectName(QStringLiteral("jiaoyanResultMenu"));
    bool separated = false;
    for (const QPointer<QAction>& action : m_menuActions) {
        if (!action)
            continue;
        if (!std::exchange(separated, true))
            menu->addSeparator();
        menu->addAction(action);
    }
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(e->globalPos());
}

} // namespace jiaoyan::ui
