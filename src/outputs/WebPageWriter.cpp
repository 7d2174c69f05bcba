/*
 * Builds a self-contained HTML page that shows a run's orbitals in 3D. One camera and one
 * threshold range are worked out for the whole run, then atoms, compactly encoded lobes and
 * sampled values are gathered into a JSON text, which is written into the page beside the viewer
 * library, the page's script and a still picture. Lengths come in as grid units and are divided by
 * the scale to give Angstrom. Positions in the page's list, not in the caller's vector, identify
 * orbitals in the JSON and in the buttons, so both follow the same order.
 */
#include "outputs/WebPageWriter.h"

#include "orbital/OrbitalModel.h"
#include "outputs/CrLfStreamBuffer.h"
#include "outputs/ElementColours.h"
#include "outputs/ElementRadii.h"
#include "outputs/FramedSceneWriter.h"
#include "outputs/OrbitalSheet.h"
#include "outputs/Utf8Text.h"
#include "outputs/ViewFrame.h"
#include "outputs/WebPageAssets.h"
#include "outputs/WebPageLattice.h"
#include "outputs/WebPageStill.h"
#include "surface/CubeCaseTable.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace orbiscribe {

namespace {

// The shortest text that reads back as the same double; locale-free.
std::string number(double value)
{
    // JSON has no NaN or infinity, and one such word would make the whole data block unreadable.
    if (!std::isfinite(value))
        return "0";
    // The longest shortest-form double takes 24 characters, so 32 suffice. to_chars writes no
    // terminator; result.ptr marks the end.
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

// Takes any container with size() and an index, here fixed arrays; an empty one gives "[]".
std::string numberList(const auto& values)
{
    std::string text = "[";
    for (std::size_t i = 0; i < values.size(); ++i)
        text += (i == 0 ? "" : ",") + number(values[i]);
    return text + "]";
}

// Channels outside 0 to 1 are clamped, so each gives exactly two digits and the text fits its 8
// bytes with the terminator. A channel of 0.5 is 127.5, rounded to 128, or 80 in hexadecimal.
std::string hexColour(const RgbColour& colour)
{
    const auto channel = [](float value) { return static_cast<int>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f)); };
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", channel(colour.red), channel(colour.green), channel(colour.blue));
    return text;
}

// Seven bits a byte, lowest first, the top bit set while more follow: 300 becomes 0xAC 0x02. The
// loop tests at its end so that 0 still writes one byte.
void appendLeb128(std::vector<std::uint8_t>& bytes, std::uint64_t value)
{
    do {
        std::uint8_t byte = value & 0x7f;
        value >>= 7;
        if (value != 0)
            byte |= 0x80;
        bytes.push_back(byte);
    } while (value != 0);
}

// Maps -1 to 1 onto -127 to 127, symmetric about 0, so -128 does not occur. NaN is taken out first
// because clamp lets it through and lround has no defined result for it.
std::int8_t normalByte(double value)
{
    if (!std::isfinite(value))
        return 0;
    return static_cast<std::int8_t>(std::lround(std::clamp(value, -1.0, 1.0) * 127.0));
}

// Expects a mesh already in Angstrom, as the origin and step are written unscaled. A lobe without
// triangles is null, even if it has vertices. The base64 texts need no JSON escaping, since that
// alphabet has neither quotes nor backslashes.
std::string lobeJson(const LobeMesh& mesh)
{
    if (mesh.triangles.empty())
        return "null";
    const EncodedLobe lobe = encodeLobe(mesh);
    return "{\"vertices\":" + std::to_string(lobe.vertexCount) + ",\"triangles\":" +
           std::to_string(lobe.triangleCount) + ",\"origin\":" + numberList(lobe.origin) +
           ",\"step\":" + numberList(lobe.step) + ",\"positions\":\"" + base64(lobe.positions) +
           "\",\"normals\":\"" + base64(lobe.normals) + "\",\"indices\":\"" + base64(lobe.indices) + "\"}";
}

// The list's text for an orbital: the sheet's caption.
std::string orbitalCaption(const OrbitalDescription& description)
{
    // An orbital without a label is listed under its number.
    const std::string label = description.label.empty() ? std::to_string(description.moNumber) : description.label;
    return sheetCaption(
        SheetPicture{"", label, description.moNumber, description.energyEv, description.spin, description.symmetry});
}

// The threshold as the page states it: up to six significant digits.
std::string thresholdText(float threshold)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", static_cast<double>(threshold));
    return text;
}

