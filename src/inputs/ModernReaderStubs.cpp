// Placeholder until the modern readers land.
#include "inputs/InputLayout.h"
#include "inputs/MopacAuxReader.h"
#include "inputs/MopacOutReader.h"

namespace orbiscribe {
// Takes every text for the classic layout without looking at it; the two readers below likewise
// ignore their input and return an error text.
InputLayout detectInputLayout(std::string_view) { return InputLayout::Classic; }
std::variant<MopacOrbitals, std::string> readMopacOut(std::string_view, const std::string&) { return std::string("not yet"); }
std::variant<MopacOrbitals, std::string> readMopacAux(std::string_view, const std::string&) { return std::string("not yet"); }
} // namespace orbiscribe
