/*
 * Starts the program povray as a child process and watches it until it ends. The spawn settings
 * fix its folder, its streams and its process group; one loop then drains its report, checks
 * whether it has ended and passes on a stop request, so none of the three holds up the others for
 * long. With a progress display the report comes through a pipe and RenderProgress splits it into
 * a bar and a kept log. On failure the log is read back and its tail is added to the message.
 */
#include "outputs/PovRayRenderer.h"

#include "outputs/StopCleanup.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <deque>
#include <optional>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <fstream>
#include <iostream>
#include <spawn.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace orbiscribe {

namespace {

// POV-Ray's report as it arrives through the pipe: the "Rendered N of M
// pixels (P%)" lines become a bar on standard error, everything else is kept.
class RenderProgress {
public:
    explicit RenderProgress(std::ostream& kept) : kept_(kept) {}

    // A read may end in the middle of a line: line_ keeps the unfinished piece until the next call
    // brings its end. The "\r\n" pair ends a line twice, and the second, empty one is dropped.
    void take(const char* text, std::size_t size)
    {
        for (std::size_t k = 0; k < size; ++k) {
            if (text[k] == '\n' || text[k] == '\r')
                finishLine();
            else
                line_ += text[k];
        }
    }

    // Call it once after the last take(): it handles a final line without a line end, and moves
    // the cursor below the bar if one was drawn.
    void finish()
    {
        finishLine();
        if (shown_ >= 0)
            std::cerr << '\n' << std::flush;
    }

private:
    void finishLine()
    {
        const std::size_t open = line_.rfind('(');
        if (line_.rfind("Rendered ", 0) == 0 && open != std::string::npos) {
            // For "Rendered 500 of 1000 pixels (50%)" atoi reads 50 and stops at the percent sign,
            // which fills 20 of the 40 places. An unchanged percentage is not drawn again.
            const int percent = std::atoi(line_.c_str() + open + 1);
            if (percent != shown_ && percent >= 0 && percent <= 100) {
                constexpr int width = 40;
                const int filled = percent * width / 100;
                std::cerr << "\rRendering [" << std::string(filled, '#') << std::string(width - filled, ' ') << "] "
                          << percent << '%' << std::flush;
                shown_ = percent;
            }
        } else if (!line_.empty()) {
            kept_ << line_ << '\n';
        }
        line_.clear();
    }

    std::ostream& kept_;
    std::string line_;
    // The percentage now on the terminal; -1 while no bar has been drawn.
    int shown_ = -1;
};

// Reads what the pipe holds now (waiting up to `waitMs` for something):
// false once it reached its end.
bool readReport(int pipe, RenderProgress& progress, int waitMs)
{
    pollfd ready{pipe, POLLIN, 0};
    const int polled = ::poll(&ready, 1, waitMs);
    if (polled <= 0)
        return true; // nothing yet, or interrupted by a signal
    char buffer[4096];
    // After a successful poll this returns what is there without waiting for a full buffer. Zero
    // bytes mean that every write end is closed.
    const ssize_t got = ::read(pipe, buffer, sizeof buffer);
    if (got < 0)
        return errno == EINTR || errno == EAGAIN;
    if (got == 0)
        return false;
    progress.take(buffer, static_cast<std::size_t>(got));
    return true;
}

} // namespace

std::string quoteReportTail(std::istream& report, std::size_t count)
{
    constexpr std::size_t longestLine = 300;
    // Holds at most `count` lines, the oldest leaving first, so a long report costs little memory.
    std::deque<std::string> lines;
    std::string line;
    bool cut = false;
    bool afterReturn = false; // the text so far ended in a carriage return
    const auto endLine = [&](bool overwritten) {
        while (!line.empty() && (line.back() == ' ' || line.back() == '\t'))
            line.pop_back();
        if (!overwritten && !line.empty()) {
            lines.push_back(cut ? line + "..." : line);
            if (lines.size() > count)
                lines.pop_front();
        }
        line.clear();
        cut = false;
    };
    char buffer[4096];
    // The last block is usually short and makes read() fail, so gcount() decides whether there is
    // still text to handle.
    while (report.read(buffer, sizeof buffer) || report.gcount() > 0) {
        const std::streamsize got = report.gcount();
        for (std::streamsize k = 0; k < got; ++k) {
            const char c = buffer[k];
            if (c == '\r') {
                // The return is only remembered, since the next character decides: in
                // "50%\rDone\n" the D discards "50%", while in "Done\r\n" the line feed keeps
                // "Done".
                afterReturn = true;
                continue;
            }
            if (c == '\n') {
                endLine(false);
            } else {
                // A return not followed by a line feed: the terminal wrote over that text.
                if (afterReturn)
                    endLine(true);
                if (line.size() < longestLine)
                    line += c;
                else
                    cut = true;
            }
            afterReturn = false;
        }
    }
    // Text after the last line feed counts as a line too, unless a carriage return ended it.
    endLine(afterReturn);
    std::string tail;
    for (const std::string& kept : lines)
        tail += "\n  " + kept;
    return tail;
}

