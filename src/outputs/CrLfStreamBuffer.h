#pragma once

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

// An output file written as text: truncated or created on opening, CR LF line ends.
class TextFileWriter {
public:
    explicit TextFileWriter(const std::string& path);
    TextFileWriter(const TextFileWriter&) = delete;
    TextFileWriter& operator=(const TextFileWriter&) = delete;

    // False when the file could not be opened.
    bool isOpen() const;
    std::ostream& stream() { return stream_; }
    // The same file with every byte as written, no CR LF: for the binary
    // formats and the text formats of other tools. Use one stream or the other.
    std::ostream& plainStream() { return plain_; }
    // Flushes and closes; false when any write, the flush or the close failed.
    bool close();

private:
    std::filebuf file_;
    CrLfStreamBuffer lineEnds_;
    std::ostream stream_;
    std::ostream plain_;
};

} // namespace orbiscribe