// The orbital's values for the page's threshold slider (WebPageLattice.h),
// in Angstrom, or null where the lattice would exceed the page's limit.
std::string fieldJson(const RunOrbital& orbital, const WebPageThresholds& thresholds, double scale)
{
    if (!orbital.molecule || !orbital.surface)
        return "null";
    // The box must hold the slider's lowest threshold, while the codes span the wider range
    // codeLow to codeHigh. The surface passed here is the one in grid units, as the lattice is
    // laid on integer grid points.
    const WebPageLattice lattice = sampleWebPageLattice(*orbital.molecule, *orbital.surface, thresholds.low, thresholds.codeLow,
                                                       thresholds.codeHigh, webPageLatticeLimit);
    if (lattice.codes.empty())
        return "null";
    // Compression comes before base64, which would otherwise add a third to the uncompressed
    // bytes.
    const std::vector<std::uint8_t> packed = zlibCompressed(lattice.codes);
    if (packed.empty())
        return "null";
    const GridBounds& b = lattice.bounds;
    // With a scale of 10, an xLow of -25 becomes -2.5 Angstrom and the step 0.1. The page finds a
    // point as origin plus index times step.
    const std::array<double, 3> origin{b.xLow / scale, b.yLow / scale, b.zLow / scale};
    const std::array<long long, 3> counts{static_cast<long long>(b.xHigh) - b.xLow + 1,
                                          static_cast<long long>(b.yHigh) - b.yLow + 1,
                                          static_cast<long long>(b.zHigh) - b.zLow + 1};
    return "{\"origin\":" + numberList(origin) + ",\"step\":" + number(1.0 / scale) + ",\"counts\":[" +
           std::to_string(counts[0]) + "," + std::to_string(counts[1]) + "," + std::to_string(counts[2]) +
           "],\"low\":" + number(lattice.low) + ",\"high\":" + number(lattice.high) + ",\"codes\":\"" +
           base64(packed) + "\"}";
}

// The lobes' marching-cubes cases, as the program's smooth surface walks
// them, for the page's own drawing at another threshold: the twelve edges
// (start corner offsets and axis) and, per corner pattern, its loops, each
// as its size, its apex (255 for a vertex at the loop's centre) and its edges.
std::string cubeTableJson()
{
    std::string text = "{\"edges\":[";
    const std::array<CubeEdge, 12>& edges = cubeEdges();
    for (std::size_t e = 0; e < edges.size(); ++e)
        text += std::string(e == 0 ? "" : ",") + "[" + std::to_string(edges[e].ox) + "," + std::to_string(edges[e].oy) +
                "," + std::to_string(edges[e].oz) + "," + std::to_string(edges[e].axis) + "]";
    text += "],\"cases\":[";
    const std::array<CubeCase, 256>& table = cubeCaseTable();
    for (std::size_t pattern = 0; pattern < table.size(); ++pattern) {
        // The array's position is the corner pattern, so a pattern without loops must still write
        // "[]". Loops follow one another without brackets: size 4, apex 255 and edges 1, 3, 5, 7
        // read 4,255,1,3,5,7, and a reader moves on by size + 2.
        text += pattern == 0 ? "[" : ",[";
        bool first = true;
        for (int l = 0; l < table[pattern].loopCount; ++l) {
            const CubeCase::Loop& loop = table[pattern].loops[static_cast<std::size_t>(l)];
            text += std::string(first ? "" : ",") + std::to_string(loop.size) + "," + std::to_string(loop.apex);
            first = false;
            for (int v = 0; v < loop.size; ++v)
                text += "," + std::to_string(loop.edges[static_cast<std::size_t>(v)]);
        }
        text += "]";
    }
    return text + "]}";
}

} // namespace

// One range for the whole run, from the lowest threshold divided by the span to the highest times
// it. With a span of 4, thresholds of 0.02 and 0.05 would give 0.005 to 0.2, coded from 0.0025 to
// 0.4. Without any usable threshold the default range is returned, and writeWebPage tests low > 0
// before it offers the slider.
WebPageThresholds webPageThresholds(const std::vector<RunOrbital>& orbitals)
{
    WebPageThresholds range;
    bool any = false;
    for (const RunOrbital& orbital : orbitals) {
        const double t = orbital.description.threshold;
        // Skips zero, negative, NaN and infinite thresholds, which have no place on a logarithmic
        // scale.
        if (!(t > 0.0) || !std::isfinite(t))
            continue;
        range.low = any ? std::min(range.low, t / webPageThresholdSpan) : t / webPageThresholdSpan;
        range.high = any ? std::max(range.high, t * webPageThresholdSpan) : t * webPageThresholdSpan;
        any = true;
    }
    if (!any)
        return {};
    // The coded range is twice as wide at either end, so values just beyond the slider's ends
    // still have steps of their own instead of falling to 0 or to the cap.
    range.codeLow = range.low / 2.0;
    range.codeHigh = range.high * 2.0;
    return range;
}

