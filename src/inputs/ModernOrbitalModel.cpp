/*
 * Builds the drawable model of one orbital from a parsed MOPAC file, or returns an error text. The
 * request is checked first (spin set, then orbital number), then the file's basis functions are
 * sorted into a table by atom and angular type. Each atom then gets an exponent for every shell it
 * has and becomes either a classic atom, with its coefficients in the atom itself, or a general
 * one that points into the model's shared shell and coefficient lists. An error on any atom drops
 * the whole model; odd exponents are gathered on the way and reported once at the end.
 */
#include "inputs/ModernOrbitalModel.h"

#include "molecule/BasisParameters.h"
#include "molecule/WarningSink.h"
#include "orbital/ExponentTable.h"
#include "orbital/SlaterNormalisation.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <optional>

namespace orbiscribe {

namespace {

// The number of decimals a value was printed with, as far as it shows: the
// fewest that reproduce it.
int printedDecimals(double value)
{
    // The value is scaled by ten until it is a whole number: 1.57 goes to 15.7 and 157, so the
    // answer is 2. The tolerance grows with the scaled value because repeated multiplication
    // leaves rounding errors. Trailing zeros do not show: 1.50 counts as one decimal.
    double scaled = std::fabs(value);
    for (int decimals = 0; decimals < 12; ++decimals, scaled *= 10.0)
        if (std::fabs(scaled - std::nearbyint(scaled)) <= 1e-6 * std::max(1.0, scaled))
            return decimals;
    // No shorter form reproduced the value, so it counts as printed to twelve decimals.
    return 12;
}

// Whether the table's exponent, printed with the file's decimals, is the file's.
bool agreesWithPrintedDigits(double table, double printed)
{
    // For a printed 1.5732 the unit is 0.0001: a table value of 1.57321 rounds to 1.5732 and
    // agrees, 1.5738 does not. The hundredth of a unit allowed below absorbs floating-point noise,
    // not a different last digit.
    const double unit = std::pow(10.0, -printedDecimals(printed));
    return std::fabs(std::nearbyint(table / unit) * unit - printed) <= 0.01 * unit;
}

// The basis functions of one atom by angular type: index into the file's
// basis list, or -1.
using AtomFunctions = std::array<int, 9>;

// Picks the message for an orbital the set does not hold. A number outside the file's own count
// comes first and gets no advice to rerun, since printing more orbitals would not add it.
std::string orbitalWindowError(const MopacOrbitals& file, const std::string& fileName, int moNumber,
                               const MopacOrbitals::OrbitalSet& set)
{
    const std::string rerun = file.layout == MopacOrbitals::Layout::Aux ? "rerun MOPAC with AUX(MOS=99999)"
                                                                        : "rerun MOPAC with VECTORS ALLVEC";
    if (moNumber < 1 || moNumber > file.orbitalCount)
        return "orbital " + std::to_string(moNumber) + " is not in " + fileName + ", which has orbitals 1 to " +
               std::to_string(file.orbitalCount);
    // An empty set is one whose last orbital lies before its first. It must be caught here, or the
    // message below would print a reversed range.
    if (set.lastOrbital < set.firstOrbital)
        return "no orbital is printed in " + fileName + "; " + rerun;
    return "orbital " + std::to_string(moNumber) + " is not in " + fileName + ", which prints orbitals " +
           std::to_string(set.firstOrbital) + " to " + std::to_string(set.lastOrbital) + "; " + rerun;
}

// The exponent settled on for one shell, from the table or from the file.
struct ShellSource {
    int principalQuantumNumber = 0;
    double zetaPerBohr = 0.0;
    // Stays false for a table exponent, which exempts it from the plausibility check.
    bool fromFile = false;
};

// Indexed by angular momentum, 0 to 2, like the shell arrays below.
constexpr const char* shellNames[] = {"s", "p", "d"};

// Six (or `digits`) significant digits, locale-free.
std::string exponentText(double value, int digits = 6)
{
    // to_chars writes no terminating zero, so the string's end is taken from the returned pointer.
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::general, digits);
    return std::string(text, result.ptr);
}

// The exponents a file may bring without a warning, per bohr. The built-in
// tables span every method and element MOPAC parametrises (0.43 to 7.0 per
// bohr); a factor of two either side leaves room for parameters of the
// user's own (MOPAC's EXTERNAL=) and still catches a damaged number. One
// outside makes a function far too diffuse or too tight for any molecule.
struct PlausibleExponents {
    double smallest = 0.0;
    double largest = 0.0;
};

// The range is worked out on the first call and kept, so asking for it again costs nothing.
const PlausibleExponents& plausibleExponents()
{
    // A table from 0.43 to 7.0 per bohr gives a range from 0.215 to 14.0.
    static const PlausibleExponents range = [] {
        const ExponentRange table = builtInExponentRange();
        return PlausibleExponents{table.smallest / 2.0, table.largest * 2.0};
    }();
    return range;
}

// The first exponent a file brings outside the plausible range, and how many.
struct ExponentWarning {
    // Describes the first offender in words; later ones are merely counted, so a damaged file
    // brings one warning and not one per atom.
    std::string first;
    int count = 0;
};

} // namespace

