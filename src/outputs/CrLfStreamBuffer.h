#pragma once

#include "outputs/StopCleanup.h"

#include <fstream>
#include <memory>
#include <ostream>
#include <streambuf>
#include <string>

namespace orbiscribe {

// A stream buffer that passes text on to another one and turns every "\n"
// into "\r\n", as a text-mode file does on Windows. Scene files are always
// written with CR LF line ends, whatever platform writes them.
class CrLfStreamBuffer : public std::streambuf {
public:
    explicit CrLfStreamBuffer(std::streambuf& target);

protected:
    int_type overflow(int_type ch) override;
    std::streamsize xsputn(const char* text, std::streamsize count) override;
    int sync() override;

private:
    std::streambuf& target_;
};

// How an output file reaches its name.
enum class OutputWriting {
    // Truncated or created on opening and written where it stands: an
    // interrupted run leaves what it had written (the window's way).
    InPlace,
    // Written beside it, in the same folder, under a hidden temporary name
    // (".scene.pov.XXXXXX") and renamed into place once complete: a failed,
    // stopped or killed run never leaves a partial file under the name, and
    // an earlier file of that name survives. A name that stands for a device
    // or a FIFO is written in place, as nothing can be renamed over those; a
    // symbolic link is followed, so the file it points at is replaced.
    ThroughTemporaryFile,
};

// An output file written as text, with CR LF line ends.
class TextFileWriter {
public:
    explicit TextFileWriter(const std::string& path, OutputWriting writing = OutputWriting::InPlace);
    TextFileWriter(const TextFileWriter&) = delete;
    TextFileWriter& operator=(const TextFileWriter&) = delete;
    // An unfinished temporary file is removed.
    ~TextFileWriter();

    // False when the file could not be opened.
    bool isOpen() const;
    std::ostream& stream() { return stream_; }
    // The same file with every byte as written, no CR LF: for the binary
    // formats and the text formats of other tools. Use one stream or the other.
    std::ostream& plainStream() { return plain_; }
    // Flushes and closes, and renames a temporary file into place; false when
    // any write, the flush, the close or the rename failed (a temporary file
    // is then removed). The same as finish() followed by commit().
    bool close();
    // Flushes, closes and forces a temporary file to the disk, without
    // renaming it yet: false (and a temporary file removed) when anything
    // failed. Two files that must land together finish both, then commit.
    bool finish();
    // Renames a finished temporary file into place; false (and the temporary
    // file removed) when that fails or finish() failed.
    bool commit();
    // Ends an incomplete output: a file written in place is closed as it
    // stands, a temporary file is removed.
    void abandon();
    // The temporary file being written, or empty.
    const std::string& temporaryPath() const { return temporaryPath_; }

private:
    void removeTemporaryFile();

    std::filebuf file_;
    CrLfStreamBuffer lineEnds_;
    std::ostream stream_;
    std::ostream plain_;
    std::string finalPath_;
    std::string temporaryPath_;
    StopCleanupEntry cleanup_; // the temporary file, for a second stop signal
    bool finished_ = false;
};

} // namespace orbiscribe
