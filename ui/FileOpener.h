#pragma once
#include <QObject>
#include <QString>

#include <functional>
#include <string>
#include <vector>

namespace jiaoyan::ui {

class DropObject;
template <class T> class Task;
class MainWindow;

// Files that arrive without a drag: a double click on a drop frame or Ctrl+O opens
// a file chooser, Ctrl+V takes files copied in a file manager, and the command line
// names files. Each is handed to a drop area exactly as a drop of it there.
class FileOpener : public QObject {
    Q_OBJECT
public:
    // `holdsFile1`: whether the comparison page's file 1 has been taken.
    FileOpener(MainWindow& window, std::function<bool()> holdsFile1, QObject* parent = nullptr);

    // The area Ctrl+O and Ctrl+V serve: the shown page's; on the comparison page
    // file 1 until it holds a file, then file 2.
    DropObject* currentArea() const;
    void chooseFor(DropObject* area);
    // False when the clipboard holds no local file.
    bool paste();
    // With a checksum list among them: all of them on the list page, as one drop.
    // Else one file: the single-file page; two: file 1 and file 2 of the comparison
    // page; more: all of them on the single-file page, as one drop. Whether a list is
    // among them is read off the window's thread: the files arrive once it is known.
    void openFiles(const std::vector<std::string>& paths);
    // Whether files opened are still on their way to their page.
    bool opening() const { return m_opening > 0; }

    // Where the chooser opens: the folder of the last file taken.
    QString lastFolder() const { return m_lastFolder; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void remember(const QByteArrayList& dropped);
    void show(DropObject* area) const;
    // Routes the paths once the look at them (whether a checksum list is among them) has finished.
    void routeFound(const std::vector<std::string>& paths, Task<bool>& looked);
    void route(const std::vector<std::string>& paths, bool listAmong);

    MainWindow& m_window;
    std::function<bool()> m_holdsFile1;
    QString m_lastFolder;
    int m_opening = 0;
};

} // namespace jiaoyan::ui
