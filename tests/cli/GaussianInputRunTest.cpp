// Whole runs from the files quantum chemistry programs write (the fixtures of
// scripts/make-gto-fixtures.sh): a Psi4 cube straight to a picture, and
// Molden and formatted checkpoint files to every kind of output.
#include "CliTestSupport.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace orbiscribe {
namespace {

using namespace cli_testing;

class GaussianInputRun : public CliTest {};

const std::string gtoDir = dataDir + "/gto";

struct LobePixels {
    int width = 0;
    int positive = 0; // the positive lobe's default gold
    int negative = 0; // the negative lobe's default purple
};

LobePixels lobePixelsOf(const std::string& png)
{
    LobePixels pixels;
    cairo_surface_t* image = cairo_image_surface_create_from_png(png.c_str());
    if (cairo_surface_status(image) == CAIRO_STATUS_SUCCESS) {
        cairo_surface_flush(image);
        pixels.width = cairo_image_surface_get_width(image);
        const int height = cairo_image_surface_get_height(image);
        const unsigned char* data = cairo_image_surface_get_data(image);
        const int stride = cairo_image_surface_get_stride(image);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < pixels.width; ++x) {
                const auto pixel = *reinterpret_cast<const std::uint32_t*>(data + y * stride + x * 4);
                const int r = (pixel >> 16) & 0xff, g = (pixel >> 8) & 0xff, b = pixel & 0xff;
                pixels.positive += r > b + 60 && g > b + 60;
                pixels.negative += r > g + 60 && b > g + 60;
            }
    }
    cairo_surface_destroy(image);
    return pixels;
}

TEST_F(GaussianInputRun, APsi4CubeRendersAsAPictureDirectly)
{
    // Water's HOMO (orbital 5), a p-type lone pair: both lobes show.
    const std::string cube = gtoDir + "/psi4/water-tz-pure/Psi_a_5_5-A.cube";
    const std::string picture = path("homo.png");
    const Transcript t = run({cube, "--mo", "5", "-o", picture, "--size", "160x120", "-q"});
    ASSERT_EQ(t.exitCode, 0) << t.err;
    const LobePixels pixels = lobePixelsOf(picture);
    EXPECT_EQ(pixels.width, 160);
    EXPECT_GT(pixels.positive, 200);
    EXPECT_GT(pixels.negative, 200);

    // A cube of one orbital needs no --mo: that orbital is the one to draw.
    const Transcript plain = run({cube, "-o", path("plain.png"), "--size", "160x120", "-q"});
    EXPECT_EQ(plain.exitCode, 0) << plain.err;
}

// A cube file as the test reads it, on its own: the origin, the three axes
// with their counts, the atoms' positions and the values in file order.
struct ParsedCube {
    std::array<double, 3> origin{};
    std::array<long, 3> counts{};
    std::array<std::array<double, 3>, 3> axes{};
    std::vector<std::array<double, 3>> atoms;
    std::vector<double> values;
};

ParsedCube parseCube(const std::string& text)
{
    ParsedCube cube;
    std::istringstream in(text);
    std::string line;
    std::getline(in, line);
    std::getline(in, line);
    long atomCount = 0;
    in >> atomCount >> cube.origin[0] >> cube.origin[1] >> cube.origin[2];
    std::getline(in, line); // an optional values-per-point count
    for (int axis = 0; axis < 3; ++axis)
        in >> cube.counts[axis] >> cube.axes[axis][0] >> cube.axes[axis][1] >> cube.axes[axis][2];
    for (long a = 0; a < std::labs(atomCount); ++a) {
        double number = 0.0, charge = 0.0;
        std::array<double, 3> at{};
        in >> number >> charge >> at[0] >> at[1] >> at[2];
        cube.atoms.push_back(at);
    }
    if (atomCount < 0) {
        long listed = 0, orbital = 0;
        in >> listed;
        for (long k = 0; k < listed; ++k)
            in >> orbital;
    }
    for (double value = 0.0; in >> value;)
        cube.values.push_back(value);
    return cube;
}

double largestMagnitude(const std::vector<double>& values)
{
    double largest = 0.0;
    for (const double v : values)
        largest = std::max(largest, std::fabs(v));
    return largest;
}

