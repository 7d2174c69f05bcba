/*
 * Writes a scene of lobes, with an optional ball-and-stick structure, as binary glTF through
 * tinygltf. Geometry is appended to one byte buffer; views mark ranges of it, accessors give the
 * views a type, meshes join accessors to a material, and nodes place the meshes. These parts refer
 * to each other by index, so each is added before the part that names it, and the add methods
 * return the index to pass on. The root nodes are gathered along the way and handed to finish,
 * which closes the model before it is written.
 */
#include "outputs/GltfWriter.h"

#include "outputs/Utf8Text.h"

#include "outputs/ElementColours.h"

#include <tiny_gltf.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <optional>
#include <string>

namespace orbiscribe {

namespace {

// Builds the model's single binary buffer and the views and accessors into it.
class GltfBuilder {
public:
    // The buffer has to exist from the start, because addView appends to the front one without
    // checking.
    GltfBuilder()
    {
        model_.asset.version = "2.0";
        model_.asset.generator = "Orbiscribe";
        model_.buffers.emplace_back();
    }

    // The accessor indices of one geometry, kept apart from any material so that several meshes
    // can share it. -1 is tinygltf's mark for an index that is not set.
    struct Shape {
        int positions = -1;
        int normals = -1;
        int indices = -1;
    };

    Shape addShape(const LobeMesh& mesh)
    {
        Shape shape;
        // glTF requires minimum and maximum values on position accessors, but not on normals.
        shape.positions = addPoints(mesh.vertices, true);
        shape.normals = addPoints(mesh.normals, false);
        shape.indices = addIndices(mesh);
        return shape;
    }

    int addMaterial(const std::string& name, const RgbColour& colour, float opacity, bool doubleSided)
    {
        tinygltf::Material material;
        material.name = name;
        // glTF's colour factors are linear; the colours given are sRGB.
        const RgbColour linear = linearFromSrgb(colour);
        material.pbrMetallicRoughness.baseColorFactor = {linear.red, linear.green, linear.blue, opacity};
        // glTF's default is 1, fully metallic, so a non-metal has to say so.
        material.pbrMetallicRoughness.metallicFactor = 0.0;
        material.pbrMetallicRoughness.roughnessFactor = 0.5;
        // Viewers ignore alpha in OPAQUE mode, so translucent colours need BLEND. Fully opaque
        // ones stay out of it, because blended surfaces depend on the order they are drawn in.
        material.alphaMode = opacity < 1.0f ? "BLEND" : "OPAQUE";
        material.doubleSided = doubleSided;
        model_.materials.push_back(std::move(material));
        return static_cast<int>(model_.materials.size()) - 1;
    }

    int addMesh(const std::string& name, const Shape& shape, int material)
    {
        tinygltf::Primitive primitive;
        primitive.attributes["POSITION"] = shape.positions;
        primitive.attributes["NORMAL"] = shape.normals;
        // One index list serves both attributes, so entry i of the normals must belong to entry i
        // of the positions.
        primitive.indices = shape.indices;
        primitive.material = material;
        primitive.mode = TINYGLTF_MODE_TRIANGLES;
        tinygltf::Mesh mesh;
        mesh.name = name;
        mesh.primitives.push_back(std::move(primitive));
        model_.meshes.push_back(std::move(mesh));
        return static_cast<int>(model_.meshes.size()) - 1;
    }

    int addNode(tinygltf::Node node)
    {
        model_.nodes.push_back(std::move(node));
        return static_cast<int>(model_.nodes.size()) - 1;
    }

    tinygltf::Node& node(int index) { return model_.nodes[static_cast<std::size_t>(index)]; }

    // Call this once, after everything has been added: each call appends another scene. The result
    // refers to the builder's own model, so the builder must outlive its use.
    tinygltf::Model& finish(std::vector<int> rootNodes, tinygltf::Value extras)
    {
        // glTF does not allow a buffer of zero bytes, so a scene without geometry is written with
        // no buffer at all.
        if (model_.buffers.front().data.empty())
            model_.buffers.clear();
        tinygltf::Scene scene;
        scene.name = "orbital";
        scene.nodes = std::move(rootNodes);
        scene.extras = std::move(extras);
        model_.scenes.push_back(std::move(scene));
        model_.defaultScene = 0;
        return model_;
    }

private:
    int addView(const void* data, std::size_t byteLength, int target)
    {
        std::vector<unsigned char>& bytes = model_.buffers.front().data;
        tinygltf::BufferView view;
        view.buffer = 0;
        // The offset is read before the bytes are appended, and the length leaves out the padding:
        // after a view of 10 bytes at offset 0 the next one would start at 12.
        view.byteOffset = bytes.size();
        view.byteLength = byteLength;
        view.target = target;
        const auto* first = static_cast<const unsigned char*>(data);
        bytes.insert(bytes.end(), first, first + byteLength);
        bytes.resize((bytes.size() + 3) / 4 * 4, 0); // every view starts 4-aligned
        model_.bufferViews.push_back(view);
        return static_cast<int>(model_.bufferViews.size()) - 1;
    }

