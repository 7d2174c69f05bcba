#pragma once

namespace orbiscribe {

// The spin set of an unrestricted (UHF) run to draw from.
enum class Spin { Alpha, Beta };

} // namespace orbiscribe
