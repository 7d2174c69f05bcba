#pragma once

#include <string_view>

namespace orbiscribe {

enum class InputLayout { Classic, MopacOut, MopacAux };

InputLayout detectInputLayout(std::string_view text);

} // namespace orbiscribe
