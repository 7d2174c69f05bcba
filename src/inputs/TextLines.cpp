/*
 * Cuts text into lines and words, as views into the caller's text, which must outlive them, and
 * builds the messages for lines a reader refuses. The cursor loads one line at a time: load() sets
 * the current line and where the next one begins, and the word functions and messages work on such
 * a line.
 */
#include "inputs/TextLines.h"

#include <cstring>

namespace orbiscribe {

namespace detail {

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v';
}

} // namespace detail

void LineCursor::load()
{
    if (atEnd()) {
        line_ = {};
        next_ = begin_;
        return;
    }
    const char* start = text_.data() + begin_;
    const std::size_t left = text_.size() - begin_;
    // Short lines are looked at directly, longer ones by memchr.
    std::size_t length = 0;
    const std::size_t direct = left < 16 ? left : 16;
    while (length < direct && start[length] != '\n')
        ++length;
    // No line feed within the first 16 characters: memchr takes over from there, and when it finds
    // none the line runs to the end of the text.
    if (length == direct && length < left) {
        const void* lineFeed = std::memchr(start + length, '\n', left - length);
        length = lineFeed ? static_cast<std::size_t>(static_cast<const char*>(lineFeed) - start) : left;
    }
    line_ = std::string_view(start, length);
    if (!line_.empty() && line_.back() == '\r')
        line_.remove_suffix(1);
    // One past the line feed. A last line without one puts this beyond the text: "ab" gives 3
    // against a size of 2, which is what unfinished() tests.
    next_ = begin_ + length + 1;
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && detail::isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && detail::isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

std::string_view firstWord(std::string_view line)
{
    std::string_view first;
    // Returning false ends the walk after one word.
    forEachWord(line, [&first](std::string_view word) {
        first = word;
        return false;
    });
    return first;
}

std::vector<std::string_view> splitWords(std::string_view line)
{
    std::vector<std::string_view> words;
    forEachWord(line, [&words](std::string_view word) {
        words.push_back(word);
        return true;
    });
    return words;
}

std::string unexpectedLine(const std::string& fileName, const LineCursor& at, const std::string& expected)
{
    const std::string number = std::to_string(at.number() + 1);
    if (at.atEnd())
        return fileName + " ends before " + expected + " (line " + number + ").";
    return unexpectedWord(fileName, at, trimmed(at.line()), expected);
}

std::string unexpectedWord(const std::string& fileName, const LineCursor& at, std::string_view word,
                           const std::string& expected)
{
    // Cut and made printable so that a very long or binary word cannot garble the message.
    std::string shown(word.substr(0, 60));
    for (char& c : shown)
        if (static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) > 126)
            c = '?';
    if (at.unfinished())
        return fileName + " ends early, inside line " + std::to_string(at.number() + 1) + ": expected " + expected +
               ", found '" + shown + "'." + cutFileAdvice;
    return fileName + " line " + std::to_string(at.number() + 1) + ": expected " + expected + ", found '" + shown +
           "'.";
}

} // namespace orbiscribe
