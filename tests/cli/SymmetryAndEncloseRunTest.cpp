// What the files say of an orbital's symmetry reaches every output's header,
// and --enclose chooses a threshold whose surface holds the fraction asked
// for, as a finer cube of the same orbital shows (summed here, apart from the
// program).
#include "CliTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace orbiscribe {
namespace {

using namespace cli_testing;

class SymmetryAndEncloseRun : public CliTest {};

const std::string psi4Dir = dataDir + "/gto/psi4";

struct LabelCase {
    const char* ending;
    const char* mark; // how the output names the label
};

// Water in C2v, Psi4's Molden file: the HOMO (orbital 5) is the out-of-plane
// lone pair, Sym= B1.
const LabelCase labelCases[] = {
    {".obj", "(HOMO, B1)"},
    {".ply", "(HOMO, B1)"},
    {".cube", "(HOMO, B1)"},
    {".glb", "\"symmetry\":\"B1\""},
    {".html", "\"symmetry\":\"B1\""},
};

TEST_F(SymmetryAndEncloseRun, TheSymmetryLabelIsInEveryOutputsHeader)
{
    const std::string water = psi4Dir + "/water-dz-c2v/water-dz-c2v.molden";
    for (const LabelCase& c : labelCases) {
        SCOPED_TRACE(c.ending);
        const std::string output = path(std::string("homo") + c.ending);
        const Transcript t = run({water, "--mo", "homo", "--scale", "5", "-o", output, "-q"});
        ASSERT_EQ(0, t.exitCode) << t.err;
        EXPECT_NE(std::string::npos, readFile(output).find(c.mark));
    }
    // The framed POV-Ray scene says what it draws in its second line.
    const std::string framed = path("homo-framed.pov");
    const Transcript scene = run({water, "--mo", "homo", "--scale", "5", "--surface", "smooth", "-o", framed, "-q"});
    ASSERT_EQ(0, scene.exitCode) << scene.err;
    EXPECT_NE(std::string::npos, readFile(framed).find("\n// orbital 5 (HOMO, B1) of water-dz-c2v.molden"));
    // MOPAC prints its labels with the irrep's counter: formaldehyde's HOMO
    // is the second b2 orbital ("2 b2" under its "Root No." line).
    const std::string mopac = path("formaldehyde.obj");
    const Transcript labelled = run({dataDir + "/mopac22/formaldehyde-zmatrix.out", "--mo", "homo", "--scale", "4",
                                     "-o", mopac, "-q"});
    ASSERT_EQ(0, labelled.exitCode) << labelled.err;
    EXPECT_NE(std::string::npos, readFile(mopac).find("orbital 6 (HOMO, 2b2) of formaldehyde-zmatrix.out"));
    // Without symmetry (C1: every orbital "A") there is no label to show.
    const std::string output = path("c1.obj");
    const Transcript t =
        run({psi4Dir + "/water-tz-pure/water-tz-pure.molden", "--mo", "homo", "--scale", "5", "-o", output, "-q"});
    ASSERT_EQ(0, t.exitCode) << t.err;
    EXPECT_NE(std::string::npos, readFile(output).find("(HOMO) of"));
}

// psi at every point of a cube the program wrote (axes along x, y, z).
std::vector<double> cubeValues(const std::string& path)
{
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    std::getline(in, line);
    int atoms = 0;
    double origin[3];
    in >> atoms >> origin[0] >> origin[1] >> origin[2];
    std::getline(in, line); // values per point
    for (int axis = 0; axis < 3; ++axis) {
        double skip[4];
        in >> skip[0] >> skip[1] >> skip[2] >> skip[3];
    }
    std::getline(in, line);
    for (int atom = 0; atom < std::abs(atoms) + (atoms < 0 ? 1 : 0); ++atom)
        std::getline(in, line);
    std::vector<double> values;
    for (double value = 0.0; in >> value;)
        values.push_back(value);
    return values;
}

TEST_F(SymmetryAndEncloseRun, EncloseChoosesAThresholdHoldingTheFraction)
{
    const std::string water = psi4Dir + "/water-tz-pure/water-tz-pure.molden";
    const Transcript chosen = run({water, "--mo", "homo", "--enclose", "0.8", "--scale", "8", "-o", path("homo.obj")});
    ASSERT_EQ(0, chosen.exitCode) << chosen.err;
    std::smatch match;
    ASSERT_TRUE(std::regex_search(chosen.err, match, std::regex("threshold \\|psi\\| = ([0-9.e-]+) encloses")))
        << chosen.err;
    const double threshold = std::stod(match[1]);
    EXPECT_NE(std::string::npos, readFile(path("homo.obj")).find("|psi| = " + std::string(match[1])));

    // A cube twice as fine, reaching far out (to |psi| = 1e-4).
    const Transcript fine =
        run({water, "--mo", "homo", "--threshold", "0.001", "--scale", "16", "-o", path("fine.cube"), "-q"});
    ASSERT_EQ(0, fine.exitCode) << fine.err;
    double inside = 0.0;
    double all = 0.0;
    for (const double value : cubeValues(path("fine.cube"))) {
        all += value * value;
        if (std::abs(value) >= threshold)
            inside += value * value;
    }
    EXPECT_NEAR(0.8, inside / all, 0.02) << "threshold " << threshold;
}

} // namespace
} // namespace orbiscribe
