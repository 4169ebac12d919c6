#pragma once
// moc cannot read the coroutine library; nothing here concerns it.
#ifndef Q_MOC_RUN
#include <coroutine>
#include <cstdint>
#include <exception>
#include <utility>

namespace jiaoyan::ui {

class HandlerQueue;

// A page handler that can wait: it runs until it awaits a task or a message box,
// returns to the event loop, and continues where it stopped once what it awaited
// has finished. A HandlerQueue runs handlers one after another.
class Handler {
public:
    struct promise_type {
        Handler get_return_object() { return Handler(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }

        std::exception_ptr error;
        HandlerQueue* queue = nullptr;
        std::uint64_t serial = 0; // the queue's number for this run, so a late wake-up finds nothing
    };
    using Handle = std::coroutine_handle<promise_type>;

    Handler(Handler&& other) noexcept : m_handle(std::exchange(other.m_handle, {})) {}
    Handler& operator=(Handler&& other) noexcept {
        std::swap(m_handle, other.m_handle);
        return *this;
    }
    ~Handler() {
        if (m_handle)
            m_handle.destroy();
    }

    Handle handle() const { return m_handle; }

private:
    explicit Handler(Handle handle) : m_handle(handle) {}
    Handle m_handle;
};

} // namespace jiaoyan::ui

#endif // Q_MOC_RUN
