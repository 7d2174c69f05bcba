#pragma once

#include <cstddef>
#include <istream>
#include <string>

namespace orbiscribe {

// Word-level reading of MOPAC outputs and parameter files. A word is a
// maximal run of characters that are not white space (space, tab, line
// feed, vertical tab, form feed, carriage return), as the standard stream
// word extraction in the classic locale reads it.

// Reads the next word like `in >> word`, but keeps at most `maxKept`
// characters of it, so that a huge run of non-blank bytes costs no memory.
// Returns the word's full length, 0 when no word could be read (the stream
// is then failed). Reaching the end of the input sets eofbit.
std::size_t readWord(std::istream& in, std::string& word, std::size_t maxKept);

// Discards the rest of the current line, the line end included, as reading
// it into a 100-character buffer would: more than 99 characters before the
// line end put the stream into the failed state. A CR LF pair is one line end.
void discardRestOfLine(std::istream& in);

// Skips `count` words that must stand on the current row. When
// `mayStartOnLaterRow` is set, line ends before the first word are passed
// over (the words then form a new row). False when a line end or the end of
// the input comes first.
bool skipWordsOnRow(std::istream& in, int count, bool mayStartOnLaterRow);

// True when another word follows on the current row (blanks may come first).
bool wordFollowsOnRow(std::istream& in);

} // namespace orbiscribe