    int addPoints(const std::vector<Point3>& points, bool withBounds)
    {
        // The view sets no stride, which glTF reads as tightly packed, so the coordinates are
        // copied out as three floats, 12 bytes a point, whatever the layout of Point3.
        std::vector<float> packed;
        packed.reserve(points.size() * 3);
        for (const Point3& p : points)
            packed.insert(packed.end(), {p.x, p.y, p.z});
        tinygltf::Accessor accessor;
        accessor.bufferView = addView(packed.data(), packed.size() * sizeof(float), TINYGLTF_TARGET_ARRAY_BUFFER);
        accessor.componentType = TINYGLTF_COMPONENT_TYPE_FLOAT;
        accessor.type = TINYGLTF_TYPE_VEC3;
        accessor.count = points.size();
        if (withBounds) {
            // Starting from the infinities lets the first point set both bounds. With no points
            // they would remain, so the mesh must not be empty; writeGltf skips lobes without
            // triangles.
            std::vector<double> low(3, std::numeric_limits<double>::infinity());
            std::vector<double> high(3, -std::numeric_limits<double>::infinity());
            for (const Point3& p : points) {
                const double c[3] = {p.x, p.y, p.z};
                for (int k = 0; k < 3; ++k) {
                    low[k] = std::min(low[k], c[k]);
                    high[k] = std::max(high[k], c[k]);
                }
            }
            accessor.minValues = low;
            accessor.maxValues = high;
        }
        model_.accessors.push_back(std::move(accessor));
        return static_cast<int>(model_.accessors.size()) - 1;
    }

    int addIndices(const LobeMesh& mesh)
    {
        std::vector<std::uint32_t> packed;
        packed.reserve(mesh.triangles.size() * 3);
        for (const auto& triangle : mesh.triangles)
            packed.insert(packed.end(), triangle.begin(), triangle.end());
        tinygltf::Accessor accessor;
        accessor.bufferView =
            addView(packed.data(), packed.size() * sizeof(std::uint32_t), TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER);
        // 16-bit indices reach only about 65,000 vertices, which a finely sampled lobe can exceed.
        accessor.componentType = TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT;
        accessor.type = TINYGLTF_TYPE_SCALAR;
        // The count is of indices, not triangles: two triangles give 6.
        accessor.count = packed.size();
        model_.accessors.push_back(std::move(accessor));
        return static_cast<int>(model_.accessors.size()) - 1;
    }

