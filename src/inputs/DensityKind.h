#pragma once

#include <optional>
#include <string_view>

namespace orbiscribe {

// What is drawn: one orbital, or a density of the occupied orbitals.
enum class DensityKind { None, Total, Spin, Alpha, Beta };

// "total", "spin", "alpha" or "beta"; nothing for any other word.
inline std::optional<DensityKind> parseDensityKind(std::string_view word)
{
    if (word == "total")
        return DensityKind::Total;
    if (word == "spin")
        return DensityKind::Spin;
    if (word == "alpha")
        return DensityKind::Alpha;
    if (word == "beta")
        return DensityKind::Beta;
    return std::nullopt;
}

// "total density", "spin density", ...; empty for an orbital.
inline const char* densityName(DensityKind kind)
{
    switch (kind) {
    case DensityKind::Total:
        return "total density";
    case DensityKind::Spin:
        return "spin density";
    case DensityKind::Alpha:
        return "alpha density";
    case DensityKind::Beta:
        return "beta density";
    case DensityKind::None:
        break;
    }
    return "";
}

// The surface's level when none is chosen, e/bohr^3. A total (or one spin's)
// density at 0.002 e/bohr^3 gives the molecule's outline, close to its van
// der Waals surface, the envelope chemists draw and map potentials onto; a
// spin density is a small difference of two densities, whose lobes show at
// 0.005 e/bohr^3 on the atoms that carry the unpaired electron.
inline float defaultDensityThreshold(DensityKind kind)
{
    return kind == DensityKind::Spin ? 0.005f : 0.002f;
}

} // namespace orbiscribe
