#pragma once

#include "surface/GridBounds.h"
#include "surface/LobeMesh.h"

#include <cstdint>
#include <vector>

namespace orbiscribe {

class OrbitalModel;

// The orbital's values as a page carries them, so that the page can draw the
// lobes again at another threshold: one byte a lattice point, on the
// lattice the lobes were drawn on (integer grid units), in a box that holds
// every point where |psi| reaches the lowest threshold the page offers.
//
// A byte is the value's sign (0x80 when negative) and a magnitude step m
// from 0 to 127 on a logarithmic scale between `low` and `high`:
// m = 1 + floor(127 * ln(|psi| / low) / ln(high / low)), 0 below `low` and
// at most 127. The page reads a step back as the middle of its interval,
// low * (high / low)^((m - 0.5) / 127). A logarithmic scale keeps the same
// relative precision (under 1.6% for a ratio of 64) at every threshold the
// page offers, where the lobes' places depend on ln |psi|.
struct WebPageLattice {
    GridBounds bounds; // points from xLow to xHigh, and likewise y and z
    double low = 0.0;
    double high = 0.0;
    std::vector<std::uint8_t> codes; // x outermost, z innermost
};

std::uint8_t webPageLatticeCode(double value, double low, double high);
double webPageLatticeValue(std::uint8_t code, double low, double high);

// The values around `surface` (grid units; the atoms' box where it has no
// triangles), in a box grown until |psi| <
// holdLevel on its faces or until it holds maxPoints points, coded between
// low and high. Empty codes when even the lobes' own box would exceed
// maxPoints.
WebPageLattice sampleWebPageLattice(const OrbitalModel& molecule, const OrbitalSurface& surface, double holdLevel,
                                    double low, double high, std::uint64_t maxPoints);

// `bytes` compressed by deflate in the zlib format (RFC 1950), which a
// browser unpacks with DecompressionStream("deflate").
std::vector<std::uint8_t> zlibCompressed(const std::vector<std::uint8_t>& bytes);

} // namespace orbiscribe
