#include "outputs/PovRayRenderer.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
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
    if (request.showProgress) {
        // Only the progress line, warnings and errors: no banner or statistics.
        for (const char* quiet : {"-GS", "-GR", "-GD"})
            arguments.emplace_back(quiet);
    }
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    const std::string report = request.folder + "/povray.log";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, request.folder.c_str());
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (!request.showProgress) {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, report.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    } else {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    }
    pid_t child = 0;
    const int spawned = posix_spawn(&child, povray->c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return "Cannot start " + *povray + ": " + std::strerror(spawned) + ".";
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
    if (!request.showProgress)
        message += reportTail(report);
    return message;
}

} // namespace orbiscribe
