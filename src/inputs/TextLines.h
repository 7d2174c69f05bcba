#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace orbiscribe {

// Walks the lines of a text one after the other, as views into it, without
// their line ends. Nothing is stored: walking a file of any size takes no
// memory beyond the text itself, and a copy of a cursor is a bookmark to come
// back to. Lines may end in LF or CR LF; a last line without a line end counts.
class LineCursor {
public:
    explicit LineCursor(std::string_view text) : text_(text) { load(); }

    // Past the last line.
    bool atEnd() const { return begin_ >= text_.size(); }
    // The line, without its line end (empty at the end).
    std::string_view line() const { return line_; }
    // Its number, from 0; at the end, the number of lines.
    std::size_t number() const { return number_; }
    // Whether this is the text's last line and it stops without a line end:
    // the file was cut (a run still going, a full disk, a partial copy).
    bool unfinished() const { return !atEnd() && next_ > text_.size(); }
    // Whether the cursor stands on a line numbered below `end`.
    bool before(std::size_t end) const { return !atEnd() && number_ < end; }

    LineCursor& operator++()
    {
        begin_ = next_;
        ++number_;
        load();
        return *this;
    }

private:
    void load();

    std::string_view text_;
    std::size_t begin_ = 0;
    std::size_t next_ = 0;
    std::size_t number_ = 0;
    std::string_view line_;
};

// The text without leading and trailing blanks, tabs and carriage returns.
std::string_view trimmed(std::string_view text);

// The words of a line, separated by blanks or tabs.
std::vector<std::string_view> splitWords(std::string_view line);

// The first word of a line (empty when it has none).
std::string_view firstWord(std::string_view line);

// Calls `take(word)` for each word of a line, separated by blanks or tabs,
// until it returns false; true when every word was taken.
template <typename Take>
bool forEachWord(std::string_view line, Take&& take);

// The number of words of a line, with the first N of them in `words`.
template <std::size_t N>
std::size_t leadingWords(std::string_view line, std::array<std::string_view, N>& words);

// The message for a line that is not what a reader expected: "<file> line N:
// expected <what>, found '<the line>'" (the line cut to 60 characters, bytes
// that are not printable ASCII shown as '?'), or "<file> ends before <what>
// (line N)." past the last line. N counts from 1. On a last line that stops
// without its line end the message says the file ends early there instead.
std::string unexpectedLine(const std::string& fileName, const LineCursor& at, const std::string& expected);

inline std::size_t wordCount(std::string_view line);

// What a message adds when the file stops inside the line it names.
inline constexpr const char* cutFileAdvice =
    " It is cut or incomplete (a run still going, a full disk, a partial copy); nothing is drawn from it.";

namespace detail {
bool isBlank(char c);
}

template <typename Take>
bool forEachWord(std::string_view line, Take&& take)
{
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && detail::isBlank(line[i]))
            ++i;
        const std::size_t start = i;
        while (i < line.size() && !detail::isBlank(line[i]))
            ++i;
        if (i > start && !take(line.substr(start, i - start)))
            return false;
    }
    return true;
}

template <std::size_t N>
std::size_t leadingWords(std::string_view line, std::array<std::string_view, N>& words)
{
    std::size_t count = 0;
    forEachWord(line, [&](std::string_view word) {
        if (count < N)
            words[count] = word;
        ++count;
        return true;
    });
    return count;
}

// The message for a line that is not what a reader expected: "<file> line N:
// expected <what>, found '<the line>'" (the line cut to 60 characters, bytes
// that are not printable ASCII shown as '?'), or "<file> ends before <what>
// (line N)." past the last line. N counts from 1. On a last line that stops
// without its line end the message says the file ends early there instead.
std::string unexpectedLine(const std::string& fileName, const LineCursor& at, const std::string& expected);

// The same for one word of a long line, which an excerpt of the line may not
// reach: "<file> line N: expected <what>, found '<the word>'".
std::string unexpectedWord(const std::string& fileName, const LineCursor& at, std::string_view word,
                           const std::string& expected);

inline std::size_t wordCount(std::string_view line)
{
    std::array<std::string_view, 0> none;
    return leadingWords(line, none);
}

} // namespace orbiscribe
