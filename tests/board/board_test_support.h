#pragma once

#include "board/query_cache.h"

#include <QCoroTask>
#include <QVariant>
#include <coroutine>
#include <exception>
#include <memory>
#include <vector>

// Loaders whose answers a test hands out by hand, so that every step of a fetch can be observed.
namespace board_test {

class ScriptedLoader {
public:
    struct Call {
        bool done = false;
        QVariant value;
        std::exception_ptr error;
        std::coroutine_handle<> waiter;
    };

    // The loader to give the cache; every call waits until the test answers it.
    quorvel::QueryLoader loader()
    {
        return [this] {
            auto call = std::make_shared<Call>();
            m_calls.push_back(call);
            return wait(call);
        };
    }

    [[nodiscard]] int calls() const { return int(m_calls.size()); }
    [[nodiscard]] int open() const
    {
        int n = 0;
        for (const auto &c : m_calls)
            n += c->done ? 0 : 1;
        return n;
    }

    // Answers call `index` (the oldest open one when negative).
    void succeed(const QVariant &value, int index = -1) { answer(index, value, nullptr); }
    template <typename E> void fail(E error, int index = -1)
    {
        answer(index, {}, std::make_exception_ptr(std::move(error)));
    }

private:
    struct Awaiter {
        Call *call;
        bool await_ready() const noexcept { return call->done; }
        void await_suspend(std::coroutine_handle<> h) { call->waiter = h; }
        void await_resume() const noexcept {}
    };

    static QCoro::Task<QVariant> wait(std::shared_ptr<Call> call)
    {
        Awaiter awaiter{call.get()};
        co_await awaiter;
        if (call->error)
            std::rethrow_exception(call->error);
        co_return call->value;
    }

    void answer(int index, const QVariant &value, std::exception_ptr error)
    {
        std::shared_ptr<Call> call;
        if (index >= 0) {
            call = m_calls.at(size_t(index));
        } else {
            for (const auto &c : m_calls) {
                if (!c->done) {
                    call = c;
                    break;
                }
            }
        }
        if (!call || call->done)
            qFatal("no open loader call to answer");
        call->done = true;
        call->value = value;
        call->error = error;
        if (auto h = call->waiter)
            h.resume();
    }

    std::vector<std::shared_ptr<Call>> m_calls;
};

// The error a task ended with (nullptr when it succeeded); the task must have finished or finish
// on the event loop. QCoro::waitFor cannot be used for this: it never returns from a task that throws.
struct Outcome {
    std::exception_ptr error; // QCoro's Task cannot carry an exception_ptr itself
};
template <typename T> QCoro::Task<Outcome> errorOf(QCoro::Task<T> &task)
{
    Outcome outcome;
    try {
        co_await task;
    } catch (...) {
        outcome.error = std::current_exception();
    }
    co_return outcome;
}

// Whether the finished task ended with an exception of type E.
template <typename E, typename T> bool endedWith(QCoro::Task<T> &task)
{
    const std::exception_ptr error = QCoro::waitFor(errorOf(task)).error;
    if (!error)
        return false;
    try {
        std::rethrow_exception(error);
    } catch (const E &) {
        return true;
    } catch (...) {
        return false;
    }
}

// A loader that answers at once with `value`.
inline quorvel::QueryLoader immediate(QVariant value, int *calls = nullptr)
{
    return [value, calls]() -> QCoro::Task<QVariant> {
        if (calls)
            ++*calls;
        return [](QVariant v) -> QCoro::Task<QVariant> { co_return v; }(value);
    };
}

} // namespace board_test
