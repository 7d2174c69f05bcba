#pragma once

#include <sys/types.h>

namespace orbiscribe {

// What a run leaves behind while it writes: hidden temporary files, the
// render folder and POV-Ray's process group. Each is registered while it
// exists, so that a second stop signal, which ends the process at once, can
// still remove them (cleanUpAfterStopSignal runs inside the signal handler).
// A path too long for a slot is not registered.
class StopCleanupEntry {
public:
    StopCleanupEntry() = default;
    StopCleanupEntry(const StopCleanupEntry&) = delete;
    StopCleanupEntry& operator=(const StopCleanupEntry&) = delete;
    StopCleanupEntry(StopCleanupEntry&& other) noexcept : slot_(other.slot_) { other.slot_ = -1; }
    StopCleanupEntry& operator=(StopCleanupEntry&& other) noexcept;
    ~StopCleanupEntry() { release(); }

    // A file to unlink.
    static StopCleanupEntry file(const char* path);
    // A folder to empty (one level deep) and remove.
    static StopCleanupEntry folder(const char* path);
    // A process group to kill.
    static StopCleanupEntry processGroup(pid_t group);

    // The thing is gone or in its final place: nothing to clean up.
    void release();

private:
    explicit StopCleanupEntry(int slot) : slot_(slot) {}
    int slot_ = -1;
};

// Kills the registered process groups, removes the registered files, then
// empties and removes the registered folders. Uses only async-signal-safe
// calls.
void cleanUpAfterStopSignal();

} // namespace orbiscribe
