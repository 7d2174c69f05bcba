#include "cli/CommandLine.h"

#include "cli/StopSignals.h"
#include "conversion/ConversionJob.h"
#include "inputs/InputDocument.h"
#include "molecule/FrontierOrbitals.h"
#include "version/OrbiscribeVersion.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <string>

namespace orbiscribe {

namespace {

constexpr int usageExit = 2;
constexpr int errorExit = 1;

// The terminal's stand-in for the window: messages go to standard error,
// progress to a one-line bar there.
class TerminalHost : public ConversionHost {
public:
    TerminalHost(std::string input, std::string output, std::string parameters, std::ostream& err,
                 bool showProgress, bool showWarnings)
        : input_(std::move(input)), output_(std::move(output)), parameters_(std::move(parameters)),
          err_(err), showProgress_(showProgress), showWarnings_(showWarnings)
    {
    }

    void setCalculateEnabled(bool) override {}
    std::string outputDialogFileName() override { return output_; }
    std::string inputFileName() override { return input_; }
    std::string parametersFileName() override { return parameters_; }
    // A stopped, failed or killed run leaves no partial scene under the name.
    bool writesThroughTemporaryFile() override { return true; }
    bool stopRequested() override { return receivedStopSignal() != 0; }

    void showError(const std::string& message) override
    {
        endProgressLine();
        err_ << "Orbiscribe error: " << message << '\n';
        failed_ = true;
    }

    void showWarning(const std::string& message) override
    {
        if (!showWarnings_)
            return;
        endProgressLine();
        err_ << "Orbiscribe warning: " << message << '\n';
    }

    // Draws the bar until the walk reports 100; the job's closing reset to 0 is not drawn.
    void setProgress(int percent) override
    {
        if (!showProgress_ || barFinished_ || percent == shownPercent_)
            return;
        constexpr int width = 40;
        const int filled = percent * width / 100;
        err_ << "\r[" << std::string(filled, '#') << std::string(width - filled, ' ') << "] " << percent << '%';
        barDrawn_ = true;
        shownPercent_ = percent;
        if (percent >= 100) {
            endProgressLine();
            barFinished_ = true;
        }
        err_ << std::flush;
    }

    bool failed() const { return failed_; }

private:
    void endProgressLine()
    {
        if (barDrawn_)
            err_ << '\n';
        barDrawn_ = false;
    }

    std::string input_;
    std::string output_;
    std::string parameters_;
    std::ostream& err_;
    bool showProgress_;
    bool showWarnings_;
    bool failed_ = false;
    bool barDrawn_ = false;
    bool barFinished_ = false;
    int shownPercent_ = -1;
};

// A number may be written with a plus sign; std::from_chars takes only a
// minus, so one leading "+" before anything but another sign is dropped.
std::string_view withoutPlusSign(std::string_view text)
{
    if (text.size() > 1 && text[0] == '+' && text[1] != '+' && text[1] != '-')
        text.remove_prefix(1);
    return text;
}

// A real-valued setting as the window stores it: any finite number that is
// not 0 once rounded to float.
std::optional<float> parseRealSetting(const std::string& text)
{
    double value = 0.0;
    const std::string_view number = withoutPlusSign(text);
    const char* end = number.data() + number.size();
    const auto [ptr, ec] = std::from_chars(number.data(), end, value);
    if (ec != std::errc() || ptr != end || !std::isfinite(value) ||
        std::fabs(value) > std::numeric_limits<float>::max())
        return std::nullopt;
    const float stored = static_cast<float>(value);
    if (stored == 0.0f)
        return std::nullopt;
    return stored;
}

// A number from 0 to 1.
std::optional<float> parseUnitFraction(const std::string& text)
{
    double value = 0.0;
    const std::string_view number = withoutPlusSign(text);
    const char* end = number.data() + number.size();
    const auto [ptr, ec] = std::from_chars(number.data(), end, value);
    if (ec != std::errc() || ptr != end || !(value >= 0.0 && value <= 1.0))
        return std::nullopt;
    return static_cast<float>(value);
}

std::optional<int> parseInteger(std::string_view text)
{
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end || text.empty())
        return std::nullopt;
    return value;
}

// A whole number written as digits alone, with no sign.
std::optional<std::uint64_t> parseDigits(std::string_view text)
{
    std::uint64_t value = 0;
    if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end)
        return std::nullopt;
    return value;
}

