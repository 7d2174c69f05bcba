/*
 * Drives the POV-Ray scene writer with two made-up triangles and a few hand-placed atoms and
 * compares the text with scenes spelled out here. The constants are pieces of that text in the
 * order of the writer's calls, and a test joins the ones its settings should produce. A derived
 * fixture hands scenes to the povray program itself, if installed: it writes scene.pov into a
 * temporary directory, renders it there and checks the status, the report and the picture. Both
 * fixtures share writeScene, which fixes the order of calls.
 */
#include "outputs/PovSceneWriter.h"

#include "inputs/ClassicMopacReader.h"
#include "molecule/ClassicOrbitalModel.h"
#include "molecule/Molecule.h"
#include "outputs/CrLfStreamBuffer.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace orbiscribe {
namespace {

namespace fs = std::filesystem;

struct HandAtom {
    std::int16_t element;
    float x, y, z; // grid units
};

// Atoms placed by hand in grid units; `element` indexes the molecule's table.
void placeAtoms(Molecule& molecule, std::initializer_list<HandAtom> atoms)
{
    // Starting from zero replaces the atoms placed before; tests rely on this, since the fixture's
    // constructor has already put in H, C and O.
    molecule.atomCount = 0;
    for (const HandAtom& atom : atoms) {
        const auto i = static_cast<std::size_t>(molecule.atomCount++);
        molecule.atomElement[i] = atom.element;
        molecule.atomX[i] = atom.x;
        molecule.atomY[i] = atom.y;
        molecule.atomZ[i] = atom.z;
    }
}

void setTable(Molecule& molecule, const std::vector<const char*>& symbols)
{
    molecule.basis.elementCount = 0;
    for (const char* symbol : symbols) {
        auto& entry = molecule.basis.elementSymbol[static_cast<std::size_t>(molecule.basis.elementCount++)];
        // The entry is cleared first so that no letter of a longer old symbol remains behind the
        // new one; snprintf cuts to the entry's size and keeps the terminator.
        entry = {};
        std::snprintf(entry.data(), entry.size(), "%s", symbol);
    }
}

SurfaceTriangle triangle(std::array<Point3, 3> corners, std::array<Point3, 3> normals, float value0)
{
    SurfaceTriangle t;
    t.corners = corners;
    t.normals = normals;
    t.value0 = value0;
    return t;
}

// Two triangles: the first in the positive lobe, with normal components that
// need the exponent form; the second with psi exactly 0 at C0, which counts
// as negative.
const SurfaceTriangle positiveTriangle = triangle({{{1.5f, 2.0f, -3.25f}, {2.0f, 2.5f, -3.0f}, {1.5f, 2.5f, -3.5f}}},
                                                  {{{0.001f, -0.0025f, 1.5e-05f},
                                                    {0.0f, 0.0f, 0.125f},
                                                    {0.1f, 1234567.0f, -40.0f}}},
                                                  0.25f);
// A test for value0 below zero would put this triangle in the positive lobe. Its first normal also
// begins with -0, which keeps its sign in the text.
const SurfaceTriangle zeroTriangle = triangle({{{-7.0f, 0.0f, 12.0f}, {-7.0f, 0.5f, 12.0f}, {-6.5f, 0.0f, 12.0f}}},
                                              {{{-0.0f, 3.0f, 4.0f}, {0.0f, 3.0f, 4.0f}, {0.0f, 3.0f, 4.5f}}},
                                              0.0f);

// The text stops right after the opening brace, without a line end, so the first triangle
// continues on the same line. Carbon's grey reads .3, unlike computed numbers such as 0.4, which
// have a leading zero.
const char* const headerOfBuiltInTable = "//File created by Orbiscribe Version 1.4\n"
                                         "#declare positive = texture { pigment {color rgb <1,0,0> } }\n"
                                         "#declare negative = texture { pigment  {color rgb <0,0,1> } }\n"
                                         "#declare AtomH = color rgb<1,1,1>;\n"
                                         "#declare AtomC = color rgb<.3,.3,.3>;\n"
                                         "#declare AtomN = color rgb<0,0,1>;\n"
                                         "#declare AtomO = color rgb<1,0,0>;\n"
                                         "#declare BondFinish = finish {}\n"
                                         "#declare mo = mesh{";

// Corners and normals alternate, C0, N0, C1, N1, C2, N2, and no comma follows the last one. The
// final brace closes the mesh that the header text opened, so the two belong together.
const char* const meshOfTwoTriangles =
    "smooth_triangle{ <1.5,2,-3.25>,<0.001,-0.0025,1.5e-05>,<2,2.5,-3>,<0,0,0.125>,<1.5,2.5,-3.5>,"
    "<0.1,1.23457e+06,-40>\n"
    "texture { positive } }\n"
    "smooth_triangle{ <-7,0,12>,<-0,3,4>,<-7,0.5,12>,<0,3,4>,<-6.5,0,12>,<0,3,4.5>\n"
    "texture { negative } }\n"
    "}\n";

// H (1,-2,0.5), C (5,-2,0.5), O (8,-2,3.5) at scale 4, bond length 1.6:
// H-C is 4 grid units (1 Angstrom) along +x: tilt 90.0001, turn 0, written
// negated as -90.0001 and -0. H-O is sqrt(58) = 7.6 grid units (1.9
// Angstrom): no bond. C-O is (3,0,3), 4.24264 grid units: tilt 90.0001,
// turn 45.
const char* const structureOfHco = "#declare AtomRadius=0.4;\n"
                                   "#declare Mol = union {"
                                   "sphere { <1,-2,0.5>, AtomRadius pigment { color AtomH}\n"
                                   "finish{BondFinish} }\n"
                                   "sphere { <5,-2,0.5>, AtomRadius pigment { color AtomC}\n"
                                   "finish{BondFinish} }\n"
                                   "sphere { <8,-2,3.5>, AtomRadius pigment { color AtomO}\n"
                                   "finish{BondFinish} }\n"
                                   "cylinder{ <0,0,0>,<0,1,0>,AtomRadius\n"
                                   "pigment { gradient y\n"
                                   "  color_map { [0.5 color AtomH]\n"
                                   "    [0.5 color AtomC] }\n"
                                   "  }\n"
                                   " finish { BondFinish }\n"
                                   "  scale <1,4,1>\n"
                                   "  rotate z*-90.0001\n"
                                   "  rotate y*-0\n"
                                   "  translate <1,-2,0.5>\n"
                                   "}\n"
                                   "cylinder{ <0,0,0>,<0,1,0>,AtomRadius\n"
                                   "pigment { gradient y\n"
                                   "  color_map { [0.5 color AtomC]\n"
                                   "    [0.5 color AtomO] }\n"
                                   "  }\n"
                                   " finish { BondFinish }\n"
                                   "  scale <1,4.24264,1>\n"
                                   "  rotate z*-90.0001\n"
                                   "  rotate y*-45\n"
                                   "  translate <5,-2,0.5>\n"
                                   "}\n"
                                   "}\n";

// The camera stays at the origin at both scales tested; the objects are pushed away along z by ten
// times the scale instead, 40 at scale 4 and 70 at scale 7.
const char* const cameraAndLights = "camera { location <0,0,0>\n"
                                    "look_at <0,0,10> }\n"
                                    "light_source { <0,0,0> color rgb<0.5,0.5,0.5> }\n"
                                    "light_source { <20,10,-10> color rgb 1 }\n";

class PovSceneWriterTest : public ::testing::Test {
protected:
    PovSceneWriterTest()
        : molecule(BasisParameters::builtInPm3())
    {
        placeAtoms(molecule, {{0, 1.0f, -2.0f, 0.5f}, {1, 5.0f, -2.0f, 0.5f}, {3, 8.0f, -2.0f, 3.5f}});
        settings.scale = 4;
        // The limit lies between the 1.06 Angstrom of C-O and the 1.9 of H-O, so two of the three
        // pairs are bonded.
        settings.bondLength = 1.6f;
        settings.showStructure = true;
    }

