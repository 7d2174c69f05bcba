#include "cli/CommandLine.h"

#include "conversion/ConversionJob.h"
#include "molecule/FrontierOrbitals.h"
#include "version/OrbiscribeVersion.h"

#include <CLI/CLI.hpp>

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

std::optional<int> parseInteger(std::string_view text)
{
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end || text.empty())
        return std::nullopt;
    return value;
}

// "--mo": a number from 1 to 100, or "homo"/"lumo" with an optional +N or -N.
struct OrbitalChoice {
    std::optional<FrontierOrbital> frontier; // counted from the HOMO or LUMO
    int number = 1;                          // the orbital, or the offset from the frontier one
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
        if (rest.size() < 2 || (rest[0] != '+' && rest[0] != '-'))
            return std::nullopt;
        const std::optional<int> offset = parseInteger(rest.substr(1));
        if (!offset || *offset > 1000)
            return std::nullopt;
        return OrbitalChoice{which, rest[0] == '-' ? -*offset : *offset};
    }
    const std::optional<int> number = parseInteger(withoutPlusSign(text));
    if (!number || *number < 1 || *number > 100)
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
    return std::nullopt;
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
    bool quiet = false;

    CLI::App app{"Orbiscribe: draws one molecular orbital from a MOPAC output as a POV-Ray scene (.pov)\n"
                 "or a LightWave Modeler script (.ls).",
                 "orbiscribe-cli"};
    app.get_formatter()->column_width(28);
    app.add_option("INPUT", input, "MOPAC output file (.mno)")->required()->type_name("FILE");
    app.add_option("-o,--output", output, "Scene file to write; its ending (.pov or .ls) decides the format")
        ->required()
        ->type_name("FILE");
    app.add_option("--mo", mo, "Orbital number (1 to 100), or homo, lumo, homo-N, lumo+N")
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
    app.add_flag("--structure", settings.showStructure, "Add the molecule as balls and sticks")
        ->capture_default_str();
    app.add_option("--parameters", parameters,
                   "Slater exponent file (default: the built-in PM3 table, with a warning)")
        ->type_name("FILE");
    app.add_flag("-q,--quiet", quiet, "No progress bar and no warnings");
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
        return usageError("--mo: '" + mo + "' is not 1 to 100, homo, lumo, homo-N or lumo+N");
    const std::optional<OutputKind> kind = outputKindOf(output);
    if (!kind)
        return usageError("--output: '" + output + "' must end in .pov or .ls");

    TerminalHost host(input, output, parameters, err, progressOnTerminal && !quiet, !quiet);
    settings.moNumber = orbital->number;
    if (orbital->frontier) {
        const FrontierLookup lookup = lookUpFrontierOrbital(input, *orbital->frontier);
        if (!lookup.moNumber) {
            host.showError(lookup.error);
            return errorExit;
        }
        // Counted from the frontier orbital the file names, beyond the
        // window's 100 if the molecule has that many.
        const long long number = static_cast<long long>(*lookup.moNumber) + orbital->number;
        if (number < 1 || number > std::numeric_limits<std::int16_t>::max()) {
            host.showError("There is no orbital " + std::to_string(number) + " (" + mo + ").");
            return errorExit;
        }
        settings.moNumber = static_cast<int>(number);
    }

    settings.outputFileName = output;
    settings.outputKind = *kind;
    settings.inputChosen = true;
    settings.outputChosen = true;
    runConversion(settings, host);
    return host.failed() ? errorExit : 0;
}

} // namespace orbiscribe
