#include "cli/CommandLine.h"

#include "cli/NumberWords.h"
#include "cli/OrbitalList.h"
#include "cli/PictureOptions.h"
#include "cli/StopSignals.h"
#include "conversion/ConversionJob.h"
#include "conversion/FormatTables.h"
#include "conversion/WrittenFiles.h"
#include "inputs/InputDocument.h"
#include "inputs/FrontierOrbitals.h"
#include "inputs/OrbitalFacts.h"
#include "inputs/ParameterFile.h"
#include "outputs/FramedSceneWriter.h"
#include "outputs/LobeColours.h"
#include "outputs/OrbitalSheet.h"
#include "outputs/OutputPlacement.h"
#include "outputs/PictureRendering.h"
#include "outputs/ViewFrame.h"
#include "version/OrbiscribeVersion.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>
#include <filesystem>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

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
        // The window's two texts stay as they are; the terminal adds which
        // file and why on a line of its own.
        if (message == cannotOpenOutputMessage || message == cannotWriteOutputMessage)
            err_ << "  " << failedOutputDetail() << '\n';
        failed_ = true;
    }

    void showWarning(const std::string& message) override
    {
        // Without --parameters the built-in table is the one asked for: it
        // holds the values of pm3r.txt, the file the classic form proposes,
        // so saying so would only alarm. A named file that cannot be read
        // still warns, since its values are not the ones used.
        if (parameters_.empty() && message == defaultParametersWarning)
            return;
        // A batch converts orbital after orbital: each warning is shown once.
        if (!showWarnings_ || !shownWarnings_.insert(message).second)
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
    bool showsRenderProgress() override { return showProgress_; }

    // Pictures of a batch are kept until all are extracted, to share a camera.
    bool holdPicture(HeldPicture& picture) override
    {
        if (!holdingPictures)
            return false;
        heldPictures.push_back(std::move(picture));
        return true;
    }
    bool holdingPictures = false;
    std::vector<HeldPicture> heldPictures;

    // The next orbital of a batch: its own output and a fresh bar.
    void startOutput(std::string output, std::vector<std::string> files = {})
    {
        output_ = std::move(output);
        outputFiles_ = std::move(files);
        barFinished_ = false;
        shownPercent_ = -1;
    }

private:
    // "FILE: reason" for the first of the output's files (a picture, its
    // scene, an OBJ's materials) that shows a problem, else the output.
    std::string failedOutputDetail() const
    {
        std::vector<std::string> files = outputFiles_;
        if (files.empty())
            files.push_back(output_);
        for (const std::string& file : files)
            if (const std::string problem = outputProblem(file); !problem.empty())
                return file + ": " + problem + ".";
        return output_ + ": the file system refused it (a full disk, a file removed or locked while written).";
    }

    void endProgressLine()
    {
        if (barDrawn_)
            err_ << '\n';
        barDrawn_ = false;
    }

    std::string input_;
    std::string output_;
    std::vector<std::string> outputFiles_;
    std::string parameters_;
    std::ostream& err_;
    bool showProgress_;
    bool showWarnings_;
    bool failed_ = false;
    bool barDrawn_ = false;
    bool barFinished_ = false;
    int shownPercent_ = -1;
    std::set<std::string> shownWarnings_;
};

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

// A fraction from 0 to 1 (--opacity).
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

