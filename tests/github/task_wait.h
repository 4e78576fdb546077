#pragma once

#include <QCoroTask>
#include <QTest>
#include <exception>
#include <optional>

// Waiting for a coroutine in a test. QCoro::waitFor never returns when the task throws, so the
// tests wait through this instead: the value comes back, or the task's exception is rethrown.
namespace quorvel::testing {

template <typename T>
QCoro::Task<> captureInto(QCoro::Task<T> task, std::optional<T> *result, std::exception_ptr *error,
                          bool *done)
{
    try {
        T value = co_await task;
        result->emplace(std::move(value));
    } catch (...) {
        *error = std::current_exception();
    }
    *done = true;
}

inline QCoro::Task<> captureVoid(QCoro::Task<> task, std::exception_ptr *error, bool *done)
{
    try {
        co_await task;
    } catch (...) {
        *error = std::current_exception();
    }
    *done = true;
}

inline void waitUntilDone(const bool &done)
{
    // Generous: a hung exchange should fail the test, not the whole suite's time budget.
    if (!QTest::qWaitFor([&done] { return done; }, 60000))
        qFatal("a coroutine did not finish within 60 s");
}

template <typename T> T wait(QCoro::Task<T> task)
{
    std::optional<T> result;
    std::exception_ptr error;
    bool done = false;
    captureInto<T>(std::move(task), &result, &error, &done);
    waitUntilDone(done);
    if (error)
        std::rethrow_exception(error);
    return std::move(*result);
}

inline void wait(QCoro::Task<> task)
{
    std::exception_ptr error;
    bool done = false;
    captureVoid(std::move(task), &error, &done);
    waitUntilDone(done);
    if (error)
        std::rethrow_exception(error);
}

// Runs a task to its end and hands back what it threw, if anything.
template <typename T> std::exception_ptr failureOf(QCoro::Task<T> task)
{
    try {
        wait(std::move(task));
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

} // namespace quorvel::testing
