/*
 * Reads words directly from the stream buffer and sets the state bits itself. Reading a word or
 * looking ahead leaves the character that stopped it in the buffer, so a line end is still there
 * for the next call to see.
 */
#include "inputs/WordReading.h"

namespace orbiscribe {

namespace {

using Traits = std::istream::traits_type;

bool isSpace(int c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool isBlank(int c) // white space that does not end a line
{
    return isSpace(c) && c != '\n';
}

} // namespace

std::size_t readWord(std::istream& in, std::string& word, std::size_t maxKept)
{
    word.clear();
    // A stream that has already reached its end fails here, even if its last word was read
    // successfully.
    if (!in.good()) {
        in.setstate(std::ios::failbit);
        return 0;
    }
    std::streambuf& buffer = *in.rdbuf();
    int c = buffer.sgetc();
    while (c != Traits::eof() && isSpace(c))
        c = buffer.snextc();
    if (c == Traits::eof()) {
        in.setstate(std::ios::eofbit | std::ios::failbit);
        return 0;
    }
    std::size_t length = 0;
    while (c != Traits::eof() && !isSpace(c)) {
        // Characters beyond the limit are counted but not stored: "abcdefg" with a limit of 4
        // keeps "abcd" and returns 7.
        if (length < maxKept)
            word.push_back(Traits::to_char_type(c));
        ++length;
        c = buffer.snextc();
    }
    if (c == Traits::eof())
        in.setstate(std::ios::eofbit);
    return length;
}

void discardRestOfLine(std::istream& in)
{
    constexpr std::size_t bufferRoom = 99; // a 100-character buffer with its terminator
    if (!in.good()) {
        in.setstate(std::ios::failbit);
        return;
    }
    std::streambuf& buffer = *in.rdbuf();
    std::size_t extracted = 0;
    std::size_t kept = 0;
    for (;;) {
        const int c = buffer.sbumpc();
        if (c == Traits::eof()) {
            // A last line without a line end is no failure, but finding nothing at all is.
            in.setstate(extracted == 0 ? std::ios::eofbit | std::ios::failbit : std::ios::eofbit);
            return;
        }
        ++extracted;
        if (c == '\n')
            return;
        if (c == '\r' && buffer.sgetc() == '\n')
            continue; // the CR of a CR LF line end
        if (++kept > bufferRoom) {
            in.setstate(std::ios::failbit);
            return;
        }
    }
}

bool skipWordsOnRow(std::istream& in, int count, bool mayStartOnLaterRow)
{
    std::string ignored;
    for (int i = 0; i < count; ++i) {
        // readWord passes over line ends, so every word but an allowed first one needs the
        // look-ahead.
        const bool lineEndsAllowed = mayStartOnLaterRow && i == 0;
        if (!lineEndsAllowed && !wordFollowsOnRow(in))
            return false;
        if (readWord(in, ignored, 0) == 0)
            return false;
    }
    return true;
}

bool wordFollowsOnRow(std::istream& in)
{
    if (!in.good())
        return false;
    std::streambuf& buffer = *in.rdbuf();
    int c = buffer.sgetc();
    while (c != Traits::eof() && isBlank(c))
        c = buffer.snextc();
    if (c == Traits::eof()) {
        // Only eofbit is set: finding no further word is an answer, not a failed read.
        in.setstate(std::ios::eofbit);
        return false;
    }
    return c != '\n';
}

} // namespace orbiscribe
