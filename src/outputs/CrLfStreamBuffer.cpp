#include "outputs/CrLfStreamBuffer.h"

#include <cstring>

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

TextFileWriter::TextFileWriter(const std::string& path)
    : lineEnds_(file_)
    , stream_(&lineEnds_)
    , plain_(&file_)
{
    // Binary, so that no platform adds line-end conversions of its own.
    if (!file_.open(path, std::ios::out | std::ios::trunc | std::ios::binary)) {
        stream_.setstate(std::ios::failbit);
        plain_.setstate(std::ios::failbit);
    }
}

bool TextFileWriter::isOpen() const
{
    return file_.is_open();
}

bool TextFileWriter::close()
{
    if (!file_.is_open())
        return false;
    stream_.flush();
    plain_.flush();
    const bool closed = file_.close() != nullptr;
    return closed && !stream_.fail() && !plain_.fail();
}

} // namespace orbiscribe
