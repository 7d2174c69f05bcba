// What the inputs tell about one orbital: its label and occupation.
#include "inputs/OrbitalFacts.h"

#include "inputs/InputDocument.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

namespace orbiscribe {
namespace {

// A singly occupied orbital is the SOMO, with one electron, wherever the file
// says so: MOPAC's open-shell RHF run says "NO. OF SINGLY OCCUPIED LEVELS =
// 1" above 17 doubly occupied ones (its .aux lists the occupancy 1 for
// orbital 18); its UHF run has 18 alpha and 17 beta electrons, one in each
// orbital, and no SOMO.
TEST(OrbitalFactsTest, SinglyOccupiedLevelsAreSomos)
{
    struct Case {
        const char* file;
        int mo;
        Spin spin;
        const char* label;
        double occupation;
    };
    const Case cases[] = {
        {"benzyl-rhf.out", 18, Spin::Alpha, "SOMO", 1.0},
        {"benzyl-rhf.out", 17, Spin::Alpha, "HOMO-1", 2.0},
        {"benzyl-rhf.out", 19, Spin::Alpha, "LUMO", 0.0},
        {"benzyl-rhf.aux", 18, Spin::Alpha, "SOMO", 1.0},
        {"benzyl-rhf.aux", 16, Spin::Alpha, "HOMO-2", 2.0},
        {"benzyl-uhf.out", 18, Spin::Alpha, "HOMO", 1.0},
        {"benzyl-uhf.out", 17, Spin::Beta, "HOMO", 1.0},
        {"benzyl-uhf.out", 18, Spin::Beta, "LUMO", 0.0},
        {"benzene-aux.out", 15, Spin::Alpha, "HOMO", 2.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " orbital " + std::to_string(c.mo));
        const InputDocument document = openInputDocument(std::string(ORBISCRIBE_TEST_DATA) + "/mopac22/" + c.file);
        const OrbitalFacts facts = orbitalFacts(document, c.mo, c.spin);
        EXPECT_EQ(facts.label, c.label);
        ASSERT_TRUE(facts.occupation.has_value());
        EXPECT_NEAR(*facts.occupation, c.occupation, 1e-6);
    }
}

// MOPAC's symmetry labels, from the line under "Root No." in the .out
// ("2 b2" read as "2b2") and from M.O.SYMMETRY_LABELS in the .aux, for each
// spin apart: in benzyl's UHF run orbital 23 is 10a1 in the alpha set and 7b2
// in the beta set. A run whose orbitals are all "A" (no symmetry) shows none.
TEST(OrbitalFactsTest, MopacSymmetryLabels)
{
    struct Case {
        const char* file;
        int mo;
        Spin spin;
        const char* symmetry;
    };
    const Case cases[] = {
        {"formaldehyde-zmatrix.out", 6, Spin::Alpha, "2b2"},  {"formaldehyde-zmatrix.out", 5, Spin::Alpha, "1b1"},
        {"formaldehyde-zmatrix.aux", 6, Spin::Alpha, "2b2"},  {"formaldehyde-zmatrix.aux", 10, Spin::Alpha, "5a1"},
        {"benzyl-uhf.out", 23, Spin::Alpha, "10a1"},         {"benzyl-uhf.out", 23, Spin::Beta, "7b2"},
        {"benzyl-uhf.aux", 23, Spin::Alpha, "10a1"},         {"benzyl-uhf.aux", 23, Spin::Beta, "7b2"},
        {"disilane-pm6.aux", 7, Spin::Alpha, "2a1g"},        {"halo-pm6.out", 36, Spin::Alpha, ""},
        {"halo-pm6.aux", 36, Spin::Alpha, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " orbital " + std::to_string(c.mo));
        const InputDocument document = openInputDocument(std::string(ORBISCRIBE_TEST_DATA) + "/mopac22/" + c.file);
        EXPECT_EQ(orbitalFacts(document, c.mo, c.spin).symmetry, c.symmetry);
    }
}

// A Molden file's restricted set: an occupation near 1 (ROHF, a radical's
// fractional occupations) makes the SOMO; a filled level that smearing
// leaves at 1.98 stays the HOMO; an occupation the file gives is kept as it is.
TEST(OrbitalFactsTest, MoldenOccupationsDecideTheSomo)
{
    const std::string molden = R"([Molden Format]
[Atoms] Angs
He  1  2   0.000000   0.000000   0.000000
H   2  1   0.000000   0.000000   0.740000
[GTO]
  1 0
 s    1 1.00
      1.0   1.0

  2 0
 s    1 1.00
      0.5   1.0

[MO]
 Ene=      0.3
 Spin= Alpha
 Occup=    OCCUPIED2
   1   0.6
   2  -0.8
 Ene=     -1.5
 Spin= Alpha
 Occup=    OCCUPIED1
   1   0.8
   2   0.3
)";
    struct Case {
        const char* first;
        const char* second;
        const char* label2;
        double occupation2;
    };
    const Case cases[] = {
        {"2.0", "1.0", "SOMO", 1.0},
        {"2.0", "0.0", "LUMO", 0.0},
        {"1.98", "0.02", "LUMO", 0.02},
        {"2.0", "0.75", "SOMO", 0.75},
    };
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("orbiscribe-facts-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    for (const Case& c : cases) {
        std::string text = molden;
        text.replace(text.find("OCCUPIED1"), 9, c.first);
        text.replace(text.find("OCCUPIED2"), 9, c.second);
        const std::string path = (folder / "two.molden").string();
        std::ofstream(path) << text;
        const InputDocument document = openInputDocument(path);
        ASSERT_TRUE(document.gaussian.has_value()) << document.parseError;
        SCOPED_TRACE(std::string("occupations ") + c.first + " and " + c.second);
        const OrbitalFacts first = orbitalFacts(document, 1, Spin::Alpha);
        const OrbitalFacts second = orbitalFacts(document, 2, Spin::Alpha);
        const bool secondHoldsElectrons = c.occupation2 >= 0.5;
        EXPECT_EQ(first.label, secondHoldsElectrons ? "HOMO-1" : "HOMO");
        EXPECT_EQ(second.label, c.label2);
        ASSERT_TRUE(second.occupation.has_value());
        EXPECT_DOUBLE_EQ(*second.occupation, c.occupation2);
    }
    std::filesystem::remove_all(folder);
}

} // namespace
} // namespace orbiscribe
