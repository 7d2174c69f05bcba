// The smooth outputs count each Slater atom as far as it adds anything: no
// crease where a far atom is cut off. The meshes at the default settings are
// measured against the ones made with a cutoff far beyond every atom's reach.

#include "CliTestSupport.h"

#include "inputs/InputDocument.h"
#include "molecule/WarningSink.h"
#include "orbital/OrbitalModel.h"

#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <unordered_map>

namespace orbiscribe::cli_testing {
namespace {

using Point = std::array<double, 3>;

Point minus(const Point& a, const Point& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
double dot(const Point& a, const Point& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// The distance from p to the triangle abc (the closest point found region by
// region: a vertex, an edge or the face).
double distanceToTriangle(const Point& p, const Point& a, const Point& b, const Point& c)
{
    const Point ab = minus(b, a);
    const Point ac = minus(c, a);
    const Point ap = minus(p, a);
    const auto length = [](const Point& v) { return std::sqrt(dot(v, v)); };
    const auto along = [&](const Point& from, const Point& edge, double t) {
        return Point{from[0] + t * edge[0], from[1] + t * edge[1], from[2] + t * edge[2]};
    };
    const double d1 = dot(ab, ap);
    const double d2 = dot(ac, ap);
    if (d1 <= 0 && d2 <= 0)
        return length(ap);
    const Point bp = minus(p, b);
    const double d3 = dot(ab, bp);
    const double d4 = dot(ac, bp);
    if (d3 >= 0 && d4 <= d3)
        return length(bp);
    const double vc = d1 * d4 - d3 * d2;
    if (vc <= 0 && d1 >= 0 && d3 <= 0)
        return length(minus(p, along(a, ab, d1 / (d1 - d3))));
    const Point cp = minus(p, c);
    const double d5 = dot(ab, cp);
    const double d6 = dot(ac, cp);
    if (d6 >= 0 && d5 <= d6)
        return length(cp);
    const double vb = d5 * d2 - d1 * d6;
    if (vb <= 0 && d2 >= 0 && d6 <= 0)
        return length(minus(p, along(a, ac, d2 / (d2 - d6))));
    const double va = d3 * d6 - d5 * d4;
    if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0)
        return length(minus(p, along(b, minus(c, b), (d4 - d3) / ((d4 - d3) + (d5 - d6)))));
    const double denominator = 1.0 / (va + vb + vc);
    const double v = vb * denominator;
    const double w = vc * denominator;
    return length(minus(p, Point{a[0] + ab[0] * v + ac[0] * w, a[1] + ab[1] * v + ac[1] * w,
                                 a[2] + ab[2] * v + ac[2] * w}));
}

// The lobes of an OBJ file, each object's triangles.
struct Mesh {
    std::vector<Point> vertices;
    std::map<std::string, std::vector<std::array<std::size_t, 3>>> lobes;
};

Mesh readObj(const std::string& text)
{
    Mesh mesh;
    std::istringstream in(text);
    std::string line;
    std::string lobe;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string kind;
        words >> kind;
        if (kind == "v") {
            Point p{};
            words >> p[0] >> p[1] >> p[2];
            mesh.vertices.push_back(p);
        } else if (kind == "o") {
            words >> lobe;
        } else if (kind == "f") {
            std::array<std::size_t, 3> corners{};
            for (std::size_t& corner : corners) {
                std::string word;
                words >> word;
                corner = std::stoul(word.substr(0, word.find('/'))) - 1;
            }
            mesh.lobes[lobe].push_back(corners);
        }
    }
    return mesh;
}

// The largest distance from a vertex of one mesh to the nearest triangle of
// the same lobe of the other, both ways; infinity when a lobe is missing.
// The triangles are found through a hash of cells twice the search radius.
double meshDistance(const Mesh& first, const Mesh& second)
{
    constexpr double cell = 0.5; // Angstrom; larger than every distance that passes
    const auto key = [](const Point& p) {
        const auto index = [](double x) { return static_cast<std::int64_t>(std::floor(x / cell)) & 0x1fffff; };
        return (index(p[0]) << 42) | (index(p[1]) << 21) | index(p[2]);
    };
    const auto oneWay = [&](const Mesh& from, const Mesh& to) {
        double largest = 0.0;
        for (const auto& [name, triangles] : from.lobes) {
            const auto other = to.lobes.find(name);
            if (other == to.lobes.end())
                return std::numeric_limits<double>::infinity();
            std::unordered_map<std::int64_t, std::vector<std::size_t>> cells;
            for (std::size_t t = 0; t < other->second.size(); ++t) {
                Point low{1e300, 1e300, 1e300};
                Point high{-1e300, -1e300, -1e300};
                for (std::size_t corner : other->second[t])
                    for (int k = 0; k < 3; ++k) {
                        low[k] = std::min(low[k], to.vertices[corner][k]);
                        high[k] = std::max(high[k], to.vertices[corner][k]);
                    }
                for (double x = std::floor(low[0] / cell) * cell; x <= high[0]; x += cell)
                    for (double y = std::floor(low[1] / cell) * cell; y <= high[1]; y += cell)
                        for (double z = std::floor(low[2] / cell) * cell; z <= high[2]; z += cell)
                            cells[key({x + cell / 2, y + cell / 2, z + cell / 2})].push_back(t);
            }
            std::vector<bool> used(from.vertices.size(), false);
            for (const auto& triangle : triangles)
                for (std::size_t corner : triangle)
                    used[corner] = true;
            for (std::size_t v = 0; v < from.vertices.size(); ++v) {
                if (!used[v])
                    continue;
                const Point& p = from.vertices[v];
                double nearest = cell; // beyond the neighbouring cells: at least this far
                for (int i = -1; i <= 1; ++i)
                    for (int j = -1; j <= 1; ++j)
                        for (int k = -1; k <= 1; ++k) {
                            const auto found = cells.find(key({p[0] + i * cell, p[1] + j * cell, p[2] + k * cell}));
                            if (found == cells.end())
                                continue;
                            for (std::size_t t : found->second) {
                                const auto& c = other->second[t];
                                nearest = std::min(nearest, distanceToTriangle(p, to.vertices[c[0]],
                                                                               to.vertices[c[1]], to.vertices[c[2]]));
                            }
                        }
                largest = std::max(largest, nearest);
            }
        }
        return largest;
    };
    return std::max(oneWay(first, second), oneWay(second, first));
}

class SlaterReachRun : public CliTest {
protected:
    Mesh mesh(const std::string& input, const std::string& mo, const std::string& threshold,
              const std::vector<std::string>& extra, const std::string& name)
    {
        std::vector<std::string> arguments{dataDir + "/mopac22/" + input, "--mo", mo, "--threshold", threshold,
                                           "--scale", "8", "-q", "-o", path(name)};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        const Transcript transcript = run(arguments);
        EXPECT_EQ(transcript.exitCode, 0) << transcript.err;
        return readObj(readFile(path(name)));
    }
};

TEST_F(SlaterReachRun, DefaultMeshesLieOnTheOnesWithEveryAtomCountedEverywhere)
{
    struct Case {
        const char* input;
        const char* mo;
        const char* threshold;
    };
    const Case cases[] = {
        {"disilane-pm6.out", "homo", "0.05"},
        {"disilane-pm6.out", "lumo", "0.05"},
        {"halo-pm6.out", "lumo", "0.01"},
        {"benzene.out", "homo", "0.01"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.input << " " << c.mo << " at " << c.threshold);
        const Mesh byDefault = mesh(c.input, c.mo, c.threshold, {}, "default.obj");
        const Mesh everywhere = mesh(c.input, c.mo, c.threshold, {"--cutoff", "20"}, "everywhere.obj");
        ASSERT_FALSE(byDefault.lobes.empty());
        EXPECT_LT(meshDistance(byDefault, everywhere), 0.01);
    }
    // The measure sees the crease a 3.5 Angstrom cutoff leaves at disilane's SiH3 ends.
    const Mesh classicCutoff = mesh("disilane-pm6.out", "homo", "0.05", {"--cutoff", "3.5"}, "cut.obj");
    const Mesh everywhere = mesh("disilane-pm6.out", "homo", "0.05", {"--cutoff", "20"}, "everywhere.obj");
    EXPECT_GT(meshDistance(classicCutoff, everywhere), 0.1);
}

// Along the Si-Si axis, beyond both silicons, the orbital runs on without a
// step: at every point it is the value with every atom counted everywhere.
TEST_F(SlaterReachRun, NoStepAlongTheSiSiAxis)
{
    class Silent : public WarningSink {
    public:
        void showWarning(const std::string&) override {}
    } silent;
    const InputDocument document = openInputDocument(dataDir + "/mopac22/disilane-pm6.out");
    const auto load = [&](float cutoff) {
        auto loaded = loadOrbitalModel(document, 7, Spin::Alpha, {}, silent);
        OrbitalModel model = std::get<OrbitalModel>(std::move(loaded));
        model.setScale(1.0f);
        if (cutoff > 0)
            model.setCutoff(cutoff);
        else
            model.setCutoffFromReach();
        return model;
    };
    const OrbitalModel reach = load(0);
    const OrbitalModel everywhere = load(20.0f);
    const OrbitalModel cut = load(3.5f);
    std::vector<Point> silicons;
    for (int a = 0; a < reach.atomCount(); ++a)
        if (reach.symbolOf(a) == "Si")
            silicons.push_back({reach.atoms[a].x, reach.atoms[a].y, reach.atoms[a].z});
    ASSERT_EQ(silicons.size(), 2u);
    const Point axis = minus(silicons[1], silicons[0]);
    double largestStep = 0.0;
    double largestCutStep = 0.0;
    // From 2.5 bond lengths before the first silicon to 2.5 beyond the second.
    for (int k = 0; k <= 6000; ++k) {
        const double t = -2.5 + 6.0 * k / 6000;
        const Point p{silicons[0][0] + t * axis[0], silicons[0][1] + t * axis[1], silicons[0][2] + t * axis[2]};
        const auto at = [&](const OrbitalModel& model) {
            return static_cast<double>(
                model.valueAt(static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2])));
        };
        largestStep = std::max(largestStep, std::fabs(at(reach) - at(everywhere)));
        largestCutStep = std::max(largestCutStep, std::fabs(at(cut) - at(everywhere)));
    }
    EXPECT_LT(largestStep, 1e-8);
    EXPECT_GT(largestCutStep, 1e-3); // the step a 3.5 Angstrom cutoff makes, seen by the same walk
}

} // namespace
} // namespace orbiscribe::cli_testing
