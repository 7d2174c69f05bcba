#pragma once

#include "orbital/OrbitalModel.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace orbiscribe {

// A random molecule of s atoms (every third, from the second) and s-and-p
// atoms in a box of `size` grid units, with coefficients between -1 and 1
// and exponents and norms over a wide range.
inline OrbitalModel randomClassicModel(std::mt19937& random, int atomCount, float size, float cutoff)
{
    using AtomKind = OrbitalModel::AtomKind;
    std::uniform_real_distribution<float> position(0.0f, size);
    std::uniform_real_distribution<float> coefficient(-1.0f, 1.0f);
    std::uniform_real_distribution<float> zeta(0.05f, 0.6f);
    std::uniform_real_distribution<float> norm(0.01f, 3.0f);
    OrbitalModel model;
    for (int k = 0; k < atomCount; ++k) {
        OrbitalModel::Atom atom;
        atom.x = position(random);
        atom.y = position(random);
        atom.z = position(random);
        atom.kind = k % 3 == 1 ? AtomKind::ClassicS : AtomKind::ClassicSP;
        atom.coefS = coefficient(random);
        atom.coefPx = coefficient(random);
        atom.coefPy = coefficient(random);
        atom.coefPz = coefficient(random);
        atom.zetaS = zeta(random);
        atom.zetaP = zeta(random);
        atom.normS = norm(random);
        atom.normP = norm(random);
        model.atoms.push_back(atom);
    }
    model.setCutoff(cutoff);
    return model;
}

// Gives the atoms (but every third, left to the cutoff alone) each its own
// reach, shorter than the cutoff, as atoms of a molecule have that reach
// less far than its farthest.
inline void giveOwnReaches(std::mt19937& random, OrbitalModel& model)
{
    std::uniform_real_distribution<float> part(0.1f, 1.0f);
    for (std::size_t k = 0; k < model.atoms.size(); ++k) {
        if (k % 3 == 2)
            continue;
        const float reach = part(random) * std::sqrt(model.cutoffSquared);
        model.atoms[k].reachSquared = reach * reach;
    }
}

// The radius at which an atom is switched off: its own reach where it has one.
inline float switchOffRadius(const OrbitalModel& model, const OrbitalModel::Atom& atom)
{
    return std::sqrt(std::min(model.cutoffSquared, atom.reachSquared));
}

// A point at `radius` from the atom in a random direction: on its cutoff
// sphere, where a wrong cutoff test would add or drop the atom's terms.
struct SpherePoint {
    float x, y, z;
};

inline SpherePoint pointOnSphere(std::mt19937& random, const OrbitalModel::Atom& atom, float radius)
{
    std::uniform_real_distribution<float> direction(-1.0f, 1.0f);
    const float dx = direction(random), dy = direction(random), dz = direction(random);
    const float length = std::sqrt(dx * dx + dy * dy + dz * dz);
    return {atom.x + dx / length * radius, atom.y + dy / length * radius, atom.z + dz / length * radius};
}

} // namespace orbiscribe