TEST_F(GaussianInputRun, ACubeWrittenFromACubeKeepsItsPointsAndValues)
{
    // Without --scale a cube read in is written on its own points: the same
    // origin, axes and counts, the same value at every point and so the same
    // peak. A sheared cube (the second axis leaning on the first) keeps its
    // axes as well; its peak sits between the points a lattice of 4 per
    // Angstrom would sample.
    const std::string sheared = write("sheared.cube",
                                      "sheared lattice\n"
                                      "Psi_a_3_3\n"
                                      "    1   -0.500000   -0.500000   -0.500000\n"
                                      "    3    0.500000    0.000000    0.000000\n"
                                      "    3    0.250000    0.500000    0.000000\n"
                                      "    2    0.000000    0.000000    0.700000\n"
                                      "    1    0.000000    0.000000    0.000000    0.000000\n"
                                      "  1.00000E-02 -2.00000E-02\n  3.00000E-02  4.00000E-02\n"
                                      "  5.00000E-02 -6.00000E-02\n  7.00000E-02  8.00000E-02\n"
                                      " -3.92000E-01  1.00000E-01\n  1.10000E-01 -1.20000E-01\n"
                                      "  1.30000E-01  1.40000E-01\n -1.50000E-01  1.60000E-01\n"
                                      "  1.70000E-01 -1.80000E-01\n");
    const std::string cubes[] = {
        gtoDir + "/psi4/water-tz-pure/Psi_a_5_5-A.cube",
        gtoDir + "/psi4/oh-tz-uhf/Psi_b_5_5-A.cube",
        sheared,
    };
    for (const std::string& input : cubes) {
        SCOPED_TRACE(input);
        const Transcript t = run({input, "-o", path("out.cube"), "-q"});
        ASSERT_EQ(t.exitCode, 0) << t.err;
        const ParsedCube in = parseCube(readFile(input));
        const ParsedCube out = parseCube(readFile(path("out.cube")));
        EXPECT_EQ(out.counts, in.counts);
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(out.origin[k], in.origin[k], 1e-6);
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(out.axes[k][c], in.axes[k][c], 1e-6);
        }
        ASSERT_EQ(out.atoms.size(), in.atoms.size());
        for (std::size_t a = 0; a < in.atoms.size(); ++a)
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(out.atoms[a][c], in.atoms[a][c], 1e-5);
        ASSERT_EQ(out.values.size(), in.values.size());
        ASSERT_EQ(out.values.size(), static_cast<std::size_t>(in.counts[0] * in.counts[1] * in.counts[2]));
        int differing = 0;
        for (std::size_t v = 0; v < in.values.size(); ++v)
            differing += !(std::fabs(out.values[v] - in.values[v]) <= 1e-6 * std::fabs(in.values[v]));
        EXPECT_EQ(differing, 0);
        EXPECT_EQ(largestMagnitude(out.values), largestMagnitude(in.values));
    }
    // --scale still asks for a lattice of its own: 4 points per Angstrom.
    const Transcript scaled = run({cubes[0], "-o", path("scaled.cube"), "--scale", "4", "-q"});
    ASSERT_EQ(scaled.exitCode, 0) << scaled.err;
    const ParsedCube lattice = parseCube(readFile(path("scaled.cube")));
    EXPECT_NEAR(lattice.axes[0][0], 1.0 / (4 * 0.529177210903), 1e-6); // CODATA 2018, as the cube was read
    EXPECT_NEAR(lattice.axes[1][1], 1.0 / (4 * 0.529177210903), 1e-6); // CODATA 2018, as the cube was read
}

