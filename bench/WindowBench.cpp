// The real window (offscreen platform, or the one QT_QPA_PLATFORM names) under a
// stopwatch, while a 5 ms timer records how late the event loop runs it:
//   window_bench FILE                   drop-to-report on the single-file page (a file or a folder)
//   window_bench --compare FILE1 FILE2  both files dropped on the comparison page,
//                                       then click-to-verdict of its verify button
#include "Application.h"
#include "ControlLayout.h"
#include "MainWindow.h"
#include "MessageSink.h"
#include "PageHandlers.h"
#include "ResultBox.h"
#include "TabControl.h"

#include <QApplication>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMimeData>
#include <QPushButton>
#include <QTextDocument>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

using namespace jiaoyan;

namespace {

// Verdicts are recorded instead of shown.
struct VerdictRecorder : ui::MessageSink {
    // Only the last text is kept; the title and icon are ignored.
    void show(const QString&, const QString& text, QMessageBox::Icon) override { last = text; }
    QString last;
};

void dropOn(ui::MainWindow& window, const char* frame, const char* path) {
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromLocal8Bit(path))});
    QWidget* target = window.control(frame);
    // The enter event comes before the drop, as a real drag delivers them, both at the same point
    // inside the frame.
    QDragEnterEvent enter({50, 50}, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDropEvent drop(QPointF(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
}

// Runs the event loop until every handler has finished.
void untilIdle(ui::PageHandlers& handlers) {
    // Posted calls are delivered first, so work queued by the drop or click is counted before
    // isIdle is asked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    if (handlers.isIdle())
        return;
    QEventLoop loop;
    // The nested loop ends when the handler queue reports idle; the benchmark waits indefinitely
    // if it never does.
    QObject::connect(&handlers.queue(), &ui::HandlerQueue::idle, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

int main(int argc, char** argv) {
    // The offscreen platform is the default, so the benchmark runs without a display; a platform
    // already named is kept.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Compare mode needs exactly "--compare FILE1 FILE2"; any other count but a single file is a
    // usage error.
    const bool compare = argc == 4 && std::strcmp(argv[1], "--compare") == 0;
    if (argc != 2 && !compare) {
        std::fprintf(stderr, "usage: window_bench FILE | window_bench --compare FILE1 FILE2\n");
        return 64;
    }
    VerdictRecorder verdicts;
    ui::MessageSink::install(&verdicts);
    ui::MainWindow window;
    FileDigests file1, file2, check;
    ui::PageHandlers handlers(window, file1, file2, check);
    app::onMainWindowCreated(window);
    window.bindEvents(&handlers);
    window.show();
    if (compare) {
        // The outer tab at index 1 is made current, and both files are loaded and left to finish
        // before the clock starts, so only the verify click is timed.
        window.outerTabs()->setCurrentIndex(1);
        dropOn(window, ui::kFile1Frame, argv[2]);
        untilIdle(handlers);
        dropOn(window, ui::kFile2Frame, argv[3]);
        untilIdle(handlers);
    }

    QElapsedTimer clock;
    clock.start();
    std::vector<double> gapsMs;
    qint64 last = clock.nsecsElapsed();
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    // Each tick records the time since the one before; a gap well over 5 ms means the event loop
    // was blocked that long.
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        gapsMs.push_back(static_cast<double>(now - last) / 1e6);
        last = now;
    });
    ticker.start(5);

    const qint64 start = clock.nsecsElapsed();
    if (compare)
        static_cast<QPushButton*>(window.control(ui::kCompareVerifyButton))->click();
    else
        dropOn(window, ui::kSingleFrame, argv[1]);
    untilIdle(handlers);
    const double seconds = static_cast<double>(clock.nsecsElapsed() - start) / 1e9;
    ticker.stop();
    gapsMs.push_back(static_cast<double>(clock.nsecsElapsed() - last) / 1e6); // the wait since the last tick

    const bool answered = compare ? !verdicts.last.isEmpty()
                                  : !window.resultBox()->document()->find(QStringLiteral("CRC32：")).isNull();
    std::sort(gapsMs.begin(), gapsMs.end());
    const double worst = gapsMs.empty() ? 0 : gapsMs.back();
    // The percentile index is size times 99 over 100 on the sorted gaps: with 200 gaps that is
    // index 198, the 199th smallest.
    const double p99 = gapsMs.empty() ? 0 : gapsMs[gapsMs.size() * 99 / 100];
    std::printf("%s %.3f s; event-loop gaps over %zu ticks of 5 ms: max %.1f ms, p99 %.1f ms%s %s\n",
                compare ? "click-to-verdict" : "drop-to-report", seconds, gapsMs.size(), worst, p99,
                answered ? "" : " (no answer shown!)", verdicts.last.toUtf8().constData());
    // Exit code 1 means nothing was shown, whatever the timings.
    return answered ? 0 : 1;
}
