/*
 * Runs file digests, byte comparisons and list checks away from the window's thread, and signals
 * their end back to it. Each start builds a Task, gives its job the task's cancel flag and
 * progress callback, and hands a work closure to launch. launch registers the task and runs the
 * work on a detached thread, or inline when no thread can be had. run marks the task finished and
 * wakes the window through one shared eventfd, or a polling timer when none could be made. It then
 * drops the task from the registry, whose condition variable lets cancelAllAndWait wait for
 * running tasks.
 */
#include "DigestTask.h"

#include "Catalog.h"
#include "CryptoProvider.h"
#include "DigestTaskTesting.h"

#include <QSocketNotifier>
#include <QTimer>

#include <sys/eventfd.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <set>
#include <thread>

namespace jiaoyan::ui {
namespace {

// Every task that has started and not yet ended, for the end of the tool.
struct Registry {
    // Guards running, beforeChunk and threadsAvailable.
    std::mutex mutex;
    std::condition_variable ended;
    // Holding shared pointers keeps each task alive until run erases it, even after the window
    // lets go of its handle.
    std::set<std::shared_ptr<DigestTask>> running;
    std::function<void(DigestSet, std::uint64_t)> beforeChunk;
    bool threadsAvailable = true;
};

Registry& registry() {
    static auto* r = new Registry; // outlives detached workers at exit
    return *r;
}

TaskEvents* taskEvents() {
    // Made on the window's thread by the first task.
    static auto* events = new TaskEvents(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    return events;
}

constexpr int kPollMs = 20;

} // namespace

TaskEvents::TaskEvents(int fd) : m_fd(fd) {
    // Without an eventfd the window emits finished every 20 ms, whether or not a task has ended.
    if (m_fd < 0) {
        auto* poll = new QTimer(this);
        connect(poll, &QTimer::timeout, this, &TaskEvents::finished);
        poll->start(kPollMs);
        return;
    }
    auto* notifier = new QSocketNotifier(m_fd, QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, [this] {
        // Reading resets the counter, so several tasks ending between reads give one finished
        // signal; a listener has to check each of its tasks.
        eventfd_t count = 0;
        ::eventfd_read(m_fd, &count);
        emit finished();
    });
}

TaskEvents::~TaskEvents() {
    if (m_fd >= 0)
        ::close(m_fd);
}

void TaskEvents::notify() {
    // Only the eventfd path needs a write; the timer fires regardless.
    if (m_fd >= 0)
        ::eventfd_write(m_fd, 1);
}

TaskEvents* DigestTask::events() { return taskEvents(); }

FileReport DigestTask::reportOf(const std::string& path, const DigestJob& job, FileSource* opened) {
    try {
        // `opened` lets a caller pass a source it already holds.
        return opened ? makeFileReport(path, *opened, job) : makeFileReport(path, job);
    } catch (...) {
        // Whatever went wrong, the drop is answered: its contents could not be read.
        FileReport report;
        // A default DigestOutcome stands for unread contents, and the report's digests stay empty.
        report.text = reportText(path, fileSizeKb(path), DigestOutcome{});
        return report;
    }
}

DigestJob DigestTask::jobFor(DigestSet digests, std::uint64_t before, std::uint64_t total) {
    DigestJob job;
    job.digests = digests;
    job.cancel = &m_cancel;
    // Progress is offset by `before` and scaled to `total` when one is given. With before 100 and
    // total 300, a chunk at 50 of a 200-byte file shows 150 of 300. With total 0, the file's own
    // size is used.
    job.progress = [this, before, total](std::uint64_t done, std::uint64_t size) {
        progress(before + done, total ? total : size);
    };
    // The hook is copied into the job under the lock, so a later change leaves jobs already built
    // as they were.
    std::lock_guard lock(registry().mutex);
    if (auto hook = registry().beforeChunk)
        job.beforeChunk = [hook, digests](std::uint64_t offset) { hook(digests, offset); };
    return job;
}

std::shared_ptr<Task<FileReport>> DigestTask::start(const std::string& path, DigestSet digests,
                                                    std::optional<FileIdentity> expected) {
    std::shared_ptr<Task<FileReport>> task(new Task<FileReport>(shownName(fileNameOf(path))));
    DigestJob job = task->jobFor(digests);
    job.expected = expected;
    launchWork<FileReport>(task, [path, job] { return reportOf(path, job); });
    return task;
}

std::shared_ptr<Task<ContentOutcome::Status>> DigestTask::startComparison(const std::string& path1,
                                                                          const FileIdentity& version1,
                                                                          const std::string& path2,
                                                                          const FileIdentity& version2) {
    using Status = ContentOutcome::Status;
    std::shared_ptr<Task<Status>> task(
        new Task<Status>(shownName(fileNameOf(path1)) + "\n" + shownName(fileNameOf(path2))));
    ContentJob job;
    job.cancel = &task->m_cancel;
    job.expected = {version1, version2};
    job.progress = [t = task.get()](std::uint64_t done, std::uint64_t total) { t->progress(done, total); };
    launchWork<Status>(task, [path1, path2, job] {
        try {
            // Any exception becomes Unreadable, so the comparison always ends with a status.
            return compareContents(path1, path2, job).status;
        } catch (...) {
            return Status::Unreadable;
        }
    });
    return task;
}

std::shared_ptr<Task<ListsOutcome>> DigestTask::startListCheck(const std::vector<std::string>& lists,
                                                               std::size_t kept) {
    std::shared_ptr<Task<ListsOutcome>> task(
        new Task<ListsOutcome>(shownName(fileNameOf(lists.front())) + (lists.size() > 1 ? " …" : "")));
    DigestJob job = task->jobFor(DigestSet::report());
    launchWork<ListsOutcome>(task, [t = task.get(), lists, kept, job] {
        try {
            return checkDropped(
                lists,
                [t](const ListsProgress& p) {
                    t->progress(p.bytesDone, p.bytesTotal);
                    // filesDone counts finished files, so adding one numbers the file in progress:
                    // with 2 done of 5 it reads file 3 of 5.
                    t->setDetail(fileOfFiles(p.filesDone + 1, p.filesTotal, p.current));
                },
                job, kept);
        } catch (...) {
            return ListsOutcome{}; // nothing escapes: no results, as it always was
        }
    });
    return task;
}

std::string DigestTask::fileOfFiles(std::size_t number, std::size_t total, const std::string& name) {
    return translated("第 {number} / {total} 个文件：{name}", {{"number", std::to_string(number)},
                                                              {"total", std::to_string(total)},
                                                              {"name", shownName(name)}});
}

void DigestTask::setDetail(const std::string& detail) {
    // The worker writes the detail and the window reads it, so both sides take m_mutex.
    std::lock_guard lock(m_mutex);
    m_detail = detail;
}

QString DigestTask::detail() const {
    std::lock_guard lock(m_mutex);
    return QString::fromUtf8(m_detail.c_str());
}

void DigestTask::launch(const std::shared_ptr<DigestTask>& task, std::function<void()> work) {
    // Makes the eventfd now, on the caller's thread, before any worker could be the first to reach
    // it.
    taskEvents();
    Registry& r = registry();
    bool threads;
    {
        std::lock_guard lock(r.mutex);
        // Registered before any thread starts, so cancelAllAndWait sees the task even if its
        // thread has not run yet.
        r.running.insert(task);
        threads = r.threadsAvailable;
    }
    try {
        // A refusal takes the same catch path as a std::thread that fails to start, which throws
        // system_error.
        if (!threads)
            throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
        std::thread([task, work = std::move(work)] {
            run(task, [&work] {
                work();
                // releaseThreadState runs only on worker threads, after the work and before run
                // marks the task finished.
                crypto::releaseThreadState();
            });
        }).detach();
    } catch (const std::system_error&) {
        // Run inline, the work blocks the caller, and the task is finished on return.
        run(task, work); // no thread to be had: the work is done here
    }
}

void DigestTask::run(const std::shared_ptr<DigestTask>& task, const std::function<void()>& work) {
    work();
    {
        std::lock_guard lock(task->m_mutex);
        // The task is marked finished before notify, so the window, once woken, sees it through
        // isFinished.
        task->m_finished = true;
    }
    taskEvents()->notify();
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    // Erased after notify; this may drop the last reference to the task, on the worker's thread.
    r.running.erase(task);
    r.ended.notify_all();
}

bool DigestTask::isFinished() const {
    std::lock_guard lock(m_mutex);
    return m_finished;
}

bool DigestTask::cancelAllAndWait(int ms) {
    Registry& r = registry();
    std::unique_lock lock(r.mutex);
    for (const auto& task : r.running)
        task->cancel();
    // Returns whether the registry emptied within `ms` milliseconds; tasks still running after
    // that still end through run.
    return r.ended.wait_for(lock, std::chrono::milliseconds(ms), [&] { return r.running.empty(); });
}

namespace testSeams {

// Only jobs built after this call copy the new hook.
void setBeforeChunk(std::function<void(DigestSet, std::uint64_t)> hook) {
    std::lock_guard lock(registry().mutex);
    registry().beforeChunk = std::move(hook);
}

// With false, every later launch runs its work inline on the caller's thread.
void setThreadsAvailable(bool available) {
    std::lock_guard lock(registry().mutex);
    registry().threadsAvailable = available;
}

} // namespace testSeams

} // namespace jiaoyan::ui
