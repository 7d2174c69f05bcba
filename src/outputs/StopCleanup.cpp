/*
 * Holds a fixed table of 32 slots naming what must go if a stop signal ends the process: files,
 * folders and process groups. Each entry object claims a slot when created and frees it on release
 * or destruction, while the handler walks the same table. The atomic state in each slot is the
 * only synchronisation between them, so registering takes no lock and allocates nothing.
 */
#include "outputs/StopCleanup.h"

#include <array>
#include <atomic>
#include <climits>
#include <csignal>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace orbiscribe {

namespace {

enum class Kind : int { File, Folder, ProcessGroup };

// The other fields are plain data, meaningful only while state is 2.
struct Slot {
    std::atomic<int> state{0}; // 0 free, 1 being filled, 2 ready
    Kind kind = Kind::File;
    pid_t group = 0;
    char path[PATH_MAX] = {};
};

std::array<Slot, 32> slots;
static_assert(std::atomic<int>::is_always_lock_free, "read from a signal handler");

// Returns the slot's index, or -1 when the path is too long or all slots are taken; an entry
// holding -1 releases nothing.
int claim(Kind kind, const char* path, pid_t group)
{
    if (path && std::strlen(path) >= PATH_MAX)
        return -1;
    for (std::size_t k = 0; k < slots.size(); ++k) {
        int expected = 0;
        // The exchange from 0 to 1 succeeds for one caller only, so two threads cannot fill the
        // same slot.
        if (!slots[k].state.compare_exchange_strong(expected, 1))
            continue;
        slots[k].kind = kind;
        slots[k].group = group;
        if (path)
            std::strcpy(slots[k].path, path);
        // Stored last: a signal arriving earlier finds state 1 and skips the half-written slot.
        slots[k].state.store(2);
        return static_cast<int>(k);
    }
    return -1;
}

// Removes every entry of a folder (not below), then the folder.
void removeFolder(const char* path)
{
    const int folder = ::open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        alignas(8) char buffer[4096];
        // Unlinking while reading may hide entries from the same pass: read again from the start.
        for (int pass = 0; pass < 3; ++pass) {
            ::lseek(folder, 0, SEEK_SET);
            for (;;) {
            const long got = ::syscall(SYS_getdents64, folder, buffer, sizeof buffer);
            if (got <= 0)
                break;
            // Records vary in size, so each one's own length leads to the next.
            for (long at = 0; at < got;) {
                struct Entry {
                    ino64_t inode;
                    off64_t offset;
                    unsigned short length;
                    unsigned char type;
                    char name[1];
                };
                const auto* entry = reinterpret_cast<const Entry*>(buffer + at);
                const char* name = buffer + at + offsetof(Entry, name);
                // With flags 0 unlinkat removes no directories, so a subfolder stays and makes the
                // final rmdir fail.
                if (std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0)
                    ::unlinkat(folder, name, 0);
                at += entry->length;
            }
            }
        }
        ::close(folder);
    }
    ::rmdir(path);
}

} // namespace

StopCleanupEntry& StopCleanupEntry::operator=(StopCleanupEntry&& other) noexcept
{
    // Without this test, a self-move would release the entry's own slot and lose the registration.
    if (this != &other) {
        release();
        slot_ = other.slot_;
        other.slot_ = -1;
    }
    return *this;
}

StopCleanupEntry StopCleanupEntry::file(const char* path)
{
    return StopCleanupEntry(claim(Kind::File, path, 0));
}

StopCleanupEntry StopCleanupEntry::folder(const char* path)
{
    return StopCleanupEntry(claim(Kind::Folder, path, 0));
}

StopCleanupEntry StopCleanupEntry::processGroup(pid_t group)
{
    return StopCleanupEntry(claim(Kind::ProcessGroup, nullptr, group));
}

void StopCleanupEntry::release()
{
    if (slot_ >= 0)
        slots[static_cast<std::size_t>(slot_)].state.store(0);
    slot_ = -1;
}

void cleanUpAfterStopSignal()
{
    // Groups go first, since a running process could still write into the files and folders
    // removed after it.
    for (const Kind kind : {Kind::ProcessGroup, Kind::File, Kind::Folder}) {
        for (Slot& slot : slots) {
            if (slot.state.load() != 2 || slot.kind != kind)
                continue;
            if (kind == Kind::ProcessGroup)
                ::kill(-slot.group, SIGKILL);
            else if (kind == Kind::File)
                ::unlink(slot.path);
            else
                removeFolder(slot.path);
        }
    }
}

} // namespace orbiscribe