// "--mo": a number from 1 to 32767, or "homo"/"lumo" with an optional offset
// of one sign and digits ("homo-1", "lumo+2"; never "homo--1" or "homo+-1").
// (The window stops at 100; a MOPAC 2016+ file may well hold more orbitals.)
struct OrbitalChoice {
    std::optional<FrontierOrbital> frontier; // counted from the HOMO or LUMO
    long long number = 1;                    // the orbital, or the offset from the frontier one
};

std::optional<OrbitalChoice> parseOrbitalChoice(const std::string& text)
{
    for (const auto& [name, which] : {std::pair{"homo", FrontierOrbital::Homo}, std::pair{"lumo", FrontierOrbital::Lumo}}) {
        const std::string_view prefix = name;
        if (text.compare(0, prefix.size(), prefix) != 0)
            continue;
        const std::string_view rest = std::string_view(text).substr(prefix.size());
        if (rest.empty())
            return OrbitalChoice{which, 0};
        if (rest[0] != '+' && rest[0] != '-')
            return std::nullopt;
        // Any offset beyond every orbital count is refused once the frontier
        // orbital is known; this bound only keeps the sum in range.
        const std::optional<std::uint64_t> offset = parseDigits(rest.substr(1));
        if (!offset || *offset > static_cast<std::uint64_t>(std::numeric_limits<int>::max()))
            return std::nullopt;
        const auto magnitude = static_cast<long long>(*offset);
        return OrbitalChoice{which, rest[0] == '-' ? -magnitude : magnitude};
    }
    const std::optional<int> number = parseInteger(withoutPlusSign(text));
    if (!number || *number < 1 || *number > std::numeric_limits<std::int16_t>::max())
        return std::nullopt;
    return OrbitalChoice{std::nullopt, *number};
}

std::optional<OutputKind> outputKindOf(const std::string& path)
{
    const auto endsWith = [&path](std::string_view ending) {
        return path.size() > ending.size() && path.compare(path.size() - ending.size(), ending.size(), ending) == 0;
    };
    if (endsWith(".pov"))
        return OutputKind::PovRay;
    if (endsWith(".ls"))
        return OutputKind::LScript;
    if (endsWith(".glb"))
        return OutputKind::Gltf;
    if (endsWith(".obj"))
        return OutputKind::Obj;
    if (endsWith(".ply"))
        return OutputKind::Ply;
    if (endsWith(".cube"))
        return OutputKind::Cube;
    return std::nullopt;
}

// "--colors": two colours, positive lobe first, each a name or #RRGGBB.
std::optional<RgbColour> parseColour(std::string_view text)
{
    static constexpr std::pair<std::string_view, RgbColour> named[] = {
        {"red", {1.0f, 0.0f, 0.0f}},    {"blue", {0.0f, 0.0f, 1.0f}},   {"green", {0.0f, 0.5f, 0.0f}},
        {"yellow", {1.0f, 1.0f, 0.0f}}, {"orange", {1.0f, 0.5f, 0.0f}}, {"purple", {0.5f, 0.0f, 0.5f}},
        {"cyan", {0.0f, 1.0f, 1.0f}},   {"magenta", {1.0f, 0.0f, 1.0f}}, {"white", {1.0f, 1.0f, 1.0f}},
        {"grey", {0.5f, 0.5f, 0.5f}},   {"gray", {0.5f, 0.5f, 0.5f}},   {"black", {0.0f, 0.0f, 0.0f}},
    };
    for (const auto& [name, colour] : named) {
        if (text == name)
            return colour;
    }
    if (text.size() != 7 || text[0] != '#')
        return std::nullopt;
    unsigned int rgb = 0;
    const auto [end, error] = std::from_chars(text.data() + 1, text.data() + text.size(), rgb, 16);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return RgbColour{static_cast<float>((rgb >> 16) & 0xFF) / 255.0f, static_cast<float>((rgb >> 8) & 0xFF) / 255.0f,
                     static_cast<float>(rgb & 0xFF) / 255.0f};
}

} // namespace

