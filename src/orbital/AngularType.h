#pragma once

#include <cstdint>

namespace orbiscribe {

// The real angular functions of the valence shells, in MOPAC's order within
// an atom: s, then px, py, pz, then the five d functions d(x2-y2), d(xz),
// d(z2), d(yz), d(xy).
enum class AngularType : std::uint8_t { S, Px, Py, Pz, Dx2y2, Dxz, Dz2, Dyz, Dxy };

inline constexpr int angularMomentum(AngularType type)
{
    return type == AngularType::S ? 0 : type <= AngularType::Pz ? 1 : 2;
}

} // namespace orbiscribe
