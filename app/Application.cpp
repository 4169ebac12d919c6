/*
 * Runs the process from start to end: startApplication moves to the program's folder, creates the
 * three digest lists and registers their release as an exit routine, then builds the main window
 * with its page handlers and drop areas, shows it, opens the command-line files and runs the Qt
 * loop. The exit routines live in one function-local vector that endApplication swaps out and runs
 * once each, so a second call finds it empty. After the loop, running digest work gets a grace
 * period; if it is still running, the process ends through _Exit after the exit routines.
 */
#include "Application.h"

#include "ControlLayout.h"
#include "DigestTask.h"
#include "DropObject.h"
#include "FileOpener.h"
#include "MainWindow.h"
#include "PageHandlers.h"
#include "Resources.h"

#include <QApplication>

#include <cstdlib>
#include <unistd.h>
#include <vector>

namespace jiaoyan::app {

// Created by initGlobals and deleted by releaseGlobals, which sets each back to null.
FileDigests* file1Digests = nullptr;
FileDigests* file2Digests = nullptr;
FileDigests* checkDigests = nullptr;

namespace {

std::vector<ExitRoutine>& exitRoutines() {
    static std::vector<ExitRoutine> routines;
    return routines;
}

bool ending = false;

// Work still running when the window has closed gets this long to notice its
// cancellation; a read stuck on a stalled medium does not hold the end up longer.
constexpr int kEndGraceMs = 1500;

} // namespace

std::string runDirectory() {
    std::string exe(4096, '\0');
    // readlink does not terminate what it writes, so one byte is kept spare and the returned
    // length trims the buffer. A failure or an empty result gives the empty string, which
    // startApplication takes as no folder to move to.
    ssize_t n = ::readlink("/proc/self/exe", exe.data(), exe.size() - 1);
    if (n <= 0)
        return {};
    exe.resize(static_cast<std::size_t>(n));
    std::size_t slash = exe.rfind('/');
    // For /usr/bin/jiaoyan the slash is at 8 and the result is /usr/bin; a program directly under
    // / has its slash at 0, and "/" is returned rather than an empty string.
    return slash == 0 ? std::string("/") : exe.substr(0, slash);
}

void initGlobals() {
    file1Digests = new FileDigests;
    file2Digests = new FileDigests;
    checkDigests = new FileDigests;
}

void releaseGlobals() {
    for (FileDigests** list : {&file1Digests, &file2Digests, &checkDigests}) {
        delete *list;
        *list = nullptr;
    }
}

void registerExitRoutine(ExitRoutine routine) {
    auto& routines = exitRoutines();
    // Routines are compared by function address, so registering releaseGlobals twice still frees
    // the lists only once.
    if (std::find(routines.begin(), routines.end(), routine) == routines.end())
        routines.push_back(routine);
}

void dropExitRoutines() { exitRoutines().clear(); }
int exitRoutineCount() { return static_cast<int>(exitRoutines().size()); }

void endApplication(int) {
    ending = true;
    std::vector<ExitRoutine> routines;
    // Swapping empties the shared list before any routine runs, so a routine registered from
    // inside one is not run by this call, and a nested call runs nothing twice.
    routines.swap(exitRoutines());
    for (ExitRoutine routine : routines)
        routine();
}

void attachSkin(std::string_view skin) {
    if (auto* app = qobject_cast<QApplication*>(QApplication::instance()))
        app->setStyleSheet(QString::fromUtf8(skin.data(), static_cast<qsizetype>(skin.size())));
}

void onMainWindowCreated(ui::MainWindow& window) {
    attachSkin(resources::skinData);
    // Each area ties its DropObject to the frame that receives the drops; only after that is file
    // acceptance turned on.
    for (const ui::DropArea& area : ui::kDropAreas) {
        ui::DropObject* drop = window.dropObject(area.dropObject);
        drop->registerDropTarget(window.control(area.frame));
        drop->acceptFiles = true;
    }
}

int startApplication(const StartupObserver& observer, const std::vector<std::string>& files) {
    auto step = [&](const char* name, ui::MainWindow* window) {
        if (observer.step)
            observer.step(name, window);
    };
    const std::string dir = runDirectory();
    // A failed chdir only skips this step's report, and start-up goes on in the current folder.
    if (!dir.empty() && ::chdir(dir.c_str()) == 0)
        step("runDirectory", nullptr);
    initGlobals();
    step("initGlobals", nullptr);
    registerExitRoutine(releaseGlobals);
    step("registerExitRoutine", nullptr);

    auto* window = new ui::MainWindow;
    // The window has to outlive its close: it is deleted explicitly after the loop, once the
    // digest tasks have had their grace period.
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    auto* handlers = new ui::PageHandlers(*window, *file1Digests, *file2Digests, *checkDigests, window);
    window->bindEvents(handlers);
    // This connection is made before the queued quit, so cancellation is asked for at once while
    // quitting waits in the event queue.
    QObject::connect(window, &ui::MainWindow::closing, handlers, &ui::PageHandlers::cancelAll);
    // Once the window has closed the tool ends, whatever else is still shown or waiting.
    QObject::connect(window, &ui::MainWindow::closing, qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    step("windowCreated", window);

    onMainWindowCreated(*window);
    auto* opener = new ui::FileOpener(*window, [handlers] { return handlers->holdsFile1(); }, window);
    step("created", window);

    window->centreOnPrimaryScreen();
    window->show();
    opener->openFiles(files);
    step("shown", window);
    // With runLoop false, the window and everything parented to it are left alive and nothing here
    // deletes them.
    if (!observer.runLoop)
        return 0;

    QApplication::exec();
    step("loopEnded", window);
    // Waits at most kEndGraceMs; false means some task had not finished by then.
    const bool workEnded = ui::DigestTask::cancelAllAndWait(kEndGraceMs);
    delete window;
    // On the normal path the exit routines are left to the caller's endApplication. Here they run
    // first because _Exit skips them.
    if (!workEnded) {
        endApplication(0);
        std::_Exit(0); // a worker is stuck in a read; do not wait for it
    }
    return 0;
}

} // namespace jiaoyan::app
