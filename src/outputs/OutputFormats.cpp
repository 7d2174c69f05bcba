/*
 * Builds the table of output formats from one macro list and finds entries in it by file ending or
 * by name. The list is expanded twice, first to declare a factory function per format, then to
 * call those functions while the table is built, so the two cannot drift apart. Mesh formats share
 * the path at the end: the lobes are extracted, made into a scene and handed to the format's
 * writer.
 */
#include "outputs/OutputFormat.h"

#include "surface/ClassicLobes.h"
#include "surface/SmoothSurfaceExtraction.h"

// The registered output formats, one line each, in the order the help, the
// window and the README list them. A format is a function in formats/ that
// fills its OutputFormat.
#define ORBISCRIBE_OUTPUT_FORMATS(FORMAT) \
    FORMAT(picture)                       \
    FORMAT(povRay)                        \
    FORMAT(lscript)                       \
    FORMAT(gltf)                          \
    FORMAT(obj)                           \
    FORMAT(ply)                           \
    FORMAT(cube)                          \
    FORMAT(webPage)

namespace orbiscribe {

#define ORBISCRIBE_DECLARE_FORMAT(name) OutputFormat name##Format();
ORBISCRIBE_OUTPUT_FORMATS(ORBISCRIBE_DECLARE_FORMAT)
#undef ORBISCRIBE_DECLARE_FORMAT

namespace {

bool endsWith(std::string_view text, std::string_view ending)
{
    // The strict comparison asks for a character before the ending, so ".ply" alone (4 against 4)
    // does not match; it also keeps the subtraction from wrapping on a shorter text.
    return text.size() > ending.size() && text.substr(text.size() - ending.size()) == ending;
}

} // namespace

const std::vector<OutputFormat>& outputFormats()
{
#define ORBISCRIBE_LIST_FORMAT(name) name##Format(),
    // Built on the first call and constant afterwards, so the pointers the two lookups return stay
    // valid.
    static const std::vector<OutputFormat> formats{ORBISCRIBE_OUTPUT_FORMATS(ORBISCRIBE_LIST_FORMAT)};
#undef ORBISCRIBE_LIST_FORMAT
    return formats;
}

const OutputFormat* outputFormatForFile(std::string_view path)
{
    for (const OutputFormat& format : outputFormats())
        for (std::string_view ending : format.endings)
            if (endsWith(path, ending))
                return &format;
    return nullptr;
}

const OutputFormat* outputFormatNamed(std::string_view name)
{
    for (const OutputFormat& format : outputFormats())
        if (format.name == name)
            return &format;
    return nullptr;
}

OrbitalSurface extractLobes(const OrbitalModel& molecule, const SurfaceSettings& settings, const GridBounds& bounds,
                            const ProgressCallback& progress, SurfaceSummary& summary)
{
    if (settings.surfaceStyle == SurfaceStyle::Smooth)
        return extractSmoothSurface(molecule, settings, bounds, progress, &summary);
    return extractClassicLobes(molecule, settings, bounds, progress, &summary);
}

SurfaceSummary writeMeshFormat(const StreamedOutput& output, const std::function<void(const MeshScene&)>& write)
{
    SurfaceSummary summary;
    // extractLobes fills `summary` while the scene is being built, so it is complete before
    // `write` runs.
    write(makeMeshScene(extractLobes(output.molecule, output.settings, output.bounds, output.progress, summary),
                        output.molecule, output.settings, output.describe()));
    output.progress(100);
    return summary;
}

} // namespace orbiscribe