int runCommandLine(int argc, const char* const* argv, std::ostream& out, std::ostream& err,
                   bool progressOnTerminal)
{
    ConversionSettings settings;
    settings.moNumber = 1;
    std::string input;
    std::string output;
    std::string parameters;
    std::string mo = "1";
    std::string threshold = "0.05";
    std::string cutoff = "3.5";
    std::string bondLength = "1.6";
    std::string maxPoints = std::to_string(defaultMaxLatticePoints);
    std::string spin = "alpha";
    bool quiet = false;
    std::string surface;
    std::string colours = "red,blue";
    std::string opacity = "1";

    CLI::App app{"Orbiscribe: draws one molecular orbital from a MOPAC output as a POV-Ray scene (.pov),\n"
                 "a LightWave Modeler script (.ls), glTF (.glb), OBJ (.obj), PLY (.ply) or a Gaussian cube (.cube).",
                 "orbiscribe-cli"};
    app.get_formatter()->column_width(28);
    app.add_option("INPUT", input, "MOPAC output: classic (.mno), MOPAC 2016+ (.out or .aux)")->required()->type_name("FILE");
    app.add_option("-o,--output", output, "File to write; its ending (.pov, .ls, .glb, .obj, .ply, .cube) decides the format")
        ->required()
        ->type_name("FILE");
    app.add_option("--mo", mo, "Orbital number (from 1), or homo, lumo, homo-N, lumo+N")
        ->capture_default_str()
        ->type_name("N|homo|lumo");
    app.add_option("--threshold", threshold, "|psi| of the surface, any number but 0")->capture_default_str()->type_name("REAL");
    app.add_option("--cutoff", cutoff, "Cutoff radius of each atom in Angstrom, any number but 0")
        ->capture_default_str()->type_name("REAL");
    app.add_option("--accuracy", settings.level, "Bisection steps on each crossing edge, 1 to 100")
        ->capture_default_str()
        ->type_name("1-100")
        ->check(CLI::Range(1, 100));
    app.add_option("--scale", settings.scale, "Grid points per Angstrom, 1 to 100")
        ->capture_default_str()
        ->type_name("1-100")
        ->check(CLI::Range(1, 100));
    app.add_option("--bond-length", bondLength, "Longest bond drawn, in Angstrom, any number but 0")
        ->capture_default_str()->type_name("REAL");
    app.add_option("--spin", spin, "Spin set of a UHF run: alpha or beta")
        ->capture_default_str()
        ->check(CLI::IsMember({"alpha", "beta"}))
        ->type_name("alpha|beta");
    app.add_flag("--structure", settings.showStructure, "Add the molecule as balls and sticks")
        ->capture_default_str();
    app.add_option("--parameters", parameters,
                   "Slater exponent file (default: the built-in PM3 table, with a warning)")
        ->type_name("FILE");
    app.add_option("--threads", settings.threads, "Threads that walk the lattice (default: one per core)")
        ->type_name("1-256")
        ->check(CLI::Range(1, 256));
    bool exhaustive = false;
    app.add_flag("--no-block-skipping", exhaustive,
                 "Evaluate every lattice point, even where the orbital cannot reach the threshold");
    app.add_option("--max-points", maxPoints, "Largest lattice to walk, in points; larger ones are refused")
        ->capture_default_str()->type_name("N");
    app.add_flag("-q,--quiet", quiet, "No progress bar and no warnings");
    app.add_option("--surface", surface,
                   "Surface: classic (the lattice walk) or smooth; default classic for .pov and .ls, smooth for the others")
        ->type_name("classic|smooth")
        ->check(CLI::IsMember({"classic", "smooth"}));
    app.add_option("--colors", colours, "Lobe colours of .glb, .obj and .ply, positive first: names or #RRGGBB")
        ->capture_default_str()
        ->type_name("POS,NEG");
    app.add_option("--opacity", opacity, "Lobe opacity of .glb, .obj and .ply, 0 to 1 (below 1 blends)")
        ->capture_default_str()
        ->type_name("0-1");
    app.set_version_flag("--version", std::string("orbiscribe-cli ") + programVersion,
                         "Print the version and exit");

    const auto usageError = [&](const std::string& message) {
        err << "orbiscribe-cli: " << message << '\n' << "Run with --help for more information.\n";
        return usageExit;
    };

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        out << app.help();
        return 0;
    } catch (const CLI::CallForVersion& version) {
        out << version.what() << '\n';
        return 0;
    } catch (const CLI::ParseError& e) {
        return usageError(e.what());
    }

    for (const auto& [name, text, target] :
         {std::tuple{"--threshold", &threshold, &settings.threshold}, std::tuple{"--cutoff", &cutoff, &settings.cutoff},
          std::tuple{"--bond-length", &bondLength, &settings.bondLength}}) {
        const std::optional<float> value = parseRealSetting(*text);
        if (!value)
            return usageError(std::string(name) + ": '" + *text + "' is not a number other than 0");
        *target = *value;
    }
    const std::optional<OrbitalChoice> orbital = parseOrbitalChoice(mo);
    if (!orbital)
        return usageError("--mo: '" + mo + "' is not an orbital number from 1 to 32767, homo, lumo, homo-N or lumo+N");
    const std::optional<std::uint64_t> latticeLimit = parseDigits(withoutPlusSign(maxPoints));
    if (!latticeLimit || *latticeLimit == 0)
        return usageError("--max-points: '" + maxPoints + "' is not a whole number of at least 1");
    settings.maxLatticePoints = *latticeLimit;
    const std::optional<OutputKind> kind = outputKindOf(output);
    if (!kind)
        return usageError("--output: '" + output + "' must end in .pov, .ls, .glb, .obj, .ply or .cube");
    const std::size_t comma = colours.find(',');
    const std::optional<RgbColour> positiveColour =
        comma == std::string::npos ? std::nullopt : parseColour(std::string_view(colours).substr(0, comma));
    const std::optional<RgbColour> negativeColour =
        comma == std::string::npos ? std::nullopt : parseColour(std::string_view(colours).substr(comma + 1));
    if (!positiveColour || !negativeColour)
        return usageError("--colors: '" + colours + "' is not two colours (names or #RRGGBB) separated by a comma");
    const std::optional<float> opacityValue = parseUnitFraction(opacity);
    if (!opacityValue)
        return usageError("--opacity: '" + opacity + "' is not a number from 0 to 1");
    settings.positiveColour = *positiveColour;
    settings.negativeColour = *negativeColour;
    settings.opacity = *opacityValue;
    const bool classicFormat = *kind == OutputKind::PovRay || *kind == OutputKind::LScript;
    settings.surfaceStyle = surface == "smooth" || (surface.empty() && !classicFormat) ? SurfaceStyle::Smooth
                                                                                       : SurfaceStyle::Classic;

    TerminalHost host(input, output, parameters, err, progressOnTerminal && !quiet, !quiet);
    settings.spin = spin == "beta" ? Spin::Beta : Spin::Alpha;
    settings.moNumber = static_cast<int>(orbital->number);
    // The input is read once, here: a pipe works as well as a file.
    const InputDocument document = openInputDocument(input);
    if (orbital->frontier) {
        const FrontierLookup lookup = lookUpFrontierOrbital(document, *orbital->frontier, settings.spin);
        if (!lookup.moNumber) {
            host.showError(lookup.error);
            return errorExit;
        }
        // Counted from the frontier orbital the file names, beyond the
        // window's 100 if the molecule has that many.
        // A MOPAC 2016+ file says how many orbitals it has; a classic one
        // is bounded by the orbital numbers the reader takes.
        const long long number = static_cast<long long>(*lookup.moNumber) + orbital->number;
        long long last = std::numeric_limits<std::int16_t>::max();
        if (document.modern && document.modern->orbitalCount > 0)
            last = std::min<long long>(last, document.modern->orbitalCount);
        if (number < 1 || number > last)
            return usageError("--mo: '" + mo + "' is orbital " + std::to_string(number) +
                              ", outside the orbitals 1 to " + std::to_string(last) + " that can be drawn");
        settings.moNumber = static_cast<int>(number);
    }

    settings.skipEmptyBlocks = !exhaustive;
    settings.outputFileName = output;
    settings.outputKind = *kind;
    settings.inputChosen = true;
    settings.outputChosen = true;
    runConversion(settings, host, &document);
    // Stopped by a signal: the temporary scene is gone; exit as the shell
    // reports a process that the signal ended (130 for SIGINT, 143 for SIGTERM).
    if (const int signalNumber = receivedStopSignal(); signalNumber != 0)
        return 128 + signalNumber;
    return host.failed() ? errorExit : 0;
}

} // namespace orbiscribe
