/*
 * Turns a click into an atom, and a list of picked atoms into a line of text. Picking projects
 * each atom's ball onto the screen and keeps the nearest one under the pointer; the text takes
 * 0-based atom indices and measures between them. Both go through atomPosition(), so depths,
 * radii, distances and angles share Angstrom while the model stays in grid units.
 */
#include "viewer/AtomPicking.h"

#include "outputs/ElementRadii.h"

#include <cmath>
#include <cstdio>
#include <limits>

namespace orbiscribe {

// Dividing by the grid points per Angstrom undoes the model's scaling: at scale 5, x = 12 becomes
// 2.4. The index must be in range and the scale not zero.
Place3 atomPosition(const OrbitalModel& molecule, double scale, int atom)
{
    const OrbitalModel::Atom& a = molecule.atoms[static_cast<std::size_t>(atom)];
    return {a.x / scale, a.y / scale, a.z / scale};
}

std::string atomName(const OrbitalModel& molecule, int atom)
{
    return molecule.symbolOf(atom) + std::to_string(atom + 1);
}

int pickAtom(const ViewCamera& camera, const OrbitalModel& molecule, double scale, double width, double height,
             double x, double y)
{
    const PictureCamera& frame = camera.frame();
    // The camera looks along view towards centre, so the eye lies distance back against that
    // direction.
    const Place3 eye{frame.centre[0] - frame.distance * frame.view[0], frame.centre[1] - frame.distance * frame.view[1],
                     frame.centre[2] - frame.distance * frame.view[2]};
    int best = -1;
    double bestDepth = std::numeric_limits<double>::max();
    for (int atom = 0; atom < molecule.atomCount(); ++atom) {
        const Place3 centre = atomPosition(molecule, scale, atom);
        const double radius = structureAtomRadius(molecule.symbolOf(atom));
        // The ball's outline: the centre and a point on its rim, across the view.
        const Place3 rim{centre[0] + radius * frame.up[0], centre[1] + radius * frame.up[1],
                         centre[2] + radius * frame.up[2]};
        double cx = 0, cy = 0, rx = 0, ry = 0;
        if (!camera.project(centre, width, height, cx, cy) || !camera.project(rim, width, height, rx, ry))
            continue;
        // At least a few pixels, so that a small ball far away can still be hit.
        const double reach = std::max(4.0, std::hypot(rx - cx, ry - cy));
        if (std::hypot(x - cx, y - cy) > reach)
            continue;
        const double depth = distanceBetween(eye, centre);
        // Strictly less, so of two balls at the same depth the one listed first wins.
        if (depth < bestDepth) {
            bestDepth = depth;
            best = atom;
        }
    }
    return best;
}

std::string measurementText(const OrbitalModel& molecule, double scale, const std::vector<int>& picked)
{
    char text[160];
    // The lambdas read picked unchecked, so each case uses just the positions its size guarantees.
    // One atom picked twice as a pair gives 0.000 A.
    const auto at = [&](std::size_t i) { return atomPosition(molecule, scale, picked[i]); };
    const auto name = [&](std::size_t i) { return atomName(molecule, picked[i]); };
    switch (picked.size()) {
    case 1: {
        const Place3 p = at(0);
        std::snprintf(text, sizeof text, "  (%.4f, %.4f, %.4f) A", p[0], p[1], p[2]);
        return name(0) + text;
    }
    case 2:
        std::snprintf(text, sizeof text, "  %.3f A", distanceBetween(at(0), at(1)));
        return name(0) + " - " + name(1) + text;
    case 3: {
        const std::optional<double> angle = bondAngle(at(0), at(1), at(2));
        if (angle)
            std::snprintf(text, sizeof text, "  %.1f deg", *angle);
        // Without an angle the buffer was never filled, so it is read under the same test that
        // wrote it.
        return name(0) + " - " + name(1) + " - " + name(2) + (angle ? text : "  (no angle: two atoms in one place)");
    }
    case 4: {
        const std::optional<double> dihedral = dihedralAngle(at(0), at(1), at(2), at(3));
        // A dihedral that rounds to 0 is printed without a minus sign.
        if (dihedral)
            std::snprintf(text, sizeof text, "  %.1f deg", std::abs(*dihedral) < 0.05 ? 0.0 : *dihedral);
        return name(0) + " - " + name(1) + " - " + name(2) + " - " + name(3) +
               (dihedral ? text : "  (no dihedral: three atoms in a line)");
    }
    default: return {};
    }
}

} // namespace orbiscribe
