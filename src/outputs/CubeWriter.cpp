#include "outputs/CubeWriter.h"

#include "orbital/AtomicNumbers.h"
#include "orbital/OrbitalModel.h"
#include "orbital/SlaterNormalisation.h"

#include <charconv>
#include <cstring>
#include <vector>

namespace orbiscribe {

namespace {

constexpr int valuesPerLine = 6;
constexpr std::size_t valueWidth = 13;

// "%13.5E" of the C locale, into `text` (at least valueWidth characters
// long); returns the characters written.
std::size_t formatValue(float value, char* text)
{
    char digits[32];
    const auto end = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::scientific, 5).ptr;
    const auto length = static_cast<std::size_t>(end - digits);
    for (char* c = digits; c != end; ++c) {
        if (*c == 'e')
            *c = 'E';
    }
    const std::size_t padding = length < valueWidth ? valueWidth - length : 0;
    std::memset(text, ' ', padding);
    std::memcpy(text + padding, digits, length);
    return padding + length;
}

// "%12.6f" of the C locale.
std::string fixedText(double value)
{
    char digits[64];
    const auto end = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, 6).ptr;
    std::string text(digits, end);
    if (text.size() < 12)
        text.insert(0, 12 - text.size(), ' ');
    return text;
}

// "%5d".
std::string countText(long long value)
{
    std::string text = std::to_string(value);
    if (text.size() < 5)
        text.insert(0, 5 - text.size(), ' ');
    return text;
}

std::string oneLine(std::string text)
{
    for (char& c : text) {
        if (c == '\n' || c == '\r' || c == '\0')
            c = ' ';
    }
    return text;
}

} // namespace

std::string cubeValueText(float value)
{
    char text[64];
    return std::string(text, formatValue(value, text));
}

void writeCube(std::ostream& out, const OrbitalModel& molecule, const GridBounds& bounds, std::int32_t scale,
               const OrbitalDescription& description, const ProgressCallback& progress)
{
    // One grid unit in bohr.
    const double step = 1.0 / (static_cast<double>(scale) * static_cast<double>(bohrRadiusAngstrom));
    const long long counts[3] = {static_cast<long long>(bounds.xHigh) - bounds.xLow + 1,
                                 static_cast<long long>(bounds.yHigh) - bounds.yLow + 1,
                                 static_cast<long long>(bounds.zHigh) - bounds.zLow + 1};

    out << "Orbiscribe: " << describeInOneLine(description) << '\n';
    out << oneLine("psi in bohr^-3/2 on a lattice of " + std::to_string(scale) +
                   " points per Angstrom; lengths in bohr, outer loop x, inner loop z")
        << '\n';
    out << countText(-static_cast<long long>(molecule.atomCount())) << fixedText(bounds.xLow * step)
        << fixedText(bounds.yLow * step) << fixedText(bounds.zLow * step) << countText(1) << '\n';
    for (int axis = 0; axis < 3; ++axis) {
        out << countText(counts[axis]);
        for (int k = 0; k < 3; ++k)
            out << fixedText(k == axis ? step : 0.0);
        out << '\n';
    }
    for (int atom = 0; atom < molecule.atomCount(); ++atom) {
        const OrbitalModel::Atom& a = molecule.atoms[static_cast<std::size_t>(atom)];
        const int number = atomicNumber(molecule.symbolOf(atom));
        out << countText(number) << fixedText(number) << fixedText(a.x * step) << fixedText(a.y * step)
            << fixedText(a.z * step) << '\n';
    }
    out << countText(1) << countText(description.moNumber) << '\n';

    // One z row of text: every value with its separator or line end.
    const auto rowLength = static_cast<std::size_t>(counts[2]);
    std::vector<char> row(rowLength * (valueWidth + 8) + 2);
    for (long long i = 0; i < counts[0]; ++i) {
        const auto x = static_cast<float>(bounds.xLow + i);
        for (long long j = 0; j < counts[1]; ++j) {
            const auto y = static_cast<float>(bounds.yLow + j);
            std::size_t used = 0;
            for (std::size_t k = 0; k < rowLength; ++k) {
                const auto z = static_cast<float>(bounds.zLow + static_cast<long long>(k));
                used += formatValue(molecule.valueAt(x, y, z), row.data() + used);
                if ((k + 1) % valuesPerLine == 0 || k + 1 == rowLength)
                    row[used++] = '\n';
            }
            out.write(row.data(), static_cast<std::streamsize>(used));
        }
        progress(static_cast<int>(i * 100 / counts[0]));
    }
}

} // namespace orbiscribe
