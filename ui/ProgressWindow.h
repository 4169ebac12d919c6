#pragma once
#include "DigestTask.h"
#include "Handler.h"
#include "HandlerQueue.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>

#include <memory>
#include <vector>

class QLabel;
class QProgressBar;

namespace jiaoyan::ui {

// A small window over the tool while files are read: the file names, the
// percentage, the speed, and Cancel. It leaves the tool's window usable: what is
// done there meanwhile runs once the current handler has finished, and closing
// the tool's window ends the tool.
class ProgressWindow : public QDialog {
    Q_OBJECT
public:
    explicit ProgressWindow(std::vector<std::shared_ptr<DigestTask>> tasks, QWidget* parent = nullptr);
    void refresh();

signals:
    void cancelRequested();

protected:
    void reject() override;

private:
    std::vector<std::shared_ptr<DigestTask>> m_tasks;
    QLabel* m_name;
    QLabel* m_detail;
    QProgressBar* m_bar;
    QLabel* m_speed;
    QElapsedTimer m_clock;
    std::uint64_t m_startBytes = 0;
};

// `co_await TaskWait(tasks, window)` in a handler: continues once every task has
// finished, true; or once the user cancelled, false (the tasks go on until their
// owner cancels them). A wait longer than `delayMs` shows the progress window.
class TaskWait {
public:
    // The delay of a wait that names none: 300 ms. Test seam: another for the waits made
    // afterwards, so that "done within the delay" does not depend on the machine's speed.
    static int standardDelay();
    static void setStandardDelay(int ms);

    TaskWait(std::vector<std::shared_ptr<DigestTask>> tasks, QWidget* over, int delayMs = standardDelay());
    TaskWait(std::shared_ptr<DigestTask> task, QWidget* over, int delayMs = standardDelay())
        : TaskWait(std::vector<std::shared_ptr<DigestTask>>{std::move(task)}, over, delayMs) {}
    template <class T>
    TaskWait(const std::vector<std::shared_ptr<Task<T>>>& tasks, QWidget* over, int delayMs = standardDelay())
        : TaskWait(std::vector<std::shared_ptr<DigestTask>>(tasks.begin(), tasks.end()), over, delayMs) {}
    ~TaskWait();
    TaskWait(const TaskWait&) = delete;
    TaskWait& operator=(const TaskWait&) = delete;

    bool await_ready() const;
    void await_suspend(Handler::Handle handle);
    bool await_resume() const { return !m_cancelled && await_ready(); }

private:
    void showWindow();
    void finish();

    std::vector<std::shared_ptr<DigestTask>> m_tasks;
    QPointer<QWidget> m_over;
    int m_delayMs;
    Suspended m_suspended;
    std::unique_ptr<QObject> m_context; // owns the connections and timers of the wait
    QMetaObject::Connection m_finished;
    std::unique_ptr<ProgressWindow> m_window;
    bool m_cancelled = false;
    bool m_done = false;
};

} // namespace jiaoyan::ui
