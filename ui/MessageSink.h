#pragma once
#include "Handler.h"
#include "HandlerQueue.h"

#include <QMessageBox>
#include <QString>

#include <functional>
#include <memory>

namespace jiaoyan::ui {

// Where message boxes go: the real, application-modal box without a parent, or a
// recorder that tests put in its place.
class MessageSink {
public:
    virtual ~MessageSink() = default;
    // Shows the box and returns once it was closed.
    virtual void show(const QString& caption, const QString& text, QMessageBox::Icon icon) = 0;
    // Shows the box and returns at once; `closed` runs when the user has closed it.
    // True instead when the box was closed before this returned (`closed` never runs).
    virtual bool open(const QString& caption, const QString& text, QMessageBox::Icon icon,
                      std::function<void()> closed) {
        Q_UNUSED(closed);
        show(caption, text, icon);
        return true;
    }

    // ---- questions ----
    // Asks a yes-or-no question and returns at once; `answered` runs once the box was
    // closed, true for Yes. A sink that cannot ask shows the text and answers No.
    virtual void ask(const QString& caption, const QString& text, std::function<void(bool yes)> answered) {
        show(caption, text, QMessageBox::Question);
        answered(false);
    }
    // ---- end of questions ----

    static MessageSink& current();
    // Null restores the real box.
    static void install(MessageSink* sink);
};

// `co_await InformationBox(text)` in a handler: every verdict and the warning
// (UTF-8 text), caption "信息：", no icon, one OK; the handler goes on once it is closed.
class InformationBox {
public:
    explicit InformationBox(const char* text) : m_text(QString::fromUtf8(text)) {}
    bool await_ready() const { return false; }
    bool await_suspend(Handler::Handle handle);
    void await_resume() const {}

private:
    QString m_text;
};

// `co_await QuestionBox(caption, text)` in a handler: true once the user chose Yes.
class QuestionBox {
public:
    QuestionBox(QString caption, QString text) : m_caption(std::move(caption)), m_text(std::move(text)) {}
    bool await_ready() const { return false; }
    void await_suspend(Handler::Handle handle);
    bool await_resume() const { return *m_yes; }

private:
    QString m_caption, m_text;
    std::shared_ptr<bool> m_yes = std::make_shared<bool>(false);
};

} // namespace jiaoyan::ui
