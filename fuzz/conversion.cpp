// A whole conversion into memory, as the job runs it, at scale 1 or 2: the
// document, the orbital model, the lattice checks, the scene (POV-Ray or
// LScript, with or without the structure). The first byte picks the settings.
#include "FuzzSupport.h"
#include "conversion/ConversionSettings.h"
#include "inputs/InputDocument.h"
#include "outputs/LscriptWriter.h"
#include "outputs/PovSceneWriter.h"
#include "surface/GridBounds.h"
#include "surface/LatticeLimits.h"

#include <sstream>
#include <variant>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace orbiscribe;
    if (size == 0)
        return 0;
    const std::uint8_t choice = data[0];
    ConversionSettings settings;
    settings.scale = 1 + (choice & 1);
    settings.outputFormat = (choice & 2) ? outputFormatNamed("pov") : outputFormatNamed("ls");
    settings.showStructure = (choice & 4) != 0;
    settings.moNumber = 1 + ((choice >> 3) & 7);
    settings.level = 2;

    const InputDocument document = openInputDocument(fuzz::writeInputFile(data + 1, size - 1));
    fuzz::SilentSink sink;
    auto loaded = loadOrbitalModel(document, settings.moNumber, Spin::Alpha, ParameterChoice{}, sink);
    auto* model = std::get_if<OrbitalModel>(&loaded);
    if (!model || model->atomCount() == 0)
        return 0;
    model->setScale(static_cast<float>(settings.scale));
    model->setCutoff(settings.cutoff);
    const std::vector<LatticeAtom> atoms = latticeAtoms(*model);
    if (!checkGridCoordinates(atoms, settings.scale).empty())
        return 0;
    const GridBounds bounds = computeGridBounds(*model, settings.scale);
    // Far below the job's limit, so that one input stays well under a second.
    if (!checkLatticeSize(atoms, bounds, settings.scale, 200000).empty())
        return 0;
    std::ostringstream scene;
    if (settings.outputFormat == outputFormatNamed("pov"))
        writePovRayScene(scene, *model, settings, bounds, nullptr);
    else
        writeLscriptScene(scene, *model, settings, bounds, nullptr);
    return 0;
}
