#pragma once

#include <string_view>

namespace orbiscribe {

// The layouts of input that the program reads.
enum class InputLayout {
    Classic,  // MOPAC 6/7 output: "ROOT NO." blocks six orbitals wide
    MopacOut, // MOPAC 2016 and later, the .out file
    MopacAux, // MOPAC 2016 and later, the .aux file
    Molden,   // a Molden file of Gaussian-type orbitals
    Fchk,     // a formatted checkpoint
    Cube,     // a cube file of sampled values
    Mkl,      // a Molekel file (ORCA's .mkl)
    Wfn,      // an AIM wavefunction file (.wfn)
    Wfx,      // an AIM extended wavefunction file (.wfx)
};

// Tells the layout from the text alone, never from the file's name.
//
// Molden: the first line with text is [Molden Format]. Fchk: the third line
// is an integer entry ("Number of atoms   I   3"). Cube: the third line is an
// integer and three numbers, the next three lines an integer and three
// numbers each. Mkl: the first line with text is $MKL. Wfn: the second line
// counts "MOL ORBITALS" and "PRIMITIVES". Wfx: the first line with text is a
// tag and a <Number of Primitives> tag follows. These are told before the
// MOPAC layouts, none of which can have such lines there.
//
// MopacAux: the first line with text is "START OF MOPAC PROGRAM" or "START OF
// MOPAC FILE", or a line starts with the key " MOPAC_VERSION=" or
// " AO_ATOMINDEX[" (keys an .out never writes at the start of a line).
//
// Otherwise the block after the last eigenvector title (a line whose trimmed
// text is EIGENVECTORS, ALPHA EIGENVECTORS or BETA EIGENVECTORS) decides: its
// first line with text begins "ROOT NO." in the classic layout and "Root No."
// in today's. The banner alone decides nothing, since a classic file may keep
// the preamble of a newer MOPAC. Only when there is no such block (a run
// without eigenvectors, a MOZYME run, a file cut short after the title) is the
// file MopacOut if it carries the banner of MOPAC 2016 or later ("MOPAC v22",
// "MOPAC2016"), so that its reader can say what is missing; else Classic.
InputLayout detectInputLayout(std::string_view text);

} // namespace orbiscribe
