#pragma once

#include <array>
#include <string_view>

namespace orbiscribe {

// The CPK colour of an element as red, green, blue from 0 to 1: Jmol's
// element colours (its "Jmol" colour scheme) for hydrogen to meitnerium.
// A symbol is matched without regard to case ("CL", "cl" and "Cl" alike);
// anything else (a dummy atom, a translation vector) gets a grey-pink.
std::array<float, 3> cpkColour(std::string_view symbol);

} // namespace orbiscribe