// Packs a mesh into three byte streams. A vertex takes six bytes of position, three 16-bit steps
// within the mesh's own box, and two bytes of normal, folded onto an octahedron. Triangle corners
// are stored as differences from the corner before, in a variable number of bytes. The page's
// decoder must mirror each of these layouts, so a change here needs one there.
EncodedLobe encodeLobe(const LobeMesh& mesh)
{
    EncodedLobe lobe;
    lobe.vertexCount = mesh.vertices.size();
    lobe.triangleCount = mesh.triangles.size();
    std::array<double, 3> low{0.0, 0.0, 0.0};
    std::array<double, 3> high{0.0, 0.0, 0.0};
    for (std::size_t i = 0; i < mesh.vertices.size(); ++i) {
        const Point3& p = mesh.vertices[i];
        const double c[3] = {p.x, p.y, p.z};
        for (std::size_t k = 0; k < 3; ++k) {
            // The first vertex starts the box, so that the origin is not drawn into it.
            low[k] = i == 0 ? c[k] : std::min(low[k], c[k]);
            high[k] = i == 0 ? c[k] : std::max(high[k], c[k]);
        }
    }
    for (std::size_t k = 0; k < 3; ++k) {
        lobe.origin[k] = low[k];
        // The box's extent is cut into 65535 steps, the most that 16 bits can count. An extent of
        // 6.5535 gives a step of 0.0001. A flat axis gets step 0, and its vertices are all read
        // back as the origin's coordinate.
        lobe.step[k] = high[k] > low[k] ? (high[k] - low[k]) / 65535.0 : 0.0;
    }
    lobe.positions.reserve(6 * mesh.vertices.size());
    for (const Point3& p : mesh.vertices) {
        const double c[3] = {p.x, p.y, p.z};
        for (std::size_t k = 0; k < 3; ++k) {
            const double steps = lobe.step[k] > 0.0 ? std::round((c[k] - lobe.origin[k]) / lobe.step[k]) : 0.0;
            // Converting NaN or an out-of-range double to an integer is undefined, so both are
            // dealt with before the cast.
            const auto q = static_cast<std::uint16_t>(std::isfinite(steps) ? std::clamp(steps, 0.0, 65535.0) : 0.0);
            // Low byte first, whatever the machine's own order: step 10000 (0x2710) is written as
            // 0x10, 0x27.
            lobe.positions.push_back(static_cast<std::uint8_t>(q & 0xff));
            lobe.positions.push_back(static_cast<std::uint8_t>(q >> 8));
        }
    }
    lobe.normals.reserve(2 * mesh.vertices.size());
    for (std::size_t i = 0; i < mesh.vertices.size(); ++i) {
        // A vertex without a normal gets one along z, which keeps this stream at two bytes a
        // vertex and in line with the positions.
        const Point3 n = i < mesh.normals.size() ? mesh.normals[i] : Point3{0.0f, 0.0f, 1.0f};
        // Dividing by the sum of absolute values puts the normal on the octahedron |x| + |y| + |z|
        // = 1. Then z follows from x and y up to its sign, and only those two are stored. A zero
        // normal becomes +z.
        const double sum = std::fabs(n.x) + std::fabs(n.y) + std::fabs(n.z);
        double x = sum > 0.0 ? n.x / sum : 0.0;
        double y = sum > 0.0 ? n.y / sum : 0.0;
        const double z = sum > 0.0 ? n.z / sum : 1.0;
        // The lower half is folded outward, where |x| + |y| is at least 1, which tells a reader
        // that z is negative. The normal (0.6, 0, -0.8) is first (0.43, 0, -0.57), then x = 1 and
        // y = 0.57, stored as 127 and 73. Zero counts as positive in the signs, so that straight
        // down becomes (1, 1) and not (0, 0), which is straight up.
        if (z < 0.0) {
            // The old x is kept because the new y is worked out from it.
            const double folded = x;
            x = (1.0 - std::fabs(y)) * (folded >= 0.0 ? 1.0 : -1.0);
            y = (1.0 - std::fabs(folded)) * (y >= 0.0 ? 1.0 : -1.0);
        }
        lobe.normals.push_back(static_cast<std::uint8_t>(normalByte(x)));
        lobe.normals.push_back(static_cast<std::uint8_t>(normalByte(y)));
    }
    lobe.indices.reserve(4 * mesh.triangles.size());
    // Runs on from one triangle to the next, so the stream can only be decoded from its start.
    std::int64_t previous = 0;
    for (const auto& triangle : mesh.triangles)
        for (std::uint32_t index : triangle) {
            // Signed 64-bit, since subtracting the unsigned indices would wrap for a step
            // backward.
            const std::int64_t difference = static_cast<std::int64_t>(index) - previous;
            previous = index;
            // Differences d of 0 or more become 2d and negative ones -2d - 1, so small steps
            // either way fit in one byte. The triangles (0, 1, 2) and (2, 1, 3) have differences
            // 0, 1, 1, 0, -1, 2, written as 0, 2, 2, 0, 1, 4.
            appendLeb128(lobe.indices, difference >= 0 ? static_cast<std::uint64_t>(difference) * 2
                                                       : static_cast<std::uint64_t>(-difference) * 2 - 1);
        }
    return lobe;
}

