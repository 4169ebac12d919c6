#include "MessageSink.h"

namespace jiaoyan::ui {
namespace {

const QString kInformationCaption = QStringLiteral("信息：");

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
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setWindowModality(Qt::ApplicationModal);
        QObject::connect(box, &QMessageBox::finished, box, [closed = std::move(closed)] { closed(); });
        box->show();
        return false;
    }
};

MessageSink* installed = nullptr;

} // namespace

MessageSink& MessageSink::current() {
    static RealMessageBox real;
    return installed ? *installed : real;
}

void MessageSink::install(MessageSink* sink) { installed = sink; }

bool InformationBox::await_suspend(Handler::Handle handle) {
    const Suspended suspended = Suspended::of(handle);
    const bool closedAlready = MessageSink::current().open(kInformationCaption, m_text, QMessageBox::NoIcon,
                                                           [suspended] { suspended.wake(); });
    return !closedAlready;
}

} // namespace jiaoyan::ui
