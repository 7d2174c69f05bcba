#include "outputs/ElementRadii.h"

#include "orbital/AtomicNumbers.h"
#include "orbital/OrbitalModel.h"

#include <array>
#include <cmath>

namespace orbiscribe {

namespace {

// Covalent radii in Angstrom, hydrogen to curium by atomic number: B. Cordero
// et al., "Covalent radii revisited", Dalton Trans. 2008, 2832-2838, table 2
// (carbon sp3; manganese, iron and cobalt low spin). Molecular viewers draw
// their balls the same way, as a fixed fraction of an element's radius.
constexpr std::array<double, 96> covalentRadii{
    0.31, 0.28, 1.28, 0.96, 0.84, 0.76, 0.71, 0.66, 0.57, 0.58, // H  .. Ne
    1.66, 1.41, 1.21, 1.11, 1.07, 1.05, 1.02, 1.06, 2.03, 1.76, // Na .. Ca
    1.70, 1.60, 1.53, 1.39, 1.39, 1.32, 1.26, 1.24, 1.32, 1.22, // Sc .. Zn
    1.22, 1.20, 1.19, 1.20, 1.20, 1.16, 2.20, 1.95, 1.90, 1.75, // Ga .. Zr
    1.64, 1.54, 1.47, 1.46, 1.42, 1.39, 1.45, 1.44, 1.42, 1.39, // Nb .. Sn
    1.39, 1.38, 1.39, 1.40, 2.44, 2.15, 2.07, 2.04, 2.03, 2.01, // Sb .. Nd
    1.99, 1.98, 1.98, 1.96, 1.94, 1.92, 1.92, 1.89, 1.90, 1.87, // Pm .. Yb
    1.87, 1.75, 1.70, 1.62, 1.51, 1.44, 1.41, 1.36, 1.36, 1.32, // Lu .. Hg
    1.45, 1.46, 1.48, 1.40, 1.50, 1.50, 2.60, 2.21, 2.15, 2.06, // Tl .. Th
    2.00, 1.96, 1.90, 1.87, 1.80, 1.69,                         // Pa .. Cm
};

// An element beyond the table, or a symbol that names none: carbon's.
constexpr double fallbackRadius = 0.76;

} // namespace

double structureAtomRadius(std::string_view symbol)
{
    const int number = atomicNumber(symbol);
    const double covalent = number >= 1 && number <= static_cast<int>(covalentRadii.size())
                                ? covalentRadii[static_cast<std::size_t>(number - 1)]
                                : fallbackRadius;
    return 0.5 * covalent;
}

std::vector<std::pair<int, int>> structureBonds(const OrbitalModel& molecule, double scale)
{
    std::vector<std::pair<int, int>> bonds;
    std::vector<double> covalent;
    for (int atom = 0; atom < molecule.atomCount(); ++atom)
        covalent.push_back(2.0 * structureAtomRadius(molecule.symbolOf(atom)));
    for (int i = 0; i + 1 < molecule.atomCount(); ++i) {
        const OrbitalModel::Atom& a = molecule.atoms[static_cast<std::size_t>(i)];
        for (int j = i + 1; j < molecule.atomCount(); ++j) {
            const OrbitalModel::Atom& b = molecule.atoms[static_cast<std::size_t>(j)];
            const double dx = (double(b.x) - a.x) / scale;
            const double dy = (double(b.y) - a.y) / scale;
            const double dz = (double(b.z) - a.z) / scale;
            const double distance = std::sqrt(dx * dx + dy * dy + dz * dz);
            if (distance > 0.4 && distance <= covalent[std::size_t(i)] + covalent[std::size_t(j)] + 0.45)
                bonds.emplace_back(i, j);
        }
    }
    return bonds;
}

} // namespace orbiscribe
