/*
 * Runs the application's startup, exit routines, fatal-error report, ending on close, and the
 * GUI's command line. Startup is driven through a StartupObserver whose step callback sees each
 * named step and, once it exists, the window. The fatal-error and closing tests run inside
 * EXPECT_EXIT child processes, because the process must end there; they read the results from the
 * child's standard error and exit code. The command-line test starts the built program through the
 * shell with no display and reads its output files.
 */
#include "Application.h"
#include "CommandLine.h"
#include "DigestTaskTesting.h"
#include "DropObject.h"
#include "FatalError.h"
#include "MainWindow.h"
#include "DigestTask.h"
#include "TempDir.h"
#include "UiHelpers.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <fstream>
#include <iterator>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace jiaoyan;

namespace {

TEST(Startup, StepsInOrderAndTheWindowShownOnlyAfterTheCreatedStep) {
    std::vector<std::string> steps;
    ui::MainWindow* window = nullptr;
    app::StartupObserver observer;
    // Without the event loop, startApplication hands control back to the test after the last step,
    // so the window and globals can be inspected and then torn down by hand.
    observer.runLoop = false;
    observer.step = [&](const char* step, ui::MainWindow* w) {
        steps.push_back(step);
        // Steps that run before the window exists pass a null window and are only recorded.
        if (!w)
            return;
        window = w;
        // Only the "created" and "shown" steps count as created, so at "windowCreated" the drops
        // must not accept files, have no window and have no style sheet. Visibility is true at
        // "shown" alone.
        const bool created = steps.back() == "created" || steps.back() == "shown";
        EXPECT_EQ(w->isVisible(), steps.back() == "shown") << step;
        for (const char* drop : {ui::kSingleDrop, ui::kFile1Drop, ui::kFile2Drop, ui::kCheckDrop}) {
            EXPECT_EQ(w->dropObject(drop)->acceptFiles, created) << step << " " << drop;
            EXPECT_EQ(w->dropObject(drop)->window() != nullptr, created) << step << " " << drop;
        }
        EXPECT_EQ(!qApp->styleSheet().isEmpty(), created) << "the skin is attached in the created step";
    };
    EXPECT_EQ(app::startApplication(observer), 0);
    EXPECT_EQ(steps, (std::vector<std::string>{"runDirectory", "initGlobals", "registerExitRoutine",
                                               "windowCreated", "created", "shown"}));
    // The runDirectory step must have made the run directory the current one.
    EXPECT_EQ(QDir::currentPath().toStdString(), app::runDirectory());
    ASSERT_NE(app::file1Digests, nullptr);
    EXPECT_TRUE(app::file1Digests->empty() && app::file2Digests->empty() && app::checkDigests->empty());
    // Exactly one exit routine is expected, the one the registerExitRoutine step adds.
    EXPECT_EQ(app::exitRoutineCount(), 1);

    // Ending runs and clears the exit routines and releases the digest globals, but it leaves the
    // window to the test. Deleting the window and emptying the style sheet keeps later tests in
    // this process free of them.
    app::endApplication(0);
    EXPECT_EQ(app::file1Digests, nullptr) << "releaseGlobals ran";
    EXPECT_EQ(app::exitRoutineCount(), 0);
    delete window;
    qApp->setStyleSheet({});
}

std::vector<int> order;
void first() { order.push_back(1); }
void second() { order.push_back(2); }

TEST(Startup, ExitRoutinesListedOnceRunFirstRegisteredFirst) {
    order.clear();
    app::registerExitRoutine(first);
    app::registerExitRoutine(second);
    // Registering the same routine again is ignored, so the count stays 2 and first runs only
    // once.
    app::registerExitRoutine(first);
    EXPECT_EQ(app::exitRoutineCount(), 2);
    app::endApplication(0);
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    EXPECT_EQ(app::exitRoutineCount(), 0);
    // A second end finds no routines left, so order keeps its two entries.
    app::endApplication(0);
    EXPECT_EQ(order.size(), 2u);
}

// Each piece is optional in the text. A code of 0 drops the 错误代码 line, as in the first case. An
// empty message drops the 错误信息 line, as in the third. The last two numbers always end the text,
// joined by ", ".
TEST(FatalError, TextFromItsFourPieces) {
    EXPECT_EQ(app::fatalErrorText("无法找到指定DLL库文件“SkinH_EL.dll”中的输出命令“SkinH_Attach”", 0, 0, 0),
              "运行时出错!\r\n\r\n错误信息：无法找到指定DLL库文件“SkinH_EL.dll”中的输出命令“SkinH_"
              "Attach”\r\n\r\n0, 0\r\n");
    EXPECT_EQ(app::fatalErrorText("m", -5, 3, 4),
              "运行时出错!\r\n\r\n错误代码：-5\r\n\r\n错误信息：m\r\n\r\n3, 4\r\n");
    EXPECT_EQ(app::fatalErrorText("", 7, 1, 2), "运行时出错!\r\n\r\n错误代码：7\r\n\r\n1, 2\r\n");
    EXPECT_EQ(app::allocationFailureMessage(1024), "分配 1024 字节内存失败!");
}

// In a child process: the box is shown, the exit routines are dropped uncalled, exit code -1.
TEST(FatalError, ShowsTheBoxAndEndsWithMinusOneWithoutExitRoutines) {
    // The threadsafe style starts the child by re-running the test binary instead of forking a
    // process that may already hold Qt threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    using ::testing::AllOf;
    using ::testing::HasSubstr;
    using ::testing::Not;
    // An exit code of -1 reaches the parent as 255, since only the low 8 bits of the status
    // survive. The output must show the box and must not hold the routine's line.
    EXPECT_EXIT(
        {
            struct Echo : ui::MessageSink {
                // Writing caption, icon number and text to standard error gives the parent
                // something to match, since no real box can be seen.
                void show(const QString& caption, const QString& text, QMessageBox::Icon icon) override {
                    std::fprintf(stderr, "[%s|%d|%s]", caption.toUtf8().constData(), int(icon),
                                 text.toUtf8().constData());
                }
            } echo;
            ui::MessageSink::install(&echo);
            app::registerExitRoutine([] { std::fputs("exit routine ran\n", stderr); });
            app::reportFatalError("boom", 3, 1, 2);
        },
        ::testing::ExitedWithCode(255),
        AllOf(HasSubstr("[错误|3|运行时出错!\r\n\r\n错误代码：3\r\n\r\n错误信息：boom\r\n\r\n1, 2\r\n]"),
              Not(HasSubstr("exit routine ran"))));
}

#ifdef JIAOYAN_ALLOCATION_HOOK
TEST(FatalError, FailedAllocationReachesTheReport) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The request is 1 << 46 = 70368744177664 bytes, the number the report must show.
    EXPECT_EXIT(
        {
            struct Echo : ui::MessageSink {
                void show(const QString& caption, const QString& text, QMessageBox::Icon) override {
                    std::fprintf(stderr, "[%s|%s]", caption.toUtf8().constData(), text.toUtf8().constData());
                }
            } echo;
            ui::MessageSink::install(&echo);
            volatile std::size_t huge = std::size_t(1) << 46;
            char* p = new char[huge];
            p[0] = 1;
        },
        ::testing::ExitedWithCode(255),
        ::testing::HasSubstr("[错误|运行时出错!\r\n\r\n错误信息：分配 70368744177664 字节内存失败!"));
}
#endif

} // namespace