// Standard base64 with padding, as data URLs use it: the two bytes 0x4D 0x61 give "TWE=".
std::string base64(const std::vector<std::uint8_t>& bytes)
{
    static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    text.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t left = bytes.size() - i;
        // Missing bytes of the last group count as zero bits; `left` is tested before each read so
        // that the index stays within the vector.
        const std::uint32_t group = (std::uint32_t{bytes[i]} << 16) | (left > 1 ? std::uint32_t{bytes[i + 1]} << 8 : 0) |
                                    (left > 2 ? std::uint32_t{bytes[i + 2]} : 0);
        text += alphabet[(group >> 18) & 63];
        text += alphabet[(group >> 12) & 63];
        text += left > 1 ? alphabet[(group >> 6) & 63] : '=';
        text += left > 2 ? alphabet[group & 63] : '=';
    }
    return text;
}

// Escapes both kinds of quote, so the result fits in attribute values as well as in text. Bytes of
// multi-byte characters match no case and pass through unchanged.
std::string htmlEscaped(std::string_view text)
{
    std::string escaped;
    for (char c : wellFormedUtf8(std::string(text))) {
        switch (c) {
        case '&': escaped += "&amp;"; break;
        case '<': escaped += "&lt;"; break;
        case '>': escaped += "&gt;"; break;
        case '"': escaped += "&quot;"; break;
        case '\'': escaped += "&#39;"; break;
        default: escaped += c;
        }
    }
    return escaped;
}

std::string jsonString(std::string_view text)
{
    const std::string wellFormed = wellFormedUtf8(std::string(text));
    std::string quoted = "\"";
    for (std::size_t i = 0; i < wellFormed.size(); ++i) {
        // Where char is signed, UTF-8 bytes would be negative, miss the 0xE2 test and fall under c
        // < 0x20 below.
        const auto c = static_cast<unsigned char>(wellFormed[i]);
        // U+2028 and U+2029 (E2 80 A8, E2 80 A9) end a line in older JavaScript.
        if (c == 0xE2 && i + 2 < wellFormed.size() && static_cast<unsigned char>(wellFormed[i + 1]) == 0x80 &&
            (static_cast<unsigned char>(wellFormed[i + 2]) & 0xFE) == 0xA8) {
            quoted += static_cast<unsigned char>(wellFormed[i + 2]) == 0xA8 ? "\\u2028" : "\\u2029";
            // Together with the loop's own step this passes all three bytes of the character.
            i += 2;
            continue;
        }
        switch (c) {
        case '"': quoted += "\\\""; break;
        case '\\': quoted += "\\\\"; break;
        case '\n': quoted += "\\n"; break;
        case '\r': quoted += "\\r"; break;
        case '\t': quoted += "\\t"; break;
        case '<': quoted += "\\u003c"; break;
        case '>': quoted += "\\u003e"; break;
        case '&': quoted += "\\u0026"; break;
        default:
            // JSON forbids raw control characters below 0x20; DEL is escaped along with them. The
            // escape takes six characters and its terminator.
            if (c < 0x20 || c == 0x7f) {
                char escape[8];
                std::snprintf(escape, sizeof escape, "\\u%04x", c);
                quoted += escape;
            } else {
                quoted += static_cast<char>(c);
            }
        }
    }
    return quoted + "\"";
}

