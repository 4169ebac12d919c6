/*
 * Asks for the name of a file to save through a non-modal Qt save dialog, or through a chooser
 * that install() put in its place. A callback shared between the dialog's two signals runs exactly
 * once. SavePathChosen hands that callback a shared string and wakes the suspended handler, and
 * the handler then reads the path from that string.
 */
#include "SaveChooser.h"

#include "Catalog.h"

#include <QFileDialog>

namespace jiaoyan::ui {
namespace {

class RealSaveDialog : public SaveChooser {
public:
    void choose(QWidget* over, const QString& folder, const QString& name, const QStringList& filters,
                std::function<void(const QString&)> chosen) override {
        auto* dialog = new QFileDialog(over, QString::fromUtf8(Catalog::text("保存校验清单")), folder);
        dialog->setObjectName(QStringLiteral("jiaoyanSaveChooser"));
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        dialog->setFileMode(QFileDialog::AnyFile);
        dialog->setNameFilters(filters);
        dialog->selectFile(name);
        // Accepted or not, `chosen` runs exactly once.
        auto once = std::make_shared<std::function<void(const QString&)>>(std::move(chosen));
        QObject::connect(dialog, &QFileDialog::fileSelected, dialog, [once](const QString& path) {
            if (*once)
                std::exchange(*once, {})(path);
        });
        // finished comes after fileSelected; by then the callback has already been taken, so only
        // a Cancel reports the empty path.
        QObject::connect(dialog, &QDialog::finished, dialog, [once] {
            if (*once)
                std::exchange(*once, {})(QString());
        });
        dialog->open();
    }
};

// Null means current() returns the real dialog.
SaveChooser* installed = nullptr;

} // namespace

SaveChooser& SaveChooser::current() {
    static RealSaveDialog real;
    return installed ? *installed : real;
}

void SaveChooser::install(SaveChooser* chooser) { installed = chooser; }

// The path is held through a shared pointer, so the callback can keep the string alive and write
// to it when the dialog answers.
void SavePathChosen::await_suspend(Handler::Handle handle) {
    const Suspended suspended = Suspended::of(handle);
    SaveChooser::current().choose(m_over, m_folder, m_name, m_filters,
                                  [suspended, path = m_path](const QString& p) {
                                      *path = p;
                                      suspended.wake();
                                  });
}

} // namespace jiaoyan::ui
