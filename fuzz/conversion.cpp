// A whole conversion into memory, as the job runs it, at scale 1 or 2 on a
// lattice of at most 200000 points: the document, the orbital model, the
// lattice checks, then one of eight outputs: the classic POV-Ray scene, the
// LScript, the smooth surface in a framed scene, glTF, OBJ with its
// materials, PLY, the cube, or the classic lobes in a framed scene and a web
// page with the sheet of pictures captioned from the document, both titled
// from it. The first byte picks the
// output (bits 0-2), the scale (bit 3), the structure (bit 4) and the
// orbital, 1 to 8 (bits 5-7).
#include "FuzzSupport.h"
#include "conversion/ConversionSettings.h"
#include "inputs/InputDocument.h"
#include "inputs/OrbitalFacts.h"
#include "outputs/CubeWriter.h"
#include "outputs/FramedSceneWriter.h"
#include "outputs/GltfWriter.h"
#include "outputs/LscriptWriter.h"
#include "outputs/MeshScene.h"
#include "outputs/ObjWriter.h"
#include "outputs/OutputFormat.h"
#include "outputs/OrbitalSheet.h"
#include "outputs/PlyWriter.h"
#include "outputs/PovSceneWriter.h"
#include "outputs/WebPageWriter.h"
#include "surface/ClassicLobes.h"
#include "surface/GridBounds.h"
#include "surface/LatticeLimits.h"
#include "surface/SmoothSurfaceExtraction.h"

#include <cairo.h>

#include <sstream>
#include <variant>

namespace {

enum class Output { ClassicPov, LScript, SmoothFramed, Gltf, Obj, Ply, Cube, Sheet };

// A picture of 8 x 6 pixels for the sheet, written once: the sheet's own
// work is the layout and the captions, not the rendering.
const std::string& tinyPicture()
{
    static const std::string path = [] {
        const std::string name = orbiscribe::fuzz::scratchPath("-picture.png");
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 8, 6);
        cairo_surface_write_to_png(surface, name.c_str());
        cairo_surface_destroy(surface);
        return name;
    }();
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace orbiscribe;
    if (size == 0)
        return 0;
    const std::uint8_t choice = data[0];
    const auto output = static_cast<Output>(choice & 7);
    ConversionSettings settings;
    settings.scale = 1 + ((choice >> 3) & 1);
    settings.showStructure = (choice & 16) != 0;
    settings.moNumber = 1 + (choice >> 5);
    settings.level = 2;
    settings.outputFormat = outputFormatNamed(output == Output::LScript ? "ls" : "pov");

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

    const OrbitalFacts facts = orbitalFacts(document, settings.moNumber, Spin::Alpha);
    OrbitalDescription description;
    description.inputFile = "fuzz";
    description.moNumber = settings.moNumber;
    description.label = facts.label;
    description.energyEv = facts.energyEv;
    description.threshold = settings.threshold;
    description.method = facts.method;

    const ProgressCallback noProgress = [](int) {};
    std::ostringstream scene;
    switch (output) {
    case Output::ClassicPov:
        writePovRayScene(scene, *model, settings, bounds, noProgress);
        break;
    case Output::LScript:
        writeLscriptScene(scene, *model, settings, bounds, noProgress);
        break;
    case Output::SmoothFramed:
        writeFramedScene(scene, *model, extractSmoothSurface(*model, settings, bounds, noProgress, nullptr), settings);
        break;
    case Output::Gltf:
    case Output::Obj:
    case Output::Ply: {
        const MeshScene mesh = makeMeshScene(extractSmoothSurface(*model, settings, bounds, noProgress, nullptr), *model,
                                             settings, description);
        if (output == Output::Gltf) {
            writeGltf(scene, mesh);
        } else if (output == Output::Obj) {
            std::ostringstream materials;
            writeMtl(materials, mesh);
            writeObj(scene, mesh, "fuzz.mtl");
        } else {
            writePly(scene, mesh);
        }
        break;
    }
    case Output::Cube:
        writeCube(scene, *model, bounds, settings.scale, description, noProgress);
        break;
    case Output::Sheet: {
        const OrbitalSurface lobes = extractClassicLobes(*model, settings, bounds, noProgress, nullptr);
        writeFramedScene(scene, *model, lobes, settings);
        const std::string title =
            document.modern && !document.modern->title.empty() ? document.modern->title : std::string("fuzz");
        description.title = title;
        std::ostringstream page;
        writeWebPage(page, {RunOrbital{&*model, &lobes, description}}, settings);
        std::vector<SheetPicture> pictures;
        for (int mo = settings.moNumber; mo < settings.moNumber + 3; ++mo) {
            const OrbitalFacts each = orbitalFacts(document, mo, Spin::Alpha);
            pictures.push_back({tinyPicture(), each.label.empty() ? std::to_string(mo) : each.label, mo,
                                each.energyEv});
        }
        (void)composeOrbitalSheet(fuzz::scratchPath(".png"), title, pictures);
        break;
    }
    }
    return 0;
}
