/*
 * Suspends a handler until a set of digest tasks has finished, and shows a progress window if that
 * takes longer than a delay. TaskWait's await_suspend listens for any task's finished event and
 * starts a single-shot timer. If the timer fires first, it opens a ProgressWindow that refreshes
 * every 100 ms and whose Cancel marks the wait as cancelled. Either path ends in finish(), which
 * wakes the handler only once. Every timer and connection is parented to m_context, so all of them
 * go away when the wait is destroyed.
 */
#include "ProgressWindow.h"

#include "Catalog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace jiaoyan::ui {
namespace {

// Adds up one getter over all tasks through a member-function pointer; an empty list gives 0.
std::uint64_t sum(const std::vector<std::shared_ptr<DigestTask>>& tasks,
                  std::uint64_t (DigestTask::*of)() const) {
    std::uint64_t total = 0;
    for (const auto& t : tasks)
        total += (t.get()->*of)();
    return total;
}

bool allFinished(const std::vector<std::shared_ptr<DigestTask>>& tasks) {
    return std::all_of(tasks.begin(), tasks.end(), [](const auto& t) { return t->isFinished(); });
}

// One delay shared by every later wait that names none; setStandardDelay writes through this
// reference.
int& delaySetting() {
    static int ms = 300;
    return ms;
}

// For example, 3145728 B/s is 3 MiB and gives "3.0 MB/s", while 512000 B/s is under 1 MiB and
// gives "500 KB/s".
QString speedText(double bytesPerSecond) {
    const double mb = bytesPerSecond / (1024.0 * 1024.0);
    return mb >= 1 ? QStringLiteral("%1 MB/s").arg(mb, 0, 'f', 1)
                   : QStringLiteral("%1 KB/s").arg(bytesPerSecond / 1024.0, 0, 'f', 0);
}

} // namespace

ProgressWindow::ProgressWindow(std::vector<std::shared_ptr<DigestTask>> tasks, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_tasks(std::move(tasks)), m_name(new QLabel(this)), m_detail(new QLabel(this)), m_bar(new QProgressBar(this)),
      m_speed(new QLabel(this)) {
    setObjectName(QStringLiteral("jiaoyanProgress"));
    setWindowTitle(QString::fromUtf8(Catalog::text("正在读取文件")));
    QStringList names;
    for (const auto& t : m_tasks)
        names << t->fileName();
    m_name->setText(names.join(QStringLiteral("\n")));
    m_name->setTextFormat(Qt::PlainText);
    m_name->setMaximumWidth(360);
    m_bar->setRange(0, 100);
    auto* cancel = new QPushButton(QString::fromUtf8(Catalog::text("取消")), this);
    cancel->setObjectName(QStringLiteral("cancel"));
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &ProgressWindow::reject);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_speed, 1);
    bottom->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_name);
    m_detail->setTextFormat(Qt::PlainText);
    m_detail->setMaximumWidth(360);
    layout->addWidget(m_detail);
    layout->addWidget(m_bar);
    layout->addLayout(bottom);
    setMinimumWidth(320);
    m_clock.start();
    // Bytes already read before the window opened are subtracted later, so the speed counts only
    // the reading since then.
    m_startBytes = sum(m_tasks, &DigestTask::bytesDone);
    refresh();
}

void ProgressWindow::refresh() {
    QStringList details;
    for (const auto& t : m_tasks)
        if (QString d = t->detail(); !d.isEmpty())
            details << d;
    m_detail->setText(details.join(QStringLiteral("\n")));
    m_detail->setVisible(!details.isEmpty());
    const std::uint64_t done = sum(m_tasks, &DigestTask::bytesDone);
    const std::uint64_t total = sum(m_tasks, &DigestTask::bytesTotal);
    // With no known total the bar stays at 0; otherwise done 50 of total 200 gives 25.
    m_bar->setValue(total ? static_cast<int>(done * 100 / total) : 0);
    const double seconds = static_cast<double>(m_clock.elapsed()) / 1000.0;
    // Below 50 ms the divisor is too small to give a meaningful speed, so the label stays empty.
    m_speed->setText(seconds > 0.05 ? speedText(static_cast<double>(done - m_startBytes) / seconds)
                                    : QString());
}

// Cancel, Esc and the close button all arrive here; the signal is emitted before hiding so
// TaskWait records the cancel.
void ProgressWindow::reject() {
    emit cancelRequested();
    QDialog::reject();
}

int TaskWait::standardDelay() { return delaySetting(); }

void TaskWait::setStandardDelay(int ms) { delaySetting() = ms; }

TaskWait::TaskWait(std::vector<std::shared_ptr<DigestTask>> tasks, QWidget* over, int delayMs)
    : m_tasks(std::move(tasks)), m_over(over), m_delayMs(delayMs) {}

// The finished connection is dropped first so no signal reaches a wait being destroyed; the window
// goes before the context that owns its ticker.
TaskWait::~TaskWait() {
    QObject::disconnect(m_finished);
    m_window.reset();
    m_context.reset();
}

bool TaskWait::await_ready() const { return allFinished(m_tasks); }

void TaskWait::await_suspend(Handler::Handle handle) {
    m_suspended = Suspended::of(handle);
    m_context = std::make_unique<QObject>();
    m_finished = QObject::connect(DigestTask::events(), &TaskEvents::finished, m_context.get(), [this] {
        if (allFinished(m_tasks))
            finish();
    });
    // A quick file: no progress window flashes up. (The timer goes with the wait.)
    auto* delay = new QTimer(m_context.get());
    delay->setSingleShot(true);
    QObject::connect(delay, &QTimer::timeout, m_context.get(), [this] { showWindow(); });
    delay->start(m_delayMs);
    if (allFinished(m_tasks)) // it ended before the connection was made
        finish();
}

// The delay timer may still fire after finish(), and in that case no window is opened.
void TaskWait::showWindow() {
    if (m_done)
        return;
    m_window = std::make_unique<ProgressWindow>(m_tasks, m_over.data());
    QObject::connect(m_window.get(), &ProgressWindow::cancelRequested, m_context.get(), [this] {
        m_cancelled = true;
        finish();
    });
    // Parented to the context, the ticker stops with the wait rather than with the window.
    auto* ticker = new QTimer(m_context.get());
    QObject::connect(ticker, &QTimer::timeout, m_window.get(), &ProgressWindow::refresh);
    ticker->start(100);
    m_window->show();
}

// Both a task's finished event and Cancel can lead here, and the guard makes sure the handler is
// woken at most once.
void TaskWait::finish() {
    if (m_done)
        return;
    m_done = true;
    QObject::disconnect(m_finished); // at once: a connection left to its receiver's end lingers in the sender
    if (m_window)
        m_window->hide();
    m_suspended.wake();
}

} // namespace jiaoyan::ui