std::optional<std::string> findProgramOnPath(const std::string& name)
{
    const char* path = std::getenv("PATH");
    std::istringstream folders(path ? path : "/usr/local/bin:/usr/bin:/bin");
    for (std::string folder; std::getline(folders, folder, ':');) {
        // An empty entry in PATH stands for the current folder. The first match wins, and the file
        // type is tested because folders can carry the execute permission as well.
        const std::string candidate = (folder.empty() ? "." : folder) + "/" + name;
        struct stat info {};
        if (::stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return std::nullopt;
}

std::string renderWithPovRay(const RenderRequest& request)
{
    const std::optional<std::string> povray = findProgramOnPath("povray");
    if (!povray)
        return povRayMissingMessage;
    // hardware_concurrency() may return 0 when the number is unknown.
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    std::vector<std::string> arguments{*povray,
                                       "+I" + request.scene,
                                       "+O" + request.picture,
                                       "+FN",
                                       "+W" + std::to_string(request.width),
                                       "+H" + std::to_string(request.height),
                                       "+A0.1",
                                       "+AM2",
                                       "+R2",
                                       "-D",
                                       "-P",
                                       "+WT" + std::to_string(cores)};
    if (request.alpha)
        arguments.push_back("+UA");
    // These pointers lead into the strings of `arguments`, which must not change or grow from here
    // until the spawn. The null pointer marks the end of the list.
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    const std::string report = request.folder + "/povray.log";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child carries out the file actions in the order they are added. With the folder changed,
    // the bare scene and picture names resolve inside it.
    posix_spawn_file_actions_addchdir_np(&actions, request.folder.c_str());
    // In a background process group, a read from the terminal would suspend the child; from
    // /dev/null it gets an end of file at once.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // On a terminal POV-Ray's report comes through a pipe, which shows its
    // progress as a bar and keeps the rest for an error; otherwise it goes
    // to a file in the render folder.
    int reportPipe[2] = {-1, -1};
    // O_CLOEXEC keeps both pipe ends out of the started program; the copy that dup2 makes on
    // standard output does not carry the flag.
    if (request.showProgress && ::pipe2(reportPipe, O_CLOEXEC) != 0)
        return "Cannot start " + *povray + ": " + std::strerror(errno) + ".";
    if (!request.showProgress) {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, report.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    } else {
        posix_spawn_file_actions_adddup2(&actions, reportPipe[1], STDOUT_FILENO);
    }
    // Must follow the redirection of standard output, because it copies whatever that descriptor
    // is at this point.
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    // A process group of its own: a stop reaches POV-Ray and anything it
    // starts through this program alone, and a kill takes them all.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    // Group 0 means a new group whose id is the child's own process id, which is why kill() below
    // takes -child.
    posix_spawnattr_setpgroup(&attributes, 0);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, povray->c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    // While this process held a write end, the pipe would never report its end.
    if (request.showProgress)
        ::close(reportPipe[1]);
    // posix_spawn returns the error number itself, so the message uses `spawned` and not errno.
    if (spawned != 0) {
        if (request.showProgress)
            ::close(reportPipe[0]);
        return "Cannot start " + *povray + ": " + std::strerror(spawned) + ".";
    }
    StopCleanupEntry group = StopCleanupEntry::processGroup(child);
    std::ofstream kept;
    if (request.showProgress)
        kept.open(report);
    RenderProgress progress(kept);
    int reportOpen = request.showProgress ? reportPipe[0] : -1;
    using Clock = std::chrono::steady_clock;
    std::optional<Clock::time_point> stopSent;
    bool killed = false;
    int status = 0;
    for (;;) {
        if (reportOpen >= 0) {
            // The wait of up to 100 ms for text also paces the loop. Once the pipe has ended, the
            // plain 50 ms wait takes over, so the loop does not spin.
            if (!readReport(reportOpen, progress, 100)) {
                ::close(reportOpen);
                reportOpen = -1;
            }
        } else {
            ::poll(nullptr, 0, 50);
        }
        const pid_t ended = ::waitpid(child, &status, WNOHANG);
        if (ended == child) {
            // After waitpid has collected the child, the system may give its id to another
            // process, so the entry must not outlive this point.
            group.release();
            break;
        }
        if (ended < 0 && errno != EINTR) {
            if (reportOpen >= 0)
                ::close(reportOpen);
            return "Lost POV-Ray while it rendered.";
        }
        // stopRequested is not asked again after it has returned true. With a grace of 2000 ms,
        // SIGKILL goes out on the first pass at least that long after SIGTERM, and once only; the
        // loop still runs on until waitpid collects the child.
        if (!stopSent && request.stopRequested && request.stopRequested()) {
            ::kill(-child, SIGTERM);
            stopSent = Clock::now();
        } else if (stopSent && !killed && Clock::now() - *stopSent >= request.stopGrace) {
            ::kill(-child, SIGKILL);
            killed = true;
        }
    }
    // What POV-Ray wrote last, unless something it started holds the pipe.
    if (reportOpen >= 0) {
        while (readReport(reportOpen, progress, 0)) {
            // readReport also returns true when nothing is waiting, so this second look ends the
            // loop if another process keeps the pipe open and silent.
            pollfd ready{reportOpen, POLLIN, 0};
            if (::poll(&ready, 1, 0) <= 0)
                break;
        }
        ::close(reportOpen);
    }
    if (request.showProgress) {
        progress.finish();
        kept.close();
    }
    // A stop that was sent outranks the exit status: even exit code 0 after it gives this message.
    if (stopSent)
        return "POV-Ray was stopped before it finished the picture.";
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
        return {};
    std::string message = "POV-Ray could not render the picture";
    message += WIFEXITED(status) ? " (exit code " + std::to_string(WEXITSTATUS(status)) + ")."
                                 : " (it was stopped by a signal).";
    // The log has been closed above, so its buffered lines are in the file by now. If it cannot be
    // opened, the tail is empty and the message stands alone.
    std::ifstream written(report, std::ios::binary);
    message += quoteReportTail(written);
    return message;
}

} // namespace orbiscribe
