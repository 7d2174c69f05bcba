#include "outputs/LscriptWriter.h"

#include "orbital/OrbitalModel.h"
#include "outputs/BufferedText.h"
#include "outputs/NumberText.h"
#include "surface/BallAndStick.h"
#include "surface/GridBounds.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

namespace orbiscribe {

namespace {

constexpr double scriptVersion = 1.4;
constexpr int ballTessellation = 2;
constexpr int discSides = 8;
constexpr int discSegments = 1;

// Lines end in "\n" only: the stream underneath turns them into CR LF.

void writePoint(std::ostream& out, float x, float y, float z)
{
    writeNumber(out, x);
    out << ',';
    writeNumber(out, y);
    out << ',';
    writeNumber(out, z);
}

std::string_view symbolOf(const OrbitalModel& molecule, std::size_t entry)
{
    return molecule.elementSymbols[entry];
}

// The surface colour of an element section, chosen by the whole symbol.
const char* colourLine(std::string_view symbol)
{
    if (symbol == "C")
        return "surfObj.setValue(SURFCOLR,<77,77,77>);\n";
    if (symbol == "H")
        return "surfObj.setValue(SURFCOLR,<255,255,255>);\n";
    if (symbol == "N")
        return "surfObj.setValue(SURFCOLR,<0,0,255>);\n";
    if (symbol == "O")
        return "surfObj.setValue(SURFCOLR,<255,0,0>);\n";
    return nullptr;
}

void writeLobeHead(std::ostream& block, const char* name, const char* colour)
{
    block << "createsurface(\"" << name << "\");\n";
    block << "surfObj=Surface(\"" << name << "\");\n";
    block << "surfObj.setValue(SURFCOLR," << colour << ");\n";
    block << "surfObj.setValue(SURFSMAN,85);\n";
    block << "setsurface(\"" << name << "\");\n";
    block << "editbegin();\n";
}

void writeElementHead(std::ostream& block, std::string_view symbol)
{
    block << "createsurface(\"Atom" << symbol << "\");\n";
    block << "surfObj=Surface(\"Atom" << symbol << "\");\n";
    if (const char* colour = colourLine(symbol))
        block << colour;
    block << "surfObj.setValue(SURFSMAN,85);\n";
    block << "setsurface(\"Atom" << symbol << "\");\n";
}

// Polygons and points go to the stream a large piece at a time.
using TextChunks = BufferedText<1 << 16>;

void writePolygonLines(std::ostream& block, const std::array<std::vector<std::int32_t>, 3>& corners)
{
    TextChunks text(block);
    // The three lists always have one length; the shortest bounds the walk all the same.
    const std::size_t count = std::min({corners[0].size(), corners[1].size(), corners[2].size()});
    for (std::size_t k = 0; k < count; ++k) {
        text << "poly[1]=pts[" << std::int64_t{corners[0][k]} << "];\n";
        text << "poly[2]=pts[" << std::int64_t{corners[1][k]} << "];\n";
        text << "poly[3]=pts[" << std::int64_t{corners[2][k]} << "];\n";
        text << "addpolygon(poly);\n";
    }
    text << "editend();\n";
}

// One half of a bond: a disc half the bond long built along +y in an empty
// layer, centred at `centre` up that axis, turned like the bond, moved onto
// the bond's first atom and pasted back into the working layer.
void writeHalfBond(std::ostream& block, float radius, const StickGeometry& stick, float centre)
{
    block << "workLayer = lyrfg();\n";
    block << "mtLyr=lyrempty();\n";
    block << "lyrsetfg(mtLyr[1]);\n";
    block << "makedisc( ";
    writeNumber(block, radius);
    block << ',';
    writeNumber(block, static_cast<float>(stick.length * 0.5));
    block << ",0,Y,";
    writeNumber(block, discSides);
    block << ',';
    writeNumber(block, discSegments);
    block << ",<0,";
    writeNumber(block, centre);
    block << ",0>);\n";
    block << "rotate(";
    writeNumber(block, stick.tilt);
    block << ",Z);\n";
    block << "rotate(";
    writeNumber(block, stick.turn);
    block << ",Y);\n";
    block << "move(<";
    writePoint(block, stick.anchor.x, stick.anchor.y, stick.anchor.z);
    block << ">);\n";
    block << "cut();\n";
    block << "lyrsetfg(workLayer);\n";
    block << "paste();\n";
}

} // namespace

LscriptWriter::LscriptWriter(std::ostream& out, const OrbitalModel& molecule, const OutputSettings& settings)
    : out_(out)
    , molecule_(molecule)
    , settings_(settings)
    , buffers_(molecule)
{
}

void LscriptWriter::weldLatticeCorners(const GridBounds& bounds)
{
    // Crossing points lie on lattice edges at whole multiples of
    // 2^-(level + 1) from a lattice point. Up to level 8 that is at least
    // 2^-9, twice the welding tolerance, and below 2^14 grid units every
    // such coordinate is an exact float: no two distinct corners can weld.
    constexpr std::int32_t exactRange = 1 << 14;
    const auto within = [](std::int32_t low, std::int32_t high) {
        return low > -exactRange && high < exactRange;
    };
    if (settings_.level >= 0 && settings_.level <= 8 && within(bounds.xLow, bounds.xHigh) &&
        within(bounds.yLow, bounds.yHigh) && within(bounds.zLow, bounds.zHigh))
        buffers_.weldExactly();
}

void LscriptWriter::writeHeader()
{
    out_ << "@script modeler\n";
    out_ << "@version 2.6.1\n\n";
    out_ << "//File created by Orbiscribe Version ";
    writeNumber(out_, scriptVersion);
    out_ << '\n';
    out_ << "main {\n";
}

void LscriptWriter::writeSectionHeads()
{
    writeLobeHead(buffers_.block(0), "positive", "<255,0,0>");
    writeLobeHead(buffers_.block(1), "negative", "<0,0,255>");
    const std::size_t elementCount = buffers_.sceneBlocks.size() - 2;
    for (std::size_t entry = 0; entry < elementCount; ++entry)
        writeElementHead(buffers_.block(2 + entry), symbolOf(molecule_, entry));
}

void LscriptWriter::writeStructure()
{
    if (!settings_.showStructure)
        return;

    const float radius = atomRadius(settings_.scale);
    const std::size_t elementCount = buffers_.sceneBlocks.size() - 2;
    // The block of an atom's element; null for an element index outside the
    // table, whose atom is then left out rather than written anywhere else.
    auto elementBlock = [&](std::int32_t atom) -> std::ostream* {
        const int element = molecule_.atoms[static_cast<std::size_t>(atom)].element;
        if (element < 0 || static_cast<std::size_t>(element) >= elementCount)
            return nullptr;
        return &buffers_.block(2 + static_cast<std::size_t>(element));
    };

    const std::int32_t atomCount = molecule_.atomCount();
    for (std::int32_t atom = 0; atom < atomCount; ++atom) {
        std::ostream* block = elementBlock(atom);
        if (!block)
            continue;
        const OrbitalModel::Atom& position = molecule_.atoms[static_cast<std::size_t>(atom)];
        const float x = position.x;
        const float y = position.y;
        const float z = position.z;
        *block << "maketesball(";
        writeNumber(*block, radius);
        *block << ',';
        writeNumber(*block, ballTessellation);
        *block << ",<";
        writePoint(*block, x, y, z);
        *block << ">);\n";
    }

    for (const StickGeometry& stick : findSticks(molecule_, settings_)) {
        if (std::ostream* block = elementBlock(stick.first))
            writeHalfBond(*block, radius, stick, static_cast<float>(stick.length * 0.25));
        if (std::ostream* block = elementBlock(stick.second))
            writeHalfBond(*block, radius, stick, static_cast<float>(3.0 * stick.length * 0.25));
    }
}

void LscriptWriter::writePoints()
{
    TextChunks text(out_);
    text << "editbegin();\n";
    buffers_.visitPointsInOrder([&text](const vertex& point) {
        text << "pts[" << std::int64_t{point.number} << "]=addpoint(<" << point.x << "," << point.y << "," << point.z
             << ">);\n";
    });
    text << "editend();\n";
}

// The two lobe sections lead the blocks: each goes out with its head and
// then its polygons straight into the file. The polygons are the largest
// part of a script, and holding them in a block would mean holding them
// twice, and copying them as the block grows.
void LscriptWriter::writePolygons()
{
    buffers_.flushFrontBlock(out_);
    writePolygonLines(out_, buffers_.positiveCorners);
    buffers_.flushFrontBlock(out_);
    writePolygonLines(out_, buffers_.negativeCorners);
}

void LscriptWriter::finish()
{
    buffers_.flushBlocks(out_);
    out_ << "}\n";
}

SurfaceSummary writeLscriptScene(std::ostream& out, const OrbitalModel& molecule,
                                 const OutputSettings& settings, const GridBounds& bounds,
                                 const ProgressCallback& progress)
{
    LscriptWriter writer(out, molecule, settings);
    writer.weldLatticeCorners(bounds);
    writer.writeHeader();
    writer.writeSectionHeads();
    const SurfaceSummary summary = extractIsosurface(molecule, settings, bounds, writer.buffers(), progress);
    if (progress)
        progress(100);
    writer.writeStructure();
    writer.writePoints();
    writer.writePolygons();
    writer.finish();
    return summary;
}

} // namespace orbiscribe
