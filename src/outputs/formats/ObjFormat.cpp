/*
 * Fills in the OutputFormat record for .obj files, which come as a pair: one MeshScene is written
 * to both the material file and the geometry.
 */
#include "outputs/ObjWriter.h"
#include "outputs/OutputFormat.h"

namespace orbiscribe {

OutputFormat objFormat()
{
    OutputFormat format;
    format.name = "obj";
    format.endings = {".obj"};
    format.description = "Wavefront OBJ with its `.mtl` beside it";
    format.details = "an object (`o`, and a group of the same name) per part, \"positive\", \"negative\", then "
                     "`atom_N_X` and `bond_N-M_at_N_X`, so Blender imports each as its own object";
    format.opensIn = "Blender, MeshLab, most 3D programs";
    format.exampleOptions = "--structure";
    format.lobeColours = true;
    format.companionPath = companionMaterialPath;
    format.companionRole = "material file";
    format.writeWhileWalking = [](const StreamedOutput& output) {
        return writeMeshFormat(output, [&output](const MeshScene& scene) {
            // The companion stream is dereferenced unchecked, so it must be open before this runs.
            // writeObj gets its name because an OBJ refers to its materials by file name.
            writeMtl(*output.companion, scene);
            writeObj(output.out, scene, output.companionName);
        });
    };
    return format;
}

} // namespace orbiscribe
