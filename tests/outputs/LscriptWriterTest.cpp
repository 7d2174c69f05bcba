/*
 * Builds small molecules by hand, runs them through the LScript writer and compares the text with
 * scripts spelled out here. A fixture holds the molecule and the settings that a test fills before
 * writeScript drives the writer; section then cuts out one element's part, and elementHead and
 * halfBond supply the pieces it is compared with. The last test takes a real output file through
 * the whole path and checks instead that point numbers, section order and counts of parts agree
 * with one another.
 */
#include "outputs/LscriptWriter.h"

#include "inputs/ClassicMopacReader.h"
#include "inputs/ParameterFile.h"
#include "molecule/ClassicOrbitalModel.h"
#include "molecule/Molecule.h"
#include "surface/BallAndStick.h"
#include "surface/GridBounds.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace orbiscribe {
namespace {

class IgnoreWarnings : public WarningSink {
public:
    void showWarning(const std::string&) override {}
};

// The text of the element section for `symbol`: from its createsurface line
// up to the next createsurface line or the closing brace.
std::string section(const std::string& script, const std::string& symbol)
{
    // The closing quote belongs to the search text, so that asking for C does not stop at AtomCl.
    const std::size_t begin = script.find("createsurface(\"Atom" + symbol + "\");\n");
    // A missing section comes back as plain text, so a comparison with an expected section fails
    // readably; passing npos on to substr would throw.
    if (begin == std::string::npos)
        return "(no section)";
    // Searching from begin + 1 keeps the section's own createsurface line from being taken for its
    // end. The last section has no successor, so the final closing brace bounds it and is left
    // out.
    std::size_t end = script.find("createsurface(", begin + 1);
    if (end == std::string::npos)
        end = script.rfind("}\n");
    return script.substr(begin, end - begin);
}

std::size_t occurrences(const std::string& text, const std::string& piece)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1))
        ++count;
    return count;
}

// A molecule on the built-in element table (0 H, 1 C, 2 N, 3 O) whose atoms
// are placed by hand, already in grid units.
class LscriptWriterTest : public ::testing::Test {
protected:
    void addAtom(std::int16_t element, float x, float y, float z)
    {
        const auto i = static_cast<std::size_t>(molecule.atomCount++);
        molecule.atomElement[i] = element;
        molecule.atomX[i] = x;
        molecule.atomY[i] = y;
        molecule.atomZ[i] = z;
    }

    // Runs the writer in the order of a conversion, filing `triangles` where
    // the extraction would.
    std::string writeScript(const std::vector<SurfaceTriangle>& triangles = {})
    {
        std::ostringstream out;
        const OrbitalModel model = toOrbitalModel(molecule);
        LscriptWriter writer(out, model, settings);
        // The order of these calls is not the order of the text. The structure is handed over
        // before the points and polygons, yet its balls and discs stand after them in the script,
        // which is read only after finish.
        writer.writeHeader();
        writer.writeSectionHeads();
        for (const SurfaceTriangle& triangle : triangles)
            writer.buffers().onTriangle(triangle);
        writer.writeStructure();
        writer.writePoints();
        writer.writePolygons();
        writer.finish();
        const std::string script = out.str();
        EXPECT_EQ(script.find('\r'), std::string::npos) << "line ends are the stream's business";
        return script;
    }

    Molecule molecule{BasisParameters::builtInPm3()};
    OutputSettings settings;
};

// Normals stay unset, since the script carries none. The sign of value0 picks the surface and,
// together with orientation, the winding: with orientation 1, corners numbered 1, 2, 3 come out as
// 1 3 2 in the positive lobe, while 2, 4, 1 keep their order in the negative one.
SurfaceTriangle triangle(Point3 c0, Point3 c1, Point3 c2, float value0, float orientation)
{
    SurfaceTriangle result;
    result.corners = {c0, c1, c2};
    result.value0 = value0;
    result.orientation = orientation;
    return result;
}

