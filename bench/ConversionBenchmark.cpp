// The whole conversion of the bundled example (formaldehyde, its HOMO), from
// reading the MOPAC output to the closed scene file, at growing lattice scales.
#include "conversion/ConversionJob.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <stdexcept>

namespace {

using namespace orbiscribe;

// Answers the conversion's callbacks without a user: file names are fixed, and progress, warnings
// and the enabling of calculation are dropped so that they add next to nothing to the timing.
class BenchmarkHost : public ConversionHost {
public:
    explicit BenchmarkHost(std::string output) : output_(std::move(output)) {}
    void setCalculateEnabled(bool) override {}
    std::string outputDialogFileName() override { return output_; }
    std::string inputFileName() override { return ORBISCRIBE_EXAMPLES "/formaldehyde.mno"; }
    std::string parametersFileName() override { return ORBISCRIBE_EXAMPLES "/pm3r.txt"; }
    // Throwing keeps a reported error from passing silently as a timed conversion.
    void showError(const std::string& message) override { throw std::runtime_error(message); }
    void showWarning(const std::string&) override {}
    void setProgress(int) override {}

private:
    std::string output_;
};

void convert(benchmark::State& state, const OutputFormat* kind, const char* ending)
{
    // The ending is joined as text after the path is built, since another `/` would make it a path
    // component of its own: ".pov" gives "orbiscribe-benchmark.pov" in the temporary directory.
    const std::string output = (std::filesystem::temp_directory_path() / "orbiscribe-benchmark").string() + ending;
    ConversionSettings settings;
    settings.moNumber = 6; // the HOMO
    settings.scale = static_cast<int>(state.range(0));
    settings.showStructure = true;
    settings.outputFormat = kind;
    settings.outputFileName = output;
    BenchmarkHost host(output);
    // Settings and host are built once outside the timed loop, so every iteration is given the
    // same output path.
    for (auto _ : state)
        runConversion(settings, host);
    // Measures what the last iteration left, outside the timing; it must come before the removal,
    // as `file_size` throws when the file is missing.
    state.counters["scene bytes"] = static_cast<double>(std::filesystem::file_size(output));
    std::filesystem::remove(output);
}

void povRayScene(benchmark::State& state) { convert(state, outputFormatNamed("pov"), ".pov"); }
void lscript(benchmark::State& state) { convert(state, outputFormatNamed("ls"), ".ls"); }

BENCHMARK(povRayScene)->Arg(4)->Arg(8)->Arg(16)->Unit(benchmark::kMillisecond);
BENCHMARK(lscript)->Arg(4)->Arg(8)->Arg(16)->Unit(benchmark::kMillisecond);

} // namespace
