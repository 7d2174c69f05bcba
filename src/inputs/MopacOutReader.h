#pragma once

#include "inputs/MopacOrbitals.h"

#include <string>
#include <string_view>
#include <variant>

namespace orbiscribe {

std::variant<MopacOrbitals, std::string> readMopacOut(std::string_view text, const std::string& fileName);

} // namespace orbiscribe
