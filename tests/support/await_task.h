#pragma once
// awaitTask(task): runs the event loop until a coroutine ends, then returns its result or rethrows its
// error. QCoro 0.8's waitFor never returns when the awaited task throws (its loop is never told to
// quit), so tests use this instead.

#include <QCoro/QCoroTask>
#include <QEventLoop>

#include <exception>
#include <optional>

namespace await_task_detail {

struct Outcome {
    std::exception_ptr failure;
    bool done = false;
    QEventLoop loop;

    void finish()
    {
        done = true;
        loop.quit();
    }
    void waitUntilDone()
    {
        if (!done)
            loop.exec();
        if (failure)
            std::rethrow_exception(failure);
    }
};

template <typename T>
QCoro::Task<void> settle(QCoro::Task<T> task, Outcome* outcome, std::optional<T>* result)
{
    try {
        result->emplace(co_await std::move(task));
    } catch (...) {
        outcome->failure = std::current_exception();
    }
    outcome->finish();
}

inline QCoro::Task<void> settle(QCoro::Task<void> task, Outcome* outcome)
{
    try {
        co_await std::move(task);
    } catch (...) {
        outcome->failure = std::current_exception();
    }
    outcome->finish();
}

} // namespace await_task_detail

template <typename T>
T awaitTask(QCoro::Task<T> task)
{
    await_task_detail::Outcome outcome;
    std::optional<T> result;
    auto runner = await_task_detail::settle(std::move(task), &outcome, &result);
    outcome.waitUntilDone();
    return std::move(*result);
}

inline void awaitTask(QCoro::Task<void> task)
{
    await_task_detail::Outcome outcome;
    auto runner = await_task_detail::settle(std::move(task), &outcome);
    outcome.waitUntilDone();
}