// There is one section for each table entry, in table order, whether or not the molecule has such
// an atom.
const char* const builtInSectionsWithoutStructure = R"(createsurface("AtomH");
surfObj=Surface("AtomH");
surfObj.setValue(SURFCOLR,<255,255,255>);
surfObj.setValue(SURFSMAN,85);
setsurface("AtomH");
createsurface("AtomC");
surfObj=Surface("AtomC");
surfObj.setValue(SURFCOLR,<77,77,77>);
surfObj.setValue(SURFSMAN,85);
setsurface("AtomC");
createsurface("AtomN");
surfObj=Surface("AtomN");
surfObj.setValue(SURFCOLR,<0,0,255>);
surfObj.setValue(SURFSMAN,85);
setsurface("AtomN");
createsurface("AtomO");
surfObj=Surface("AtomO");
surfObj.setValue(SURFCOLR,<255,0,0>);
surfObj.setValue(SURFSMAN,85);
setsurface("AtomO");
)";

TEST_F(LscriptWriterTest, EmptySurfaceWithoutStructure)
{
    addAtom(1, 1.5f, -2.0f, 0.0f); // present, but the structure is not shown
    settings.showStructure = false;
    const std::string expected = std::string(R"(@script modeler
@version 2.6.1

//File created by Orbiscribe Version 1.4
main {
editbegin();
editend();
createsurface("positive");
surfObj=Surface("positive");
surfObj.setValue(SURFCOLR,<255,0,0>);
surfObj.setValue(SURFSMAN,85);
setsurface("positive");
editbegin();
editend();
createsurface("negative");
surfObj=Surface("negative");
surfObj.setValue(SURFCOLR,<0,0,255>);
surfObj.setValue(SURFSMAN,85);
setsurface("negative");
editbegin();
editend();
)") + builtInSectionsWithoutStructure + "}\n";
    EXPECT_EQ(writeScript(), expected);
}

TEST_F(LscriptWriterTest, ColourLineOnlyForWholeKnownSymbols)
{
    // Entries 4 to 6 lengthen the table of four. Cl and Na begin with the letters of carbon and
    // nitrogen, so comparing the first letter alone would give them those colours. A symbol
    // without a colour loses just its SURFCOLR line.
    molecule.basis.elementCount = 7;
    molecule.basis.elementSymbol[4] = {'S', '\0', '\0'};
    molecule.basis.elementSymbol[5] = {'C', 'l', '\0'};
    molecule.basis.elementSymbol[6] = {'N', 'a', '\0'};
    const std::string script = writeScript();
    const std::string expectedTail = std::string(builtInSectionsWithoutStructure) + R"(createsurface("AtomS");
surfObj=Surface("AtomS");
surfObj.setValue(SURFSMAN,85);
setsurface("AtomS");
createsurface("AtomCl");
surfObj=Surface("AtomCl");
surfObj.setValue(SURFSMAN,85);
setsurface("AtomCl");
createsurface("AtomNa");
surfObj=Surface("AtomNa");
surfObj.setValue(SURFSMAN,85);
setsurface("AtomNa");
}
)";
    // The sizes are unsigned: with a script shorter than the tail, the subtraction below would
    // wrap and substr would throw, so this check is fatal.
    ASSERT_GE(script.size(), expectedTail.size());
    EXPECT_EQ(script.substr(script.size() - expectedTail.size()), expectedTail);
}

// The five surface lines of an element section.
std::string elementHead(const std::string& symbol, const std::string& colour)
{
    return "createsurface(\"Atom" + symbol + "\");\n" + "surfObj=Surface(\"Atom" + symbol + "\");\n"
           + "surfObj.setValue(SURFCOLR,<" + colour + ">);\n" + "surfObj.setValue(SURFSMAN,85);\n"
           + "setsurface(\"Atom" + symbol + "\");\n";
}

// ballLine includes its line end, as it is appended straight to the head. Its first number is the
// radius, a tenth of the scale: 0.4 at scale 4, 10 at scale 100.
struct LoneAtomCase {
    const char* name;
    std::int32_t scale;
    std::int16_t element;
    Point3 position;
    const char* symbol;
    const char* colour;
    const char* ballLine;
};

const LoneAtomCase loneAtomCases[] = {
    {"scale 4 carbon", 4, 1, {1.5f, -2.0f, 0.0f}, "C", "77,77,77", "maketesball(0.4,2,<1.5,-2,0>);\n"},
    {"scale 1 hydrogen", 1, 0, {0.25f, 0.0f, -1.0f}, "H", "255,255,255", "maketesball(0.1,2,<0.25,0,-1>);\n"},
    {"scale 100 oxygen", 100, 3, {-123.5f, 1.5e-05f, 1e6f}, "O", "255,0,0",
     "maketesball(10,2,<-123.5,1.5e-05,1e+06>);\n"},
};

