#pragma once

#include "inputs/GaussianOrbitals.h"

#include <string>
#include <string_view>
#include <variant>

namespace orbiscribe {

// Reads an AIM extended wavefunction file (.wfx): sections between tags
// such as <Number of Nuclei> and </Number of Nuclei>. Read are <Title>,
// <Nuclear Names>, <Atomic Numbers>, <Nuclear Charges> (0: a ghost),
// <Nuclear Cartesian Coordinates> (bohr), <Number of Primitives>,
// <Primitive Centers>, <Primitive Types> (AimWavefunction.h),
// <Primitive Exponents>, <Molecular Orbital Occupation Numbers>,
// <Molecular Orbital Energies>, <Molecular Orbital Spin Types> ("Alpha",
// "Beta", "Alpha and Beta": an unrestricted run's two sets) and
// <Molecular Orbital Primitive Coefficients> (per orbital <MO Number> n
// </MO Number> and its coefficients). Other sections are passed over. On
// failure the result names the file, the line and what was expected there.
std::variant<GaussianOrbitals, std::string> readWfx(std::string_view text, const std::string& fileName);

// Whether the text is a .wfx file: its first line with text is a tag and a
// <Number of Primitives> section follows.
bool looksLikeWfx(std::string_view text);

} // namespace orbiscribe