// The window's "Cannot find HOMO/LUMO", with the file and what is missing.
std::string explainMissingFrontier(const InputDocument& document)
{
    const std::string prefix = std::string(frontierNotFoundMessage) + ": ";
    if (!document.readError.empty()) {
        std::string reason = document.readError; // "Cannot open PATH: ..."
        reason[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(reason[0])));
        return prefix + reason;
    }
    if (document.layout == InputLayout::Classic && !document.parseError.empty())
        return prefix + document.parseError; // another program's file
    if (document.layout != InputLayout::Classic)
        return prefix + document.path + " gives no count of filled levels or of electrons for this spin set.";
    // The classic count: the integer one word after the first word LEVELS.
    std::istringstream words(document.text);
    for (std::string word; words >> word;) {
        if (word != "LEVELS")
            continue;
        std::string equals;
        std::string count;
        words >> equals >> count;
        return prefix + "in " + document.path + " the word LEVELS is followed by '" + equals + " " + count +
               "', not by '= N' with N the number of filled levels.";
    }
    return prefix + document.path + " has no count of filled levels (a line with the word LEVELS, as in "
                                    "'NO. OF FILLED LEVELS = 6').";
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
    // Every orbital viewer opens on the HOMO; so does the command line (the
    // classic form keeps its orbital field).
    std::string mo = "homo";
    std::string threshold = "0.05";
    std::string cutoff = "3.5";
    std::string bondLength = "1.6";
    std::string surface;
    std::string view = "best";
    std::string size = "1200x900";
    std::string background = "white";
    std::string colours = defaultLobeColoursText;
    std::string opacity = "1";
    std::string sheet;
    std::string maxPoints = std::to_string(defaultMaxLatticePoints);
    std::string spin = "alpha";
    bool quiet = false;
    bool caption = false;

    CLI::App app{"Orbiscribe: draws molecular orbitals from MOPAC, Molden, formatted checkpoint (.fchk) or cube\n"
                 "files as a picture rendered by POV-Ray, a scene, a mesh, a volume or a web page: the formats below.",
                 "orbiscribe-cli"};
    // Wide enough that every option's name and value stand two spaces or more
    // from its text, which help2man needs to tell them apart in the man page.
    app.get_formatter()->column_width(30);
    app.add_option("INPUT", input, "MOPAC output (.out, .aux, classic .mno), Molden file (.molden, molden.input), formatted checkpoint (.fchk) or cube (.cube)")->required()->type_name("FILE");
    app.add_option("-o,--output", output,
                   "File to write; its ending decides the format (below). "
                   "With several orbitals it holds {mo} or {label}")
        ->required()
        ->type_name("FILE");
    app.add_option("--mo", mo,
                   "Orbitals: a number (from 1), homo, lumo, homo-N, lumo+N (any case), ranges A..B and lists A,B,C")
        ->capture_default_str()
        ->type_name("LIST");
    app.add_option("--threshold", threshold, "|psi| of the surface, any number but 0")->capture_default_str()->type_name("REAL");
    app.add_option("--cutoff", cutoff,
                   "Cutoff radius of each atom in Angstrom, any number but 0 (default: 3.5 for the classic "
                   "surface; the smooth one counts each atom as far as it adds 1e-10)")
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
    app.add_option("--spin", spin, "Spin set of a UHF run: alpha, beta, or both (one web page holding both)")
        ->capture_default_str()
        ->check(CLI::IsMember({"alpha", "beta", "both"}))
        ->type_name("alpha|beta|both");
    std::string density;
    app.add_option("--density", density,
                   "Draw a density of the occupied orbitals instead of an orbital: total, spin (alpha minus beta), "
                   "alpha or beta (default --threshold 0.002 e/bohr^3, 0.005 for spin)")
        ->check(CLI::IsMember({"total", "spin", "alpha", "beta"}))
        ->type_name("KIND");
    std::string enclose;
    app.add_option("--enclose", enclose,
                   "Choose the threshold so that the surface encloses this fraction (0 to 1) of |psi|^2, or of "
                   "the density's electrons; it is printed")
        ->type_name("F");
    app.add_flag("--structure", settings.showStructure, "Add the molecule as balls and sticks")
        ->capture_default_str();
    app.add_option("--surface", surface,
                   "Surface: classic (the lattice walk) or smooth; default classic for .pov and .ls, smooth for the others")
        ->type_name("classic|smooth")
        ->check(CLI::IsMember({"classic", "smooth"}));
    app.add_option("--view", view, "Picture view: best, x, y, z, or Euler angles A,B,C in degrees")
        ->capture_default_str()->type_name("VIEW");
    app.add_option("--size", size, "Picture size in pixels")->capture_default_str()->type_name("WxH");
    app.add_option("--background", background, "Picture background: white, black or transparent")
        ->capture_default_str()->type_name("COLOUR");
    app.add_option("--colors", colours, "Lobe colours, positive first: names or #RRGGBB")
        ->capture_default_str()
        ->type_name("POS,NEG");
    app.add_option("--opacity", opacity, "Lobe opacity, 0 to 1 (below 1 blends, and a picture shows the structure inside)")
        ->capture_default_str()
        ->type_name("0-1");
    app.add_flag("--keep-scene", settings.picture.keepScene, "Keep the framed .pov scene beside each picture");
    app.add_flag("--caption", caption, "Print the orbital's label, number, energy and spin under each picture");
    app.add_option("--sheet", sheet, "Also put the run's pictures on one page, in energy order")->type_name("FILE.png");
    app.add_option("--title", settings.title,
                   "Title of a sheet, a page and the pictures' captions (default: the file's title line, or its name)")
        ->type_name("TEXT");
    app.add_option("--parameters", parameters,
                   "Slater exponent file (default: the built-in PM3 table, the values of pm3r.txt)")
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
    app.footer(helpFormatList());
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

    // Each setting by name, not through a braced list of their addresses,
    // whose stores GCC 12 can lose.
    std::string realProblem;
    const auto readReal = [&realProblem](const char* name, const std::string& text, float& target) {
        const std::optional<float> value = parseRealSetting(text);
        if (!value && realProblem.empty())
            realProblem = std::string(name) + ": '" + text + "' is not a number other than 0";
        if (value)
            target = *value;
    };
    readReal("--threshold", threshold, settings.threshold);
    readReal("--cutoff", cutoff, settings.cutoff);
    settings.cutoffGiven = app.count("--cutoff") > 0;
    readReal("--bond-length", bondLength, settings.bondLength);
    if (!realProblem.empty())
        return usageError(realProblem);
    const std::optional<std::vector<OrbitalRange>> orbitals = parseOrbitalList(mo);
    if (!orbitals)
        return usageError("--mo: '" + mo + "' is not an orbital number from 1 to 32767, homo, lumo, homo-N or lumo+N");
    const std::optional<std::uint64_t> latticeLimit = parseDigits(withoutPlusSign(maxPoints));
    if (!latticeLimit || *latticeLimit == 0)
        return usageError("--max-points: '" + maxPoints + "' is not a whole number of at least 1");
    settings.maxLatticePoints = *latticeLimit;
    settings.spin = spin == "beta" ? Spin::Beta : Spin::Alpha;
    if (!enclose.empty()) {
        const std::optional<float> fraction = parseUnitFraction(enclose);
        if (!fraction || !(*fraction > 0.0f && *fraction < 1.0f))
            return usageError("--enclose: '" + enclose + "' is not a fraction between 0 and 1");
        if (app.count("--threshold") > 0)
            return usageError("--enclose chooses the threshold; it takes no --threshold");
        settings.enclose = *fraction;
    }
    if (!density.empty()) {
        if (app.count("--mo") > 0 || app.count("--spin") > 0)
            return usageError("--density draws the density of all occupied orbitals; it takes no --mo or --spin");
        settings.density = *parseDensityKind(density);
        if (app.count("--threshold") == 0)
            settings.threshold = defaultDensityThreshold(settings.density);
    }
    const OutputFormat* const format = outputFormatForFile(output);
    if (!format)
        return usageError("--output: '" + output + "' must end in " + outputEndingsText());
    for (const std::string& message : {parseViewOption(view, settings.picture), parseSizeOption(size, settings.picture),
                                       parseBackgroundOption(background, settings.picture)}) {
        if (!message.empty())
            return usageError(message);
    }
    const std::size_t comma = colours.find(',');
    const std::optional<RgbColour> positiveColour =
        comma == std::string::npos ? std::nullopt : parseColour(colours.substr(0, comma));
    const std::optional<RgbColour> negativeColour =
        comma == std::string::npos ? std::nullopt : parseColour(colours.substr(comma + 1));
    if (!positiveColour || !negativeColour)
        return usageError("--colors: '" + colours + "' is not two colours (names or #RRGGBB) separated by a comma");
    const std::optional<float> opacityValue = parseUnitFraction(opacity);
    if (!opacityValue)
        return usageError("--opacity: '" + opacity + "' is not a number from 0 to 1");
    settings.positiveColour = *positiveColour;
    settings.negativeColour = *negativeColour;
    settings.opacity = *opacityValue;
    settings.opacityGiven = app.count("--opacity") > 0;
    settings.surfaceStyle = surface.empty() ? format->defaultSurface
                            : surface == "smooth" ? SurfaceStyle::Smooth : SurfaceStyle::Classic;
    if (!(settings.surfaceStyle == SurfaceStyle::Smooth ? format->smoothSurface : format->classicSurface))
        return usageError("--surface " + surface + ": the " + std::string(format->description) + " (" +
                          std::string(format->endings.front()) + ") is written from the " +
                          (format->smoothSurface ? "smooth" : "classic") + " surface only");
    if (!sheet.empty() && (!format->picture || outputFormatForFile(sheet) != format))
        return usageError("--sheet: the sheet and the pictures it shows must be .png files");

    // The input is read once, for the frontier orbitals, the checks and every conversion.
    TerminalHost host(input, output, parameters, err, progressOnTerminal && !quiet, !quiet);
    const InputDocument document = openInputDocument(input);
    // A stop while the file was read ends the run before anything is written.
    if (const int signalNumber = receivedStopSignal(); signalNumber != 0)
        return 128 + signalNumber;
    const auto lookUp = [&document, &settings](FrontierOrbital which) {
        FrontierLookup found = lookUpFrontierOrbital(document, which, settings.spin);
        if (!found.moNumber && found.error == frontierNotFoundMessage)
            found.error = explainMissingFrontier(document);
        return found;
    };
    // A format written for a whole run (the web page) holds every orbital in one file.
    const bool oneFileForRun = format->writeRun && !namesEachOrbital(output);
    // Both spin sets of a UHF run go into one web page: the orbitals asked
    // for are resolved in each set (HOMO is each set's own), alpha first.
    const bool bothSpins = spin == "both";
    if (bothSpins && !oneFileForRun)
        return usageError("--spin both: only a web page (.html, without {mo} or {label}) holds both spin sets");
    if (bothSpins && !document.unrestricted()) {
        host.showError("--spin both: " + input + " is not a UHF run; it has one set of orbitals.");
        return errorExit;
    }
    struct Planned {
        int mo;
        std::string label;
        std::string output;
        Spin spin;
    };
    std::vector<Planned> planned;
    for (const Spin set : bothSpins ? std::vector<Spin>{Spin::Alpha, Spin::Beta} : std::vector<Spin>{settings.spin}) {
        settings.spin = set;
        // A MOPAC 2016+ file says how many orbitals it has; a classic one is
        // bounded by the orbital numbers the reader takes.
        int lastOrbital = std::numeric_limits<std::int16_t>::max();
        if (document.orbitalCount(settings.spin) > 0)
            lastOrbital = std::min(lastOrbital, document.orbitalCount(settings.spin));
        // A cube file says nothing of occupations: without --mo it draws its
        // first orbital (the one it holds, mostly), or its one unnumbered field.
        std::vector<OrbitalRange> chosen = *orbitals;
        // Whatever its number: the file names it, not the user.
        if (app.count("--mo") == 0 && document.gaussian && document.gaussian->volume) {
            const std::vector<int>& numbers = document.gaussian->volume->orbitalNumbers;
            OrbitalChoice first;
            first.number = numbers.empty() ? 1 : numbers.front();
            first.text = std::to_string(first.number);
            chosen = {OrbitalRange{first, first}};
            lastOrbital = std::max(lastOrbital, numbers.empty() ? 1 : numbers.front());
        }
        const ResolvedOrbitals resolved = settings.density != DensityKind::None
                                              ? ResolvedOrbitals{{0}, "", false}
                                              : resolveOrbitalList(chosen, lookUp, lastOrbital);
        if (!resolved.error.empty()) {
            if (resolved.outOfRange)
                return usageError("--mo: " + resolved.error);
            host.showError(resolved.error);
            return errorExit;
        }
        if (resolved.numbers.size() > 1 && !namesEachOrbital(output) && !oneFileForRun)
            return usageError("--output: '" + output + "' must hold {mo} or {label} to name each of the " +
                              std::to_string(resolved.numbers.size()) + " orbitals");

        const std::optional<int> homo =
            settings.density != DensityKind::None ? std::nullopt
            : resolved.numbers.size() > 1 || bothSpins || namesEachOrbital(output) || !sheet.empty() || caption
                ? lookUp(FrontierOrbital::Homo).moNumber
                : std::nullopt;
        for (int number : resolved.numbers) {
            // The file's own word for the orbital (a SOMO) where it has one.
            const std::string fileLabel = homo ? orbitalFacts(document, number, settings.spin).label : std::string();
            const std::string label = settings.density != DensityKind::None ? std::string(densityName(settings.density))
                                      : !fileLabel.empty()                   ? fileLabel
                                                                             : orbitalLabel(number, homo);
            planned.push_back({number, label, expandOutputName(output, number, lowerCaseLabel(label)), set});
        }
    }
    // Every file the run will write (pictures, their kept scenes, .mtl files,
    // the sheet) is checked against the inputs and against each other before
    // the first one is written.
    std::vector<WrittenFile> written;
    for (const Planned& orbital : planned) {
        if (oneFileForRun && &orbital != &planned.front())
            break;
        ConversionSettings job = settings;
        job.outputFileName = orbital.output;
        job.outputFormat = format;
        for (WrittenFile& file : filesWrittenBy(job))
            written.push_back(std::move(file));
    }
    if (!sheet.empty())
        written.push_back({sheet, "sheet " + sheet});
    if (const std::string clash = findWrittenFileClash(written, input, parameters); !clash.empty()) {
        host.showError(clash);
        return errorExit;
    }
    // The sheet is written last: a folder that refuses it is found before
    // the pictures are made, so that a refused sheet leaves none behind.
    if (!sheet.empty()) {
        const std::string place = replacedPath(std::filesystem::absolute(sheet).string());
        const std::string probe = place.empty() ? std::string() : createTemporaryBeside(place);
        if (probe.empty()) {
            const std::string problem = place.empty() ? std::string(notRegularFileMessage) : outputProblem(sheet);
            host.showError("Cannot write the sheet " + sheet + ": " +
                           (problem.empty() ? std::string("the folder refuses a new file") : problem) + ".");
            return errorExit;
        }
        std::error_code ignored;
        std::filesystem::remove(probe, ignored);
    }
    // Every orbital must load before anything is written.
    if (planned.size() > 1) {
        // Its warnings go to the terminal: the loads below may not repeat
        // them (the built-in table warns once per run), and the host shows
        // each one once.
        const ParameterChoice parameterChoice{parameters, !parameters.empty()};
        for (const Planned& orbital : planned) {
            auto loaded = loadOrbitalModel(document, orbital.mo, orbital.spin, parameterChoice, host);
            if (const auto* error = std::get_if<std::string>(&loaded)) {
                host.showError("Orbital " + std::to_string(orbital.mo) + " (" + orbital.label + "): " + *error);
                return errorExit;
            }
        }
    }

    settings.skipEmptyBlocks = !exhaustive;
    settings.scaleChosen = app.count("--scale") != 0;
    // A picture without --scale gets a lattice fine enough for its size; so
    // does a mesh for other programs, which show it as closely as a picture.
    if ((format->picture || format->pictureView || format->lobeColours) && app.count("--scale") == 0)
        settings.scale = 0;
    // The pictures of a batch share one camera: each is extracted first. So
    // is every orbital of a file written for the whole run.
    host.holdingPictures = (format->picture && planned.size() > 1) || oneFileForRun;
    std::vector<SheetPicture> pictures;
    for (const Planned& orbital : planned) {
        const std::string spinName = document.unrestricted() ? (orbital.spin == Spin::Beta ? "beta" : "alpha") : "";
        ConversionSettings job = settings;
        job.spin = orbital.spin;
        job.moNumber = orbital.mo;
        job.outputFileName = orbital.output;
        job.outputFormat = format;
        job.inputChosen = true;
        job.outputChosen = true;
        const SheetPicture picture =
            settings.density != DensityKind::None
                ? SheetPicture{orbital.output, orbital.label, 0, std::nullopt, "", ""}
                : SheetPicture{orbital.output, orbital.label, orbital.mo,
                               orbitalFacts(document, orbital.mo, orbital.spin).energyEv, spinName,
                               orbitalFacts(document, orbital.mo, orbital.spin).symmetry};
        // A chosen title leads each picture's caption, except on a sheet,
        // whose heading shows it once.
        if (caption)
            job.picture.caption = settings.title.empty() || !sheet.empty() ? sheetCaption(picture)
                                                                            : settings.title + "   " + sheetCaption(picture);
        std::vector<std::string> files;
        for (const WrittenFile& file : filesWrittenBy(job))
            files.push_back(file.path);
        host.startOutput(orbital.output, std::move(files));
        runConversion(job, host, &document);
        // Stopped by a signal: the temporary scene is gone; exit as the shell
        // reports a process that the signal ended (130 for SIGINT, 143 for SIGTERM).
        if (const int signalNumber = receivedStopSignal(); signalNumber != 0)
            return 128 + signalNumber;
        if (host.failed())
            return errorExit;
        pictures.push_back(picture);
    }
    if (oneFileForRun && !host.heldPictures.empty()) {
        std::vector<RunOrbital> orbitals;
        for (const HeldPicture& held : host.heldPictures)
            orbitals.push_back({&held.molecule, &held.surface, held.description});
        const std::string error = format->writeRun(output, orbitals, host.heldPictures.front().settings);
        if (!error.empty()) {
            host.showError(error);
            return errorExit;
        }
    } else if (!host.heldPictures.empty()) {
        std::vector<FramedContent> contents;
        for (const HeldPicture& held : host.heldPictures)
            contents.push_back({&held.molecule, &held.surface});
        const ConversionSettings& first = host.heldPictures.front().settings;
        const double scale = first.scale;
        const PictureCamera camera =
            frameView(contents, renderedPicture(first.picture), first.showStructure,
                      [scale](const OrbitalModel& molecule, int atom) { return framedAtomRadius(molecule, atom, scale); });
        for (HeldPicture& held : host.heldPictures) {
            held.settings.picture.camera = camera;
            if (const std::string warning = keepStructureInView(held.molecule, held.surface, held.settings);
                !warning.empty())
                host.showWarning(warning);
            host.startOutput(held.settings.outputFileName);
            const std::string error = renderPicture(held.molecule, held.surface, held.settings, host.showsRenderProgress(),
                                                    [&host] { return host.stopRequested(); });
            if (const int signalNumber = receivedStopSignal(); signalNumber != 0)
                return 128 + signalNumber;
            if (!error.empty()) {
                host.showError(error);
                return errorExit;
            }
        }
    }
    if (!sheet.empty()) {
        const std::string error = composeOrbitalSheet(sheet, orbitalTitle(document, settings.title), pictures, caption);
        if (!error.empty()) {
            host.showError(error);
            return errorExit;
        }
    }
    return 0;
}

} // namespace orbiscribe