    // The scene as the POV-Ray path writes it, with the two hand-made
    // triangles standing in for the extraction.
    void writeScene(std::ostream& out)
    {
        const OrbitalModel model = toOrbitalModel(molecule);
        PovSceneWriter writer(out, model, settings);
        // writeHeader leaves the mesh open, the triangles go inside it and closeMesh ends it; a
        // triangle sent later would land outside the braces. The objects come last because they
        // name mo and Mol, which POV-Ray must have met before.
        writer.writeHeader();
        writer.onTriangle(positiveTriangle);
        writer.onTriangle(zeroTriangle);
        writer.closeMesh();
        writer.writeStructure();
        writer.writeCameraAndObjects();
    }

    std::string sceneText()
    {
        std::ostringstream out;
        writeScene(out);
        return out.str();
    }

    Molecule molecule;
    OutputSettings settings;
};

TEST_F(PovSceneWriterTest, WritesTheWholeSceneWithStructure)
{
    EXPECT_EQ(sceneText(), std::string(headerOfBuiltInTable) + meshOfTwoTriangles + structureOfHco + cameraAndLights +
                               "object { mo translate <0,0,40> }\n"
                               "object { Mol translate <0,0,40> }\n");
}

TEST_F(PovSceneWriterTest, WithoutStructureLeavesOutTheModelAndItsObject)
{
    settings.showStructure = false;
    // A second scale shows that the distance follows it. The mesh text stays as it was, since the
    // triangles are given in grid units.
    settings.scale = 7;
    EXPECT_EQ(sceneText(),
              std::string(headerOfBuiltInTable) + meshOfTwoTriangles + cameraAndLights + "object { mo translate <0,0,70> }\n");
}

TEST_F(PovSceneWriterTest, OneAtomGivesOneSphereAndNoCylinder)
{
    placeAtoms(molecule, {{2, -0.5f, 0.0f, 1.5e-05f}});
    settings.scale = 1;
    std::ostringstream out;
    // Model and writer are temporaries that live to the end of this statement, long enough for the
    // one call. writeStructure needs no header before it, so its part can be checked alone; at
    // scale 1 the radius is 0.1.
    PovSceneWriter(out, toOrbitalModel(molecule), settings).writeStructure();
    EXPECT_EQ(out.str(), "#declare AtomRadius=0.1;\n"
                         "#declare Mol = union {"
                         "sphere { <-0.5,0,1.5e-05>, AtomRadius pigment { color AtomN}\n"
                         "finish{BondFinish} }\n"
                         "}\n");
}

// The path with a lattice of no cubes: no triangles, an empty mesh, and only
// the final 100 as progress, reported right after the mesh is closed.
TEST_F(PovSceneWriterTest, PathWithoutTrianglesWritesAnEmptyMesh)
{
    settings.showStructure = false;
    std::ostringstream out;
    std::vector<std::pair<int, std::size_t>> progress; // percentage, bytes written by then
    // The callback notes how much text exists at the moment of the report, which pins down its
    // place: the header plus two characters, the brace and line end that close the mesh.
    writePovRayScene(out, toOrbitalModel(molecule), settings, GridBounds{},
                     [&](int percent) { progress.emplace_back(percent, out.str().size()); });

    const std::string header = headerOfBuiltInTable;
    EXPECT_EQ(out.str(), header + "}\n" + cameraAndLights + "object { mo translate <0,0,40> }\n");
    ASSERT_EQ(progress.size(), 1u);
    EXPECT_EQ(progress[0].first, 100);
    EXPECT_EQ(progress[0].second, header.size() + 2);
}

struct ColourCase {
    std::vector<const char*> table;
    const char* declarations;
};

// Every entry of the table is declared, so that every atom's colour exists:
// entries 0 to 3 keep their colours whatever their symbols, the rest are magenta.
TEST_F(PovSceneWriterTest, DeclaresAColourForEveryTableEntry)
{
    // The second table has familiar symbols in other places: O stands first and becomes white, H
    // stands fifth and becomes magenta. So the position decides, not the letters. An empty table
    // declares no atom colour.
    const ColourCase cases[] = {
        {{"H", "C", "N", "O", "S"},
         "#declare AtomH = color rgb<1,1,1>;\n"
         "#declare AtomC = color rgb<.3,.3,.3>;\n"
         "#declare AtomN = color rgb<0,0,1>;\n"
         "#declare AtomO = color rgb<1,0,0>;\n"
         "#declare AtomS = color rgb<1,0,1>;\n"},
        {{"O", "N", "Cl", "C", "H", "Si"},
         "#declare AtomO = color rgb<1,1,1>;\n"
         "#declare AtomN = color rgb<.3,.3,.3>;\n"
         "#declare AtomCl = color rgb<0,0,1>;\n"
         "#declare AtomC = color rgb<1,0,0>;\n"
         "#declare AtomH = color rgb<1,0,1>;\n"
         "#declare AtomSi = color rgb<1,0,1>;\n"},
        {{"H", "C"},
         "#declare AtomH = color rgb<1,1,1>;\n"
         "#declare AtomC = color rgb<.3,.3,.3>;\n"},
        {{}, ""},
    };
    for (const ColourCase& c : cases) {
        SCOPED_TRACE(c.declarations);
        setTable(molecule, c.table);
        std::ostringstream out;
        PovSceneWriter(out, toOrbitalModel(molecule), settings).writeHeader();
        EXPECT_EQ(out.str(), std::string("//File created by Orbiscribe Version 1.4\n"
                                         "#declare positive = texture { pigment {color rgb <1,0,0> } }\n"
                                         "#declare negative = texture { pigment  {color rgb <0,0,1> } }\n") +
                                 c.declarations +
                                 "#declare BondFinish = finish {}\n"
                                 "#declare mo = mesh{");
    }
}

// POV-Ray itself judges the scene: it must parse and render it. The file goes
// through the CR LF text file, as in a conversion.
class PovRayParse : public PovSceneWriterTest {
protected:
    void SetUp() override
    {
        // A skip here leaves out the test body, but TearDown still runs, which is why it checks
        // for an empty directory.
        if (std::system("command -v povray >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "povray is not installed";
        // mkdtemp overwrites the six X in place, so the name has to be a writable string.
        // directory is set only once that has worked, so the cleanup does not touch an unmade
        // path.
        std::string name = (fs::temp_directory_path() / "orbiscribe-pov-XXXXXX").string();
        ASSERT_NE(mkdtemp(name.data()), nullptr);
        directory = name;
    }
    void TearDown() override
    {
        std::error_code ignored;
        if (!directory.empty())
            fs::remove_all(directory, ignored);
    }

    // Renders scene.pov in the directory (POV-Ray may write into its working
    // directory); returns the exit status and everything POV-Ray printed.
    std::pair<int, std::string> render()
    {
        // 2>&1 joins the error stream, where POV-Ray reports, to the pipe. The picture is 32 by 24
        // pixels and -D opens no window, so the run is short and needs no display.
        const std::string command = "cd '" + directory.string() +
                                    "' && povray +Iscene.pov +Oscene.png +W32 +H24 -D -V +FN 2>&1";
        std::string printed;
        FILE* pipe = popen(command.c_str(), "r");
        if (!pipe)
            return {-1, "popen failed"};
        std::array<char, 4096> chunk;
        std::size_t got = 0;
        // The pipe is read to its end before pclose; closed early, it could break off a program
        // that is still printing.
        while ((got = std::fread(chunk.data(), 1, chunk.size(), pipe)) > 0)
            printed.append(chunk.data(), got);
        const int status = pclose(pipe);
        return {status, printed};
    }

    void expectParsed()
    {
        TextFileWriter file((directory / "scene.pov").string());
        ASSERT_TRUE(file.isOpen());
        writeScene(file.stream());
        // The file is closed before POV-Ray opens it, or its last buffered text could be missing
        // from the disk. A failed assertion returns from this method, so no rendering is tried on
        // a broken file.
        ASSERT_TRUE(file.close());

        expectRendered();
    }

    void expectRendered()
    {
        auto [status, printed] = render();
        // Keep the report short: POV-Ray's banner comes before the parsing.
        const std::size_t parsing = printed.find("[Parsing");
        if (parsing != std::string::npos)
            printed.erase(0, parsing);
        EXPECT_EQ(status, 0) << printed;
        EXPECT_EQ(printed.find("Parse Error"), std::string::npos) << printed;
        EXPECT_TRUE(fs::exists(directory / "scene.png")) << printed;
    }

    fs::path directory;
};

TEST_F(PovRayParse, SceneWithStructure)
{
    expectParsed();
}

TEST_F(PovRayParse, SceneWithoutStructure)
{
    settings.showStructure = false;
    expectParsed();
}

// An atom of the fifth table entry names a colour that only the magenta
// declaration provides.
TEST_F(PovRayParse, SceneWithAnElementBeyondTheFourth)
{
    setTable(molecule, {"H", "C", "N", "O", "S"});
    // Index 4 is S, 4 grid units from H and 4.24264 from O, so it is bonded to both and its colour
    // is named in one sphere and two cylinders.
    placeAtoms(molecule, {{0, 1.0f, -2.0f, 0.5f}, {4, 5.0f, -2.0f, 0.5f}, {3, 8.0f, -2.0f, 3.5f}});
    expectParsed();
}

// A whole conversion of formaldehyde's HOMO (orbital 6), surface and model
// as the extraction and the geometry deliver them.
TEST_F(PovRayParse, ConvertedOrbitalOfFormaldehyde)
{
    Molecule formaldehyde(BasisParameters::builtInPm3());
    ASSERT_TRUE(readClassicMopacOutput(formaldehyde, std::string(ORBISCRIBE_TEST_DATA) + "/formaldehyde.mno", 6));
    // Hand-placed atoms come in grid units already; a molecule that was read needs its scale and
    // cutoff set before the model and the grid bounds are taken from it.
    formaldehyde.setScale(static_cast<float>(settings.scale));
    formaldehyde.setCutoff(settings.cutoff);
    {
        TextFileWriter file((directory / "scene.pov").string());
        ASSERT_TRUE(file.isOpen());
        // -1 is no percentage, so a conversion that reports nothing fails the check for 100.
        int lastProgress = -1;
        writePovRayScene(file.stream(), toOrbitalModel(formaldehyde), settings, computeGridBounds(toOrbitalModel(formaldehyde), settings.scale),
                         [&](int percent) { lastProgress = percent; });
        ASSERT_TRUE(file.close());
        EXPECT_EQ(lastProgress, 100);
    }
    // Binary mode keeps the CR LF pairs as they are on disk. The searches below ask for both
    // textures, so a surface with one lobe missing would fail as well.
    std::ifstream in(directory / "scene.pov", std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_NE(text.find("smooth_triangle{ <"), std::string::npos);
    EXPECT_NE(text.find("texture { positive } }\r\n"), std::string::npos);
    EXPECT_NE(text.find("texture { negative } }\r\n"), std::string::npos);
    EXPECT_NE(text.find("object { Mol translate <0,0,40> }\r\n"), std::string::npos);
    expectRendered();
}

} // namespace
} // namespace orbiscribe