// A cube drawn without --scale keeps its own points: every vertex of the
// mesh lies on an edge of the cube's lattice. The hand-made cube holds
// psi = 0.04 (i - 2.5) at point (i, j, k) of 6 x 4 x 3 points 0.6 bohr apart
// from an origin off any grid unit's lattice, so at the threshold 0.04 the
// positive lobe begins at i = 3.5, halfway between the samples 0.02 and
// 0.06, and the negative lobe ends at i = 1.5: each crossing plane holds one
// vertex per lattice edge through it (4 x 3), and every other vertex is a
// point of the lattice on the cube's faces, where the lobes are capped. With
// --scale the field is resampled on the lattice asked for, off these points.
TEST_F(GaussianInputRun, ACubesMeshLiesOnTheCubesOwnLatticeEdges)
{
    std::string text = "linear along the first axis\nPsi_a_4_4\n"
                       "    1   -1.370000    0.410000    2.093000\n"
                       "    6    0.600000    0.000000    0.000000\n"
                       "    4    0.000000    0.600000    0.000000\n"
                       "    3    0.000000    0.000000    0.600000\n"
                       "    1    1.000000    0.130000    1.310000    2.693000\n";
    for (int i = 0; i < 6; ++i)
        for (int k = 0; k < 12; ++k)
            text += " " + std::to_string(0.04 * (i - 2.5)) + (k % 3 == 2 ? "\n" : "");
    const std::string cube = write("linear.cube", text);
    constexpr double bohr = 0.529177210903;
    const double origin[3] = {-1.37, 0.41, 2.093};
    // The index coordinate along axis c of a coordinate in Angstrom.
    const auto indexOf = [&](double angstrom, int c) { return (angstrom / bohr - origin[c]) / 0.6; };
    for (const bool scaled : {false, true}) {
        SCOPED_TRACE(scaled ? "--scale 4" : "its own points");
        std::vector<std::string> arguments{cube, "--threshold", "0.04", "-o", path("linear.obj"), "-q"};
        if (scaled)
            arguments.insert(arguments.end(), {"--scale", "4"});
        const Transcript t = run(arguments);
        ASSERT_EQ(t.exitCode, 0) << t.err;
        std::istringstream in(readFile(path("linear.obj")));
        int onLattice = 0, offLattice = 0, atHalf[2] = {0, 0};
        for (std::string line; std::getline(in, line);) {
            if (line.rfind("v ", 0) != 0)
                continue;
            std::istringstream words(line.substr(2));
            double p[3] = {0, 0, 0};
            words >> p[0] >> p[1] >> p[2];
            // Within 1e-6 Angstrom of the lattice position.
            const double tolerance = 1e-6 / (bohr * 0.6);
            const auto whole = [tolerance](double f) { return std::fabs(f - std::round(f)) < tolerance; };
            const double f = indexOf(p[0], 0);
            const bool half = std::fabs(f - 1.5) < tolerance || std::fabs(f - 3.5) < tolerance;
            const bool on = (half || whole(f)) && whole(indexOf(p[1], 1)) && whole(indexOf(p[2], 2));
            ++(on ? onLattice : offLattice);
            if (on && half)
                ++atHalf[f > 2.5];
        }
        if (scaled) {
            EXPECT_GT(offLattice, 0);
            continue;
        }
        EXPECT_GT(onLattice, 0);
        EXPECT_EQ(offLattice, 0);
        EXPECT_EQ(atHalf[0], 4 * 3);
        EXPECT_EQ(atHalf[1], 4 * 3);
    }
}