// Gives the shift that brings the centre to the origin, the distance, and the rotation as a unit
// quaternion x, y, z, w. For a camera with x right and y up, looking along -z, the matrix is the
// identity, the trace is 3, s is 0.25 and the quaternion is (0, 0, 0, 1).
std::array<double, 8> viewerView(const PictureCamera& camera)
{
    // The rotation's rows: right, up and the direction back toward the camera.
    const Vector3& r = camera.right;
    const Vector3& u = camera.up;
    const Vector3 b{-camera.view[0], -camera.view[1], -camera.view[2]};
    const double m[3][3] = {{r[0], r[1], r[2]}, {u[0], u[1], u[2]}, {b[0], b[1], b[2]}};
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    double w = 1.0;
    const double trace = m[0][0] + m[1][1] + m[2][2];
    // The four branches give the same rotation; each divides by a component known not to be near
    // 0. Using this first one for a half turn, where the trace is -1, would divide by zero.
    if (trace > 0.0) {
        const double s = 0.5 / std::sqrt(trace + 1.0);
        w = 0.25 / s;
        x = (m[2][1] - m[1][2]) * s;
        y = (m[0][2] - m[2][0]) * s;
        z = (m[1][0] - m[0][1]) * s;
    } else if (m[0][0] > m[1][1] && m[0][0] > m[2][2]) {
        // For a half turn about x the diagonal is 1, -1, -1, so s = 2 * sqrt(4) = 4, which gives x
        // = 1 and w = 0.
        const double s = 2.0 * std::sqrt(1.0 + m[0][0] - m[1][1] - m[2][2]);
        w = (m[2][1] - m[1][2]) / s;
        x = 0.25 * s;
        y = (m[0][1] + m[1][0]) / s;
        z = (m[0][2] + m[2][0]) / s;
    } else if (m[1][1] > m[2][2]) {
        const double s = 2.0 * std::sqrt(1.0 + m[1][1] - m[0][0] - m[2][2]);
        w = (m[0][2] - m[2][0]) / s;
        x = (m[0][1] + m[1][0]) / s;
        y = 0.25 * s;
        z = (m[1][2] + m[2][1]) / s;
    } else {
        const double s = 2.0 * std::sqrt(1.0 + m[2][2] - m[0][0] - m[1][1]);
        w = (m[1][0] - m[0][1]) / s;
        x = (m[0][2] + m[2][0]) / s;
        y = (m[1][2] + m[2][1]) / s;
        z = 0.25 * s;
    }
    // Takes out the rounding left from camera axes that are not exactly orthonormal.
    const double length = std::sqrt(x * x + y * y + z * z + w * w);
    return {-camera.centre[0], -camera.centre[1], -camera.centre[2], camera.distance,
            x / length, y / length, z / length, w / length};
}

// Turns the fixed horizontal angle into the vertical one for a given width over height. The
// tangents of the half angles scale with the sides, not the angles: 20 degrees across at 4:3 is
// about 15.07 degrees up, and a square gives 20 again.
double verticalFieldOfView(double aspect)
{
    const double degree = std::numbers::pi / 180.0;
    return 2.0 * std::atan(std::tan(pictureFieldOfView * degree / 2.0) / aspect) / degree;
}

// A camera set in the settings wins; otherwise all the orbitals are framed together, so that one
// view holds whichever of them is shown. The result is in grid units, and writeWebPage does the
// conversion to Angstrom.
PictureCamera webPageCamera(const std::vector<RunOrbital>& orbitals, const OutputSettings& settings)
{
    if (settings.picture.camera)
        return *settings.picture.camera;
    if (orbitals.empty())
        return {};
    const double scale = settings.scale;
    std::vector<FramedContent> contents;
    for (const RunOrbital& orbital : orbitals)
        contents.push_back({orbital.molecule, orbital.surface});
    return frameView(contents, settings.picture, settings.showStructure,
                     [scale](const OrbitalModel& m, int atom) { return framedAtomRadius(m, atom, scale); });
}

// Entry k of the result is the index in `orbitals` of the k-th list item. The index travels
// through the sheet's own sorting as text in the path field, so the page and the sheet share one
// order.
std::vector<std::size_t> webPageListOrder(const std::vector<RunOrbital>& orbitals)
{
    std::vector<SheetPicture> order;
    for (std::size_t i = 0; i < orbitals.size(); ++i)
        order.push_back({std::to_string(i), "", orbitals[i].description.moNumber, orbitals[i].description.energyEv, "", ""});
    order = sheetOrder(std::move(order));
    std::vector<std::size_t> listed;
    for (const SheetPicture& entry : order)
        listed.push_back(static_cast<std::size_t>(std::stoul(entry.path)));
    return listed;
}

// Returns an index into `orbitals`, not a place in the list. The page's opening orbital and the
// still both come from here, so they agree. An empty run also gives 0, so callers test for that
// before they use it as an index.
std::size_t webPageFirstShown(const std::vector<RunOrbital>& orbitals)
{
    // The HOMO where the run has one (of a UHF run, the alpha HOMO, listed
    // first), else the first orbital asked for.
    for (std::size_t i = 0; i < orbitals.size(); ++i)
        if (orbitals[i].description.label == "HOMO" || orbitals[i].description.label == "SOMO")
            return i;
    return 0;
}

// An empty text means that pages can be written; otherwise it is the message that writeWebPageFile
// hands on as its error.
std::string webPageUnavailable()
{
    if (webPageAssets().available)
        return {};
    return "This build of Orbiscribe has no web viewer library (it was configured with -DORBISCRIBE_HTML=OFF), "
           "so it cannot write .html pages. Rebuild with -DORBISCRIBE_HTML=ON (which fetches 3Dmol.js with npm), "
           "or write a .glb instead.";
}

