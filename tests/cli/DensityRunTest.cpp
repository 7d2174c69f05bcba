// Densities drawn from the command line: their cubes hold the electrons
// (integrated here, apart from the program, as the cube's values times the
// cell volume), and the runs that cannot draw one say why.
#include "CliTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace orbiscribe {
namespace {

using namespace cli_testing;

class DensityRun : public CliTest {};

const std::string psi4Dir = dataDir + "/gto/psi4";

struct CubeSum {
    int atoms = 0;
    double total = 0.0;    // sum of values times the cell volume
    double positive = 0.0; // of the positive values only
    std::string header;    // the first line
};

// A cube file with axes along x, y and z (as the program writes them).
CubeSum integrateCube(const std::string& path)
{
    CubeSum sum;
    std::ifstream in(path);
    std::string second;
    std::getline(in, sum.header);
    std::getline(in, second);
    double origin[3];
    in >> sum.atoms >> origin[0] >> origin[1] >> origin[2];
    std::getline(in, second); // values per point
    double volume = 1.0;
    for (int axis = 0; axis < 3; ++axis) {
        int count = 0;
        double step[3];
        in >> count >> step[0] >> step[1] >> step[2];
        volume *= step[axis];
    }
    std::string line;
    std::getline(in, line);
    for (int atom = 0; atom < std::abs(sum.atoms); ++atom)
        std::getline(in, line);
    for (double value = 0.0; in >> value;) {
        sum.total += value;
        if (value > 0.0)
            sum.positive += value;
    }
    sum.total *= volume;
    sum.positive *= volume;
    return sum;
}

struct IntegralCase {
    const char* input; // under gto/psi4/
    const char* kind;
    const char* scale; // empty: the default lattice
    double electrons;
    double tolerance; // relative
};

// The lattice must be fine for the cores' cusps (2 of water's 10 electrons
// lie within 0.1 bohr of the oxygen): a density's cube gets 16 points per
// Angstrom (0.12 bohr) by default, where the old 4 counted 9.78 electrons in
// water and 27.8 in NO2. A spin density has no core part and is already
// exact on a coarse lattice.
const IntegralCase integralCases[] = {
    {"water-tz-pure/water-tz-pure.molden", "total", "", 10.0, 0.01},
    {"no2-631g-uhf/no2-631g-uhf.molden", "total", "", 23.0, 0.01},
    {"water-tz-pure/water-tz-pure.molden", "total", "20", 10.0, 0.01},
    {"no2-631g-uhf/no2-631g-uhf.fchk", "spin", "8", 1.0, 0.02},
    {"no2-631g-uhf/no2-631g-uhf.molden", "spin", "8", 1.0, 0.02},
};

TEST_F(DensityRun, ADensityCubeHoldsItsElectrons)
{
    for (const IntegralCase& c : integralCases) {
        SCOPED_TRACE(std::string(c.input) + " " + c.kind + " at scale '" + c.scale + "'");
        const std::string cube = path("density.cube");
        std::vector<std::string> arguments{psi4Dir + "/" + c.input, "--density", c.kind, "-o", cube, "-q"};
        if (*c.scale != '\0')
            arguments.insert(arguments.end(), {"--scale", c.scale});
        const Transcript t = run(arguments);
        ASSERT_EQ(0, t.exitCode) << t.err;
        const CubeSum sum = integrateCube(cube);
        EXPECT_GT(sum.atoms, 0) << "a density cube has no orbital line";
        EXPECT_NEAR(c.electrons, sum.total, c.tolerance * c.electrons);
        EXPECT_NE(std::string::npos, sum.header.find(std::string(c.kind) + " density")) << sum.header;
    }
}

TEST_F(DensityRun, RunsThatCannotDrawADensitySayWhy)
{
    const std::string water = psi4Dir + "/water-tz-pure/water-tz-pure.molden";
    struct Refusal {
        std::vector<std::string> arguments;
        std::string message; // a part of what is printed
    };
    const std::vector<Refusal> refusals{
        {{water, "--density", "spin"}, "closed shell"},
        {{psi4Dir + "/water-tz-pure/Psi_a_5_5-A.cube", "--density", "total"}, "is a cube file"},
        {{water, "--density", "total", "--mo", "homo"}, "takes no --mo or --spin"},
        {{water, "--density", "charge"}, "--density"},
    };
    for (const Refusal& refusal : refusals) {
        std::vector<std::string> arguments = refusal.arguments;
        arguments.insert(arguments.end(), {"-o", path("refused.obj")});
        const Transcript t = run(arguments);
        EXPECT_NE(0, t.exitCode) << refusal.message;
        EXPECT_NE(std::string::npos, t.err.find(refusal.message)) << t.err;
        EXPECT_FALSE(fs::exists(path("refused.obj"))) << refusal.message;
    }
}

} // namespace
} // namespace orbiscribe
