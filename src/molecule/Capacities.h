#pragma once

namespace orbiscribe {

// Fixed capacities of the molecule model: arrays are sized once for these.
inline constexpr int maxAtoms = 200;
inline constexpr int maxElements = 10;

} // namespace orbiscribe
