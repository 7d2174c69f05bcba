#include "molecule/ClassicOrbitalModel.h"

#include "inputs/ClassicMopacReader.h"
#include "inputs/ParameterFile.h"
#include "molecule/Molecule.h"

#include "MoleculeTestSupport.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <random>

namespace orbiscribe {
namespace {

using testing::RecordingSink;
using testing::TempFile;
using testing::testDataPath;

// Molecule::valueAt and the general model's valueAt at the same points, bit for bit.
void expectSameValues(const Molecule& molecule, const OrbitalModel& model, float extent)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<float> coordinate(-extent, extent);
    for (int i = 0; i < 3000; ++i) {
        const float x = coordinate(random);
        const float y = coordinate(random);
        const float z = coordinate(random);
        ASSERT_EQ(std::bit_cast<std::uint32_t>(molecule.valueAt(x, y, z)),
                  std::bit_cast<std::uint32_t>(model.valueAt(x, y, z)))
            << "at " << x << ", " << y << ", " << z;
    }
}

TEST(ClassicOrbitalModel, EveryFixtureOrbitalHasTheClassicValues)
{
    struct Case {
        const char* file;
        int orbital;
        float scale;
        float cutoff;
    };
    for (const Case c : {Case{"water.mno", 4, 4, 3.5f}, Case{"formaldehyde.mno", 6, 7, 2.0f},
                         Case{"benzene.mno", 15, 3, 3.5f}, Case{"glycine.mno", 20, 5, 5.0f},
                         Case{"glycine.mno", 1, 1, 0.5f}}) {
        RecordingSink sink;
        Molecule molecule(readParameters(testDataPath("pm3r.txt"), sink));
        ASSERT_TRUE(readClassicMopacOutput(molecule, testDataPath(c.file), static_cast<std::int16_t>(c.orbital))) << c.file;
        // Converted before scaling and scaled on each side, or converted after.
        OrbitalModel early = toOrbitalModel(molecule);
        early.setScale(c.scale);
        early.setCutoff(c.cutoff);
        molecule.setScale(c.scale);
        molecule.setCutoff(c.cutoff);
        const OrbitalModel late = toOrbitalModel(molecule);
        expectSameValues(molecule, early, 8.0f * c.scale);
        expectSameValues(molecule, late, 8.0f * c.scale);
        ASSERT_EQ(late.atomCount(), molecule.atomCount);
        EXPECT_EQ(late.elementSymbols, (std::vector<std::string>{"H", "C", "N", "O"}));
    }
}

TEST(ClassicOrbitalModel, ParameterFileQuirksCarryOver)
{
    // Oxygen given one shell: the classic model evaluates it as a 1s-type
    // function with the 2s factor; hydrogen given two shells gets the 1s
    // factor but the 2s and 2p evaluation. The general model keeps both.
    const TempFile parameters("4\nH 1.2 2\nC 1.565085 1.842345 2\nN 2.028094 2.313728 2\nO 3.796544 2.389402 1\n");
    RecordingSink sink;
    Molecule molecule(readParameters(parameters.path(), sink));
    ASSERT_TRUE(sink.messages.empty());
    ASSERT_TRUE(readClassicMopacOutput(molecule, testDataPath("water.mno"), 3));
    molecule.setScale(4);
    molecule.setCutoff(3.5f);
    expectSameValues(molecule, toOrbitalModel(molecule), 30.0f);
}

} // namespace
} // namespace orbiscribe
