/*
 * Turns the parsed data of a file and one orbital number into a model to draw, in Angstrom, or
 * into a message that says why not. Atoms are converted first and in file order, so one index
 * serves both the file's atoms and the model's. A file with a volume then supplies its samples and
 * is done; otherwise the shells are regrouped by atom, with the orbital's coefficients folded into
 * them. Shells find their primitives and monomial weights through offsets into arrays that belong
 * to the whole model, so those arrays may only grow at the end.
 */
#include "inputs/GaussianOrbitalModel.h"

#include <algorithm>
#include <cmath>

namespace orbiscribe {

std::variant<OrbitalModel, std::string> buildGaussianModel(const GaussianOrbitals& file, const std::string& fileName,
                                                          int moNumber, Spin spin, bool everyShell)
{
    // set() answers with alpha for a file of one spin set, so a request for beta is turned down
    // before it can draw the wrong orbital.
    if (spin == Spin::Beta && !file.unrestricted)
        return noBetaSetMessage(file, fileName);
    OrbitalModel model;
    model.elementSymbols = {"H", "C", "N", "O"};
    for (const GaussianOrbitals::Atom& atom : file.atoms) {
        OrbitalModel::Atom modelAtom;
        modelAtom.kind = OrbitalModel::AtomKind::Gaussian;
        modelAtom.x = static_cast<float>(atom.x * gaussianBohrAngstrom);
        modelAtom.y = static_cast<float>(atom.y * gaussianBohrAngstrom);
        modelAtom.z = static_cast<float>(atom.z * gaussianBohrAngstrom);
        // A ghost keeps its basis but names no element: "Gh" is written with
        // charge 0 in cubes and drawn in the colour of an unknown element.
        const std::string symbol = atom.ghost ? std::string("Gh") : atom.symbol;
        // Inserting may move the table, so `known` takes the iterator that insert returns. The
        // first sulfur goes in at index 4, and later ones find it there.
        auto known = std::find(model.elementSymbols.begin(), model.elementSymbols.end(), symbol);
        if (known == model.elementSymbols.end())
            known = model.elementSymbols.insert(model.elementSymbols.end(), symbol);
        modelAtom.element = static_cast<std::int32_t>(known - model.elementSymbols.begin());
        model.atoms.push_back(modelAtom);
    }
    if (file.volume) {
        const GaussianOrbitals::Volume& volume = *file.volume;
        std::size_t index = 0;
        if (volume.orbitalNumbers.empty()) {
            if (moNumber != 1)
                return "Orbital " + std::to_string(moNumber) + ": " + fileName +
                       " holds one field without an orbital number; it is drawn as orbital 1.";
        } else {
            const auto at = std::find(volume.orbitalNumbers.begin(), volume.orbitalNumbers.end(), moNumber);
            if (at == volume.orbitalNumbers.end()) {
                std::string listed;
                for (std::size_t k = 0; k < volume.orbitalNumbers.size() && k < 20; ++k)
                    listed += (k == 0 ? "" : ", ") + std::to_string(volume.orbitalNumbers[k]);
                if (volume.orbitalNumbers.size() > 20)
                    listed += ", ...";
                return "Orbital " + std::to_string(moNumber) + " is not in " + fileName + ", which holds orbital" +
                       (volume.orbitalNumbers.size() == 1 ? " " : "s ") + listed + ".";
            }
            // The grid is picked by its place in the list, not by number: with orbitals 5 and 8
            // listed, orbital 8 is grid 1.
            index = static_cast<std::size_t>(at - volume.orbitalNumbers.begin());
        }
        model.sampled = volume.grids[index];
        model.updateGaussianReach();
        return model;
    }
    const GaussianOrbitals::OrbitalSet& set = file.set(spin);
    if (moNumber < 1 || moNumber > static_cast<int>(set.orbitals.size()))
        return "Orbital " + std::to_string(moNumber) + " is not in " + fileName + ": it holds orbitals 1 to " +
               std::to_string(set.orbitals.size()) + (file.unrestricted ? (spin == Spin::Beta ? " (beta)" : " (alpha)") : "") + ".";
    const std::vector<double>& c = set.orbitals[static_cast<std::size_t>(moNumber - 1)].coefficients;
    // Per atom, its shells in the file's order; the basis functions run through all shells.
    std::vector<std::vector<std::size_t>> atomShells(file.atoms.size());
    // The coefficients follow the file's shell order while the model wants shells by atom, so each
    // shell's first function is noted here. Spherical s, p and d shells start at 0, 1 and 4, with
    // 9 functions in all.
    std::vector<std::size_t> firstFunction(file.shells.size());
    std::size_t function = 0;
    for (std::size_t s = 0; s < file.shells.size(); ++s) {
        atomShells[static_cast<std::size_t>(file.shells[s].atom)].push_back(s);
        firstFunction[s] = function;
        const GaussianOrbitals::Shell& shell = file.shells[s];
        function += shell.spherical ? 2 * shell.angularMomentum + 1 : cartesianCount(shell.angularMomentum);
    }
    // Equal totals keep the reads of c[firstFunction[s] + f] below within bounds.
    if (function != c.size())
        return fileName + ": the orbital's coefficients do not match the basis functions.";
    const double a0 = gaussianBohrAngstrom;
    for (std::size_t a = 0; a < file.atoms.size(); ++a) {
        OrbitalModel::Atom& atom = model.atoms[a];
        atom.firstShell = static_cast<std::uint32_t>(model.gaussianShells.size());
        for (const std::size_t s : atomShells[a]) {
            const GaussianOrbitals::Shell& shell = file.shells[s];
            const int l = shell.angularMomentum;
            const auto functions = functionsAsRead(file, shell);
            // One weight per monomial replaces the shell's separate functions. Functions {1, 0}
            // and {0.5, 2} with coefficients 2 and 4 fold into {4, 8}.
            std::vector<double> monomials(static_cast<std::size_t>(cartesianCount(l)), 0.0);
            bool any = false;
            for (std::size_t f = 0; f < functions.size(); ++f) {
                const double coefficient = c[firstFunction[s] + f];
                if (coefficient == 0.0)
                    continue;
                any = true;
                for (std::size_t m = 0; m < monomials.size(); ++m)
                    monomials[m] += coefficient * functions[f][m];
            }
            // The skip comes before the norm is tested, so without everyShell a shell that cannot
            // be normalised stops only the orbitals that use it.
            if (!any && !everyShell)
                continue; // adds nothing to this orbital
            const bool withNorms = !file.primitiveNormsIncluded;
            const double norm =
                contractionNorm(l, shell.exponents.data(), shell.coefficients.data(), shell.exponents.size(), withNorms);
            // Written as a negated comparison so that a NaN is refused too.
            if (!(norm > 0.0) || !std::isfinite(norm))
                return fileName + ": a shell of atom " + std::to_string(a + 1) +
                       " cannot be normalised (its contraction coefficients cancel).";
            OrbitalModel::GaussianShell modelShell;
            modelShell.angularMomentum = l;
            modelShell.firstPrimitive = static_cast<std::uint32_t>(model.gaussianPrimitives.size());
            modelShell.primitiveCount = static_cast<std::uint32_t>(shell.exponents.size());
            modelShell.firstCoefficient = static_cast<std::uint32_t>(model.gaussianCoefficients.size());
            // Lengths in Angstrom: x_bohr = x / a0, so alpha / a0^2 and a factor a0^-l.
            const double lengthFactor = std::pow(a0, -l);
            // The norms are taken from the exponents in bohr, so the orbital's values stay in
            // atomic units and only the position is in Angstrom. An exponent of 1 per square bohr
            // becomes about 3.57 per square Angstrom.
            for (std::size_t k = 0; k < shell.exponents.size(); ++k) {
                OrbitalModel::GaussianPrimitive primitive;
                primitive.exponent = shell.exponents[k] / (a0 * a0);
                primitive.coefficient = shell.coefficients[k] * norm *
                                        (withNorms ? axialNorm(l, shell.exponents[k]) : 1.0) * lengthFactor;
                if (!std::isfinite(primitive.coefficient) || !std::isfinite(primitive.exponent))
                    return fileName + ": a shell of atom " + std::to_string(a + 1) + " has numbers out of range.";
                model.gaussianPrimitives.push_back(primitive);
            }
            model.gaussianCoefficients.insert(model.gaussianCoefficients.end(), monomials.begin(), monomials.end());
            model.gaussianShells.push_back(modelShell);
        }
        // Counted from what was appended, so skipped shells are left out and an atom without
        // shells gets 0.
        atom.shellCount = static_cast<std::uint32_t>(model.gaussianShells.size()) - atom.firstShell;
    }
    // Reaches for the scale of 1; setCutoff recomputes them for the scale in use.
    model.updateGaussianReach();
    return model;
}

} // namespace orbiscribe