TEST_F(LscriptWriterTest, OneAtomGivesOneBallAndNoBond)
{
    for (const LoneAtomCase& c : loneAtomCases) {
        SCOPED_TRACE(c.name);
        // The cases share one fixture, so the count is set back and the new atom replaces the last
        // one at index 0.
        molecule.atomCount = 0;
        addAtom(c.element, c.position.x, c.position.y, c.position.z);
        settings.scale = c.scale;
        settings.showStructure = true;
        const std::string script = writeScript();
        EXPECT_EQ(section(script, c.symbol), elementHead(c.symbol, c.colour) + c.ballLine);
        EXPECT_EQ(script.find("makedisc"), std::string::npos);
        EXPECT_EQ(occurrences(script, "maketesball"), 1u);
    }
}

// The ten lines of one half bond.
std::string halfBond(const std::string& discLine, const std::string& tilt, const std::string& turn,
                     const std::string& anchor)
{
    // The disc is made in an empty layer, so that rotate and move act on it alone. It is turned
    // about the origin first and moved afterwards; with the move first, the rotations would swing
    // it away from its atom. Cut and paste then bring it into the layer saved in workLayer.
    return "workLayer = lyrfg();\n"
           "mtLyr=lyrempty();\n"
           "lyrsetfg(mtLyr[1]);\n"
           + discLine + "\n" + "rotate(" + tilt + ",Z);\n" + "rotate(" + turn + ",Y);\n" + "move(<" + anchor
           + ">);\n" + "cut();\n" + "lyrsetfg(workLayer);\n" + "paste();\n";
}

TEST_F(LscriptWriterTest, CarbonCarbonBondPutsBothHalvesIntoTheCarbonSection)
{
    // d = (4, 0, 0): L = 4 (1 Angstrom at scale 4), tilt a right angle, turn 0.
    addAtom(1, 1.5f, -2.0f, 0.0f);
    addAtom(1, 5.5f, -2.0f, 0.0f);
    settings.scale = 4;
    settings.showStructure = true;
    const std::string script = writeScript();
    // Both halves have L / 2 = 2 as their second number; the last triple holds L / 4 = 1 for the
    // near half and 3 L / 4 = 3 for the far one. Both are moved to the first atom, and the balls
    // come before the discs.
    EXPECT_EQ(section(script, "C"),
              elementHead("C", "77,77,77") + "maketesball(0.4,2,<1.5,-2,0>);\n" + "maketesball(0.4,2,<5.5,-2,0>);\n"
                  + halfBond("makedisc( 0.4,2,0,Y,8,1,<0,1,0>);", "90.0001", "0", "1.5,-2,0")
                  + halfBond("makedisc( 0.4,2,0,Y,8,1,<0,3,0>);", "90.0001", "0", "1.5,-2,0"));
    for (const char* other : {"H", "N", "O"})
        EXPECT_EQ(section(script, other).find("maketesball"), std::string::npos) << other;
}

TEST_F(LscriptWriterTest, MixedBondSplitsHalvesByElementBothAnchoredAtFirstAtom)
{
    // d = (3, 0, 3): L = 4.24264, tilt 90.0001, turn 45; 1.06 Angstrom apart.
    addAtom(1, 0.0f, 0.0f, 0.0f);
    addAtom(3, 3.0f, 0.0f, 3.0f);
    settings.scale = 4;
    settings.showStructure = true;
    const std::string script = writeScript();
    EXPECT_EQ(section(script, "C"), elementHead("C", "77,77,77") + "maketesball(0.4,2,<0,0,0>);\n"
                                        + halfBond("makedisc( 0.4,2.12132,0,Y,8,1,<0,1.06066,0>);", "90.0001",
                                                   "45", "0,0,0"));
    // The far half goes to the oxygen's section but is still moved to the carbon at the origin,
    // because its offset of 3.18198 is measured from there.
    EXPECT_EQ(section(script, "O"), elementHead("O", "255,0,0") + "maketesball(0.4,2,<3,0,3>);\n"
                                        + halfBond("makedisc( 0.4,2.12132,0,Y,8,1,<0,3.18198,0>);", "90.0001",
                                                   "45", "0,0,0"));
}

