/*
 * Fills in the OutputFormat record for .glb files; its callback lets writeMeshFormat supply a
 * MeshScene and serialises that with writeGltf.
 */
#include "outputs/GltfWriter.h"
#include "outputs/OutputFormat.h"

namespace orbiscribe {

OutputFormat gltfFormat()
{
    OutputFormat format;
    format.name = "glb";
    format.endings = {".glb"};
    format.description = "glTF 2.0 binary";
    format.details = "meshes \"positive\" and \"negative\" with PBR materials, atoms and bonds "
                     "as nodes, the orbital's description in the scene's extras";
    format.opensIn = "Blender, three.js, model-viewer, any glTF viewer";
    format.exampleOptions = "--structure --opacity 0.7";
    format.lobeColours = true;
    format.writeWhileWalking = [](const StreamedOutput& output) {
        // The inner lambda holds output by reference, so it has to run before this call returns.
        return writeMeshFormat(output, [&output](const MeshScene& scene) {
            writeGltf(output.out, scene);
        });
    };
    return format;
}

} // namespace orbiscribe
