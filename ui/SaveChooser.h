#pragma once
#include "Handler.h"
#include "HandlerQueue.h"

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace jiaoyan::ui {

// Where the name of a file to save is given: the platform's save dialog through Qt,
// which asks before a file is replaced, or a stand-in that tests put in its place.
// Never a nested event loop: `chosen` runs once, with the path accepted or, on
// Cancel, the empty text.
class SaveChooser {
public:
    virtual ~SaveChooser() = default;
    virtual void choose(QWidget* over, const QString& folder, const QString& name, const QStringList& filters,
                        std::function<void(const QString& path)> chosen) = 0;

    static SaveChooser& current();
    // Null restores the real dialog.
    static void install(SaveChooser* chooser);
};

// `co_await SavePathChosen(...)` in a handler: the path accepted, empty on Cancel.
class SavePathChosen {
public:
    SavePathChosen(QWidget* over, QString folder, QString name, QStringList filters)
        : m_over(over), m_folder(std::move(folder)), m_name(std::move(name)), m_filters(std::move(filters)) {}
    bool await_ready() const { return false; }
    void await_suspend(Handler::Handle handle);
    QString await_resume() const { return *m_path; }

private:
    QWidget* m_over;
    QString m_folder, m_name;
    QStringList m_filters;
    std::shared_ptr<QString> m_path = std::make_shared<QString>();
};

} // namespace jiaoyan::ui
