/*
 * Fills in the OutputFormat record for .ply files; the MeshScene that writeMeshFormat supplies
 * goes to writePly.
 */
#include "outputs/OutputFormat.h"
#include "outputs/PlyWriter.h"

namespace orbiscribe {

OutputFormat plyFormat()
{
    OutputFormat format;
    format.name = "ply";
    format.endings = {".ply"};
    format.description = "binary little-endian PLY";
    format.details = "vertices with normals and a colour per vertex, triangles";
    format.opensIn = "MeshLab, CloudCompare, point-cloud tools";
    format.lobeColours = true;
    format.writeWhileWalking = [](const StreamedOutput& output) {
        // What writeMeshFormat returns becomes the callback's result; the inner lambda only writes
        // to output.out.
        return writeMeshFormat(output, [&output](const MeshScene& scene) {
            writePly(output.out, scene);
        });
    };
    return format;
}

} // namespace orbiscribe
