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

// A file's report and digests, or two files' bytes compared, made on a worker
// thread of its own. Long work never runs on the window's thread; a task can be
// cancelled at any chunk, and every task still running can be cancelled at once
// when the tool ends. The result is handed over under a lock, so the window's
// thread only ever sees a finished result.
class DigestTask {
public:
    static std::shared_ptr<DigestTask> start(const std::string& path, DigestSet digests,
                                             std::optional<FileIdentity> expected = std::nullopt);
    // Compares the bytes of two files, each of which must still be the version given.
    static std::shared_ptr<DigestTask> startComparison(const std::string& path1, const FileIdentity& version1,
                                                       const std::string& path2, const FileIdentity& version2);

    // Checks what was dropped on the list page (checkDropped), keeping the first `kept`
    // results; what was checked before a cancel is kept too.
    static std::shared_ptr<DigestTask> startListCheck(const std::vector<std::string>& lists, std::size_t kept);

    // Any other long work on a worker thread of its own: `work` reports its progress
    // through the task it is given and keeps its results where its caller finds them
    // once the task has finished.
    static std::shared_ptr<DigestTask> startWork(const std::string& name, std::function<void(DigestTask& self)> work);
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
    // Only once finished.
    FileReport result() const;
    ContentOutcome::Status comparison() const;
    ListsOutcome listsOutcome() const;

    QString fileName() const { return QString::fromUtf8(m_fileName.c_str()); }
    std::uint64_t bytesDone() const { return m_done; }
    std::uint64_t bytesTotal() const { return m_total; }

    // Raises `finished` on the window's thread each time any task ends.
    static TaskEvents* events();

    // Cancels every running task; waits at most `ms` for them to end.
    static bool cancelAllAndWait(int ms);

private:
    DigestTask() = default;
    static void launch(const std::shared_ptr<DigestTask>& task, std::function<void()> work);
    static void run(const std::shared_ptr<DigestTask>& task, const std::function<void()>& work);
    std::atomic<bool> m_cancel{false};
    std::atomic<std::uint64_t> m_done{0};
    std::atomic<std::uint64_t> m_total{0};
    std::string m_fileName; // no Qt object is ever touched off the window's thread
    mutable std::mutex m_mutex;
    bool m_finished = false;
    FileReport m_result;
    std::string m_detail;
    ContentOutcome::Status m_comparison = ContentOutcome::Status::Unreadable;
    ListsOutcome m_lists;
};

} // namespace jiaoyan::ui
