#pragma once

#include "conversion/ConversionHost.h"
#include "conversion/ConversionJob.h"
#include "conversion/ConversionSettings.h"

#include <QObject>

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace orbiscribe {

// Runs the conversion job on a worker thread, one job at a time, for a window
// that must stay responsive while the lattice is walked. The job stays the
// plain function it is; this class is its caller.
//
// Every call the job makes to its host reaches `windowHost` on the GUI thread
// (the thread that created this object): the file-name getters, the Calculate
// button and the message boxes block the worker until the GUI thread has
// answered (a message box is modal, so the job waits for the user as it would
// on one thread); the progress is posted without waiting. The calls keep their
// order. stopRequested() is answered on the worker from a flag.
class BackgroundConversion {
public:
    struct Result {
        ConversionOutcome outcome = ConversionOutcome::Failed;
        // The job's copy of the settings after it ran (the flags it cleared).
        ConversionSettings settings;
        // An exception escaped the job (memory exhausted): its message.
        std::optional<std::string> exceptionMessage;
    };
    // Called on the GUI thread once the job has ended and its thread is joined.
    using Finished = std::function<void(const Result&)>;

    explicit BackgroundConversion(ConversionHost& windowHost);
    // Asks a running job to stop and waits for it. From then on the job's
    // calls no longer reach the window; it ends at its next layer.
    ~BackgroundConversion();

    BackgroundConversion(const BackgroundConversion&) = delete;
    BackgroundConversion& operator=(const BackgroundConversion&) = delete;

    // Starts a job on a copy of `settings`. Not while one is running.
    void start(const ConversionSettings& settings, Finished finished);
    bool running() const { return running_; }
    // The job stops after the layer it is on (ConversionOutcome::Stopped).
    void requestStop() { stop_ = true; }

private:
    class WorkerHost;

    // Runs `call` on the GUI thread. Returns false, without running it, once
    // the window has been detached.
    bool post(std::function<void()> call);
    template <typename Value>
    Value askGui(std::function<Value()> question, Value whenDetached);
    void askGui(std::function<void()> call);
    void run(ConversionSettings settings);

    ConversionHost& windowHost_;
    QObject relay_; // lives on the GUI thread; queued calls are delivered to it
    std::mutex detachMutex_;
    bool detached_ = false; // guarded by detachMutex_
    std::atomic<bool> stop_ = false;
    bool running_ = false; // GUI thread only
    Finished finished_;
    std::thread worker_;
};

} // namespace orbiscribe
