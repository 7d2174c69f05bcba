#pragma once

#include <cstdint>
#include <istream>
#include <string>

namespace orbiscribe {

class Molecule;

// Reads the atoms, the coefficients of orbital `moNumber` (from 1) and the
// coordinates of a MOPAC output in the classic layout into `molecule`, whose
// element table must already be loaded. False when the file is unreadable
// or does not fit.
bool readClassicMopacOutput(Molecule& molecule, const std::string& path, std::int16_t moNumber);
bool readClassicMopacOutput(Molecule& molecule, std::istream& in, std::int16_t moNumber);

// Moves to just behind the next whole word equal to `keyword`. False when
// the stream ends (or fails) first; a keyword that is the very last word,
// with no white space behind it, counts as not found.
bool skipToKeyword(std::istream& in, const char* keyword);
// Reads and discards `count` words; nothing for a count of 0 or less.
void skipWords(std::istream& in, std::int16_t count);

} // namespace orbiscribe
