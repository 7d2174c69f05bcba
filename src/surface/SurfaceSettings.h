#pragma once

#include <cstdint>

namespace orbiscribe {

// The most lattice points a job may have unless the user raises the limit
// (--max-points): 2^36, a cube of 4096 points a side, that is 41 Angstrom at
// scale 100. A compact 200-atom molecule (about 20 Angstrom across, 23 with
// the margins) needs 1.2e10 points at scale 100 and stays well below it.
inline constexpr std::uint64_t defaultMaxLatticePoints = std::uint64_t{1} << 36;

// How the surface is extracted: the classic lattice walk, or the smooth
// indexed lobes.
enum class SurfaceStyle : std::int32_t { Classic, Smooth };

// How the surface (and the ball-and-stick geometry beside it) is computed
// from an orbital: the lattice, the threshold and the walk.
struct SurfaceSettings {
    float threshold = 0.05f;         // |psi| of the surface, bohr^-3/2
    float cutoff = 3.5f;             // Angstrom
    // Whether the user gave the cutoff. One given governs every output; else
    // only the classic walk takes it, and the smooth outputs leave an atom
    // out only where it adds nothing that counts (OrbitalModel::setCutoffFromReach).
    bool cutoffGiven = false;
    float bondLength = 1.6f;         // Angstrom
    std::int32_t scale = 4;          // grid units per Angstrom, 1 to 100
    std::int32_t level = 3;          // bisection steps per crossing edge, 1 to 100
    std::uint64_t maxLatticePoints = defaultMaxLatticePoints; // larger lattices are refused
    SurfaceStyle surfaceStyle = SurfaceStyle::Classic;
    // False when no --scale was given: a cube read in is then written out,
    // and its smooth surface drawn, on its own points, its values as read,
    // rather than resampled on this lattice (the scale then only sets the
    // grid unit the surface is given in).
    bool scaleChosen = true;
    // How the surface is computed; neither changes a byte of the scene.
    std::int32_t threads = 0;        // 0: one per core
    bool skipEmptyBlocks = true;     // pass over lattice tiles that cannot hold the surface
};

} // namespace orbiscribe
