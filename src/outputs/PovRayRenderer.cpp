#include "outputs/PovRayRenderer.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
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

// The last lines of POV-Ray's report, where it says what went wrong.
std::string reportTail(const std::string& path)
{
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        if (!line.empty())
            lines.push_back(line);
    std::string tail;
    const std::size_t first = lines.size() > 6 ? lines.size() - 6 : 0;
    for (std::size_t k = first; k < lines.size(); ++k)
        tail += "\n  " + lines[k];
    return tail;
}

// Reads POV-Ray's report to its end: the "Rendered N of M pixels (P%)"
// lines become a bar on standard error, everything else is kept.
void showRenderProgress(int report, std::ostream& kept)
{
    std::string line;
    int shown = -1;
    const auto finishLine = [&] {
        const std::size_t open = line.rfind('(');
        if (line.rfind("Rendered ", 0) == 0 && open != std::string::npos) {
            const int percent = std::atoi(line.c_str() + open + 1);
            if (percent != shown && percent >= 0 && percent <= 100) {
                constexpr int width = 40;
                const int filled = percent * width / 100;
                std::cerr << "\rRendering [" << std::string(filled, '#') << std::string(width - filled, ' ') << "] "
                          << percent << '%' << std::flush;
                shown = percent;
            }
        } else if (!line.empty()) {
            kept << line << '\n';
        }
        line.clear();
    };
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(report, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        for (ssize_t k = 0; k < got; ++k) {
            if (buffer[k] == '\n' || buffer[k] == '\r')
                finishLine();
            else
                line += buffer[k];
        }
    }
    finishLine();
    if (shown >= 0)
        std::cerr << '\n' << std::flush;
}

} // namespace

std::optional<std::string> findProgramOnPath(const std::string& name)
{
    const char* path = std::getenv("PATH");
    std::istringstream folders(path ? path : "/usr/local/bin:/usr/bin:/bin");
    for (std::string folder; std::getline(folders, folder, ':');) {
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
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    const std::string report = request.folder + "/povray.log";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, request.folder.c_str());
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // On a terminal POV-Ray's report comes through a pipe, which shows its
    // progress as a bar and keeps the rest for an error; otherwise it goes
    // to a file in the render folder.
    int reportPipe[2] = {-1, -1};
    if (request.showProgress && ::pipe2(reportPipe, O_CLOEXEC) != 0)
        return "Cannot start " + *povray + ": " + std::strerror(errno) + ".";
    if (!request.showProgress) {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, report.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    } else {
        posix_spawn_file_actions_adddup2(&actions, reportPipe[1], STDOUT_FILENO);
    }
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, povray->c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (request.showProgress)
        ::close(reportPipe[1]);
    if (spawned != 0) {
        if (request.showProgress)
            ::close(reportPipe[0]);
        return "Cannot start " + *povray + ": " + std::strerror(spawned) + ".";
    }
    if (request.showProgress) {
        std::ofstream kept(report);
        showRenderProgress(reportPipe[0], kept);
        ::close(reportPipe[0]);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR)
            return "Lost POV-Ray while it rendered.";
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
        return {};
    std::string message = "POV-Ray could not render the picture";
    message += WIFEXITED(status) ? " (exit code " + std::to_string(WEXITSTATUS(status)) + ")."
                                 : " (it was stopped by a signal).";
    message += reportTail(report);
    return message;
}

} // namespace orbiscribe
