#include "inputs/InputDocument.h"

#include "inputs/ClassicMopacReader.h"
#include "inputs/ForeignFiles.h"
#include "inputs/GaussianOrbitalModel.h"
#include "inputs/InputFile.h"
#include "inputs/InputFormat.h"
#include "inputs/ModernOrbitalModel.h"
#include "inputs/ParameterFile.h"
#include "molecule/ClassicOrbitalModel.h"
#include "molecule/Molecule.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <new>
#include <sstream>

namespace orbiscribe {

namespace {

constexpr const char* classicInputError = "Input file error.";

} // namespace

namespace {

bool endsWith(const std::string& text, std::string_view ending)
{
    if (text.size() < ending.size())
        return false;
    for (std::size_t k = 0; k < ending.size(); ++k)
        if (std::tolower(static_cast<unsigned char>(text[text.size() - ending.size() + k])) != ending[k])
            return false;
    return true;
}

// A file the content does not place in another layout is read as classic,
// whose only message is "Input file error.". One with a byte-order mark or
// carriage returns alone for line ends is still a Molden, formatted
// checkpoint or cube file when it reads as one without them; and one whose
// ending names such a format (an empty or damaged .molden) is read by that
// format's reader, which says what is wrong and where.
void placeGaussianInput(InputDocument& document)
{
    const bool marked = document.text.compare(0, 3, "\xEF\xBB\xBF") == 0;
    const bool carriageReturns =
        document.text.find('\n') == std::string::npos && document.text.find('\r') != std::string::npos;
    if (marked || carriageReturns) {
        std::string cleaned = document.text.substr(marked ? 3 : 0);
        if (carriageReturns)
            std::replace(cleaned.begin(), cleaned.end(), '\r', '\n');
        const InputLayout layout = detectInputLayout(cleaned);
        const InputFormat* format = inputFormatFor(layout);
        if (format && format->readGaussian) {
            document.text = std::move(cleaned);
            document.layout = layout;
            return;
        }
    }
    document.layout = detectInputLayout(document.text);
    if (document.layout != InputLayout::Classic)
        return;
    for (const InputFormat& format : inputFormats()) {
        if (!format.readGaussian)
            continue;
        for (const std::string_view ending : format.endings) {
            if (endsWith(document.path, ending)) {
                document.layout = format.layout;
                return;
            }
        }
    }
}

InputDocument readInputDocument(const std::string& path)
{
    InputDocument document;
    document.path = path;
    InputFileText file = readInputFile(path);
    if (!file.ok()) {
        document.readError = std::move(file.error);
        document.readProblem = file.problem;
        return document;
    }
    document.text = std::move(file.text);
    placeGaussianInput(document);
    // Another program's file is named as such rather than failing as MOPAC output.
    if (document.layout == InputLayout::Classic)
        if (const auto kind = foreignFileKind(document.text)) {
            document.parseError = foreignFileMessage(path, *kind);
            return document;
        }
    // The classic layout is read orbital by orbital, with the parameter file.
    const InputFormat* format = inputFormatFor(document.layout);
    if (format && format->readGaussian) {
        auto parsed = format->readGaussian(document.text, path);
        if (auto* orbitals = std::get_if<GaussianOrbitals>(&parsed))
            document.gaussian = std::move(*orbitals);
        else
            document.parseError = std::get<std::string>(parsed);
        return document;
    }
    if (!format || !format->read)
        return document;
    auto parsed = format->read(document.text, path);
    if (auto* orbitals = std::get_if<MopacOrbitals>(&parsed))
        document.modern = std::move(*orbitals);
    else
        document.parseError = std::get<std::string>(parsed);
    return document;
}

} // namespace

InputDocument openInputDocument(const std::string& path)
{
    // The readers take memory in proportion to the file; what is left over
    // may still be too little for a large one under a memory limit.
    try {
        return readInputDocument(path);
    } catch (const std::bad_alloc&) {
        InputDocument document;
        document.path = path;
        document.readError = "There is not enough memory to read " + path + ".";
        document.readProblem = InputFileProblem::OutOfMemory;
        return document;
    }
}

FrontierLookup lookUpFrontierOrbital(const InputDocument& document, FrontierOrbital which, Spin spin)
{
    if (document.path.empty())
        return {std::nullopt, noInputFileMessage};
    // A file that cannot be opened keeps the classic message; a directory, a
    // device, a binary or an oversized file is named.
    if (!document.readError.empty())
        return {std::nullopt, document.readProblem == InputFileProblem::CannotOpen ? std::string(frontierNotFoundMessage)
                                                                                   : document.readError};
    if (document.layout == InputLayout::Classic && !document.parseError.empty())
        return {std::nullopt, document.parseError};
    if (document.layout == InputLayout::Classic) {
        std::istringstream in(document.text);
        return frontierFromFilledLevels(findFilledLevels(in), which);
    }
    if (document.gaussian) {
        const GaussianOrbitals& file = *document.gaussian;
        if (spin == Spin::Beta && !file.unrestricted)
            return {std::nullopt,
                    noBetaSetMessage(file, document.path)};
        if (file.volume)
            return {std::nullopt, std::string(frontierNotFoundMessage) + ": " + document.path +
                                      " is a cube file, which says nothing of the orbitals' occupations; name the "
                                      "orbital by its number."};
        return frontierFromFilledLevels(file.set(spin).homo, which);
    }
    if (!document.modern)
        return {std::nullopt, document.parseError};
    if (spin == Spin::Beta && !document.modern->unrestricted)
        return {std::nullopt, "--spin beta: " + document.path + " has no separate spin sets (it is not a UHF run)"};
    const MopacOrbitals::OrbitalSet& set = spin == Spin::Beta ? document.modern->beta : document.modern->alpha;
    return frontierFromFilledLevels(set.homo, which);
}

std::variant<OrbitalModel, std::string> loadOrbitalModel(const InputDocument& document, int moNumber, Spin spin,
                                                         const ParameterChoice& parameters, WarningSink& warnings)
{
    if (document.layout == InputLayout::Classic) {
        // The molecule is large (fixed-capacity arrays) and lives for this call only.
        const auto molecule = std::make_unique<Molecule>(readParameters(parameters.path, warnings));
        if (!document.readError.empty())
            return document.readProblem == InputFileProblem::CannotOpen ? std::string(classicInputError)
                                                                        : document.readError;
        if (!document.parseError.empty())
            return document.parseError;
        std::istringstream in(document.text);
        if (!readClassicMopacOutput(*molecule, in, static_cast<std::int16_t>(moNumber)))
            return std::string(classicInputError);
        return toOrbitalModel(*molecule);
    }
    if (document.gaussian)
        return buildGaussianModel(*document.gaussian, document.path, moNumber, spin);
    if (!document.modern)
        return document.parseError;
    std::optional<BasisParameters> table;
    if (parameters.chosen && !parameters.path.empty()) {
        table.emplace();
        std::string refusal;
        if (!readParameterFile(parameters.path, *table, &refusal))
            return refusal.empty() ? "Cannot read the parameter file " + parameters.path + "." : refusal;
    }
    return buildOrbitalModel(*document.modern, document.path, moNumber, spin, table ? &*table : nullptr, &warnings);
}

} // namespace orbiscribe
