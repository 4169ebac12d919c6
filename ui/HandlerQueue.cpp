#include "HandlerQueue.h"

#include <QMetaObject>
#include <QPointer>

#include <cstdio>

namespace jiaoyan::ui {

HandlerQueue::~HandlerQueue() { clear(); }

void HandlerQueue::post(Handler handler) {
    m_waiting.push_back(std::move(handler));
    runUntilWaiting();
}

void HandlerQueue::clear() {
    m_waiting.clear();
    m_current.reset();
}

void HandlerQueue::wake(std::uint64_t serial) {
    if (!m_current || m_current->handle().promise().serial != serial)
        return;
    if (m_running) { // woken from inside the handler itself: go on once it has suspended
        QMetaObject::invokeMethod(this, [this, serial] { wake(serial); }, Qt::QueuedConnection);
        return;
    }
    m_current->handle().resume();
    runUntilWaiting();
}

void HandlerQueue::runUntilWaiting() {
    if (m_running)
        return; // a handler posted another: it runs once the loop below reaches it
    m_running = true;
    for (;;) {
        if (m_current) {
            Handler::Handle h = m_current->handle();
            if (!h.done())
                break; // waiting
            if (h.promise().error) {
                try {
                    std::rethrow_exception(h.promise().error);
                } catch (const std::exception& e) {
                    std::fprintf(stderr, "jiaoyan: a handler failed: %s\n", e.what());
                } catch (...) {
                    std::fprintf(stderr, "jiaoyan: a handler failed\n");
                }
            }
            m_current.reset();
        }
        if (m_waiting.empty())
            break;
        m_current.emplace(std::move(m_waiting.front()));
        m_waiting.pop_front();
        Handler::promise_type& p = m_current->handle().promise();
        p.queue = this;
        p.serial = ++m_serial;
        m_current->handle().resume();
    }
    m_running = false;
    if (isIdle())
        emit idle();
}

void Suspended::wake() const {
    // Always from the event loop: the awaiter that calls this may be destroyed
    // once the handler goes on.
    QPointer<QObject> target(queue);
    const std::uint64_t s = serial;
    QMetaObject::invokeMethod(
        queue,
        [target, s] {
            if (target)
                static_cast<HandlerQueue*>(target.data())->wake(s);
        },
        Qt::QueuedConnection);
}

} // namespace jiaoyan::ui