TEST_F(LscriptWriterTest, SmallCompleteScript)
{
    addAtom(1, 1.5f, -2.0f, 0.0f);
    addAtom(1, 5.5f, -2.0f, 0.0f);
    // Hydrogen is placed last, yet its ball comes first in the script: sections follow the table,
    // not the order of the atoms.
    addAtom(0, 1.5f, 10.0f, 0.0f); // 3 Angstrom from the nearer carbon: no bond
    settings.scale = 4;
    settings.showStructure = true;
    // Points 1 (0,0,0), 2 (1,0,0), 3 (0,1,0) from the first triangle; the
    // second adds 4 (0,0,1.5) and welds its last corner to point 1.
    const std::string script = writeScript({
        triangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 0.2f, 1.0f),          // positive, o > 0: 1 3 2
        triangle({1, 0, 0}, {0, 0, 1.5f}, {0, 0, 0.0005f}, -0.2f, 1.0f), // negative, o > 0: 2 4 1
    });
    // Points are numbered as they first appear but listed by x, then y, then z: 1, 4, 3, 2. The
    // welded corner gets no line of its own, and point 1 keeps the z of 0 it had first, not
    // 0.0005. Both lobes draw on this one list.
    const char* const expected = R"(@script modeler
@version 2.6.1

//File created by Orbiscribe Version 1.4
main {
editbegin();
pts[1]=addpoint(<0,0,0>);
pts[4]=addpoint(<0,0,1.5>);
pts[3]=addpoint(<0,1,0>);
pts[2]=addpoint(<1,0,0>);
editend();
createsurface("positive");
surfObj=Surface("positive");
surfObj.setValue(SURFCOLR,<255,0,0>);
surfObj.setValue(SURFSMAN,85);
setsurface("positive");
editbegin();
poly[1]=pts[1];
poly[2]=pts[3];
poly[3]=pts[2];
addpolygon(poly);
editend();
createsurface("negative");
surfObj=Surface("negative");
surfObj.setValue(SURFCOLR,<0,0,255>);
surfObj.setValue(SURFSMAN,85);
setsurface("negative");
editbegin();
poly[1]=pts[2];
poly[2]=pts[4];
poly[3]=pts[1];
addpolygon(poly);
editend();
createsurface("AtomH");
surfObj=Surface("AtomH");
surfObj.setValue(SURFCOLR,<255,255,255>);
surfObj.setValue(SURFSMAN,85);
setsurface("AtomH");
maketesball(0.4,2,<1.5,10,0>);
createsurface("AtomC");
surfObj=Surface("AtomC");
surfObj.setValue(SURFCOLR,<77,77,77>);
surfObj.setValue(SURFSMAN,85);
setsurface("AtomC");
maketesball(0.4,2,<1.5,-2,0>);
maketesball(0.4,2,<5.5,-2,0>);
workLayer = lyrfg();
mtLyr=lyrempty();
lyrsetfg(mtLyr[1]);
makedisc( 0.4,2,0,Y,8,1,<0,1,0>);
rotate(90.0001,Z);
rotate(0,Y);
move(<1.5,-2,0>);
cut();
lyrsetfg(workLayer);
paste();
workLayer = lyrfg();
mtLyr=lyrempty();
lyrsetfg(mtLyr[1]);
makedisc( 0.4,2,0,Y,8,1,<0,3,0>);
rotate(90.0001,Z);
rotate(0,Y);
move(<1.5,-2,0>);
cut();
lyrsetfg(workLayer);
paste();
createsurface("AtomN");
surfObj=Surface("AtomN");
surfObj.setValue(SURFCOLR,<0,0,255>);
surfObj.setValue(SURFSMAN,85);
setsurface("AtomN");
createsurface("AtomO");
surfObj=Surface("AtomO");
surfObj.setValue(SURFCOLR,<255,0,0>);
surfObj.setValue(SURFSMAN,85);
setsurface("AtomO");
}
)";
    EXPECT_EQ(script, expected);
}

