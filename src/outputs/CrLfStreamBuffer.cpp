#include "outputs/CrLfStreamBuffer.h"

#include "outputs/OutputPlacement.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orbiscribe {

namespace {

constexpr char lineEnd[] = {'\r', '\n'};

} // namespace

// No put area of our own: every character goes straight through to the
// target, whose buffer does the buffering. Single characters arrive here,
// runs of text in xsputn.
CrLfStreamBuffer::CrLfStreamBuffer(std::streambuf& target)
    : target_(target)
{
}

CrLfStreamBuffer::int_type CrLfStreamBuffer::overflow(int_type ch)
{
    if (traits_type::eq_int_type(ch, traits_type::eof()))
        return traits_type::not_eof(ch);
    const char c = traits_type::to_char_type(ch);
    if (c == '\n') {
        if (target_.sputn(lineEnd, 2) != 2)
            return traits_type::eof();
        return ch;
    }
    if (traits_type::eq_int_type(target_.sputc(c), traits_type::eof()))
        return traits_type::eof();
    return ch;
}

// Passes the text on in runs between line feeds, so the target sees one call
// per line rather than one per character. Returns how many characters of
// `text` were taken, fewer than `count` once the target refuses output.
std::streamsize CrLfStreamBuffer::xsputn(const char* text, std::streamsize count)
{
    std::streamsize done = 0;
    while (done < count) {
        const char* start = text + done;
        const auto rest = static_cast<std::size_t>(count - done);
        const auto* lineFeed = static_cast<const char*>(std::memchr(start, '\n', rest));
        const std::streamsize run = lineFeed ? lineFeed - start : static_cast<std::streamsize>(rest);
        if (run > 0) {
            const std::streamsize written = target_.sputn(start, run);
            done += written;
            if (written != run)
                return done;
        }
        if (!lineFeed)
            break;
        if (target_.sputn(lineEnd, 2) != 2)
            return done;
        ++done;
    }
    return done;
}

int CrLfStreamBuffer::sync()
{
    return target_.pubsync();
}

namespace {

// Forces the file's bytes to the disk, so that a crash after the rename
// cannot leave an empty file under the final name.
bool syncToDisk(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    return ::close(fd) == 0 && synced;
}

} // namespace

TextFileWriter::TextFileWriter(const std::string& path, OutputWriting writing)
    : lineEnds_(file_)
    , stream_(&lineEnds_)
    , plain_(&file_)
    , finalPath_(path)
{
    std::string openedPath = path;
    if (writing == OutputWriting::ThroughTemporaryFile) {
        if (std::string replaced = replacedPath(path); !replaced.empty()) {
            finalPath_ = std::move(replaced);
            temporaryPath_ = createTemporaryBeside(finalPath_);
            if (temporaryPath_.empty()) {
                stream_.setstate(std::ios::failbit);
                plain_.setstate(std::ios::failbit);
                return;
            }
            openedPath = temporaryPath_;
            cleanup_ = StopCleanupEntry::file(temporaryPath_.c_str());
        }
    }
    // Binary, so that no platform adds line-end conversions of its own.
    if (!file_.open(openedPath, std::ios::out | std::ios::trunc | std::ios::binary)) {
        stream_.setstate(std::ios::failbit);
        plain_.setstate(std::ios::failbit);
        removeTemporaryFile();
    }
}

TextFileWriter::~TextFileWriter()
{
    if (!temporaryPath_.empty())
        abandon();
}

bool TextFileWriter::isOpen() const
{
    return file_.is_open();
}

bool TextFileWriter::close()
{
    const bool finished = finish();
    return commit() && finished;
}

bool TextFileWriter::finish()
{
    if (!file_.is_open())
        return false;
    stream_.flush();
    plain_.flush();
    const bool closed = file_.close() != nullptr;
    finished_ = closed && !stream_.fail() && !plain_.fail();
    if (!temporaryPath_.empty()) {
        finished_ = finished_ && syncToDisk(temporaryPath_);
        if (!finished_)
            removeTemporaryFile();
    }
    return finished_;
}

bool TextFileWriter::commit()
{
    if (!finished_) {
        removeTemporaryFile();
        return false;
    }
    finished_ = false;
    if (temporaryPath_.empty())
        return true;
    if (std::rename(temporaryPath_.c_str(), finalPath_.c_str()) != 0) {
        removeTemporaryFile();
        return false;
    }
    temporaryPath_.clear();
    cleanup_.release();
    return true;
}

void TextFileWriter::abandon()
{
    if (file_.is_open()) {
        stream_.flush();
        plain_.flush();
        file_.close();
    }
    removeTemporaryFile();
}

void TextFileWriter::removeTemporaryFile()
{
    if (temporaryPath_.empty())
        return;
    if (file_.is_open())
        file_.close();
    std::remove(temporaryPath_.c_str());
    temporaryPath_.clear();
    cleanup_.release();
}

} // namespace orbiscribe
