#include "ExchangeTestSupport.h"

#include "outputs/ViewFrame.h"
#include "outputs/WebPageAssets.h"
#include "outputs/WebPageLattice.h"
#include "outputs/WebPageWriter.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace orbiscribe {
namespace {

// The test's own base64 decoder (RFC 4648), independent of the writer's encoder.
std::vector<std::uint8_t> fromBase64(const std::string& text)
{
    const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::vector<std::uint8_t> bytes;
    std::uint32_t bits = 0;
    int count = 0;
    for (char c : text) {
        if (c == '=')
            break;
        const std::size_t value = alphabet.find(c);
        EXPECT_NE(value, std::string::npos) << c;
        bits = (bits << 6) | static_cast<std::uint32_t>(value);
        count += 6;
        if (count >= 8) {
            count -= 8;
            bytes.push_back(static_cast<std::uint8_t>((bits >> count) & 0xff));
        }
    }
    return bytes;
}

std::size_t occurrences(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

TEST(WebPageEscapingTest, HtmlAndScriptTexts)
{
    struct Case {
        std::string input;
        std::string html;
        std::string json;
    };
    const Case cases[] = {
        {"water", "water", "\"water\""},
        {"</script><script>alert(1)</script>", "&lt;/script&gt;&lt;script&gt;alert(1)&lt;/script&gt;",
         "\"\\u003c/script\\u003e\\u003cscript\\u003ealert(1)\\u003c/script\\u003e\""},
        {"<!-- a & b -->", "&lt;!-- a &amp; b --&gt;", "\"\\u003c!-- a \\u0026 b --\\u003e\""},
        {"\"quoted\" 'single'", "&quot;quoted&quot; &#39;single&#39;", "\"\\\"quoted\\\" 'single'\""},
        {"back\\slash", "back\\slash", "\"back\\\\slash\""},
        {"line\nbreak\ttab\x01", "line\nbreak\ttab\x01", "\"line\\nbreak\\ttab\\u0001\""},
        // U+2028 and U+2029 end a line in older JavaScript.
        {"a\xE2\x80\xA8" "b\xE2\x80\xA9", "a\xE2\x80\xA8" "b\xE2\x80\xA9", "\"a\\u2028b\\u2029\""},
        // Well-formed UTF-8 stays.
        {"\xCF\x88 \xC3\xA9", "\xCF\x88 \xC3\xA9", "\"\xCF\x88 \xC3\xA9\""},
        // Bytes that are not UTF-8 are read as Latin-1 (0xE9 is e acute, 0xFF y
        // diaeresis, 0xE2 a circumflex), but a C1 control (0x80 to 0x9F) is '?'.
        {"caf\xE9", "caf\xC3\xA9", "\"caf\xC3\xA9\""},
        {"a\xFF" "b\xE2\x80", "a\xC3\xBF" "b\xC3\xA2?", "\"a\xC3\xBF" "b\xC3\xA2?\""},
        {"\x85\xA0", "?\xC2\xA0", "\"?\xC2\xA0\""},
        {std::string("nul\0x", 5), "nul?x", "\"nul?x\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(htmlEscaped(c.input), c.html);
        EXPECT_EQ(jsonString(c.input), c.json);
    }
}

TEST(WebPageEncodingTest, Base64OfTheStandardsVectors)
{
    const std::pair<std::string, std::string> vectors[] = {
        {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"}, {std::string("\xff\xfe\x00", 3), "//4A"},
    };
    for (const auto& [text, expected] : vectors)
        EXPECT_EQ(base64(std::vector<std::uint8_t>(text.begin(), text.end())), expected) << text;
}

// A mesh with coordinates over a few Angstrom, normals in all eight octants
// (and along the axes), and index jumps of every size, decoded back from the
// bytes by the layout the header documents.
TEST(WebPageEncodingTest, LobeComesBackWithinItsSteps)
{
    std::mt19937 random(20);
    std::uniform_real_distribution<float> coordinate(-7.5f, 4.25f);
    std::normal_distribution<float> direction(0.0f, 1.0f);
    LobeMesh mesh;
    const std::size_t count = 70000; // beyond 16-bit indices
    for (std::size_t i = 0; i < count; ++i) {
        mesh.vertices.push_back({coordinate(random), coordinate(random) * 0.5f, coordinate(random) + 20.0f});
        Point3 n{direction(random), direction(random), direction(random)};
        if (i < 6)
            n = Point3{i == 0 ? 1.0f : i == 1 ? -1.0f : 0.0f, i == 2 ? 1.0f : i == 3 ? -1.0f : 0.0f,
                       i == 4 ? 1.0f : i == 5 ? -1.0f : 0.0f};
        const float length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
        mesh.normals.push_back({n.x / length, n.y / length, n.z / length});
    }
    std::uniform_int_distribution<std::uint32_t> index(0, count - 1);
    mesh.triangles.push_back({0, static_cast<std::uint32_t>(count - 1), 0});
    for (int t = 0; t < 5000; ++t)
        mesh.triangles.push_back({index(random), index(random), index(random)});
    for (std::uint32_t t = 0; t < 100; ++t)
        mesh.triangles.push_back({t, t + 1, t + 2});

    const EncodedLobe lobe = encodeLobe(mesh);
    ASSERT_EQ(lobe.vertexCount, count);
    ASSERT_EQ(lobe.triangleCount, mesh.triangles.size());
    const std::vector<std::uint8_t> positions = fromBase64(base64(lobe.positions));
    const std::vector<std::uint8_t> normals = fromBase64(base64(lobe.normals));
    const std::vector<std::uint8_t> indices = fromBase64(base64(lobe.indices));
    ASSERT_EQ(positions.size(), 6 * count);
    ASSERT_EQ(normals.size(), 2 * count);

    double worstPosition = 0.0;
    double worstAngle = 0.0;
    for (std::size_t i = 0; i < count; ++i) {
        const float original[3] = {mesh.vertices[i].x, mesh.vertices[i].y, mesh.vertices[i].z};
        for (std::size_t k = 0; k < 3; ++k) {
            const unsigned steps = positions[6 * i + 2 * k] | (positions[6 * i + 2 * k + 1] << 8);
            const double decoded = lobe.origin[k] + steps * lobe.step[k];
            worstPosition = std::max(worstPosition, std::fabs(decoded - original[k]) / lobe.step[k]);
        }
        // The octahedral map back.
        double x = std::max(-1.0, static_cast<std::int8_t>(normals[2 * i]) / 127.0);
        double y = std::max(-1.0, static_cast<std::int8_t>(normals[2 * i + 1]) / 127.0);
        const double z = 1.0 - std::fabs(x) - std::fabs(y);
        if (z < 0.0) {
            const double folded = x;
            x = (1.0 - std::fabs(y)) * (folded >= 0.0 ? 1.0 : -1.0);
            y = (1.0 - std::fabs(folded)) * (y >= 0.0 ? 1.0 : -1.0);
        }
        const double length = std::sqrt(x * x + y * y + z * z);
        const Point3& n = mesh.normals[i];
        const double cosine = (x * n.x + y * n.y + z * n.z) / length;
        worstAngle = std::max(worstAngle, std::acos(std::min(1.0, cosine)) * 180.0 / 3.14159265358979);
    }
    EXPECT_LE(worstPosition, 0.5 + 1e-6);
    EXPECT_LT(worstAngle, 1.5);
    // 65535 steps over the extent: well below a thousandth of an Angstrom here.
    EXPECT_LT(lobe.step[0], 12.0 / 65535 * 1.01);

    // Zigzag LEB128 differences back to the indices, exactly.
    std::size_t at = 0;
    long long previous = 0;
    for (const auto& triangle : mesh.triangles)
        for (std::uint32_t expected : triangle) {
            unsigned long long value = 0;
            int shift = 0;
            std::uint8_t byte = 0;
            do {
                ASSERT_LT(at, indices.size());
                byte = indices[at++];
                value |= static_cast<unsigned long long>(byte & 0x7f) << shift;
                shift += 7;
            } while (byte & 0x80);
            previous += value % 2 == 0 ? static_cast<long long>(value / 2) : -static_cast<long long>((value + 1) / 2);
            ASSERT_EQ(previous, static_cast<long long>(expected));
        }
    EXPECT_EQ(at, indices.size());
    // Small steps take one byte: the last hundred triangles walk the vertices in order.
    EXPECT_LT(indices.size(), 3 * mesh.triangles.size() * 3);
}

TEST(WebPageEncodingTest, FlatAndEmptyLobes)
{
    LobeMesh flat;
    flat.vertices = {{1.0f, 2.0f, 3.0f}, {1.0f, 2.0f, 3.0f}, {1.0f, 2.0f, 3.0f}};
    flat.normals = {{0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, -1.0f}, {0.0f, 1.0f, 0.0f}};
    flat.triangles = {{0, 1, 2}};
    const EncodedLobe lobe = encodeLobe(flat);
    EXPECT_EQ(lobe.origin, (std::array<double, 3>{1.0, 2.0, 3.0}));
    EXPECT_EQ(lobe.step, (std::array<double, 3>{0.0, 0.0, 0.0}));
    EXPECT_EQ(lobe.positions, std::vector<std::uint8_t>(18, 0));
    // (0, 0, 1) is (0, 0); (0, 0, -1) folds to (1, 1); (0, 1, 0) is (0, 1).
    EXPECT_EQ(lobe.normals, (std::vector<std::uint8_t>{0, 0, 127, 127, 0, 127}));
    EXPECT_EQ(lobe.indices, (std::vector<std::uint8_t>{0, 2, 2}));
    const EncodedLobe empty = encodeLobe(LobeMesh{});
    EXPECT_EQ(empty.vertexCount, 0u);
    EXPECT_TRUE(empty.positions.empty() && empty.indices.empty());
}

// The viewer's rotation turns the camera's right to +x, up to +y and the
// direction it looks to -z, for frames in every branch of the conversion.
TEST(WebPageViewTest, QuaternionTurnsTheCameraFrameOntoTheViewers)
{
    const auto rotate = [](const std::array<double, 8>& v, const Vector3& p) {
        const double x = v[4], y = v[5], z = v[6], w = v[7];
        const double m[3][3] = {{1 - 2 * (y * y + z * z), 2 * (x * y - z * w), 2 * (x * z + y * w)},
                                {2 * (x * y + z * w), 1 - 2 * (x * x + z * z), 2 * (y * z - x * w)},
                                {2 * (x * z - y * w), 2 * (y * z + x * w), 1 - 2 * (x * x + y * y)}};
        return Vector3{m[0][0] * p[0] + m[0][1] * p[1] + m[0][2] * p[2], m[1][0] * p[0] + m[1][1] * p[1] + m[1][2] * p[2],
                       m[2][0] * p[0] + m[2][1] * p[1] + m[2][2] * p[2]};
    };
    const double s = std::sqrt(0.5);
    const std::array<PictureCamera, 5> cameras{
        PictureCamera{{1, 2, 3}, 10, {1, 0, 0}, {0, 1, 0}, {0, 0, -1}},  // the identity
        PictureCamera{{0, 0, 0}, 5, {-1, 0, 0}, {0, 1, 0}, {0, 0, 1}},   // half a turn about y
        PictureCamera{{0, 0, 0}, 5, {1, 0, 0}, {0, -1, 0}, {0, 0, 1}},   // half a turn about x
        PictureCamera{{0, 0, 0}, 5, {-1, 0, 0}, {0, -1, 0}, {0, 0, -1}}, // half a turn about z
        PictureCamera{{0, 0, 0}, 5, {s, 0, -s}, {0.5, s, 0.5}, {-0.5, s, -0.5}},
    };
    for (const PictureCamera& camera : cameras) {
        const std::array<double, 8> view = viewerView(camera);
        EXPECT_NEAR(view[4] * view[4] + view[5] * view[5] + view[6] * view[6] + view[7] * view[7], 1.0, 1e-12);
        const std::pair<Vector3, Vector3> expected[] = {
            {camera.right, {1, 0, 0}}, {camera.up, {0, 1, 0}}, {camera.view, {0, 0, -1}}};
        for (const auto& [from, to] : expected) {
            const Vector3 turned = rotate(view, from);
            for (std::size_t k = 0; k < 3; ++k)
                EXPECT_NEAR(turned[k], to[k], 1e-12);
        }
        EXPECT_EQ(view[0], -camera.centre[0]);
        EXPECT_EQ(view[3], camera.distance);
    }
    // A 4:3 picture's horizontal 20 degrees: 2 atan(tan(10 degrees) * 3 / 4).
    EXPECT_NEAR(verticalFieldOfView(4.0 / 3.0), 15.0668, 1e-4);
}

// A page of two orbitals whose title and labels hold markup: the texts appear
// only escaped, the data block holds no '<', and the page fetches nothing.
TEST(WebPageWriterTest, PageInlinesEverythingAndEscapesTheInputsTexts)
{
    if (!webPageAssets().available)
        GTEST_SKIP() << "built without the .html output";
    const OrbitalModel homo = fixtureModel("water.mno", 4, 8);
    const OrbitalModel lumo = fixtureModel("water.mno", 5, 8);
    OrbitalSurface homoSurface;
    homoSurface.positive.vertices = {{0, 0, 0}, {8, 0, 0}, {0, 8, 0}};
    homoSurface.positive.normals = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
    homoSurface.positive.triangles = {{0, 1, 2}};
    const OrbitalSurface lumoSurface;
    const std::string hostile = "</script><script>alert(1)</script>";
    OrbitalDescription first;
    first.moNumber = 4;
    first.label = "HOMO";
    first.energyEv = -12.5;
    first.threshold = 0.05f;
    first.title = "water " + hostile;
    first.inputFile = "<img onerror=alert(2)>.out";
    OrbitalDescription second = first;
    second.moNumber = 5;
    second.label = "<b>" + hostile;
    second.energyEv = 4.0;
    OutputSettings settings;
    settings.scale = 8;
    settings.showStructure = true;
    std::ostringstream out;
    writeWebPage(out, {RunOrbital{&homo, &homoSurface, first}, RunOrbital{&lumo, &lumoSurface, second}}, settings);
    const std::string page = out.str();

    EXPECT_EQ(occurrences(page, "<script"), 3u);
    EXPECT_EQ(occurrences(page, "</script>"), 3u);
    EXPECT_EQ(occurrences(page, "<img"), 0u);
    EXPECT_EQ(occurrences(page, "<b>"), 0u);
    EXPECT_NE(page.find("<h1 id=\"page-title\">water &lt;/script&gt;&lt;script&gt;alert(1)&lt;/script&gt;</h1>"),
              std::string::npos);
    const std::size_t data = page.find("<script type=\"application/json\" id=\"orbital-data\">");
    ASSERT_NE(data, std::string::npos);
    const std::size_t dataStart = page.find('>', data) + 1;
    const std::string json = page.substr(dataStart, page.find("</script>", dataStart) - dataStart);
    EXPECT_EQ(json.find('<'), std::string::npos);
    EXPECT_NE(json.find("\"label\":\"\\u003cb\\u003e\\u003c/script\\u003e"), std::string::npos);
    // The list in energy order, the HOMO shown first; the threshold stated.
    EXPECT_LT(page.find("data-orbital=\"0\" aria-pressed=\"false\">&lt;b&gt;"),
              page.find("data-orbital=\"1\" aria-pressed=\"true\">HOMO  (MO 4)  -12.500 eV"));
    EXPECT_NE(page.find("|&psi;| = 0.05 bohr"), std::string::npos);
    EXPECT_NE(json.find("\"initial\":1"), std::string::npos);
    // An orbital without triangles has no lobes; the structure has three atoms.
    EXPECT_NE(json.find("\"positive\":null,\"negative\":null"), std::string::npos);
    EXPECT_EQ(occurrences(json, "\"symbol\":"), 3u);
    // The library and its licence are inlined, and nothing is fetched.
    const WebPageAssets& assets = webPageAssets();
    EXPECT_NE(page.find(std::string(assets.library)), std::string::npos);
    EXPECT_NE(page.find(htmlEscaped(assets.libraryLicence)), std::string::npos);
    EXPECT_NE(page.find("default-src 'none'"), std::string::npos);
    std::string ownPart = page;
    ownPart.erase(ownPart.find(std::string(assets.library)), assets.library.size());
    for (const char* reference : {"src=", "href=", "<link", "url("})
        EXPECT_EQ(occurrences(ownPart, reference), 0u) << reference;
}

// The byte a lattice point takes: the sign bit, and the step on the
// logarithmic scale from low to high, worked out by hand for low 0.01 and
// high 0.64 (a ratio of 64 = 2^6, so a factor of 2 is 127 / 6 = 21.17 steps).
TEST(WebPageLatticeTest, CodesOfTheSliderValues)
{
    struct Case {
        double value;
        int code;
    };
    const Case cases[] = {
        {0.0, 0x00},     {0.009, 0x00},  {-0.009, 0x80}, {0.01, 0x01},  {-0.01, 0x81},
        {0.02, 0x16},    // 1 + floor(21.17)
        {0.08, 0x40},    // the geometric middle: 1 + floor(63.5)
        {-0.08, 0xc0},   {0.6399, 0x7f}, {0.64, 0x7f},  {5.0, 0x7f},    {-5.0, 0xff},
        {std::nan(""), 0x00},
    };
    for (const Case& c : cases)
        EXPECT_EQ(webPageLatticeCode(c.value, 0.01, 0.64), c.code) << c.value;
    // Read back as the middle of the step: 0.01 * 64^((m - 0.5) / 127).
    EXPECT_NEAR(webPageLatticeValue(0x40, 0.01, 0.64), 0.08, 1e-12);
    EXPECT_NEAR(webPageLatticeValue(0xc0, 0.01, 0.64), -0.08, 1e-12);
    EXPECT_NEAR(webPageLatticeValue(0x01, 0.01, 0.64), 0.01 * std::pow(64.0, 0.5 / 127.0), 1e-12);
    EXPECT_NEAR(webPageLatticeValue(0x7f, 0.01, 0.64), 0.01 * std::pow(64.0, 126.5 / 127.0), 1e-12);
}

// The slider's range: a quarter of the lowest threshold to four times the
// highest; the values carried from half the one to twice the other.
TEST(WebPageLatticeTest, SliderRangeOfARun)
{
    std::vector<RunOrbital> orbitals(3);
    orbitals[0].description.threshold = 0.05f;
    orbitals[1].description.threshold = 0.02f;
    orbitals[2].description.threshold = 0.0f; // none: left out
    const WebPageThresholds range = webPageThresholds(orbitals);
    EXPECT_NEAR(range.low, 0.005, 1e-9);
    EXPECT_NEAR(range.high, 0.2, 1e-8);
    EXPECT_NEAR(range.codeLow, 0.0025, 1e-9);
    EXPECT_NEAR(range.codeHigh, 0.4, 1e-8);
    EXPECT_EQ(webPageThresholds({orbitals[2]}).low, 0.0);
}

// The page carries the orbital's values for its slider: inflated by zlib
// itself, the lattice holds one byte a point, and each byte is the value of
// psi (OrbitalModel::valueAt) at that point's place, within one step of the
// scale, at points near the atoms and far from them.
TEST(WebPageWriterTest, PageCarriesTheOrbitalsValuesForTheSlider)
{
    if (!webPageAssets().available)
        GTEST_SKIP() << "built without the .html output";
    const int scale = 8;
    const OrbitalModel homo = fixtureModel("water.mno", 4, scale);
    OrbitalSurface surface;
    surface.positive.vertices = {{0, 0, 0}, {8, 0, 0}, {0, 8, 0}};
    surface.positive.normals = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
    surface.positive.triangles = {{0, 1, 2}};
    OrbitalDescription description;
    description.moNumber = 4;
    description.label = "HOMO";
    description.threshold = 0.05f;
    OutputSettings settings;
    settings.scale = scale;
    std::ostringstream out;
    writeWebPage(out, {RunOrbital{&homo, &surface, description}}, settings);
    const std::string page = out.str();
    EXPECT_NE(page.find("<input type=\"range\" id=\"threshold\""), std::string::npos);
    EXPECT_NE(page.find("<label for=\"threshold\">Threshold |&psi;|</label>"), std::string::npos);

    const auto after = [&](const std::string& key) {
        const std::size_t at = page.find("\"" + key + "\":");
        EXPECT_NE(at, std::string::npos) << key;
        return at == std::string::npos ? std::string() : page.substr(at + key.size() + 3);
    };
    const auto numbers = [](const std::string& list, int count) {
        std::vector<double> values;
        std::istringstream in(list.substr(1));
        for (int k = 0; k < count; ++k) {
            double value = 0.0;
            char separator = 0;
            in >> value >> separator;
            values.push_back(value);
        }
        return values;
    };
    const std::string field = after("field");
    ASSERT_FALSE(field.empty());
    const std::vector<double> origin = numbers(field.substr(field.find("\"origin\":") + 9), 3);
    const double step = std::stod(field.substr(field.find("\"step\":") + 7));
    const std::vector<double> counts = numbers(field.substr(field.find("\"counts\":") + 9), 3);
    const double low = std::stod(field.substr(field.find("\"low\":") + 6));
    const double high = std::stod(field.substr(field.find("\"high\":") + 7));
    EXPECT_NEAR(step, 1.0 / scale, 1e-12);
    EXPECT_NEAR(low, 0.05 / 8, 1e-9);
    EXPECT_NEAR(high, 0.05 * 8, 1e-8);
    const std::size_t codesAt = field.find("\"codes\":\"") + 9;
    const std::vector<std::uint8_t> packed = fromBase64(field.substr(codesAt, field.find('"', codesAt) - codesAt));
    const auto nx = static_cast<std::size_t>(counts[0]);
    const auto ny = static_cast<std::size_t>(counts[1]);
    const auto nz = static_cast<std::size_t>(counts[2]);
    std::vector<std::uint8_t> codes(nx * ny * nz + 1);
    uLongf size = static_cast<uLongf>(codes.size());
    ASSERT_EQ(uncompress(codes.data(), &size, packed.data(), static_cast<uLong>(packed.size())), Z_OK);
    ASSERT_EQ(size, nx * ny * nz);

    // The box holds every atom and reaches a quarter of the threshold.
    double largest = 0.0;
    const double stepFactor = std::pow(high / low, 1.0 / 127.0);
    int compared = 0;
    for (std::size_t i = 0; i < nx; i += 3)
        for (std::size_t j = 0; j < ny; j += 3)
            for (std::size_t k = 0; k < nz; k += 3) {
                const double x = origin[0] * scale + static_cast<double>(i);
                const double y = origin[1] * scale + static_cast<double>(j);
                const double z = origin[2] * scale + static_cast<double>(k);
                const double psi = homo.valueAt(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
                const std::uint8_t code = codes[(i * ny + j) * nz + k];
                largest = std::max(largest, std::fabs(psi));
                if (std::fabs(psi) < low) {
                    EXPECT_EQ(code & 0x7f, 0) << x << " " << y << " " << z;
                    continue;
                }
                EXPECT_EQ(code & 0x80, psi < 0.0 ? 0x80 : 0) << x << " " << y << " " << z;
                const double read = std::fabs(low * std::pow(high / low, ((code & 0x7f) - 0.5) / 127.0));
                if (std::fabs(psi) < high) {
                    EXPECT_LT(read / std::fabs(psi), std::sqrt(stepFactor) * 1.0001) << x << " " << y << " " << z;
                    EXPECT_GT(read / std::fabs(psi), 1.0 / std::sqrt(stepFactor) / 1.0001) << x << " " << y << " " << z;
                    ++compared;
                }
            }
    EXPECT_GT(compared, 100);
    EXPECT_GT(largest, high); // the box reaches the atoms
    for (const OrbitalModel::Atom& atom : homo.atoms) {
        EXPECT_GE(atom.x, origin[0] * scale);
        EXPECT_LE(atom.x, origin[0] * scale + counts[0] - 1);
    }
    // On the box's faces |psi| stays below the lowest threshold offered.
    for (std::size_t j = 0; j < ny; ++j)
        for (std::size_t k = 0; k < nz; ++k)
            EXPECT_LT(std::fabs(homo.valueAt(static_cast<float>(origin[0] * scale), static_cast<float>(origin[1] * scale + j),
                                             static_cast<float>(origin[2] * scale + k))),
                      0.05 / 4);
}

// What a reader sees besides the view: the description's title (which the
// conversion's own title replaces) in the window and the heading, the
// legend in the run's colours, the still picture as a data: URI, the
// view's focus and live caption, and a policy that allows no base, no form
// and no picture but the page's own.
TEST(WebPageWriterTest, TitleLegendStillAndPolicy)
{
    if (!webPageAssets().available)
        GTEST_SKIP() << "built without the .html output";
    const OrbitalModel homo = fixtureModel("water.mno", 4, 8);
    OrbitalSurface surface;
    surface.positive.vertices = {{0, 0, 0}, {8, 0, 0}, {0, 8, 0}};
    surface.positive.normals = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
    surface.positive.triangles = {{0, 1, 2}};
    OrbitalDescription description;
    description.moNumber = 4;
    description.label = "HOMO";
    description.title = "Caf\xE9 <orbitals>";
    OutputSettings settings;
    settings.scale = 8;
    settings.positiveColour = {1.0f, 0.5f, 0.0f};
    settings.negativeColour = {0.0f, 0.5f, 0.25f};
    const std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + "not really a picture";
    std::ostringstream out;
    writeWebPage(out, {RunOrbital{&homo, &surface, description}}, settings, WebPageStill{png, "drawn by hand"});
    const std::string page = out.str();

    EXPECT_NE(page.find("<title>Caf\xC3\xA9 &lt;orbitals&gt;</title>"), std::string::npos);
    EXPECT_NE(page.find("<h1 id=\"page-title\">Caf\xC3\xA9 &lt;orbitals&gt;</h1>"), std::string::npos);
    // The legend: #ff8000 is (1, 0.5, 0) with 0.5 * 255 = 127.5 rounded up.
    EXPECT_NE(page.find("background: #ff8000\"></span>&psi; &gt; 0"), std::string::npos);
    EXPECT_NE(page.find("background: #008040\"></span>&psi; &lt; 0"), std::string::npos);
    const std::string prefix = "src=\"data:image/png;base64,";
    const std::size_t still = page.find(prefix);
    ASSERT_NE(still, std::string::npos);
    const std::size_t start = still + prefix.size();
    const std::vector<std::uint8_t> bytes = fromBase64(page.substr(start, page.find('"', start) - start));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), png);
    EXPECT_NE(page.find("(drawn by hand)"), std::string::npos);
    EXPECT_NE(page.find("tabindex=\"0\" aria-label=\"3D view of HOMO  (MO 4)"), std::string::npos);
    EXPECT_NE(page.find("<p id=\"orbital-caption\" aria-live=\"polite\">HOMO  (MO 4)</p>"), std::string::npos);
    const std::size_t policy = page.find("Content-Security-Policy\" content=\"");
    ASSERT_NE(policy, std::string::npos);
    const std::string directives = page.substr(policy, page.find('>', policy) - policy);
    for (const char* directive : {"default-src 'none'", "img-src data:;", "base-uri 'none'", "form-action 'none'"})
        EXPECT_NE(directives.find(directive), std::string::npos) << directive;
}

// The orbital a page opens on: the HOMO where the run has one, else the
// first asked for, wherever the list puts it.
TEST(WebPageWriterTest, OpensOnTheHomoOrTheFirstOrbitalAskedFor)
{
    struct Case {
        std::vector<std::pair<int, std::string>> orbitals; // number, label
        std::size_t shown;
    };
    const Case cases[] = {
        {{{3, "HOMO-1"}, {4, "HOMO"}, {5, "LUMO"}}, 1},
        {{{5, "LUMO"}, {3, "HOMO-1"}}, 0},
        // A cube file's orbitals: numbers only, no energies.
        {{{12, ""}, {7, ""}, {9, ""}}, 0},
        {{{7, ""}, {12, ""}}, 0},
    };
    for (const Case& c : cases) {
        std::vector<RunOrbital> orbitals;
        for (const auto& [number, label] : c.orbitals) {
            RunOrbital orbital;
            orbital.description.moNumber = number;
            orbital.description.label = label;
            orbitals.push_back(orbital);
        }
        EXPECT_EQ(webPageFirstShown(orbitals), c.shown) << c.orbitals.front().first;
    }
}

} // namespace
} // namespace orbiscribe