// Every orbital needs a surface, which is dereferenced here. The JSON parts are built before
// anything is written, because the depth depends on the reach of every atom and vertex. The assets
// are inlined as they stand, so writeWebPageFile checks that they exist before it calls this.
void writeWebPage(std::ostream& out, const std::vector<RunOrbital>& orbitals, const OutputSettings& settings,
                  const WebPageStill& still)
{
    const WebPageAssets& assets = webPageAssets();
    const double scale = settings.scale;
    const PictureSettings& picture = settings.picture;
    // Without a usable size the page is laid out at 4:3, which also keeps 0 out of the divisions
    // by the aspect.
    const double aspect = picture.width > 0 && picture.height > 0
                              ? static_cast<double>(picture.width) / static_cast<double>(picture.height)
                              : 4.0 / 3.0;

    // The camera of the run's pictures, in Angstrom.
    PictureCamera camera = webPageCamera(orbitals, settings);
    // Only the centre and the distance are lengths; the camera's axes are directions and stay as
    // they are.
    for (double& c : camera.centre)
        c /= scale;
    camera.distance /= scale;

    // The list: highest energy first, as on the sheet.
    const std::vector<std::size_t> listed = webPageListOrder(orbitals);
    const std::size_t shownFirst = webPageFirstShown(orbitals);
    // Converts the index in `orbitals` to a place in the list: with the order 2, 0, 1 and orbital
    // 0 shown first, `initial` is 1.
    std::size_t initial = 0;
    for (std::size_t k = 0; k < listed.size(); ++k)
        if (listed[k] == shownFirst)
            initial = k;

    // How far the content reaches from the centre: the viewer's depth slab.
    double reach = 1.0;
    const auto reachTo = [&](double x, double y, double z, double radius) {
        reach = std::max(reach, std::hypot(x - camera.centre[0], y - camera.centre[1], z - camera.centre[2]) + radius);
    };
    // The first orbital's molecule stands for the whole run, since the contents framed together
    // must share one.
    const OrbitalModel* molecule = orbitals.empty() ? nullptr : orbitals.front().molecule;

    std::string atomsJson = "[";
    std::string bondsJson = "[";
    if (molecule && settings.showStructure) {
        for (int atom = 0; atom < molecule->atomCount(); ++atom) {
            const OrbitalModel::Atom& at = molecule->atoms[static_cast<std::size_t>(atom)];
            const std::string& symbol = molecule->symbolOf(atom);
            const double radius = structureAtomRadius(symbol);
            reachTo(at.x / scale, at.y / scale, at.z / scale, radius);
            atomsJson += std::string(atom == 0 ? "" : ",") + "{\"symbol\":" + jsonString(symbol) +
                         ",\"x\":" + number(at.x / scale) + ",\"y\":" + number(at.y / scale) +
                         ",\"z\":" + number(at.z / scale) + ",\"radius\":" + number(radius) +
                         ",\"colour\":\"" + hexColour(cpkColour(symbol)) + "\"}";
        }
        bool first = true;
        for (const auto& [a, b] : structureBonds(*molecule, scale)) {
            bondsJson += std::string(first ? "" : ",") + "[" + std::to_string(a) + "," + std::to_string(b) + "]";
            first = false;
        }
    }
    atomsJson += "]";
    bondsJson += "]";

    // Worked out once over the run, so the slider keeps its ends when another orbital is chosen.
    const WebPageThresholds thresholds = webPageThresholds(orbitals);
    std::string orbitalsJson = "[";
    for (std::size_t k = 0; k < listed.size(); ++k) {
        const RunOrbital& orbital = orbitals[listed[k]];
        const OrbitalDescription& d = orbital.description;
        // A copy in Angstrom for the page. The orbital's own surface stays in grid units, which
        // fieldJson needs further down.
        OrbitalSurface surface;
        surface.positive = meshInAngstrom(orbital.surface->positive, static_cast<float>(scale));
        surface.negative = meshInAngstrom(orbital.surface->negative, static_cast<float>(scale));
        for (const Point3& p : surface.positive.vertices)
            reachTo(p.x, p.y, p.z, 0.0);
        for (const Point3& p : surface.negative.vertices)
            reachTo(p.x, p.y, p.z, 0.0);
        // Written in list order, so that place k here matches the button with data-orbital k and
        // `initial`. An energy that is missing or not finite becomes null rather than a misleading
        // 0.
        orbitalsJson += std::string(k == 0 ? "" : ",") + "{\"label\":" + jsonString(d.label) +
                        ",\"number\":" + std::to_string(d.moNumber) +
                        ",\"energy\":" + (d.energyEv && std::isfinite(*d.energyEv) ? number(*d.energyEv) : "null") +
                        ",\"spin\":" + jsonString(d.spin) + ",\"symmetry\":" + jsonString(d.symmetry) +
                        ",\"caption\":" + jsonString(orbitalCaption(d)) +
                        ",\"threshold\":" + number(d.threshold) +
                        ",\"positive\":" + lobeJson(surface.positive) + ",\"negative\":" + lobeJson(surface.negative) +
                        ",\"field\":" + (thresholds.low > 0.0 ? fieldJson(orbital, thresholds, scale) : "null") + "}";
    }
    orbitalsJson += "]";

    // Any setting other than black gives white, so a transparent background is white on the page
    // too.
    const std::string background = picture.background == PictureSettings::Background::Black ? "#000000" : "#ffffff";
    // Free text passes through jsonString; the other quoted values are colours and base64, which
    // need no escaping. The depth is twice the reach, for both sides of the centre, plus 1
    // Angstrom. Without a usable threshold the cube table and every orbital's field are null.
    const std::string data =
        "{\"title\":" + jsonString(orbitals.empty() ? "" : orbitals.front().description.title) +
        ",\"threshold\":" + number(orbitals.empty() ? 0.0 : orbitals.front().description.threshold) +
        ",\"positiveColour\":\"" + hexColour(settings.positiveColour) + "\",\"negativeColour\":\"" +
        hexColour(settings.negativeColour) + "\",\"opacity\":" + number(settings.opacity) + ",\"background\":\"" +
        background + "\",\"fieldOfView\":" + number(verticalFieldOfView(aspect)) +
        ",\"view\":" + numberList(viewerView(camera)) + ",\"depth\":" + number(2.0 * reach + 1.0) +
        ",\"bondRadius\":" + number(structureBondRadius) + ",\"atoms\":" + atomsJson + ",\"bonds\":" + bondsJson +
        ",\"initial\":" + std::to_string(initial) + ",\"thresholdRange\":[" + number(thresholds.low) + "," +
        number(thresholds.high) + "],\"cubeTable\":" + (thresholds.low > 0.0 ? cubeTableJson() : "null") +
        ",\"orbitals\":" + orbitalsJson + "}";

    // The heading and its facts are taken from the first orbital and stand for the whole run.
    const OrbitalDescription first = orbitals.empty() ? OrbitalDescription{} : orbitals.front().description;
    const std::string title = htmlEscaped(first.title);
    std::string facts;
    if (!first.method.empty())
        facts += htmlEscaped(first.method) + ", ";
    // A description with a density text is stated as a density, with its own symbol and unit;
    // otherwise the level is that of |psi|.
    const std::string level = first.density.empty() ? "|&psi;|" : "&rho;";
    const std::string unit = first.density.empty() ? " bohr<sup>&minus;3/2</sup>" : " e/bohr<sup>3</sup>";
    facts += "surface " + level + " = " + thresholdText(first.threshold) + unit;
    if (!first.inputFile.empty())
        facts += ", from " + htmlEscaped(first.inputFile);

    // The caption of the orbital that is opened first, which is the one the still shows; it also
    // serves as the text alternative of both.
    const std::string shownCaption =
        listed.empty() ? std::string() : htmlEscaped(orbitalCaption(orbitals[listed[initial]].description));
    const bool hasAtoms = molecule && settings.showStructure && molecule->atomCount() > 0;
    const std::string stillWhy = still.madeBy.empty() ? std::string() : " (" + htmlEscaped(still.madeBy) + ")";

    out << "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
        << "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
        // Only the page's own two scripts run, nothing is fetched, and the
        // only pictures are the page's own (its still and the printed view).
        << "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; script-src '"
        << assets.libraryHash << "' '" << assets.pageScriptHash
        << "'; style-src 'unsafe-inline'; img-src data:; base-uri 'none'; form-action 'none'\">\n"
        << "<meta name=\"generator\" content=\"Orbiscribe\">\n"
        << "<title>" << title << "</title>\n<style>\n" << assets.pageStyle << "</style>\n"
        // Without JavaScript the page is its still picture and the list.
        << "<noscript><style>#controls { display: none; } nav button { cursor: default; }</style></noscript>\n"
        << "</head>\n<body>\n<div id=\"app\">\n"
        << "<header>\n<h1 id=\"page-title\">" << title << "</h1>\n<p id=\"page-facts\">" << facts << "</p>\n</header>\n"
        << "<main>\n<div id=\"stage\" style=\"--aspect: " << number(aspect) << "\">\n<div id=\"view-area\">\n"
        << "<div id=\"viewer\" role=\"application\" aria-roledescription=\"3D view\" tabindex=\"0\" aria-label=\"3D view of "
        << shownCaption << "\">\n";
    // Embedded as a data URL, the one image source that the page's policy allows. A page without a
    // still leaves the element out.
    if (!still.png.empty())
        out << "<img id=\"still-picture\" alt=\"Still picture of " << shownCaption << ": the lobes"
            << (hasAtoms ? " and the molecule" : "") << "\" src=\"data:image/png;base64," << base64(std::vector<std::uint8_t>(still.png.begin(), still.png.end()))
            << "\">\n";
    out << "</div>\n</div>\n"
        << "<p id=\"orbital-caption\" aria-live=\"polite\">" << shownCaption << "</p>\n"
        << "<noscript><p class=\"still-note\">JavaScript is off, so this is a still picture of the orbital shown first"
        << stillWhy << "; with JavaScript the page turns it and shows the other orbitals listed.</p></noscript>\n"
        << "<p id=\"webgl-note\" class=\"still-note\" hidden>This browser cannot draw in 3D here (WebGL is off or "
           "missing), so this is a still picture of the orbital shown first"
        << stillWhy << ".</p>\n"
        << "<ul id=\"legend\" aria-label=\"Lobe colours\">"
        << "<li><span class=\"swatch\" style=\"background: " << hexColour(settings.positiveColour)
        << "\"></span>&psi; &gt; 0</li>"
        << "<li><span class=\"swatch\" style=\"background: " << hexColour(settings.negativeColour)
        << "\"></span>&psi; &lt; 0</li></ul>\n"
        << "<div id=\"controls\"><button type=\"button\" id=\"reset-view\">Reset view</button>"
        << "<button type=\"button\" id=\"fullscreen\" hidden>Full screen</button>";
    if (hasAtoms)
        out << "<label><input type=\"checkbox\" id=\"atom-labels\"> Atom labels</label>";
    // The threshold slider: a log scale, its middle the threshold the page
    // opens at; the script shows it where the page carries the values.
    if (thresholds.low > 0.0)
        out << "<span id=\"threshold-control\" hidden><label for=\"threshold\">Threshold " << level
            << "</label><input type=\"range\" id=\"threshold\" min=\"-60\" max=\"60\" step=\"1\" value=\"0\">"
            << "<output id=\"threshold-value\" for=\"threshold\">" << thresholdText(first.threshold) << "</output></span>";
    out << "<span class=\"hint\">Drag to turn, scroll or pinch to zoom, drag with the middle button or Ctrl to move; "
           "on the view, arrow keys turn, + and &minus; zoom, R resets.</span></div>\n"
        << "</div>\n<nav aria-label=\"Orbitals\">\n<h2>Orbitals</h2>\n<ol>\n";
    // Exactly one button starts as pressed, the one whose orbital the page opens with.
    for (std::size_t k = 0; k < listed.size(); ++k)
        out << "<li><button type=\"button\" data-orbital=\"" << k << "\" aria-pressed=\"" << (k == initial ? "true" : "false")
            << "\">" << htmlEscaped(orbitalCaption(orbitals[listed[k]].description)) << "</button></li>\n";
    // Each script follows its tag with no added line break, because the policy's hashes cover the
    // element's exact text and one extra character would block it. The JSON block is data, not
    // run, so it needs no hash. It comes before the scripts so that it is already in the document
    // when they start, and the library comes before the page script that draws with it.
    out << "</ol>\n</nav>\n</main>\n</div>\n<footer>\n<p>Written by Orbiscribe. Drawn with " << assets.libraryName << " "
        << assets.libraryVersion << ", inlined in this page under its licence:</p>\n<details>\n<summary>"
        << assets.libraryName << " licence</summary>\n<pre>" << htmlEscaped(assets.libraryLicence)
        << "</pre>\n</details>\n</footer>\n"
        << "<script type=\"application/json\" id=\"orbital-data\">" << data << "</script>\n"
        << "<script>" << assets.library << "</script>\n"
        << "<script>" << assets.pageScript << "</script>\n</body>\n</html>\n";
}

