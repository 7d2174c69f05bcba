// Placeholder until the generated tables land: PM3 for H, C, N, O only.
#include "orbital/ExponentTable.h"
#include <string>
namespace orbiscribe {
// Each shell is given as principal quantum number, then exponent per bohr, in the order s, p, d.
// Hydrogen has an s shell only, and no element here has d. Another method or element yields
// nothing.
std::optional<ElementExponents> builtInExponents(std::string_view method, std::string_view element)
{
    if (method != "PM3") return std::nullopt;
    if (element == "H") return ElementExponents{ShellExponent{1, 0.967807}, std::nullopt, std::nullopt};
    if (element == "C") return ElementExponents{ShellExponent{2, 1.565085}, ShellExponent{2, 1.842345}, std::nullopt};
    if (element == "N") return ElementExponents{ShellExponent{2, 2.028094}, ShellExponent{2, 2.313728}, std::nullopt};
    if (element == "O") return ElementExponents{ShellExponent{2, 3.796544}, ShellExponent{2, 2.389402}, std::nullopt};
    return std::nullopt;
}
// Must name the same method as the lookup above, so that a known method has entries.
bool isBuiltInMethod(std::string_view method) { return method == "PM3"; }
} // namespace orbiscribe
