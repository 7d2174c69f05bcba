#pragma once

#include <string>
#include <variant>

namespace orbiscribe {

// The threshold as typed in the viewer's field: a number above 0 and at most
// 10, with "." or "," as the decimal point (a comma-decimal user types
// "0,02"), or the reason it is refused, to show beside the field.
//
// 0 is refused: the surface |psi| = 0 is every point where the orbital
// vanishes, which is no lobe at all, and the command line takes "any number
// but 0" for the same reason. A negative number is refused too: the threshold
// is a magnitude, and both lobes (+t and -t) are drawn from it.
std::variant<double, std::string> readThresholdEntry(const std::string& text);

} // namespace orbiscribe
