#pragma once

#include "conversion/PictureSettings.h"
#include "inputs/Spin.h"

#include <cstdint>
#include <string>

namespace orbiscribe {

// The most lattice points a job may have unless the user raises the limit
// (--max-points): 2^36, a cube of 4096 points a side, that is 41 Angstrom at
// scale 100. A compact 200-atom molecule (about 20 Angstrom across, 23 with
// the margins) needs 1.2e10 points at scale 100 and stays well below it.
inline constexpr std::uint64_t defaultMaxLatticePoints = std::uint64_t{1} << 36;

// The classic scenes keep their numbers; the others follow.
enum class OutputKind : std::int32_t { PovRay = 0, LScript = 1, Png, Gltf, Obj, Ply, Cube };

// How the surface is extracted: the classic lattice walk, or the smooth
// indexed lobes.
enum class SurfaceStyle : std::int32_t { Classic, Smooth };

// A colour as red, green and blue from 0 to 1.
struct RgbColour {
    float red = 0.0f;
    float green = 0.0f;
    float blue = 0.0f;

    friend bool operator==(const RgbColour&, const RgbColour&) = default;
};

// The settings of the window and of one conversion. The window owns one for
// its whole life; the command line fills one from its arguments.
struct ConversionSettings {
    std::string outputFileName;      // ends in ".pov" or ".ls" once chosen
    float threshold = 0.05f;         // |psi| of the surface, bohr^-3/2
    float cutoff = 3.5f;             // Angstrom
    float bondLength = 1.6f;         // Angstrom
    std::int32_t scale = 4;          // grid units per Angstrom, 1 to 100
    std::int32_t level = 3;          // bisection steps per crossing edge, 1 to 100
    std::int32_t moNumber = 1;       // orbital to draw, from 1
    Spin spin = Spin::Alpha;         // the set of a UHF run
    OutputKind outputKind = OutputKind::LScript;
    bool inputChosen = false;
    bool outputChosen = false;
    bool showStructure = false;
    std::uint64_t maxLatticePoints = defaultMaxLatticePoints; // larger lattices are refused
    SurfaceStyle surfaceStyle = SurfaceStyle::Classic;
    RgbColour positiveColour{1.0f, 0.0f, 0.0f}; // the lobes of the mesh formats
    RgbColour negativeColour{0.0f, 0.0f, 1.0f};
    float opacity = 1.0f;                      // 0 to 1; below 1 the lobes are blended
    // How the surface is computed; neither changes a byte of the scene.
    std::int32_t threads = 0;        // 0: one per core
    bool skipEmptyBlocks = true;     // pass over lattice tiles that cannot hold the surface
    PictureSettings picture;                   // .png and the framed scene
};

} // namespace orbiscribe
