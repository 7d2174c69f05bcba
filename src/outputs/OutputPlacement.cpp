/*
 * Decides which file an output really replaces, claims a hidden temporary file next to it and
 * explains why a path cannot be written. A caller first resolves the path with replacedPath, then
 * passes the result to createTemporaryBeside, writes that file and renames it. outputProblem
 * changes nothing on disk; it only probes the path and its folder.
 */
#include "outputs/OutputPlacement.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace orbiscribe {

std::string replacedPath(const std::string& path)
{
    std::error_code error;
    // symlink_status looks at the link itself, so a broken link does not count as a free name
    // here; canonical then fails on it and the result is empty.
    const std::filesystem::file_status link = std::filesystem::symlink_status(path, error);
    if (link.type() == std::filesystem::file_type::not_found)
        return path;
    const std::filesystem::path target = std::filesystem::is_symlink(link) ? std::filesystem::canonical(path, error)
                                                                           : std::filesystem::path(path);
    if (error || !std::filesystem::is_regular_file(target, error))
        return {};
    return target.string();
}

std::string createTemporaryBeside(const std::string& path)
{
    const std::filesystem::path finalPath(path);
    const std::filesystem::path folder = finalPath.parent_path();
    const std::string stem = "." + finalPath.filename().string() + ".";
    static constexpr char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::random_device random;
    // sizeof counts the closing null: 63 bytes, so the last index drawn is 61, the '9'.
    std::uniform_int_distribution<std::size_t> pick(0, sizeof letters - 2);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = stem;
        for (int i = 0; i < 6; ++i)
            name += letters[pick(random)];
        const std::string candidate = (folder / name).string();
        // O_EXCL makes the name check and the creation one step, so two processes cannot claim the
        // same file.
        const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return {};
        }
        struct stat replaced {};
        // fchmod is not subject to the umask, so the old file's mode is taken over exactly.
        if (::stat(path.c_str(), &replaced) == 0)
            ::fchmod(fd, replaced.st_mode & 07777);
        ::close(fd);
        return candidate;
    }
    errno = EEXIST;
    return {};
}

std::string outputProblem(const std::string& path)
{
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path absolute = fs::absolute(path, error);
    const fs::path folder = absolute.parent_path();
    if (!fs::is_directory(folder, error))
        return "the folder " + folder.string() + " does not exist";
    struct stat node {};
    if (::stat(absolute.c_str(), &node) == 0) {
        if (S_ISDIR(node.st_mode))
            return "it is a folder";
        if (::access(absolute.c_str(), W_OK) != 0)
            return std::strerror(errno);
        if (S_ISCHR(node.st_mode) || S_ISBLK(node.st_mode))
            return "it is a device, which refused the bytes";
    }
    // A writable file is not enough: the temporary file is created in the folder and renamed
    // there.
    if (::access(folder.c_str(), W_OK) != 0)
        return std::string(std::strerror(errno)) + " (in the folder " + folder.string() + ")";
    struct statvfs space {};
    if (::statvfs(folder.c_str(), &space) == 0 && space.f_bavail == 0)
        return std::strerror(ENOSPC);
    return {};
}

} // namespace orbiscribe
