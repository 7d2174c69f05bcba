/*
 * Opens fixture files, lists their orbitals and checks the resulting table against values known
 * for each file: numbers, labels, energies in eV, occupations, gaps and symmetry labels. The
 * fixtures cover closed-shell and unrestricted runs, a cube with a single orbital, and inputs that
 * yield no orbitals. Where two spin sets share one table, a row is looked up by orbital number and
 * spin before it is read.
 */
#include "viewer/OrbitalTable.h"

#include <gtest/gtest.h>

namespace orbiscribe {
namespace {

std::string data(const char* name) { return std::string(ORBISCRIBE_TEST_DATA) + "/" + name; }

TEST(OrbitalTable, ClassicFileListsEveryPrintedOrbital)
{
    const OrbitalTable table = listOrbitals(openInputDocument(data("formaldehyde.mno")));
    // Two blocks, ROOT NO. 1 to 6 and 7 to 10, with six filled levels.
    ASSERT_EQ(table.entries.size(), 10u);
    // Rows count from 0 and orbital numbers from 1, so in this file row 5 is MO 6, the highest of
    // the six filled levels.
    EXPECT_EQ(table.entries[0].number, 1);
    EXPECT_EQ(table.entries[9].number, 10);
    EXPECT_EQ(table.homoRow(), 5);
    EXPECT_EQ(table.entries[5].label, "HOMO");
    EXPECT_EQ(table.entries[4].label, "HOMO-1");
    EXPECT_EQ(table.entries[7].label, "LUMO+1");
    EXPECT_DOUBLE_EQ(*table.entries[0].energyEv, -38.125);
    EXPECT_DOUBLE_EQ(*table.entries[5].energyEv, -10.630);
    EXPECT_DOUBLE_EQ(*table.entries[6].energyEv, 0.827);
    EXPECT_DOUBLE_EQ(*table.entries[5].occupation, 2.0);
    EXPECT_DOUBLE_EQ(*table.entries[6].occupation, 0.0);
    EXPECT_FALSE(table.entries[5].unrestricted);
    // LUMO minus HOMO: 0.827 - (-10.630) = 11.457 eV.
    EXPECT_NEAR(*table.gapEv(Spin::Alpha), 0.827 + 10.630, 1e-12);
    EXPECT_EQ(entryTitle(table.entries[5]), "HOMO  (MO 6)  -10.630 eV");
}

TEST(OrbitalTable, UnrestrictedFileListsBothSpinSets)
{
    const OrbitalTable table = listOrbitals(openInputDocument(data("mopac22/benzyl-uhf.out")));
    // VECTORS prints orbitals 10 to 25 of each set; 18 alpha and 17 beta electrons.
    ASSERT_EQ(table.entries.size(), 32u);
    // The printed orbitals start at 10, so a row cannot be worked out from the number alone; rowOf
    // finds it. The row is checked to be non-negative before it is used as an index.
    const int alphaHomo = table.rowOf(18, Spin::Alpha);
    const int betaHomo = table.rowOf(17, Spin::Beta);
    ASSERT_GE(alphaHomo, 0);
    ASSERT_GE(betaHomo, 0);
    EXPECT_EQ(table.entries[alphaHomo].label, "HOMO");
    EXPECT_EQ(table.entries[betaHomo].label, "HOMO");
    EXPECT_TRUE(table.entries[betaHomo].unrestricted);
    EXPECT_EQ(table.entries[betaHomo].spin, Spin::Beta);
    EXPECT_NEAR(*table.entries[alphaHomo].energyEv, -8.772, 0.0005); // the SOMO MOPAC reports
    EXPECT_NEAR(*table.entries[betaHomo].energyEv, -9.950, 0.0005);
    EXPECT_NE(entryTitle(table.entries[betaHomo]).find("beta"), std::string::npos);
    // With two spin sets homoRow gives the alpha HOMO, here also the higher of the two: -8.772
    // against -9.950 eV.
    EXPECT_EQ(table.homoRow(), alphaHomo);
    // The symmetry column, each set its own: orbital 23 is "10 a1" among the
    // alpha labels and "7 b2" among the beta ones.
    EXPECT_TRUE(table.hasSymmetry());
    EXPECT_EQ(table.entries[table.rowOf(23, Spin::Alpha)].symmetry, "10a1");
    EXPECT_EQ(table.entries[table.rowOf(23, Spin::Beta)].symmetry, "7b2");
}

TEST(OrbitalTable, GaussianTypeFilesListTheirSets)
{
    // Psi4's UHF run of OH (facts.txt): 44 basis functions, 5 alpha and 4 beta electrons.
    constexpr double hartreeInEv = 27.211386245988;
    for (const char* file : {"gto/psi4/oh-tz-uhf/oh-tz-uhf.molden", "gto/psi4/oh-tz-uhf/oh-tz-uhf.fchk"}) {
        const OrbitalTable table = listOrbitals(openInputDocument(data(file)));
        ASSERT_EQ(table.entries.size(), 88u) << file;
        const int alphaHomo = table.rowOf(5, Spin::Alpha);
        const int betaHomo = table.rowOf(4, Spin::Beta);
        ASSERT_GE(alphaHomo, 0) << file;
        ASSERT_GE(betaHomo, 0) << file;
        EXPECT_EQ(table.entries[alphaHomo].label, "HOMO") << file;
        EXPECT_EQ(table.entries[betaHomo].label, "HOMO") << file;
        EXPECT_NEAR(*table.entries[alphaHomo].energyEv, -0.5556128322 * hartreeInEv, 1e-4) << file;
        // The beta gap runs from orbital 4 to orbital 5 of that set: 0.6226507 hartree, about
        // 16.94 eV.
        EXPECT_NEAR(*table.gapEv(Spin::Beta), (0.1129391640 + 0.5097115520) * hartreeInEv, 1e-4) << file;
        EXPECT_DOUBLE_EQ(*table.entries[betaHomo].occupation, 1.0) << file;
        // A filled level of one spin holds one electron, not two, and beta orbital 5 is the first
        // empty one.
        EXPECT_DOUBLE_EQ(*table.entries[table.rowOf(5, Spin::Beta)].occupation, 0.0) << file;
    }
    const OrbitalTable cube = listOrbitals(openInputDocument(data("gto/psi4/oh-tz-uhf/Psi_a_5_5-A.cube")));
    ASSERT_EQ(cube.entries.size(), 1u);
    EXPECT_EQ(cube.entries[0].number, 5);
}

TEST(OrbitalTable, FileWithoutOrbitalsListsNone)
{
    // Neither a missing file nor a text without orbitals may throw: both must come back as an
    // empty table.
    EXPECT_TRUE(listOrbitals(openInputDocument(data("no-such-file.mno"))).entries.empty());
    EXPECT_TRUE(listOrbitals(openInputDocument(data("pm3r.txt"))).entries.empty());
}

} // namespace
} // namespace orbiscribe