namespace {

// A failed allocation on a worker thread: the box is built and shown on the
// window's thread, never on the worker's; the process still ends with -1.
TEST(FatalError, FromAWorkerThreadTheBoxIsShownOnTheWindowsThread) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The worker is detached and the main thread runs exec. The report can only reach the box
    // through the window's event loop, and Echo records which thread called it.
    EXPECT_EXIT(
        {
            ::alarm(180); // a hang fails the test instead of holding it
            struct Echo : ui::MessageSink {
                void show(const QString&, const QString& text, QMessageBox::Icon) override {
                    // This compares the calling thread with the application's own thread, which is
                    // the window's.
                    const bool ui = QThread::currentThread() == qApp->thread();
                    std::fprintf(stderr, "[%s on the %s thread]", text.toUtf8().constData(), ui ? "window's" : "other");
                }
            } echo;
            ui::MessageSink::install(&echo);
            std::thread([] { app::reportFatalError("worker", 0, 0, 0); }).detach();
            QApplication::exec();
        },
        ::testing::ExitedWithCode(255), ::testing::HasSubstr("worker\r\n\r\n0, 0\r\n on the window's thread]"));
}

// The progress window is found as a visible top-level widget named "jiaoyanProgress".
bool progressWindowShown() {
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::any_of(windows.cbegin(), windows.cend(), [](QWidget* w) {
        return w->objectName() == "jiaoyanProgress" && w->isVisible();
    });
}

