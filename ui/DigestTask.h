#pragma once
#include "CheckedLists.h"
#include "ContentComparison.h"
#include "Verdicts.h"
#include "FileReport.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QTimer;

namespace jiaoyan::ui {

// The object behind DigestTask::events(). Workers only write to its eventfd; the
// window's thread reads it and raises `finished`. Without an eventfd it looks for
// finished work on a short timer instead.
class TaskEvents : public QObject {
    Q_OBJECT
public:
    // `fd`: an eventfd, or -1 to poll.
    explicit TaskEvents(int fd);
    ~TaskEvents() override;
    bool polls() const { return m_fd < 0; }
    // Called on a worker thread.
    void notify();

signals:
    void finished();

private:
    int m_fd;
};

template <class T> class Task;

// Long work on a worker thread of its own: a file's report and digests, two files'
// bytes compared, the lists dropped checked, or any other. Long work never runs on
// the window's thread; a task can be cancelled at any chunk, and every task still
// running can be cancelled at once when the tool ends. What the work returns is its
// Task's, typed by it, handed over under a lock, so the window's thread only ever sees
// a finished result.
class DigestTask {
public:
    // A file's report of `digests`; of the version `expected`, when given.
    static std::shared_ptr<Task<FileReport>> start(const std::string& path, DigestSet digests,
                                                   std::optional<FileIdentity> expected = std::nullopt);
    // Compares the bytes of two files, each of which must still be the version given.
    static std::shared_ptr<Task<ContentOutcome::Status>> startComparison(const std::string& path1,
                                                                         const FileIdentity& version1,
                                                                         const std::string& path2,
                                                                         const FileIdentity& version2);

    // Checks what was dropped on the list page (checkDropped), keeping the first `kept`
    // results; what was checked before a cancel is its partial result.
    static std::shared_ptr<Task<ListsOutcome>> startListCheck(const std::vector<std::string>& lists,
                                                              std::size_t kept);

    // Any other long work: `work` reports its progress through the task it is given,
    // and what it returns is the task's result.
    template <class T>
    static std::shared_ptr<Task<T>> startWork(const std::string& name,
                                              std::function<T(DigestTask& self)> work);

    void progress(std::uint64_t done, std::uint64_t total) {
        m_total = total;
        m_done = done;
    }
    // For work on a task's thread: a file's report (of the file `opened` already, when
    // given), unreadable whatever goes wrong (nothing escapes), and the job of a report of `digests` for this task, with
    // its progress from `before` of `total` bytes.
    static FileReport reportOf(const std::string& path, const DigestJob& job, FileSource* opened = nullptr);
    DigestJob jobFor(DigestSet digests, std::uint64_t before = 0, std::uint64_t total = 0);

    // A line under the names in the progress window ("file 3 of 64: name").
    void setDetail(const std::string& detail);
    // The detail while many files are read: "第 2 / 5 个文件：name".
    static std::string fileOfFiles(std::size_t number, std::size_t total, const std::string& name);
    QString detail() const;
    const std::atomic<bool>& cancelFlag() const { return m_cancel; }

    void cancel() { m_cancel = true; }
    bool isCancelled() const { return m_cancel; }
    bool isFinished() const;

    QString fileName() const { return QString::fromUtf8(m_fileName.c_str()); }
    std::uint64_t bytesDone() const { return m_done; }
    std::uint64_t bytesTotal() const { return m_total; }

    // Raises `finished` on the window's thread each time any task ends.
    static TaskEvents* events();

    // Cancels every running task; waits at most `ms` for them to end.
    static bool cancelAllAndWait(int ms);

protected:
    explicit DigestTask(std::string name) : m_fileName(std::move(name)) {}
    virtual ~DigestTask() = default;
    static void launch(const std::shared_ptr<DigestTask>& task, std::function<void()> work);
    // Runs `work` for `task`, whose result is what it returns.
    template <class T> static void launchWork(const std::shared_ptr<Task<T>>& task, std::function<T()> work);

    mutable std::mutex m_mutex; // over what the worker hands over

private:
    static void run(const std::shared_ptr<DigestTask>& task, const std::function<void()>& work);
    std::atomic<bool> m_cancel{false};
    std::atomic<std::uint64_t> m_done{0};
    std::atomic<std::uint64_t> m_total{0};
    std::string m_fileName; // no Qt object is ever touched off the window's thread
    bool m_finished = false;
    std::string m_detail;
};

// A task whose work returns a T.
template <class T> class Task final : public DigestTask {
public:
    // What the work returned, taken once it has finished; nothing before, after a
    // cancel, or when the work failed.
    std::optional<T> takeResult() {
        std::lock_guard lock(m_mutex);
        if (isCancelled())
            return std::nullopt;
        return std::exchange(m_result, std::nullopt);
    }
    // What the work returned even when it was cancelled on the way: what it had done
    // by then. Only for work whose caller shows that (the list page).
    std::optional<T> takePartialResult() {
        std::lock_guard lock(m_mutex);
        return std::exchange(m_result, std::nullopt);
    }

private:
    friend class DigestTask;
    explicit Task(std::string name) : DigestTask(std::move(name)) {}
    void keep(T result) {
        std::lock_guard lock(m_mutex);
        m_result = std::move(result);
    }
    std::optional<T> m_result;
};

template <class T>
std::shared_ptr<Task<T>> DigestTask::startWork(const std::string& name, std::function<T(DigestTask&)> work) {
    std::shared_ptr<Task<T>> task(new Task<T>(name));
    Task<T>* t = task.get();
    launchWork<T>(task, [t, work = std::move(work)] { return work(*t); });
    return task;
}

template <class T>
void DigestTask::launchWork(const std::shared_ptr<Task<T>>& task, std::function<T()> work) {
    Task<T>* t = task.get();
    launch(task, [t, work = std::move(work)] {
        try {
            t->keep(work());
        } catch (...) {
            // No result, as after a cancel.
        }
    });
}

} // namespace jiaoyan::ui