// A whole conversion's LScript path on a real molecule: the surface's points
// and polygons must hang together, whatever the surface looks like.
TEST(LscriptScene, WaterOrbitalScriptIsConsistent)
{
    IgnoreWarnings warnings;
    Molecule molecule(readParameters(ORBISCRIBE_TEST_DATA "/pm3r.txt", warnings));
    ASSERT_TRUE(readClassicMopacOutput(molecule, ORBISCRIBE_TEST_DATA "/water.mno", 1));
    OutputSettings settings;
    settings.showStructure = true;
    // Scale and cutoff are set before a model is taken from the molecule, because the bounds, the
    // script and the stick count below rest on such models.
    molecule.setScale(static_cast<float>(settings.scale));
    molecule.setCutoff(settings.cutoff);
    const GridBounds bounds = computeGridBounds(toOrbitalModel(molecule), settings.scale);

    std::vector<int> progress;
    std::ostringstream out;
    writeLscriptScene(out, toOrbitalModel(molecule), settings, bounds, [&](int percent) { progress.push_back(percent); });
    const std::string script = out.str();

    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back(), 100);
    EXPECT_EQ(script.find('\r'), std::string::npos);
    // rfind from position 0 can match only at the very start, so this tests a prefix. Its end,
    // pts[, also rules out an empty point list.
    EXPECT_EQ(script.rfind("@script modeler\n@version 2.6.1\n\n//File created by Orbiscribe Version 1.4\nmain {\n"
                           "editbegin();\npts[",
                           0),
              0u);
    ASSERT_GE(script.size(), 2u);
    EXPECT_EQ(script.substr(script.size() - 2), "}\n");

    // Every number from 1 to the highest is defined exactly once, and every
    // polygon corner names a defined point.
    std::set<int> defined;
    // The set drops repeats while pointLines counts them: numbers 1, 2, 2 would give 3 against 2.
    // Once the counts agree, a lowest number of 1 and a highest equal to the size leave no gap.
    std::size_t pointLines = 0;
    std::vector<int> cornerNumbers;
    std::istringstream lines(script);
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with("pts[")) {
            const std::size_t close = line.find("]=addpoint(<");
            ASSERT_NE(close, std::string::npos) << line;
            EXPECT_TRUE(line.ends_with(">);")) << line;
            defined.insert(std::stoi(line.substr(4, close - 4)));
            ++pointLines;
        } else if (line.starts_with("poly[")) {
            const std::size_t open = line.find("]=pts[");
            ASSERT_NE(open, std::string::npos) << line;
            EXPECT_TRUE(line.ends_with("];")) << line;
            // The six characters skipped are those of the search text, and stoi stops at the
            // closing bracket: poly[1]=pts[37]; gives 37.
            cornerNumbers.push_back(std::stoi(line.substr(open + 6)));
        }
    }
    ASSERT_FALSE(defined.empty());
    EXPECT_EQ(pointLines, defined.size());
    EXPECT_EQ(*defined.begin(), 1);
    EXPECT_EQ(*defined.rbegin(), static_cast<int>(defined.size()));
    for (const int number : cornerNumbers)
        EXPECT_TRUE(defined.count(number)) << number;
    const std::size_t corners = cornerNumbers.size();
    const std::size_t polygons = occurrences(script, "addpolygon(poly);\n");
    EXPECT_GT(polygons, 0u);
    EXPECT_EQ(corners, 3 * polygons);

    // Sections in their fixed order, after the point list.
    std::size_t previous = script.find("editend();\n");
    for (const char* name : {"\"positive\"", "\"negative\"", "\"AtomH\"", "\"AtomC\"", "\"AtomN\"", "\"AtomO\""}) {
        const std::size_t at = script.find(std::string("createsurface(") + name);
        ASSERT_NE(at, std::string::npos) << name;
        EXPECT_GT(at, previous) << name;
        previous = at;
    }
    // One ball per atom and two half bonds per bonded pair.
    EXPECT_EQ(occurrences(script, "maketesball("), static_cast<std::size_t>(molecule.atomCount));
    // The bonds are counted apart from the script, by findSticks with the same settings; the two
    // discs of a stick may fall into different sections.
    EXPECT_EQ(occurrences(script, "makedisc( "), 2 * findSticks(toOrbitalModel(molecule), settings).size());
}

} // namespace
} // namespace orbiscribe