// The whole program in a child process, with every read stalled: closing the window
// ends the process with 0, whether the progress window is up or a drop's handler
// is just about to start. The close comes at once, or once the progress window is up
// (given up on after a minute, so a window that never shows fails rather than hangs).
void closeWhileReading(bool afterProgressWindow) {
    ::alarm(180); // a hang fails the test instead of holding it
    TempDir dir;
    // 3 << 20 gives 3145728 bytes, so there is data to read in chunks. The seam below sleeps
    // forever before any chunk, so reading never ends on its own.
    const std::string file = dir.write("stalled", std::string(3 << 20, 's'));
    ui::testSeams::setBeforeChunk([](DigestSet, std::uint64_t) {
        for (;;)
            std::this_thread::sleep_for(std::chrono::seconds(1));
    });
    app::StartupObserver observer;
    observer.step = [&](const char* step, ui::MainWindow* window) {
        // The drop and the close wait until the window is shown, the last startup step.
        if (std::string_view(step) != "shown")
            return;
        auto data = fileUrls({file});
        ASSERT_TRUE(dragOnto(window->control(ui::kSingleFrame), data.get(), {100, 100}).dropAccepted);
        auto* poll = new QTimer(window);
        QElapsedTimer elapsed;
        elapsed.start();
        QObject::connect(poll, &QTimer::timeout, window, [=] {
            const bool shown = progressWindowShown();
            // With afterProgressWindow set, the timer polls every 20 ms until the progress window
            // is up or 60000 ms have passed. Without it, the 0 ms timer closes the window on its
            // first tick, before the drop's handler has had a turn.
            if (afterProgressWindow && !shown && elapsed.elapsed() < 60000)
                return;
            poll->stop();
            std::fprintf(stderr, "progress window %s\n", shown ? "shown" : "not shown");
            window->close();
        });
        poll->start(afterProgressWindow ? 20 : 0);
    };
    // The child's exit code is whatever startApplication returns once the window is closed; the
    // test expects it to be 0.
    std::exit(app::startApplication(observer));
}

TEST(Ending, ClosingTheWindowEndsTheProcessWhateverIsWaiting) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(closeWhileReading(true), ::testing::ExitedWithCode(0), ::testing::HasSubstr("progress window shown"));
    EXPECT_EXIT(closeWhileReading(false), ::testing::ExitedWithCode(0),
                ::testing::HasSubstr("progress window not shown"));
}

} // namespace

namespace {

struct ProgramRun {
    int code;
    std::string out, err;
};

// The real program with no display to be had: anything that tried to open a window would fail.
ProgramRun withoutDisplay(const std::string& args) {
    // Unsetting DISPLAY and WAYLAND_DISPLAY and forcing the xcb platform means any attempt to open
    // a window fails. Output and errors go to files in a temporary folder.
    TempDir dir;
    const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb " + std::string(JIAOYAN_GUI) +
                                " " + args + " >" + (dir / "out") + " 2>" + (dir / "err");
    const int status = std::system(command.c_str());
    auto read = [](const std::string& path) {
        std::ifstream in(path);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    };
    // A program ended by a signal is reported as code -1.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, read(dir / "out"), read(dir / "err")};
}

// --version still answers when a file argument comes before it. An unknown option gives exit code
// 64, with its name and the full usage on standard error and nothing on standard output.
TEST(CommandLine, HelpVersionAndUnknownOptionsAnswerWithoutAWindow) {
    ProgramRun help = withoutDisplay("--help");
    EXPECT_EQ(help.code, 0);
    EXPECT_EQ(help.out, app::kCommandLineUsage);
    ProgramRun version = withoutDisplay("a.iso --version");
    EXPECT_EQ(version.code, 0);
    EXPECT_EQ(version.out, "jiaoyan " JIAOYAN_VERSION "\n");
    ProgramRun bad = withoutDisplay("--frobnicate");
    EXPECT_EQ(bad.code, 64);
    EXPECT_EQ(bad.out, "");
    EXPECT_NE(bad.err.find("unknown option --frobnicate"), std::string::npos);
    EXPECT_NE(bad.err.find(app::kCommandLineUsage), std::string::npos);
}

} // namespace
