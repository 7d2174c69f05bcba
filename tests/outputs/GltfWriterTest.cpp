#include "outputs/GltfWriter.h"

#include "ExchangeTestSupport.h"
#include "surface/ClassicLobes.h"
#include "surface/GridBounds.h"

#include <tiny_gltf.h>

#include <gtest/gtest.h>

#include <map>
#include <sstream>

namespace orbiscribe {
namespace {

// Water's HOMO (orbital 4) with its structure, read back by tinygltf's loader.
TEST(GltfWriterTest, LobesStructureAndDescriptionComeBack)
{
    OutputSettings settings;
    settings.showStructure = true;
    settings.opacity = 0.5f;
    const OrbitalModel model = fixtureModel("water.mno", 4, settings.scale);
    const OrbitalSurface surface =
        extractClassicLobes(model, settings, computeGridBounds(model, settings.scale), [](int) {});
    OrbitalDescription description{"water.mno", 4, "HOMO", -12.318, 0.05f, "PM3"};
    const MeshScene scene = makeMeshScene(surface, model, settings, description);
    std::ostringstream out;
    ASSERT_TRUE(writeGltf(out, scene));

    const std::string bytes = out.str();
    tinygltf::Model read;
    tinygltf::TinyGLTF loader;
    std::string error;
    std::string warning;
    ASSERT_TRUE(loader.LoadBinaryFromMemory(&read, &error, &warning, reinterpret_cast<const unsigned char*>(bytes.data()),
                                            static_cast<unsigned int>(bytes.size())))
        << error;

    std::map<std::string, const tinygltf::Mesh*> meshes;
    for (const tinygltf::Mesh& mesh : read.meshes)
        meshes[mesh.name] = &mesh;
    for (const auto& [name, lobe] : {std::pair{"positive", &surface.positive}, std::pair{"negative", &surface.negative}}) {
        ASSERT_TRUE(meshes.count(name)) << name;
        const tinygltf::Primitive& primitive = meshes[name]->primitives.at(0);
        EXPECT_EQ(read.accessors[static_cast<std::size_t>(primitive.indices)].count, lobe->triangles.size() * 3);
        EXPECT_EQ(read.accessors[static_cast<std::size_t>(primitive.attributes.at("NORMAL"))].count,
                  lobe->vertices.size());
        const tinygltf::Material& material = read.materials[static_cast<std::size_t>(primitive.material)];
        EXPECT_EQ(material.alphaMode, "BLEND");
        EXPECT_EQ(material.pbrMetallicRoughness.baseColorFactor[3], 0.5);
    }
    EXPECT_EQ(meshes["positive"]->primitives[0].material != meshes["negative"]->primitives[0].material, true);
    EXPECT_TRUE(meshes.count("ball O") && meshes.count("ball H") && meshes.count("stick O") && meshes.count("stick H"));

    // Three atoms; bonds up to the covalent radii plus 0.45 Angstrom join O-H
    // (0.95 Angstrom, at most 0.66 + 0.31 + 0.45) twice, and not the
    // hydrogens (1.5 Angstrom apart, more than 0.31 + 0.31 + 0.45).
    int atomNodes = 0;
    int halfSticks = 0;
    for (const tinygltf::Node& node : read.nodes) {
        atomNodes += node.name.rfind("atom ", 0) == 0;
        halfSticks += node.name.rfind("bond ", 0) == 0;
    }
    EXPECT_EQ(atomNodes, 3);
    EXPECT_EQ(halfSticks, 4);
    // Balls of half the covalent radius (O 0.66, H 0.31 Angstrom), sticks of
    // 0.08 Angstrom, thinner than any ball.
    for (const tinygltf::Node& node : read.nodes) {
        if (node.name.rfind("atom ", 0) == 0)
            EXPECT_NEAR(node.scale.at(0), node.name.back() == 'O' ? 0.33 : 0.155, 1e-7) << node.name;
        if (node.name.rfind("bond ", 0) == 0)
            EXPECT_NEAR(node.scale.at(0), 0.08, 1e-7) << node.name;
    }
    // glTF's colour factors are linear: oxygen's CPK colour (255, 13, 13) in
    // sRGB is (1, 0.00402, 0.00402) once the sRGB curve is undone
    // (((13 / 255 + 0.055) / 1.055)^2.4).
    bool oxygenSeen = false;
    for (const tinygltf::Material& material : read.materials) {
        if (material.name != "element O")
            continue;
        oxygenSeen = true;
        const std::vector<double>& colour = material.pbrMetallicRoughness.baseColorFactor;
        EXPECT_NEAR(colour.at(0), 1.0, 1e-6);
        EXPECT_NEAR(colour.at(1), 0.00402, 2e-5);
        EXPECT_NEAR(colour.at(2), 0.00402, 2e-5);
    }
    EXPECT_TRUE(oxygenSeen);

    const tinygltf::Value& extras = read.scenes.at(0).extras;
    EXPECT_EQ(extras.Get("inputFile").Get<std::string>(), "water.mno");
    EXPECT_EQ(extras.Get("orbital").GetNumberAsInt(), 4);
    EXPECT_EQ(extras.Get("label").Get<std::string>(), "HOMO");
    EXPECT_DOUBLE_EQ(extras.Get("energyEv").GetNumberAsDouble(), -12.318);
    EXPECT_NEAR(extras.Get("threshold").GetNumberAsDouble(), 0.05, 1e-9);
    EXPECT_EQ(extras.Get("method").Get<std::string>(), "PM3");
}

// Texts from a damaged input (a malformed UTF-8 sequence in the method or
// the file name) reach the file well-formed instead of stopping the writer.
TEST(GltfWriterTest, MalformedTextsFromTheInputAreMadeWellFormed)
{
    OutputSettings settings;
    const OrbitalModel model = fixtureModel("water.mno", 4, settings.scale);
    const OrbitalSurface surface =
        extractClassicLobes(model, settings, computeGridBounds(model, settings.scale), [](int) {});
    OrbitalDescription description{"w\xff.mno", 4, "HOMO", -12.318, 0.05f, "PM3 \xc3("};
    std::ostringstream out;
    ASSERT_TRUE(writeGltf(out, makeMeshScene(surface, model, settings, description)));
    const std::string bytes = out.str();
    tinygltf::Model read;
    tinygltf::TinyGLTF loader;
    std::string error;
    std::string warning;
    ASSERT_TRUE(loader.LoadBinaryFromMemory(&read, &error, &warning, reinterpret_cast<const unsigned char*>(bytes.data()),
                                            static_cast<unsigned int>(bytes.size())))
        << error;
    // Bytes that are not UTF-8 are read as Latin-1, as everywhere the
    // program shows an input's text: 0xFF is "ÿ", 0xC3 "Ã".
    EXPECT_EQ(read.scenes.at(0).extras.Get("inputFile").Get<std::string>(), "w\xc3\xbf.mno");
    EXPECT_EQ(read.scenes.at(0).extras.Get("method").Get<std::string>(), "PM3 \xc3\x83(");
}

} // namespace
} // namespace orbiscribe
