// One orbital's cube on another program's points, as a process of its own,
// for timing against that program process against process
// (bench/gto/psi4-vs-orbiscribe.sh).
//
//   gaussian_cube_process INPUT MO GRID.cube OUT.cube [exact]
//
// Reads orbital MO (alpha) of INPUT (Molden, .fchk), or with MO one of
// total, spin, alpha, beta that density (as --density draws it), takes the origin and
// the counts from GRID.cube (whose axes must be one lattice step of a whole
// number of points per Angstrom along x, y and z, as Psi4's cubeprop writes
// them with a spacing of 0.1 Angstrom), and writes the cube of the orbital
// on those points on one thread with the cube writer of orbiscribe-cli;
// with "exact", every value as OrbitalModel::valueAt gives it (the writer's
// way before the per-axis factors). (A
// cube gives its step with six decimals, 0.188973 bohr for 0.1 Angstrom: the
// lattice is the whole number of points per Angstrom within 1e-5.)
#include "inputs/DensityLoading.h"
#include "inputs/InputDocument.h"
#include "molecule/WarningSink.h"
#include "orbital/GaussianShells.h"
#include "orbital/OrbitalModel.h"
#include "outputs/CubeWriter.h"
#include "outputs/MeshScene.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <variant>

namespace {

class QuietSink : public orbiscribe::WarningSink {
public:
    void showWarning(const std::string&) override {}
};

} // namespace

int main(int argc, char** argv)
{
    using namespace orbiscribe;
    if (argc != 5 && !(argc == 6 && std::string(argv[5]) == "exact")) {
        std::cerr << "usage: gaussian_cube_process INPUT MO GRID.cube OUT.cube [exact]\n";
        return 2;
    }
    const std::optional<DensityKind> density = parseDensityKind(argv[2]);
    const int mo = density ? 0 : std::stoi(argv[2]);
    std::ifstream grid(argv[3]);
    std::string skip;
    std::getline(grid, skip);
    std::getline(grid, skip);
    int atoms = 0;
    double origin[3] = {};
    long long counts[3] = {};
    double step[3][3] = {};
    // The atom count and the origin, perhaps followed by the values per point.
    std::getline(grid, skip);
    std::istringstream(skip) >> atoms >> origin[0] >> origin[1] >> origin[2];
    for (int a = 0; a < 3; ++a)
        grid >> counts[a] >> step[a][0] >> step[a][1] >> step[a][2];
    if (!grid) {
        std::cerr << argv[3] << ": no cube header\n";
        return 1;
    }
    const double scale = 1.0 / (step[0][0] * gaussianBohrAngstrom);
    const auto wholeScale = static_cast<std::int32_t>(std::lround(scale));
    if (std::fabs(scale - wholeScale) > 1e-5 * scale || step[1][1] != step[0][0] || step[2][2] != step[0][0]) {
        std::cerr << argv[3] << ": its axes are not a lattice of a whole number of points per Angstrom\n";
        return 1;
    }
    QuietSink sink;
    auto loaded = density ? loadDensityModel(openInputDocument(argv[1]), *density, {}, sink)
                          : loadOrbitalModel(openInputDocument(argv[1]), mo, Spin::Alpha, {}, sink);
    if (const auto* error = std::get_if<std::string>(&loaded)) {
        std::cerr << *error << '\n';
        return 1;
    }
    OrbitalModel& model = std::get<OrbitalModel>(loaded);
    model.setScale(static_cast<float>(wholeScale));
    model.setCutoffFromReach();
    CubeLattice lattice;
    for (int a = 0; a < 3; ++a) {
        lattice.low[a] = origin[a] * gaussianBohrAngstrom * wholeScale;
        lattice.counts[a] = counts[a];
    }
    lattice.exactValues = argc == 6;
    OrbitalDescription description;
    description.inputFile = argv[1];
    description.moNumber = mo;
    if (density)
        description.density = densityName(*density);
    std::ofstream out(argv[4], std::ios::binary);
    writeCube(out, model, lattice, wholeScale, description, [](int) {}, 1);
    out.close();
    if (!out) {
        std::cerr << argv[4] << ": not written\n";
        return 1;
    }
    return 0;
}
