#pragma once

#include "inputs/TextLines.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace orbiscribe {

// What the MOPAC 2016+ readers share: the text, walked line by line as views
// into the one buffer the file was read into (nothing is split up front, so
// a reader needs little memory beside the file), and the first fault found,
// worded for the user with the file's name and the line.
class LineReader {
protected:
    LineReader(std::string_view text, const std::string& fileName) : text_(text), fileName_(fileName) {}

    LineCursor firstLine() const { return LineCursor(text_); }

    // Each records the message and returns false; `line` counts from 0.
    bool failAt(std::size_t line, const std::string& what);
    bool fail(const std::string& what);
    // The whole message, the file's name in it already.
    bool failWhole(const std::string& message)
    {
        error_ = message;
        return false;
    }

    // False, with the fault recorded at `line`, for a coefficient `value`
    // (written `word`) that no normalised orbital of MOPAC's can hold.
    bool checkCoefficient(double value, std::string_view word, std::size_t line);

    std::string_view text_;
    const std::string& fileName_;
    std::string error_;
};

} // namespace orbiscribe
