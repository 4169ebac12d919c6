/*
 * Reports an unrecoverable error in a message box and ends the process with code -1. An atomic
 * flag lets only the first caller show the box. A call made off the window's thread posts the
 * report to that thread and then sleeps forever; a later call on the window's thread skips the box
 * and ends at once. The exit routines are dropped before ending, so none of them run.
 */
#include "FatalError.h"

#include "Application.h"
#include "Catalog.h"
#include "MessageSink.h"

#include <QApplication>
#include <QThread>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace jiaoyan::app {

std::string fatalErrorText(const std::string& message, int code, int where1, int where2) {
    std::string text = Catalog::text("运行时出错!\r\n");
    if (code != 0)
        text += fill(Catalog::text("\r\n错误代码：{code}\r\n"), {{"code", std::to_string(code)}});
    if (!message.empty())
        text += fill(Catalog::text("\r\n错误信息：{message}\r\n"), {{"message", message}});
    // The two location numbers always close the text, as in "12, 34", even when code and message
    // are absent.
    text += "\r\n" + std::to_string(where1) + ", " + std::to_string(where2) + "\r\n";
    return text;
}

namespace {

[[noreturn]] void showAndEnd(const std::string& message, int code, int where1, int where2) {
    const std::string text = fatalErrorText(message, code, where1, where2);
    ui::MessageSink::current().show(QString::fromUtf8(Catalog::text("错误")), QString::fromUtf8(text.c_str()),
                                    QMessageBox::Critical);
    // With the list emptied first, endApplication runs no routine, so the digest lists are not
    // released here.
    dropExitRoutines();
    endApplication(-1);
    std::_Exit(-1);
}

} // namespace

std::string allocationFailureMessage(std::size_t bytes) {
    return fill(Catalog::text("分配 {bytes} 字节内存失败!"), {{"bytes", std::to_string(bytes)}});
}

void reportFatalError(const std::string& message, int code, int where1, int where2) {
    static std::atomic<bool> reporting{false};
    QCoreApplication* app = QApplication::instance();
    if (app && QThread::currentThread() != app->thread()) {
        // Windows belong to the window's thread: the report is shown there, and this
        // thread waits for the end it brings.
        if (!reporting.exchange(true))
            QMetaObject::invokeMethod(
                app, [=] { showAndEnd(message, code, where1, where2); }, Qt::QueuedConnection);
        // This thread never returns; the process ends from the window's thread.
        for (;;)
            std::this_thread::sleep_for(std::chrono::hours(1));
    }
    // Without a QApplication no box is shown, and the process still ends with -1.
    if (!reporting.exchange(true) && app)
        showAndEnd(message, code, where1, where2);
    dropExitRoutines();
    endApplication(-1);
    std::_Exit(-1);
}

} // namespace jiaoyan::app
