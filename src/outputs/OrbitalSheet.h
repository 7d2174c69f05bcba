#pragma once

#include <optional>
#include <string>
#include <vector>

namespace orbiscribe {

// One picture of a run, as the sheet shows it.
struct SheetPicture {
    std::string path;   // a PNG file
    std::string label;  // "HOMO-1", "LUMO", or the number where no label applies
    int mo = 0;         // absolute orbital number
    std::optional<double> energy; // eV
    std::string spin;   // "alpha" or "beta" for a UHF run, else empty
    std::string symmetry; // the orbital's symmetry label as the file prints it, or empty
};

// The order on the sheet: highest energy first, as in an orbital diagram
// (pictures without an energy by orbital number, highest first, after them).
std::vector<SheetPicture> sheetOrder(std::vector<SheetPicture> pictures);

// Where each picture of sheetOrder stands on a grid of `columns` columns:
// as in an orbital diagram, energies rise upward and the HOMO (or SOMO)
// stands right under the LUMO. The unoccupied orbitals fill rows above the
// occupied ones, each block from its row next to the gap outward, left to
// right away from the gap: the LUMO at the left of the lowest unoccupied
// row, the HOMO at the left of the highest occupied row. Without those
// labels on every picture, row by row in sheetOrder.
struct SheetCell {
    int row = 0;
    int column = 0;
};
std::vector<SheetCell> sheetGrid(const std::vector<SheetPicture>& ordered, int columns);

// The caption under a picture: "LUMO  (MO 7)  3.512 eV", "MO 13" without a
// label, and "  beta" for the beta set of a UHF run.
std::string sheetCaption(const SheetPicture& picture);

// The height of the strip that captionPicture adds under a picture of the
// given size: what the render leaves free of the requested height.
int captionStripHeight(int width, int height);

// Writes to `path` the picture `rendered` with the caption centred in a
// strip `stripHeight` pixels high under it, on the picture's background
// (white or black; a transparent one stays transparent). Empty on success,
// else the message.
std::string captionPicture(const std::string& rendered, const std::string& path, const std::string& caption,
                           bool darkBackground, int stripHeight);

// Composes the pictures on one PNG page with Cairo: the title on top, then a
// grid (as near square as the count allows, wider than tall) laid out by
// sheetGrid, each picture captioned once: under it by the sheet, unless
// `picturesCaptioned` (each picture has its caption strip already). Written
// to a temporary file beside `path` and renamed onto it. Empty on success,
// else the message.
std::string composeOrbitalSheet(const std::string& path, const std::string& title,
                                const std::vector<SheetPicture>& pictures, bool picturesCaptioned = false);

} // namespace orbiscribe
