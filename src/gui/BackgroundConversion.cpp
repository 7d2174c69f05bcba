/*
 * Carries a job's host calls from the worker to the GUI thread and its result back at the end.
 * WorkerHost wraps each call in a function; post queues it on relay_, and askGui also waits for
 * the answer through a future. The last call queued by run joins the thread and reports the
 * result. The destructor has to close the queue and answer what is in it before joining, or the
 * two threads could wait for each other.
 */
#include "gui/BackgroundConversion.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMetaObject>

#include <exception>
#include <future>
#include <memory>
#include <utility>

namespace orbiscribe {

// The host the job sees on the worker thread.
class BackgroundConversion::WorkerHost : public ConversionHost {
public:
    explicit WorkerHost(BackgroundConversion& owner) : owner_(owner), window_(owner.windowHost_) {}

    void setCalculateEnabled(bool enabled) override
    {
        owner_.askGui([this, enabled] { window_.setCalculateEnabled(enabled); });
    }
    std::string outputDialogFileName() override
    {
        // The type is spelled out because Value cannot be deduced from a lambda. The empty name is
        // the answer once the window is detached.
        return owner_.askGui<std::string>([this] { return window_.outputDialogFileName(); }, {});
    }
    std::string inputFileName() override
    {
        return owner_.askGui<std::string>([this] { return window_.inputFileName(); }, {});
    }
    std::string parametersFileName() override
    {
        return owner_.askGui<std::string>([this] { return window_.parametersFileName(); }, {});
    }
    bool parametersChosen() override
    {
        return owner_.askGui<bool>([this] { return window_.parametersChosen(); }, false);
    }
    void showError(const std::string& message) override
    {
        owner_.askGui([this, message] { window_.showError(message); });
    }
    void showWarning(const std::string& message) override
    {
        owner_.askGui([this, message] { window_.showWarning(message); });
    }
    // Posted without waiting: the bar follows, the walk does not wait for it.
    void setProgress(int percent) override
    {
        owner_.post([this, percent] { window_.setProgress(percent); });
    }
    bool stopRequested() override { return owner_.stop_; }
    bool writesThroughTemporaryFile() override
    {
        return owner_.askGui<bool>([this] { return window_.writesThroughTemporaryFile(); }, false);
    }

private:
    BackgroundConversion& owner_;
    ConversionHost& window_;
};

BackgroundConversion::BackgroundConversion(ConversionHost& windowHost) : windowHost_(windowHost) {}

BackgroundConversion::~BackgroundConversion()
{
    stop_ = true;
    {
        // Once this lock is released, post refuses new calls, so the queue drained below can no
        // longer grow.
        const std::lock_guard lock(detachMutex_);
        detached_ = true;
    }
    if (worker_.joinable()) {
        // Whatever the job posted before it could see the detachment is
        // answered now, without reaching the window, so it cannot wait forever.
        QCoreApplication::sendPostedEvents(&relay_, QEvent::MetaCall);
        // Still needed when the job had already queued its last call: that call returns early on
        // detached_ and leaves the join to this line.
        worker_.join();
    }
}

bool BackgroundConversion::post(std::function<void()> call)
{
    // The lock covers both the test and the queueing. Otherwise the destructor could detach and
    // drain the queue between them, and a call queued afterwards would leave the worker waiting
    // for an answer.
    const std::lock_guard lock(detachMutex_);
    if (detached_)
        return false;
    QMetaObject::invokeMethod(&relay_, std::move(call), Qt::QueuedConnection);
    return true;
}

template <typename Value>
Value BackgroundConversion::askGui(std::function<Value()> question, Value whenDetached)
{
    // Shared because std::function needs a copyable callable and a promise can only be moved.
    auto answer = std::make_shared<std::promise<Value>>();
    std::future<Value> future = answer->get_future();
    const bool posted = post([this, question = std::move(question), answer, whenDetached] {
        // detached_ is written on this (the GUI) thread only.
        if (detached_) {
            answer->set_value(whenDetached);
            return;
        }
        // An exception is stored in the promise and so does not escape into Qt's event delivery.
        try {
            answer->set_value(question());
        } catch (...) {
            answer->set_exception(std::current_exception());
        }
    });
    // Nothing will fulfil the promise in this case, so get() would block for good.
    if (!posted)
        return whenDetached;
    return future.get(); // rethrows on the worker what the window threw
}

void BackgroundConversion::askGui(std::function<void()> call)
{
    // The dummy true gives the worker something to wait for, so a call without a result blocks
    // like the others.
    askGui<bool>(
        [call = std::move(call)] {
            call();
            return true;
        },
        false);
}

void BackgroundConversion::start(const ConversionSettings& settings, Finished finished)
{
    // The callback and the flag are set before the thread exists, so the new job cannot see old
    // values. Assigning to worker_ while it is still joinable would end the program, hence one job
    // at a time.
    finished_ = std::move(finished);
    stop_ = false;
    worker_ = std::thread([this, settings] { run(settings); });
    // Cannot overwrite the false set at the job's end: that call is queued to this same thread and
    // runs only after start has returned.
    running_ = true;
}

void BackgroundConversion::run(ConversionSettings settings)
{
    Result result;
    WorkerHost host(*this);
    // An exception leaving a thread's function would terminate the program. The outcome then stays
    // Failed, its initial value.
    try {
        result.outcome = runConversion(settings, host);
    } catch (const std::exception& error) {
        result.exceptionMessage = error.what();
    } catch (...) {
        // Set but empty: something was thrown that carries no message, as distinct from no
        // exception at all.
        result.exceptionMessage = std::string();
    }
    result.settings = settings;
    post([this, result = std::move(result)] {
        if (detached_)
            return;
        worker_.join();
        running_ = false;
        // The callback is moved out, with the thread joined and running_ cleared, before it is
        // called, so it may itself start the next job, which replaces finished_.
        const Finished finished = std::move(finished_);
        if (finished)
            finished(result);
    });
}

} // namespace orbiscribe
