/*
 * Puts message boxes behind MessageSink so that tests can record them instead of showing them.
 * MessageSink::current returns the sink passed to install, or otherwise one RealMessageBox shared
 * for the program's lifetime. The two awaitables open their box through the current sink and
 * resume the suspended handler from the sink's callback.
 */
#include "MessageSink.h"

#include "Catalog.h"

namespace jiaoyan::ui {
namespace {

QString informationCaption() { return QString::fromUtf8(Catalog::text("信息：")); }

// Shows real application-modal boxes without a parent. show blocks in exec. open and ask return at
// once and report through their callback when the box finishes.
class RealMessageBox : public MessageSink {
public:
    void show(const QString& caption, const QString& text, QMessageBox::Icon icon) override {
        QMessageBox box(icon, caption, text, QMessageBox::Ok);
        box.setWindowModality(Qt::ApplicationModal);
        box.exec();
    }
    bool open(const QString& caption, const QString& text, QMessageBox::Icon icon,
              std::function<void()> closed) override {
        auto* box = new QMessageBox(icon, caption, text, QMessageBox::Ok);
        // The non-blocking boxes delete themselves when closed. The callback is connected with the
        // box as context, so it runs at most once per box.
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setWindowModality(Qt::ApplicationModal);
        QObject::connect(box, &QMessageBox::finished, box, [closed = std::move(closed)] { closed(); });
        box->show();
        // False: the box is still open, and `closed` will run when it finishes.
        return false;
    }
    void ask(const QString& caption, const QString& text, std::function<void(bool)> answered) override {
        auto* box = new QMessageBox(QMessageBox::Question, caption, text, QMessageBox::Yes | QMessageBox::No);
        // No is the default, so Enter alone does not confirm.
        box->setDefaultButton(QMessageBox::No);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setWindowModality(Qt::ApplicationModal);
        QObject::connect(box, &QMessageBox::finished, box,
                         [answered = std::move(answered)](int result) { answered(result == QMessageBox::Yes); });
        box->show();
    }
};

MessageSink* installed = nullptr;

} // namespace

MessageSink& MessageSink::current() {
    static RealMessageBox real;
    // Null restores the real box for every later call.
    return installed ? *installed : real;
}

void MessageSink::install(MessageSink* sink) { installed = sink; }

bool InformationBox::await_suspend(Handler::Handle handle) {
    const Suspended suspended = Suspended::of(handle);
    // A sink that closes the box before returning reports it through the return value and never
    // calls `closed`.
    const bool closedAlready = MessageSink::current().open(informationCaption(), m_text, QMessageBox::NoIcon,
                                                           [suspended] { suspended.wake(); });
    // Returning false resumes the handler at once, since nothing will wake it later.
    return !closedAlready;
}

} // namespace jiaoyan::ui

namespace jiaoyan::ui {

void QuestionBox::await_suspend(Handler::Handle handle) {
    const Suspended suspended = Suspended::of(handle);
    // The answer is written into the shared bool before waking, so await_resume reads it. It stays
    // false if the sink answers No.
    MessageSink::current().ask(m_caption, m_text, [suspended, yes = m_yes](bool answer) {
        *yes = answer;
        suspended.wake();
    });
}

} // namespace jiaoyan::ui
