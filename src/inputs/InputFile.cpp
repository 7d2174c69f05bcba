/*
 * Turns a path into one string holding the whole file, or into a problem code with a message for
 * the user. The path's type is checked before the open and the descriptor's type after it, then a
 * loop appends chunks to the result and tests each chunk for size and NUL bytes first. Failures
 * leave through one helper that returns no text, so a caller never sees a partly read file.
 */
#include "inputs/InputFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orbiscribe {

namespace {

// "2 GiB" for whole mebibytes and gibibytes, the byte count otherwise.
std::string sizeText(std::uint64_t bytes)
{
    // Larger units are tried first and used only when they divide the count exactly: 2147483648
    // gives "2 GiB", 1610612736 gives "1536 MiB" and 1500 gives "1500 bytes".
    constexpr std::uint64_t mebibyte = std::uint64_t{1} << 20;
    if (bytes >= (mebibyte << 10) && bytes % (mebibyte << 10) == 0)
        return std::to_string(bytes >> 30) + " GiB";
    if (bytes >= mebibyte && bytes % mebibyte == 0)
        return std::to_string(bytes >> 20) + " MiB";
    return std::to_string(bytes) + " bytes";
}

// Why a file of this type is not read, or empty for a regular file or a FIFO.
std::string notAFileReason(const std::string& path, mode_t mode)
{
    if (S_ISREG(mode) || S_ISFIFO(mode))
        return {};
    if (S_ISDIR(mode))
        return path + " is a directory, not a file.";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return path + " is a device, not a file.";
    if (S_ISSOCK(mode))
        return path + " is a socket, not a file.";
    return path + " is not a regular file.";
}

// Builds a fresh result, so text already read is dropped and ok() is false for a problem other
// than None.
InputFileText failure(InputFileProblem problem, std::string message)
{
    InputFileText result;
    result.problem = problem;
    result.error = std::move(message);
    return result;
}

std::string binaryMessage(const std::string& name, std::size_t line)
{
    return name + " holds binary data (a NUL byte on line " + std::to_string(line) + "), not text.";
}

// Owns a file descriptor for the length of one read.
class Descriptor {
public:
    // Takes over the descriptor, even a negative one from a failed open. Copying is deleted
    // because two owners would close the same number twice.
    explicit Descriptor(int fd) : fd_(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    int get() const { return fd_; }

private:
    int fd_;
};

} // namespace

InputFileText readInputFile(const std::string& path, std::uint64_t maxBytes)
{
    const std::string tooLarge = path + " is larger than " + sizeText(maxBytes) + ", the limit for an input file.";

    // Looked at before opening: opening a device or a socket may block or act.
    struct stat before {};
    if (path.empty() || ::stat(path.c_str(), &before) != 0)
        return failure(InputFileProblem::CannotOpen, "Cannot open " + path + ": " + std::strerror(errno) + ".");
    if (std::string reason = notAFileReason(path, before.st_mode); !reason.empty())
        return failure(InputFileProblem::NotAFile, std::move(reason));

    // Blocking: a FIFO waits here for its writer, and a signal ends the wait.
    const Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
    if (file.get() < 0) {
        if (errno == EINTR)
            return failure(InputFileProblem::ReadError, "Reading " + path + " was interrupted.");
        return failure(InputFileProblem::CannotOpen, "Cannot open " + path + ": " + std::strerror(errno) + ".");
    }
    struct stat opened {};
    if (::fstat(file.get(), &opened) != 0)
        return failure(InputFileProblem::ReadError, "Cannot read " + path + ": " + std::strerror(errno) + ".");
    // The path may name something else by the time it is opened, so the type is checked again on
    // the descriptor that will be read.
    if (std::string reason = notAFileReason(path, opened.st_mode); !reason.empty())
        return failure(InputFileProblem::NotAFile, std::move(reason));

    InputFileText result;
    // Only a regular file's size is used in advance, to refuse it early and to allocate once. A
    // FIFO has no total size to ask for, so the loop's own limit has to catch it.
    if (S_ISREG(opened.st_mode)) {
        if (static_cast<std::uint64_t>(opened.st_size) > maxBytes)
            return failure(InputFileProblem::TooLarge, tooLarge);
        result.text.reserve(static_cast<std::size_t>(opened.st_size));
    }

    std::size_t lineFeeds = 0;
    char buffer[65536];
    for (;;) {
        const ssize_t count = ::read(file.get(), buffer, sizeof buffer);
        if (count == 0)
            break;
        if (count < 0) {
            if (errno == EINTR)
                return failure(InputFileProblem::ReadError, "Reading " + path + " was interrupted.");
            return failure(InputFileProblem::ReadError, "Cannot read " + path + ": " + std::strerror(errno) + ".");
        }
        const auto size = static_cast<std::size_t>(count);
        // Tested before appending, so the text never grows past maxBytes; exactly maxBytes is
        // accepted. This also covers a regular file that grows after fstat.
        if (result.text.size() + size > maxBytes)
            return failure(InputFileProblem::TooLarge, tooLarge);
        if (const void* nul = std::memchr(buffer, '\0', size)) {
            const char* end = static_cast<const char*>(nul);
            lineFeeds += static_cast<std::size_t>(std::count(static_cast<const char*>(buffer), end, '\n'));
            return failure(InputFileProblem::BinaryContent, binaryMessage(path, lineFeeds + 1));
        }
        lineFeeds += static_cast<std::size_t>(std::count(buffer, buffer + size, '\n'));
        result.text.append(buffer, size);
    }
    return result;
}

} // namespace orbiscribe
