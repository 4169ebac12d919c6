/*
 * Hands out the chooser in use: one set through install, or else a single static chooser built on
 * QFileDialog.
 */
#include "FileChooser.h"

#include "Catalog.h"

#include <QFileDialog>

namespace jiaoyan::ui {
namespace {

class RealFileDialog : public FileChooser {
public:
    void choose(QWidget* over, const QString& folder, bool several,
                std::function<void(const QStringList&)> chosen) override {
        auto* dialog = new QFileDialog(over, QString::fromUtf8(Catalog::text("选择文件")), folder);
        dialog->setObjectName(QStringLiteral("jiaoyanChooser"));
        // The dialog opens without blocking and deletes itself on close; filesSelected fires only
        // on acceptance, so Cancel never calls chosen, and the connection ends with the dialog.
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setAcceptMode(QFileDialog::AcceptOpen);
        dialog->setFileMode(several ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
        QObject::connect(dialog, &QFileDialog::filesSelected, dialog,
                         [chosen = std::move(chosen)](const QStringList& files) { chosen(files); });
        dialog->open();
    }
};

FileChooser* installed = nullptr;

} // namespace

FileChooser& FileChooser::current() {
    static RealFileDialog real;
    return installed ? *installed : real;
}

void FileChooser::install(FileChooser* chooser) { installed = chooser; }

} // namespace jiaoyan::ui
