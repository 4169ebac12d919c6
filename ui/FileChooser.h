#pragma once
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace jiaoyan::ui {

// Where files are chosen: the desktop's file dialog (its native one where the
// platform has one), or a stand-in that tests put in its place. A chooser never
// waits in a nested event loop: `chosen` runs once files were picked, never on Cancel.
class FileChooser {
public:
    virtual ~FileChooser() = default;
    virtual void choose(QWidget* over, const QString& folder, bool several,
                        std::function<void(const QStringList& files)> chosen) = 0;

    static FileChooser& current();
    // Null restores the real dialog.
    static void install(FileChooser* chooser);
};

} // namespace jiaoyan::ui