// Returns an empty text on success and a message otherwise. The still is made before the output is
// opened, so the file is not held open during a slow rendering.
std::string writeWebPageFile(const std::string& path, const std::vector<RunOrbital>& orbitals,
                             const OutputSettings& settings)
{
    if (std::string unavailable = webPageUnavailable(); !unavailable.empty())
        return unavailable;
    // The still: the orbital shown first, from the page's camera.
    WebPageStill still;
    if (!orbitals.empty()) {
        // A copy, so that the still's smaller size and background do not reach the page itself.
        OutputSettings stillSettings = settings;
        stillSettings.picture = webPageStillPicture(settings.picture);
        // Framed from the full settings, not the reduced ones, so the still has the page's camera
        // exactly and not one computed again for a rounded size.
        stillSettings.picture.camera = webPageCamera(orbitals, settings);
        if (stillSettings.picture.background == PictureSettings::Background::Transparent)
            stillSettings.picture.background = PictureSettings::Background::White;
        // A still that could not be made is no error: its bytes are empty and the page goes
        // without it.
        still = renderWebPageStill(orbitals[webPageFirstShown(orbitals)], stillSettings, path);
    }
    TextFileWriter file(path, OutputWriting::ThroughTemporaryFile);
    if (!file.isOpen())
        return "Cannot open output file.";
    writeWebPage(file.plainStream(), orbitals, settings, still);
    // writeWebPage does not check the stream, so a failed write is reported here.
    if (!file.close())
        return "Cannot write output file.";
    return {};
}

} // namespace orbiscribe
