/*
 * Copies a classic molecule into the general orbital model, flattening each atom's element-table
 * values into the atom itself. Numbers are taken as they stand, so the result reflects any scaling
 * and cutoff applied beforehand, and later changes to the molecule do not reach it.
 */
#include "molecule/ClassicOrbitalModel.h"

#include "molecule/Molecule.h"

#include <algorithm>
#include <cstring>

namespace orbiscribe {

OrbitalModel toOrbitalModel(const Molecule& molecule)
{
    const BasisParameters& basis = molecule.basis;
    OrbitalModel model;
    const int entries = std::clamp<int>(basis.elementCount, 0, maxElements);
    for (int entry = 0; entry < entries; ++entry) {
        const auto& symbol = basis.elementSymbol[static_cast<std::size_t>(entry)];
        // The length is capped at the array size, so a symbol without a terminating zero is still
        // read within its three characters.
        model.elementSymbols.emplace_back(symbol.data(), strnlen(symbol.data(), symbol.size()));
    }
    const int atoms = std::clamp<int>(molecule.atomCount, 0, maxAtoms);
    model.atoms.reserve(static_cast<std::size_t>(atoms));
    for (int i = 0; i < atoms; ++i) {
        const auto k = static_cast<std::size_t>(i);
        const auto e = static_cast<std::size_t>(molecule.atomElement[k]);
        OrbitalModel::Atom atom;
        atom.x = molecule.atomX[k];
        atom.y = molecule.atomY[k];
        atom.z = molecule.atomZ[k];
        atom.element = molecule.atomElement[k];
        // One shell selects the s-only form and any other count the s and p form, the same split
        // valueAt makes.
        atom.kind = basis.shellCount[e] == 1 ? OrbitalModel::AtomKind::ClassicS : OrbitalModel::AtomKind::ClassicSP;
        atom.coefS = molecule.coefS[k];
        atom.coefPx = molecule.coefPx[k];
        atom.coefPy = molecule.coefPy[k];
        atom.coefPz = molecule.coefPz[k];
        atom.zetaS = basis.zetaS[e];
        atom.zetaP = basis.zetaP[e];
        atom.normS = basis.normS[e];
        atom.normP = basis.normP[e];
        model.atoms.push_back(atom);
    }
    model.gridScale = molecule.gridScale;
    model.cutoffSquared = molecule.cutoffSquared;
    return model;
}

} // namespace orbiscribe