    tinygltf::Model model_;
};

tinygltf::Value descriptionExtras(const OrbitalDescription& description)
{
    tinygltf::Value::Object extras;
    // The texts come from the input file and its name; the JSON writer
    // throws on a malformed UTF-8 sequence, so each is made well-formed.
    extras["inputFile"] = tinygltf::Value(wellFormedUtf8(description.inputFile));
    extras["orbital"] = tinygltf::Value(description.moNumber);
    // Optional entries are left out when empty, so a reader can go by whether the key is there.
    if (!description.label.empty())
        extras["label"] = tinygltf::Value(wellFormedUtf8(description.label));
    // JSON has no way to write infinity or NaN, so such an energy is treated as absent.
    if (description.energyEv && std::isfinite(*description.energyEv))
        extras["energyEv"] = tinygltf::Value(*description.energyEv);
    extras["threshold"] = tinygltf::Value(static_cast<double>(description.threshold));
    if (!description.method.empty())
        extras["method"] = tinygltf::Value(wellFormedUtf8(description.method));
    if (!description.symmetry.empty())
        extras["symmetry"] = tinygltf::Value(wellFormedUtf8(description.symmetry));
    if (!description.density.empty())
        extras["density"] = tinygltf::Value(description.density);
    extras["lengthUnit"] = tinygltf::Value(std::string("angstrom"));
    return tinygltf::Value(std::move(extras));
}

// tinygltf keeps transforms in vectors of double, where an empty one means not set.
std::vector<double> asVector(const auto& values)
{
    return std::vector<double>(values.begin(), values.end());
}

tinygltf::Node placedNode(const std::string& name, int mesh, const Placement& placement)
{
    tinygltf::Node node;
    node.name = name;
    node.mesh = mesh;
    node.translation = asVector(placement.translation);
    node.rotation = asVector(placement.rotation);
    node.scale = asVector(placement.scale);
    // In glTF's x, y, z, w order this is no rotation, which is also the default, so it is dropped
    // to keep the file small. The comparison is exact: a rotation merely close to it is still
    // written.
    if (placement.rotation == std::array<double, 4>{0.0, 0.0, 0.0, 1.0})
        node.rotation.clear();
    return node;
}

// The nodes of the balls and sticks under one parent node.
int addStructure(GltfBuilder& builder, const StructureLayout& structure)
{
    // Each shape is stored once, when a mesh first needs it.
    std::optional<GltfBuilder::Shape> sphere;
    std::optional<GltfBuilder::Shape> cylinder;
    // All three maps are keyed by element symbol, and balls and sticks share the material. Water
    // with its two bonds needs two materials, two ball meshes and two stick meshes over one sphere
    // and one cylinder, however many nodes use them.
    std::map<std::string, int> materials;
    std::map<std::string, int> ballMeshes;
    std::map<std::string, int> stickMeshes;
    const auto materialOf = [&](const std::string& symbol) {
        // One lookup both finds and reserves the entry; the 0 is a placeholder, replaced at once
        // when the symbol is new.
        auto [where, added] = materials.try_emplace(symbol, 0);
        if (added)
            where->second = builder.addMaterial("element " + symbol, cpkColour(symbol), 1.0f, false);
        return where->second;
    };
    // makeShape is called only when the first mesh of its kind is made, so a structure without
    // bonds stores no cylinder.
    const auto meshOf = [&](std::map<std::string, int>& meshes, const std::string& kind,
                            std::optional<GltfBuilder::Shape>& shape, LobeMesh (*makeShape)(),
                            const std::string& symbol) {
        auto [where, added] = meshes.try_emplace(symbol, 0);
        if (added) {
            if (!shape)
                shape = builder.addShape(makeShape());
            where->second = builder.addMesh(kind + " " + symbol, *shape, materialOf(symbol));
        }
        return where->second;
    };

    std::vector<int> children;
    for (const StructureLayout::Ball& ball : structure.balls) {
        // Atom indices count from 0, but the names shown count from 1.
        const std::string name = "atom " + std::to_string(ball.atom + 1) + " " + wellFormedUtf8(ball.symbol);
        children.push_back(builder.addNode(placedNode(name, meshOf(ballMeshes, "ball", sphere, unitSphere, ball.symbol), ball.placement)));
    }
    for (const StructureLayout::HalfStick& half : structure.halfSticks) {
        // Both halves of a bond get the same ordered pair in their names, and the ending tells
        // them apart: for indices 4 and 1 both start with "bond 2-5", one ending in atom 5 and the
        // other in atom 2.
        const int low = std::min(half.atom, half.otherAtom) + 1;
        const int high = std::max(half.atom, half.otherAtom) + 1;
        const std::string name = "bond " + std::to_string(low) + "-" + std::to_string(high) + " " + half.symbol +
                                 " half of atom " + std::to_string(half.atom + 1);
        children.push_back(
            builder.addNode(placedNode(name, meshOf(stickMeshes, "stick", cylinder, unitCylinder, half.symbol), half.placement)));
    }
    // The parent comes last because it lists its children's indices. It has no transform of its
    // own, so the placements of the balls and sticks hold unchanged.
    tinygltf::Node parent;
    parent.name = "structure";
    parent.children = std::move(children);
    return builder.addNode(std::move(parent));
}

} // namespace

bool writeGltf(std::ostream& out, const MeshScene& scene)
{
    GltfBuilder builder;
    std::vector<int> roots;
    // The tuples hold pointers to the lobes, so the meshes are not copied.
    for (const auto& [name, mesh, colour] :
         {std::tuple{"positive", &scene.surface.positive, scene.positiveColour},
          std::tuple{"negative", &scene.surface.negative, scene.negativeColour}}) {
        if (mesh->triangles.empty())
            continue;
        // Lobes are double-sided because their inner faces can be seen through a translucent
        // front; the closed balls and sticks are not.
        const int material = builder.addMaterial(name, colour, scene.opacity, true);
        tinygltf::Node node;
        node.name = name;
        node.mesh = builder.addMesh(name, builder.addShape(*mesh), material);
        roots.push_back(builder.addNode(std::move(node)));
    }
    if (scene.structure)
        roots.push_back(addStructure(builder, *scene.structure));

    tinygltf::Model& model = builder.finish(std::move(roots), descriptionExtras(scene.description));
    tinygltf::TinyGLTF writer;
    // The flags ask for no pretty-printing and for the binary form. The stream is checked as well,
    // so a write that failed there is reported even if the writer itself returned true.
    return writer.WriteGltfSceneToStream(&model, out, false, true) && out.good();
}

} // namespace orbiscribe