std::variant<OrbitalModel, std::string> buildOrbitalModel(const MopacOrbitals& file, const std::string& fileName,
                                                         int moNumber, Spin spin,
                                                         const BasisParameters* parameters, WarningSink* warnings)
{
    // Refused rather than answered with the alpha set, which would pass off another orbital as the
    // one asked for.
    if (spin == Spin::Beta && !file.unrestricted)
        return "--spin beta: " + fileName + " has no separate spin sets (it is not a UHF run)";
    const MopacOrbitals::OrbitalSet& set = spin == Spin::Beta ? file.beta : file.alpha;
    // Everything below reads coefficients by this number, so it has to lie within the set before
    // any atom is handled.
    if (!set.holds(moNumber))
        return orbitalWindowError(file, fileName, moNumber, set);
    const int basisSize = static_cast<int>(file.basis.size());

    OrbitalModel model;
    // Gives the symbol's place in the element table and appends it when new. Symbols are not
    // removed or reordered, so an index stored in an atom stays valid.
    auto elementIndex = [&model](const std::string& symbol) {
        const auto found = std::find(model.elementSymbols.begin(), model.elementSymbols.end(), symbol);
        if (found != model.elementSymbols.end())
            return static_cast<int>(found - model.elementSymbols.begin());
        model.elementSymbols.push_back(symbol);
        return static_cast<int>(model.elementSymbols.size()) - 1;
    };
    // The symbols are copied in the parameter table's order, so an entry found there later serves
    // directly as the atom's element index.
    if (parameters) {
        for (int entry = 0; entry < parameters->elementCount; ++entry)
            model.elementSymbols.emplace_back(parameters->elementSymbol[static_cast<std::size_t>(entry)].data());
    } else {
        // These four hold indices 0 to 3 whatever the molecule contains: oxygen is 3 even in a
        // file without carbon. The next new element becomes 4.
        model.elementSymbols = {"H", "C", "N", "O"};
    }

    // -1 marks a function the atom lacks; 0 cannot, as it is the index of the first basis
    // function.
    std::vector<AtomFunctions> functions(file.atoms.size());
    for (AtomFunctions& f : functions)
        f.fill(-1);
    for (int ao = 0; ao < basisSize; ++ao) {
        const MopacOrbitals::BasisFunction& function = file.basis[static_cast<std::size_t>(ao)];
        // Checked before the index is used below. The message adds one because users count atoms
        // from 1.
        if (function.atom < 0 || static_cast<std::size_t>(function.atom) >= file.atoms.size())
            return fileName + ": a basis function names atom " + std::to_string(function.atom + 1) +
                   ", which the file does not have";
        int& slot = functions[static_cast<std::size_t>(function.atom)][static_cast<std::size_t>(function.type)];
        // A second function in the same slot would overwrite the first, and its coefficient would
        // be lost silently.
        if (slot >= 0)
            return fileName + ": atom " + std::to_string(function.atom + 1) + " has the same basis function twice";
        slot = ao;
    }

    const std::string method = file.method.empty() ? std::string("an unnamed method") : file.method;
    ExponentWarning exponentWarning;
    for (std::size_t i = 0; i < file.atoms.size(); ++i) {
        const MopacOrbitals::Atom& source = file.atoms[i];
        const AtomFunctions& f = functions[i];
        const auto has = [&f](AngularType type) { return f[static_cast<std::size_t>(type)] >= 0; };
        // A function the atom lacks counts as 0, so a shell with some of its functions missing can
        // still be filled completely.
        const auto coefficient = [&](AngularType type) {
            const int ao = f[static_cast<std::size_t>(type)];
            return ao < 0 ? 0.0f : static_cast<float>(set.coefficient(moNumber, ao, basisSize));
        };
        // One p function is enough to make the shell present; the same holds for d below.
        const bool hasP = has(AngularType::Px) || has(AngularType::Py) || has(AngularType::Pz);
        bool hasD = false;
        for (AngularType type : {AngularType::Dx2y2, AngularType::Dxz, AngularType::Dz2, AngularType::Dyz, AngularType::Dxy})
            hasD = hasD || has(type);

        OrbitalModel::Atom atom;
        atom.x = static_cast<float>(source.x);
        atom.y = static_cast<float>(source.y);
        atom.z = static_cast<float>(source.z);

        // The exponents of the atom's shells: s, p, d.
        std::array<std::optional<ShellSource>, 3> shellSources;
        if (parameters) {
            const int entry = parameters->findElement(source.symbol);
            if (entry < 0)
                return "The parameter file has no entry for " + source.symbol + " (atom " + std::to_string(i + 1) +
                       " of " + fileName + ")";
            atom.element = entry;
            const auto e = static_cast<std::size_t>(entry);
            // Functions the table has no shell for cannot be drawn and are refused. The reverse
            // passes: an s-only atom on a two-shell entry gets p coefficients of 0.
            if (hasD || (parameters->shellCount[e] == 1 && hasP))
                return "The parameter file gives " + source.symbol + " fewer shells than " + fileName +
                       " has on it (a parameter file holds s and p shells only)";
            // The table holds the classic model's numbers already: take them as they are.
            atom.zetaS = parameters->zetaS[e];
            atom.zetaP = parameters->zetaP[e];
            atom.normS = parameters->normS[e];
            atom.normP = parameters->normP[e];
            atom.kind = parameters->shellCount[e] == 1 ? OrbitalModel::AtomKind::ClassicS
                                                       : OrbitalModel::AtomKind::ClassicSP;
            // For a one-shell entry the three p coefficients are 0, since the check above has
            // refused any atom that has p functions there.
            atom.coefS = coefficient(AngularType::S);
            atom.coefPx = coefficient(AngularType::Px);
            atom.coefPy = coefficient(AngularType::Py);
            atom.coefPz = coefficient(AngularType::Pz);
            model.atoms.push_back(atom);
            continue;
        }

        atom.element = elementIndex(source.symbol);
        // Empty when the tables lack this method or element. All three table shells are then empty
        // too, and the file has to supply the exponents.
        const std::optional<ElementExponents> table = builtInExponents(file.method, source.symbol);
        const std::array<std::optional<ShellExponent>, 3> tableShells =
            table ? std::array<std::optional<ShellExponent>, 3>{table->s, table->p, table->d}
                  : std::array<std::optional<ShellExponent>, 3>{};
        // Loops below start at these types and step through the following values, so AngularType
        // must keep the functions of a shell next to each other.
        const std::array<AngularType, 3> firstOfShell = {AngularType::S, AngularType::Px, AngularType::Dx2y2};
        const std::array<bool, 3> present = {has(AngularType::S), hasP, hasD};
        // Shells the atom does not have need no exponent, so a missing d entry does not stop an
        // atom with s and p functions.
        for (std::size_t l = 0; l < 3; ++l) {
            if (!present[l])
                continue;
            // The file's own exponent, where it gives one (.aux).
            std::optional<ShellSource> fromFile;
            for (int t = static_cast<int>(firstOfShell[l]); t < 9 && angularMomentum(static_cast<AngularType>(t)) == static_cast<int>(l); ++t) {
                const int ao = f[static_cast<std::size_t>(t)];
                // An exponent or quantum number that is not positive counts as not given. The
                // first function of the shell that has both speaks for the whole shell.
                if (ao >= 0 && file.basis[static_cast<std::size_t>(ao)].zetaPerBohr > 0.0 &&
                    file.basis[static_cast<std::size_t>(ao)].principalQuantumNumber > 0) {
                    fromFile = ShellSource{file.basis[static_cast<std::size_t>(ao)].principalQuantumNumber,
                                           file.basis[static_cast<std::size_t>(ao)].zetaPerBohr, true};
                    break;
                }
            }
            const std::optional<ShellExponent>& fromTable = tableShells[l];
            // The table wins when the file gives nothing, or when the quantum number is the same
            // and the exponent agrees to the printed digits. Any other exponent from the file
            // overrides the table, as with the user's own parameters.
            if (fromTable && (!fromFile || (fromFile->principalQuantumNumber == fromTable->principalQuantumNumber &&
                                            agreesWithPrintedDigits(fromTable->zetaPerBohr, fromFile->zetaPerBohr))))
                shellSources[l] = ShellSource{fromTable->principalQuantumNumber, fromTable->zetaPerBohr};
            else if (fromFile)
                shellSources[l] = fromFile;
            else {
                return "No Slater exponent for the " + std::string(shellNames[l]) + " shell of " + source.symbol +
                       " under " + method + " (" + fileName + "); give them with --parameters";
            }
        }

        const PlausibleExponents& plausible = plausibleExponents();
        for (std::size_t l = 0; l < 3; ++l) {
            const std::optional<ShellSource>& shell = shellSources[l];
            // Table exponents are passed over, and the two bounds themselves are still plausible.
            if (!shell || !shell->fromFile ||
                (shell->zetaPerBohr >= plausible.smallest && shell->zetaPerBohr <= plausible.largest))
                continue;
            if (exponentWarning.count++ == 0)
                exponentWarning.first = "the " + std::string(shellNames[l]) + " exponent " +
                                        exponentText(shell->zetaPerBohr) + " per bohr of atom " +
                                        std::to_string(i + 1) + " (" + source.symbol + ")";
        }
        // A function whose factors are no finite float would make every
        // value near the atom infinite or NaN.
        const auto unusable = [&](std::size_t l) {
            // Reads the shell's exponent unchecked, so it may be called only for a shell that has
            // one.
            return fileName + ": the " + shellNames[l] + " exponent " + exponentText(shellSources[l]->zetaPerBohr) +
                   " per bohr of atom " + std::to_string(i + 1) + " (" + source.symbol +
                   ") is too large to evaluate the orbital with";
        };

        // The classic shells keep the classic model's numbers and evaluation.
        const auto classicShell = [&](std::size_t l, int n) {
            return shellSources[l] && shellSources[l]->principalQuantumNumber == n;
        };
        // Takes an atom whose one shell is 1s, such as hydrogen. A lone 2s shell does not qualify
        // and becomes a general atom.
        if (!hasD && !hasP && classicShell(0, 1)) {
            // The exponent passes through float before the norm is computed; using the double
            // directly could change the last digits of the classic result.
            const double zeta = static_cast<float>(shellSources[0]->zetaPerBohr);
            atom.kind = OrbitalModel::AtomKind::ClassicS;
            atom.normS = classicNorm1s(zeta);
            atom.zetaS = classicZetaPerAngstrom(zeta);
            if (!std::isfinite(atom.normS) || !std::isfinite(atom.zetaS))
                return unusable(0);
            atom.coefS = coefficient(AngularType::S);
            model.atoms.push_back(atom);
            continue;
        }
        // Both shells must be there with quantum number 2, as on carbon. A 3s and 3p pair, or a 2p
        // shell without its 2s, goes on to the general form.
        if (!hasD && hasP && classicShell(0, 2) && classicShell(1, 2)) {
            const double zetaS = static_cast<float>(shellSources[0]->zetaPerBohr);
            const double zetaP = static_cast<float>(shellSources[1]->zetaPerBohr);
            atom.kind = OrbitalModel::AtomKind::ClassicSP;
            atom.normS = classicNorm2sPerAngstrom(zetaS);
            atom.normP = classicNorm2pPerAngstrom(zetaP);
            atom.zetaS = classicZetaPerAngstrom(zetaS);
            atom.zetaP = classicZetaPerAngstrom(zetaP);
            // The shells are tested one at a time so that the message can name the one at fault.
            if (!std::isfinite(atom.normS) || !std::isfinite(atom.zetaS))
                return unusable(0);
            if (!std::isfinite(atom.normP) || !std::isfinite(atom.zetaP))
                return unusable(1);
            atom.coefS = coefficient(AngularType::S);
            atom.coefPx = coefficient(AngularType::Px);
            atom.coefPy = coefficient(AngularType::Py);
            atom.coefPz = coefficient(AngularType::Pz);
            model.atoms.push_back(atom);
            continue;
        }
        // Takes what the classic forms cannot hold: d shells, other quantum numbers, incomplete
        // sets. An atom without basis functions also ends here and adds no shells.
        atom.kind = OrbitalModel::AtomKind::General;
        // The atom's shells are appended in one run from this index, so this and the shell count
        // are enough to find them. Nothing else may be added to the list in between.
        atom.firstShell = static_cast<std::uint32_t>(model.shells.size());
        for (std::size_t l = 0; l < 3; ++l) {
            if (!present[l])
                continue;
            // Every present shell was given an exponent above or the function has returned, so
            // this is not empty.
            const ShellSource& shell = *shellSources[l];
            OrbitalModel::Shell modelShell;
            modelShell.principalQuantumNumber = shell.principalQuantumNumber;
            modelShell.angularMomentum = static_cast<std::int32_t>(l);
            // A shell needs a quantum number of at least its angular momentum plus one: a d shell
            // starts at 3, so 2 is refused. The upper limit is 7.
            if (shell.principalQuantumNumber < static_cast<int>(l) + 1 || shell.principalQuantumNumber > 7)
                return fileName + ": principal quantum number " + std::to_string(shell.principalQuantumNumber) +
                       " cannot hold the shell of atom " + std::to_string(i + 1);
            const double a0 = bohrRadiusAngstrom;
            // One bohr is about 0.529 Angstrom, so 1.0 per bohr becomes about 1.89 per Angstrom.
            modelShell.zeta = static_cast<float>(shell.zetaPerBohr / a0);
            // The radial power r^(n-1) is taken with r in Angstrom, so the norm carries the
            // matching power of the bohr radius: its square for n = 3, nothing for n = 1.
            modelShell.norm = generalSlaterNorm(shell.principalQuantumNumber, static_cast<int>(l), shell.zetaPerBohr) /
                              std::pow(a0, shell.principalQuantumNumber - 1);
            if (!std::isfinite(modelShell.zeta) || !std::isfinite(static_cast<float>(modelShell.norm)))
                return unusable(l);
            modelShell.firstCoefficient = static_cast<std::uint32_t>(model.coefficients.size());
            // One, three or five coefficients for s, p and d. Missing functions are stored as 0
            // rather than skipped, or the later ones would shift to the wrong function.
            const int count = 2 * static_cast<int>(l) + 1;
            for (int k = 0; k < count; ++k)
                model.coefficients.push_back(coefficient(static_cast<AngularType>(static_cast<int>(firstOfShell[l]) + k)));
            model.shells.push_back(modelShell);
            ++atom.shellCount;
        }
        model.atoms.push_back(atom);
    }
    // Comes after the last atom, so a refused file yields its error alone. Without a sink the
    // orbital is built silently.
    if (warnings && exponentWarning.count > 0) {
        const PlausibleExponents& plausible = plausibleExponents();
        std::string others;
        if (exponentWarning.count > 1)
            others = " (and " + std::to_string(exponentWarning.count - 1) + " more)";
        warnings->showWarning(fileName + " gives " + exponentWarning.first + others + ", outside " +
                              exponentText(plausible.smallest, 2) + " to " + exponentText(plausible.largest, 2) +
                              " per bohr (half the smallest and twice the largest exponent of any method); the "
                              "orbital may be drawn wrongly.");
    }
    return model;
}

} // namespace orbiscribe
