#pragma once
#include "Handler.h"

#include <QObject>

#include <deque>
#include <optional>

namespace jiaoyan::ui {

// Runs handlers one after another, in the order they were posted. A handler that
// waits lets the event loop run on; those posted meanwhile start only once it has
// finished. A handler that throws is reported on stderr and the next one runs.
class HandlerQueue : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~HandlerQueue() override;

    void post(Handler handler);
    bool isIdle() const { return !m_current && m_waiting.empty(); }
    // Drops the running handler where it waits and every handler not yet started.
    void clear();

    // For awaiters: continue run `serial` from the event loop, if it is still the current one.
    void wake(std::uint64_t serial);

signals:
    void idle();

private:
    void runUntilWaiting();

    std::deque<Handler> m_waiting;
    std::optional<Handler> m_current;
    std::uint64_t m_serial = 0;
    bool m_running = false;
};

// Where an awaiter suspended: wakes that run of the queue later.
struct Suspended {
    QObject* queue = nullptr; // the HandlerQueue, as a guarded pointer target
    std::uint64_t serial = 0;
    Handler::Handle handle;

    static Suspended of(Handler::Handle h) { return {h.promise().queue, h.promise().serial, h}; }
    void wake() const;
};

} // namespace jiaoyan::ui