TEST_F(GaussianInputRun, OrbitalFilesConvertToEveryOutput)
{
    struct Case {
        const char* input;
        std::vector<std::string> options;
        const char* output;
    };
    const Case cases[] = {
        {"psi4/water-tz-pure/water-tz-pure.molden", {"--mo", "homo"}, "water.pov"},
        {"psi4/water-tz-pure/water-tz-pure.molden", {"--mo", "homo", "--structure"}, "water.glb"},
        {"psi4/hf-qz-cart/hf-qz-cart.fchk", {"--mo", "lumo"}, "hf.ls"},
        {"psi4/hf-qz-cart/hf-qz-cart.fchk", {"--mo", "homo"}, "hf.obj"},
        {"psi4/oh-tz-uhf/oh-tz-uhf.fchk", {"--mo", "homo", "--spin", "beta"}, "oh.ply"},
        {"xtb/molden.input", {"--mo", "homo"}, "ch3sh.cube"},
        {"nwchem/oh.molden", {"--mo", "lumo", "--spin", "beta", "--surface", "smooth"}, "oh.pov"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.input) + " -> " + c.output);
        std::vector<std::string> arguments{gtoDir + "/" + c.input, "-o", path(c.output), "-q"};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        const Transcript t = run(arguments);
        ASSERT_EQ(t.exitCode, 0) << t.err;
        EXPECT_GT(fs::file_size(path(c.output)), 1000u);
    }
    // The .glb is binary glTF 2; POV-Ray parses and renders both scenes.
    EXPECT_EQ(readFile(path("water.glb")).substr(0, 4), "glTF");
    if (std::system("command -v povray >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "povray is not installed";
    for (const char* scene : {"water.pov", "oh.pov"}) {
        const std::string command = "cd '" + dir.string() + "' && povray +I" + scene +
                                    " +Oscene.png +W32 +H24 -D -V +FN >povray.log 2>&1";
        EXPECT_EQ(std::system(command.c_str()), 0) << scene << ": " << readFile(dir / "povray.log");
    }
}

// A cube written from a Gaussian input places its atoms where the input
// does, in bohr: Psi4's Molden file gives them in bohr (its "(AU)" atoms),
// and the cube prints six decimals. A Bohr radius off by 5e-6 relative (the
// older 0.52918 Angstrom) moves hydrogen's 1.264160862205 by 7e-6.
TEST_F(GaussianInputRun, ACubeFromAMoldenFileKeepsItsAtomsInBohr)
{
    const std::string cube = path("water.cube");
    const Transcript t = run({gtoDir + "/psi4/water-tz-pure/water-tz-pure.molden", "--mo", "homo", "-o", cube, "-q"});
    ASSERT_EQ(t.exitCode, 0) << t.err;
    std::istringstream in(readFile(cube));
    std::string line;
    for (int k = 0; k < 6; ++k)
        std::getline(in, line);
    const double expected[3][4] = {{8, 0.459357646359, -0.374247242146, 0.301672750415},
                                   {1, -0.970597169235, 0.732209653567, 0.218957162485},
                                   {1, 1.264160862205, -0.194875679112, -1.309530877799}};
    for (const auto& atom : expected) {
        ASSERT_TRUE(std::getline(in, line));
        std::istringstream words(line);
        double number = 0, charge = 0, x = 0, y = 0, z = 0;
        words >> number >> charge >> x >> y >> z;
        EXPECT_EQ(number, atom[0]) << line;
        EXPECT_NEAR(x, atom[1], 1.5e-6) << line;
        EXPECT_NEAR(y, atom[2], 1.5e-6) << line;
        EXPECT_NEAR(z, atom[3], 1.5e-6) << line;
    }
}

// Psi4's diffuse LUMO of water wraps every atom when seen along x: asked for
// the structure, the picture draws the lobes see-through and says so, unless
// the user chose an opacity. The default view looks past the lobes at the
// atoms instead, so it needs no see-through lobes. The kept scene shows what
// POV-Ray was given.
TEST_F(GaussianInputRun, LobesThatHideTheStructureAreDrawnSeeThrough)
{
    const std::string molden = gtoDir + "/psi4/water-tz-pure/water-tz-pure.molden";
    struct Case {
        std::vector<std::string> extra;
        const char* transmit;
        bool warned;
    };
    const Case cases[] = {
        {{"--structure", "--view", "x"}, "transmit 0.5 ", true},
        {{"--structure", "--view", "x", "--opacity", "1"}, "transmit 0 ", false},
        {{"--view", "x"}, "transmit 0 ", false},
        {{"--structure"}, "transmit 0 ", false},
    };
    for (const Case& c : cases) {
        std::vector<std::string> arguments{molden, "--mo", "lumo", "-o", path("lumo.png"), "--size", "160x120",
                                           "--keep-scene"};
        arguments.insert(arguments.end(), c.extra.begin(), c.extra.end());
        const Transcript t = run(arguments);
        ASSERT_EQ(t.exitCode, 0) << t.err;
        const std::string scene = readFile(path("lumo.pov"));
        EXPECT_NE(scene.find(c.transmit), std::string::npos) << c.extra.size();
        EXPECT_EQ(t.err.find("3 of 3 atoms lie behind the lobes") != std::string::npos, c.warned) << t.err;
    }
}

} // namespace
} // namespace orbiscribe
