// One orbital on a cube grid: Psi4's own cube generation (cubeprop) against
// this program on the same molecule, the same orbital and the very same grid,
// in one run.
//
// psi4Cubeprop runs bench/gto/psi4-cubeprop-timing.py once (Psi4 as Debian
// packages it): an untimed SCF of water (RHF/cc-pVTZ, spherical, s to f),
// then cubeprop writes the HOMO's cube at 0.1 bohr spacing with 4 bohr
// around the atoms, three times, each timed by the process's CPU time within
// Psi4's own process, one thread (start-up and SCF not counted). Each
// iteration here reports one of those runs.
//
// orbiscribeAtPsi4Points reads the Molden file that the same Psi4 run wrote
// and does the same work on the same grid (read from Psi4's cube): the
// orbital at every point and the values as cube text ("%13.5E", six to a
// line, Psi4's precision) into a file, on one thread, timed by CPU time:
// /1 with the cube writer's own digits, /2 with snprintf's (the same bytes),
// /0 the values alone. Its counter
// psi4_over_orbiscribe is Psi4's time per point over this one's.
#include "inputs/InputDocument.h"
#include "outputs/CubeValueText.h"
#include "molecule/WarningSink.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <ctime>
#include <fstream>
#include <memory>
#include <numeric>
#include <sstream>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include <unistd.h>

namespace {

using namespace orbiscribe;

constexpr double bohrInAngstrom = 0.529177210903;
constexpr int repeats = 3;

class QuietSink : public WarningSink {
public:
    void showWarning(const std::string&) override {}
};

struct Psi4Run {
    std::string error;
    std::string molden;
    std::string cube;
    int homo = 0;
    std::vector<double> seconds;
    // Psi4's grid, bohr.
    double origin[3] = {};
    int count[3] = {};
    double step[3] = {};
    double points() const { return static_cast<double>(count[0]) * count[1] * count[2]; }
};

double cpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

const Psi4Run& psi4Run()
{
    static const Psi4Run run = [] {
        Psi4Run r;
        if (std::system("command -v psi4 >/dev/null 2>&1") != 0) {
            r.error = "psi4 is not installed (Debian package psi4)";
            return r;
        }
        const std::string dir = "/tmp/orbiscribe-psi4-bench-" + std::to_string(::getpid());
        const std::string command = "PYTHONPATH=/usr/lib/x86_64-linux-gnu /usr/bin/python3 '" ORBISCRIBE_BENCH_SOURCE
                                    "/gto/psi4-cubeprop-timing.py' '" +
                                    dir + "' 0.1 " + std::to_string(repeats) + " 2>/dev/null";
        std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
        char line[4096];
        while (pipe && fgets(line, sizeof line, pipe.get())) {
            std::istringstream words(line);
            std::string key;
            words >> key;
            if (key == "homo")
                words >> r.homo;
            else if (key == "cube")
                words >> r.cube;
            else if (key == "seconds")
                for (double s = 0.0; words >> s;)
                    r.seconds.push_back(s);
        }
        r.molden = dir + "/water.molden";
        std::ifstream cube(r.cube);
        std::string skip;
        std::getline(cube, skip);
        std::getline(cube, skip);
        int atoms = 0;
        cube >> atoms >> r.origin[0] >> r.origin[1] >> r.origin[2];
        for (int a = 0; a < 3; ++a) {
            double axis[3];
            cube >> r.count[a] >> axis[0] >> axis[1] >> axis[2];
            r.step[a] = axis[a];
        }
        if (r.seconds.size() != repeats || r.homo < 1 || !cube)
            r.error = "the Psi4 run failed: " + command;
        return r;
    }();
    return run;
}

void psi4Cubeprop(benchmark::State& state)
{
    const Psi4Run& run = psi4Run();
    if (!run.error.empty()) {
        state.SkipWithError(run.error.c_str());
        return;
    }
    std::size_t i = 0;
    for (auto _ : state)
        state.SetIterationTime(run.seconds[i++ % run.seconds.size()]);
    state.counters["points"] = run.points();
    state.counters["ns_per_point"] =
        1e9 * std::accumulate(run.seconds.begin(), run.seconds.end(), 0.0) / run.seconds.size() / run.points();
}

void orbiscribeAtPsi4Points(benchmark::State& state)
{
    const Psi4Run& run = psi4Run();
    if (!run.error.empty()) {
        state.SkipWithError(run.error.c_str());
        return;
    }
    QuietSink sink;
    auto loaded = loadOrbitalModel(openInputDocument(run.molden), run.homo, Spin::Alpha, {}, sink);
    if (const auto* error = std::get_if<std::string>(&loaded)) {
        state.SkipWithError(error->c_str());
        return;
    }
    OrbitalModel model = std::get<OrbitalModel>(std::move(loaded));
    model.setScale(static_cast<float>(1.0 / bohrInAngstrom)); // grid units: bohr
    const std::string out = run.cube + ".orbiscribe";
    double total = 0.0;
    for (auto _ : state) {
        const double start = cpuSeconds();
        const bool writeText = state.range(0) != 0;
        const bool withPrintf = state.range(0) == 2;
        std::FILE* file = writeText ? std::fopen(out.c_str(), "w") : nullptr;
        float sum = 0.0f;
        char text[32];
        for (int i = 0; i < run.count[0]; ++i) {
            const auto x = static_cast<float>(run.origin[0] + i * run.step[0]);
            for (int j = 0; j < run.count[1]; ++j) {
                const auto y = static_cast<float>(run.origin[1] + j * run.step[1]);
                for (int k = 0; k < run.count[2]; ++k) {
                    const auto z = static_cast<float>(run.origin[2] + k * run.step[2]);
                    const float value = model.valueAt(x, y, z);
                    if (!file) {
                        sum += value;
                        continue;
                    }
                    const std::size_t n = withPrintf
                                              ? static_cast<std::size_t>(std::snprintf(text, sizeof text, "%13.5E", value))
                                              : writeCubeValue(value, text);
                    std::fwrite(text, 1, n, file);
                    if (k % 6 == 5 || k + 1 == run.count[2])
                        std::fputc('\n', file);
                }
            }
        }
        if (file)
            std::fclose(file);
        benchmark::DoNotOptimize(sum);
        const double seconds = cpuSeconds() - start;
        total += seconds;
        state.SetIterationTime(seconds);
    }
    std::remove(out.c_str());
    const double mine = total / static_cast<double>(state.iterations()) / run.points();
    const double psi4 = std::accumulate(run.seconds.begin(), run.seconds.end(), 0.0) / run.seconds.size() / run.points();
    state.counters["points"] = run.points();
    state.counters["ns_per_point"] = 1e9 * mine;
    state.counters["psi4_over_orbiscribe"] = psi4 / mine;
}

BENCHMARK(psi4Cubeprop)->UseManualTime()->Iterations(repeats)->Unit(benchmark::kMillisecond);
// Argument 1: values and cube text, as cubeprop; 2: the same with snprintf's
// text; 0: the values alone.
BENCHMARK(orbiscribeAtPsi4Points)->Arg(1)->Arg(2)->Arg(0)->UseManualTime()->Iterations(repeats)->Unit(benchmark::kMillisecond);

} // namespace
