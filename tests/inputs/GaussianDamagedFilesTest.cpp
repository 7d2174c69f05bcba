/*
 * Damages good orbital files in memory and checks that the readers refuse them with a message that
 * names the file and what is wrong. The readers share one signature, text and a name in, orbitals
 * or a message out, so the tables can hold them as function pointers. Small seed files are cut
 * between lines or changed in one spot, and the programs' own outputs get extreme values and cuts.
 * The later tests also guard the other side: sparse Molden files, large cube values and long
 * contractions must still be read.
 */
#include "inputs/CubeReader.h"
#include "inputs/FchkReader.h"
#include "inputs/GaussianOrbitalModel.h"
#include "inputs/MklReader.h"
#include "inputs/MoldenReader.h"
#include "inputs/WfnReader.h"
#include "inputs/WfxReader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

namespace orbiscribe {
namespace {

using Reader = std::variant<GaussianOrbitals, std::string> (*)(std::string_view, const std::string&);

// Reads one of the small files of the fuzz corpus, which lies outside the test data directory and
// is reached relative to it. Binary mode keeps the bytes as they are. A file that does not open
// fails the test but still returns, with an empty text.
std::string seed(const std::string& name)
{
    std::ifstream in(std::string(ORBISCRIBE_TEST_DATA) + "/../../fuzz/corpus/" + name, std::ios::binary);
    EXPECT_TRUE(in) << name;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Each piece keeps its '\n', so the first n pieces joined are exactly the start of the text. A
// last line without '\n' is kept too: end becomes the text's size, substr stops there, and start
// moves past the size, which ends the loop. An empty text gives no lines.
std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        lines.push_back(text.substr(start, end - start + 1));
        start = end + 1;
    }
    return lines;
}

// Whatever a reader accepts builds a model for every orbital it holds.
void expectUsable(const std::variant<GaussianOrbitals, std::string>& result, const std::string& what)
{
    const GaussianOrbitals* file = std::get_if<GaussianOrbitals>(&result);
    if (!file) {
        // A refusal is a good outcome here, but it has to say something.
        EXPECT_FALSE(std::get<std::string>(result).empty()) << what;
        return;
    }
    for (int mo = 1; mo <= file->lastOrbital(Spin::Alpha); ++mo) {
        auto model = buildGaussianModel(*file, "f", mo, Spin::Alpha);
        // An orbital whose model is refused is passed over. For the others one point is evaluated
        // and the value dropped: the check is that scaling, cutting off and evaluating run through
        // on whatever data the reader let in.
        if (auto* built = std::get_if<OrbitalModel>(&model)) {
            built->setScale(3.0f);
            built->setCutoff(3.5f);
            (void)built->valueAt(0.5f, 0.25f, -1.0f);
        }
    }
}

// A seed file, its reader and the bound for its cuts. With a bound of 28, the cuts that keep 0 to
// 27 lines must be refused, and from 28 on either answer passes as long as expectUsable accepts
// it.
struct Whole {
    const char* seedName;
    Reader read;
    // Cuts at or after this many lines may still hold a readable file (a
    // Molden file's orbitals are listed sparsely).
    std::size_t lastCutRefused;
};

TEST(GaussianDamagedFilesTest, CutAtAnyLine)
{
    const Whole wholes[] = {
        {"molden/heh-5d.molden", readMolden, 28},
        {"fchk/h-sp-d.fchk", readFchk, 32}, // the beta set is optional
        {"cube/two-orbitals.cube", readCube, 12},
    };
    for (const Whole& whole : wholes) {
        const std::vector<std::string> lines = linesOf(seed(whole.seedName));
        // The whole file has to read first; otherwise the refusals below could come from the seed
        // itself rather than from the cut.
        ASSERT_TRUE(std::holds_alternative<GaussianOrbitals>(whole.read(seed(whole.seedName), "whole")));
        // Here cut is the number of lines kept: 0 tries an empty text, and the largest value
        // leaves out just the last line.
        for (std::size_t cut = 0; cut < lines.size(); ++cut) {
            std::string text;
            for (std::size_t k = 0; k < cut; ++k)
                text += lines[k];
            const std::string what = std::string(whole.seedName) + " cut after line " + std::to_string(cut);
            const auto result = whole.read(text, "cut.file");
            if (cut < whole.lastCutRefused && cut < lines.size()) {
                ASSERT_TRUE(std::holds_alternative<std::string>(result)) << what;
                // The name given to the reader is a label, since the text is already in memory.
                // Finding it in the message shows that the reader passes it on.
                EXPECT_NE(std::get<std::string>(result).find("cut.file"), std::string::npos) << what;
            }
            // Run for refused cuts as well as accepted ones, so a cut past the bound must give
            // either a message or orbitals that can be evaluated.
            expectUsable(result, what);
        }
    }
}

// One line of a good file replaced: the message names the line and what was expected.
TEST(GaussianDamagedFilesTest, DamagedLinesAreNamed)
{
    struct Case {
        const char* seedName;
        Reader read;
        // Just the first occurrence in the seed is replaced, so a pattern has to be long enough to
        // meet the intended line first. That is why some run over a line break.
        std::string find;
        std::string replace;
        std::string message; // a part of it
    };
    // Many expected numbers can be worked out from the seed. In the checkpoint, shell type -1 is
    // an SP shell of 4 functions and -2 a pure d shell of 5, hence 9 basis functions. The cube
    // lists two orbitals, 3 and 7, with their values side by side at each point: the seventh point
    // holds values 13 and 14, so '-seven' is value 14, and 12 points make 24 values. The
    // replacements in the .wfn assignment lines keep the width of their fields, so the columns
    // stay aligned and just the number is wrong.
    const std::vector<Case> cases = {
        {"molden/heh-5d.molden", readMolden, "[Atoms] Angs", "[Atoms] furlongs", "line 5: expected '[Atoms] Angs'"},
        {"molden/heh-5d.molden", readMolden, "H   2  1   0.000000", "H   2  1   zero", "line 7: expected an atom"},
        {"molden/heh-5d.molden", readMolden, " s    3 1.00", " s    4 1.00", "primitive 4 of 4"},
        {"molden/heh-5d.molden", readMolden, " d    1 1.00", " k    1 1.00", "expected a shell"},
        {"molden/heh-5d.molden", readMolden, "  2 0", "  3 0", "atom number from 1 to 2"},
        {"molden/heh-5d.molden", readMolden, "      0.8          1.0", "      -0.8          1.0", "positive exponent"},
        {"molden/heh-5d.molden", readMolden, "  10  -0.2", "  11  -0.2", "from 1 to 10"},
        {"molden/heh-5d.molden", readMolden, " Ene=     -1.5", " Ene=     low", "an energy in hartree"},
        {"molden/heh-5d.molden", readMolden, " Spin= Alpha\n Occup=    2.0", " Spin= Up\n Occup=    2.0", "Spin= Alpha"},
        {"molden/heh-5d.molden", readMolden, "   7   0.9", "   7   0.9x", "a basis function's number"},
        {"molden/heh-5d.molden", readMolden, "[GTO]", "[STO]", "Slater functions"},
        {"molden/heh-5d.molden", readMolden, "[GTO]", "[GTOs]", "no [GTO] section"},
        {"molden/heh-5d.molden", readMolden, "[MO]", "[MOs]", "no [MO] section"},
        {"molden/heh-5d.molden", readMolden, "[Molden Format]", "[Molden]", "line 1: expected [Molden Format]"},
        {"fchk/h-sp-d.fchk", readFchk, "Shell types                                I   N=           2",
         "Shell types                                I   N=           3", "3 numbers of 'Shell types'"},
        {"fchk/h-sp-d.fchk", readFchk, "          -1          -2", "          -1          -7", "shell types from -6 to 6"},
        {"fchk/h-sp-d.fchk", readFchk, "           2           1\nShell to", "           2           2\nShell to",
         "primitive counts"},
        {"fchk/h-sp-d.fchk", readFchk, "Number of basis functions                  I                9",
         "Number of basis functions                  I                10", "9 basis functions"},
        {"fchk/h-sp-d.fchk", readFchk, "  1.30000000E+00", "  1.3000000QE+00", "numbers of 'Primitive exponents'"},
        {"fchk/h-sp-d.fchk", readFchk, "P(S=P) Contraction coefficients", "Q(S=P) Contraction coefficients",
         "no entry 'P(S=P) Contraction coefficients'"},
        {"fchk/h-sp-d.fchk", readFchk, "Alpha MO coefficients                      R   N=          18",
         "Alpha MO coefficients                      R   N=          17", "no more than 17 numbers of 'Alpha MO coefficients'"},
        {"fchk/h-sp-d.fchk", readFchk, "Alpha Orbital Energies                     R   N=           2\n -5.00000000E-01  2.00000000E-01",
         "Alpha Orbital Energies                     R   N=           1\n -5.00000000E-01", "2 orbital energies"},
        {"fchk/h-sp-d.fchk", readFchk, "Atomic numbers", "Atomic numerals", "no entry 'Atomic numbers'"},
        {"cube/two-orbitals.cube", readCube, "    2    3    7", "    2    3", "line 10: expected the number of orbitals"},
        {"cube/two-orbitals.cube", readCube, "  7.0 -7.0", "  7.0 -seven", "line 12: expected value 14"},
        {"cube/two-orbitals.cube", readCube, "    3    0.000000    0.000000    0.500000",
         "    1    0.000000    0.000000    0.500000", "line 6: expected 2 to 100000 points"},
        {"cube/two-orbitals.cube", readCube, "    2    0.500000    1.000000    0.000000",
         "    2    1.000000    0.000000    0.000000", "do not span space"},
        {"cube/two-orbitals.cube", readCube, "    1    1.0   0.000000", "    1    1.0   one", "atom 2 of 2"},
        {"cube/two-orbitals.cube", readCube, " 12.0 -12.0", " 12.0 -12.0 13.0", "the end of the file after 24 values"},
        {"cube/two-orbitals.cube", readCube, "    0.000000    0.000000    0.000000\n   -2    1.0",
         "    0.000000    0.000000    0.000000    3\n   -2    1.0", "one value per point"},
        {"mkl/h2-sp.mkl", readMkl, " 3 P 1.00\n      0.5000000000      1.0000000000\n$$", " 4 P 1.00\n      0.5000000000      1.0000000000\n$$",
         "line 17: expected a P shell of 3 functions"},
        {"mkl/h2-sp.mkl", readMkl, "  0.100000000000  0.000000000000", "  0.100000000000", "line 32: expected 2 coefficients of basis function 4 of 8"},
        {"mkl/h2-sp.mkl", readMkl, "   1   0.0000000000  0.0000000000  0.0000000000", "   1   0.0000000000  0.0000000000",
         "line 10: expected an atom"},
        {"mkl/h2-sp.mkl", readMkl, "$$", "$$\n$$", "no more atoms' shells than the 2 atoms"},
        {"mkl/h2-sp.mkl", readMkl, "$BASIS", "$BASES", "line 26: expected $BASIS before the orbitals"},
        {"wfn/h2-sd.wfn", readWfn, "2 NUCLEI", "2 NUCLEAR", "line 2: expected the counts"},
        {"wfn/h2-sd.wfn", readWfn, "(CENTRE  2)   0.00000000  0.00000000  1.40000000",
         "(CENTRE  2)   0.00000000  0.00000000", "line 4: expected nucleus 2"},
        {"wfn/h2-sd.wfn", readWfn, "TYPE ASSIGNMENTS      1  8  1  8", "TYPE ASSIGNMENTS      1 57  1  8", "type 57"},
        {"wfn/h2-sd.wfn", readWfn, "CENTRE ASSIGNMENTS    1  1  2  2", "CENTRE ASSIGNMENTS    1  1  2  3", "centre 3"},
        {"wfn/h2-sd.wfn", readWfn, " 0.50000000D+00 0.00000000D+00-0.50000000D+00 0.00000000D+00",
         " 0.50000000D+00 0.00000000D+00-0.50000000D+00", "line 12: expected the coefficients of orbital 2 (4 in all, 3 so far)"},
        {"wfn/h2-sd.wfn", readWfn, "OCC NO =    0.0000000", "OCC NO =   -1.0000000", "line 10: expected orbital 2 of 2"},
        {"wfx/h2-sd.wfx", readWfx, "1 8 1 8", "1 8 1 8 1", "4 types, one per primitive"},
        {"wfx/h2-sd.wfx", readWfx, "</Primitive Centers>", "</Primitive Centres>", "</primitive centers> closing the section"},
        {"wfx/h2-sd.wfx", readWfx, "0.5 0.0 -0.5 0.0", "0.5 0.0 -0.5", "orbital 2 has 3 coefficients; expected 4"},
        {"wfx/h2-sd.wfx", readWfx, "Alpha\nBeta", "Alpha\nUp", "a spin type"},
        {"wfx/h2-sd.wfx", readWfx, "<MO Number>\n2", "<MO Number>\n3", "an orbital number from 1 to 2"},
    };
    for (const Case& c : cases) {
        std::string text = seed(c.seedName);
        const std::size_t at = text.find(c.find);
        // Stops the test if a seed no longer holds the pattern. Going on would call replace at
        // npos, which throws out_of_range instead of telling which pattern is missing.
        ASSERT_NE(at, std::string::npos) << c.find;
        text.replace(at, c.find.size(), c.replace);
        const auto result = c.read(text, "bad.file");
        ASSERT_TRUE(std::holds_alternative<std::string>(result)) << c.replace;
        const std::string& message = std::get<std::string>(result);
        // Part of the message is compared, so its wording can change around the place and the
        // expectation given in the table.
        EXPECT_NE(message.find(c.message), std::string::npos) << message;
        EXPECT_NE(message.find("bad.file"), std::string::npos) << message;
    }
}

// Like seed, but for the larger files written by the programs themselves, kept under the test
// data.
std::string fixture(const std::string& name)
{
    std::ifstream in(std::string(ORBISCRIBE_TEST_DATA) + "/gto/" + name, std::ios::binary);
    EXPECT_TRUE(in) << name;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Picks the reader by a part of the name. Whatever is neither .fchk nor .cube goes to the Molden
// reader, which is needed for xtb's molden.input, whose ending does not tell its format.
Reader readerFor(const std::string& name)
{
    if (name.find(".fchk") != std::string::npos)
        return readFchk;
    if (name.find(".cube") != std::string::npos)
        return readCube;
    return readMolden;
}

// The programs' own files with one value made hostile (numbers at the ends
// of double, counts that do not fit what follows, entries given twice) or
// cut: each is refused with the file, the line and the word or what is
// missing, never read as another orbital.
TEST(GaussianDamagedFilesTest, HostileValuesAndCutsAreRefusedWhereTheyAre)
{
    struct Case {
        const char* fixtureName;
        std::string find;    // its first occurrence is replaced
        std::string replace;
        std::string message; // a part of it
    };
    // These strings need to outlive the table: its cases hold pointers from c_str(), which would
    // dangle if the strings were temporaries.
    const std::string xtb = "xtb/molden.input";
    const std::string psi4Molden = "psi4/water-tz-pure/water-tz-pure.molden";
    const std::string fchk = "psi4/water-tz-pure/water-tz-pure.fchk";
    const std::string cube = "psi4/water-tz-pure/Psi_a_5_5-A.cube";
    const std::vector<Case> cases = {
        // Exponents, scale factors, coefficients and energies past what double holds in their products.
        {xtb.c_str(), "   51.049363095579913 ", "   1e308 ",
         "line 13: expected primitive 1 of 4: an exponent from 1e-8 to 1e11, found '1e308'"},
        {xtb.c_str(), "   51.049363095579913 ", "   1e-308 ", "line 13: expected primitive 1 of 4: an exponent from 1e-8"},
        {xtb.c_str(), " s           4   1.0000000000000000", " s           4   1e200",
         "line 12: expected a scale factor for the exponents from 1e-9 to 1e9"},
        {xtb.c_str(), "-0.16312063210127389", "1e300", "line 13: expected primitive 1 of 4: a contraction coefficient"},
        {"nwchem/water.molden", "     1    1.000854270964", "     1    1e308",
         "line 64: expected a coefficient of at most 1e6 in size, found '1e308'"},
        {"nwchem/water.molden", "Ene=  -0.20551977182985E+02", "Ene=  -1e308", "line 61: expected an energy in hartree"},
        // The formatted checkpoint: more electrons than orbitals, an entry twice, integers past int64.
        {fchk.c_str(), "Number of alpha electrons                  I                5",
         "Number of alpha electrons                  I             1000", "line 7: expected at most"},
        {fchk.c_str(), "Atomic numbers                             I   N=           3",
         "Number of alpha electrons                  I                5\nAtomic numbers                             I   N=           3",
         "line 11: expected each entry once ('Number of alpha electrons' comes again)"},
        {fchk.c_str(), "Shell types                                I   N=          22\n           0",
         "Shell types                                I   N=          22\n      1.2E+60", "expected shell types from -6 to 6"},
        {fchk.c_str(), "  4.59357646e-01 -3.74247242e-01", "  1.0E+30 -3.74247242e-01",
         "line 15: expected coordinates within 100000 bohr of the origin, not 1e+30"},
        // Cubes: a blank line for the orbital list, an origin far out, a value past float.
        {cube.c_str(), "     3  -4.053218", "    -3  -4.053218", "line 10: expected the number of orbitals"},
        {cube.c_str(), "     3  -4.053218  -3.421019", "     3  -4.053218e300  -3.421019",
         "line 3: expected an origin and steps that keep the samples within 100000 bohr"},
        {cube.c_str(), "-4.38739E-05", "3.5E+38", "line 12: expected value 16 (a number of at most 3.4e38 in size), found '3.5E+38'"},
    };
    for (const Case& c : cases) {
        std::string text = fixture(c.fixtureName);
        const std::size_t at = text.find(c.find);
        ASSERT_NE(at, std::string::npos) << c.find;
        text.replace(at, c.find.size(), c.replace);
        if (c.replace.find("-3  -4.053218") != std::string::npos) // the orbital list's line left blank
            text.replace(text.find("\n", text.find("  1   0.000000   1.264161")), 1, "\n \n");
        // The first call picks the reader, the second runs it on the changed text.
        const auto result = readerFor(c.fixtureName)(text, "bad.file");
        ASSERT_TRUE(std::holds_alternative<std::string>(result)) << c.replace;
        const std::string& message = std::get<std::string>(result);
        EXPECT_NE(message.find(c.message), std::string::npos) << message;
        EXPECT_NE(message.find("bad.file"), std::string::npos) << message;
    }
}

// Cut at the end: xtb's file less its last lines, NWChem's water at line
// 70, are refused; a Molden file that lists its coefficients sparsely (or
// fewer orbitals than functions, as xtb and Molpro do) still reads.
TEST(GaussianDamagedFilesTest, AMoldenFileCutInsideAnOrbitalIsRefused)
{
    // Gives the text up to and including its count-th line break. The count must not be larger
    // than the number of line breaks: past the last one find returns npos, and adding 1 wraps end
    // round to 0.
    const auto firstLines = [](const std::string& text, std::size_t count) {
        std::size_t end = 0;
        for (std::size_t k = 0; k < count; ++k)
            end = text.find('\n', end) + 1;
        return text.substr(0, end);
    };
    const std::string xtb = fixture("xtb/molden.input");
    const std::string water = fixture("nwchem/water.molden");
    const std::vector<std::string> lines = linesOf(xtb);
    // Leaving out just the last line is the hardest of these cuts to notice, since what remains is
    // well formed line by line.
    for (const std::string& cut : {firstLines(xtb, lines.size() - 5), firstLines(xtb, lines.size() - 1),
                                   firstLines(water, 70)}) {
        const auto result = readMolden(cut, "cut.molden");
        ASSERT_TRUE(std::holds_alternative<std::string>(result)) << cut.size();
        EXPECT_NE(std::get<std::string>(result).find("cut.molden is cut inside orbital"), std::string::npos)
            << std::get<std::string>(result);
    }
    // The same file uncut is accepted, so the refusals above come from the cut and not from how
    // xtb writes its orbitals.
    EXPECT_TRUE(std::holds_alternative<GaussianOrbitals>(readMolden(xtb, "whole")));
    // The last orbital with its 7th coefficient left out: sparse, not cut.
    std::string sparse = firstLines(water, 72);
    sparse.erase(sparse.find("     7    0.000048298475\n"), 26);
    EXPECT_TRUE(std::holds_alternative<GaussianOrbitals>(readMolden(sparse, "sparse.molden")));
}

// A cube value up to float's largest is a value; the message for one past
// it names the word even far along a long line.
TEST(GaussianDamagedFilesTest, CubeValuesUpToFloatsLargestAreRead)
{
    std::string text = fixture("psi4/water-tz-pure/Psi_a_5_5-A.cube");
    // The pattern is 12 characters long and its replacement 7, so the line gets shorter while the
    // number of values stays the same.
    text.replace(text.find("-4.38739E-05"), 12, "3.1E+38");
    const auto read = readCube(text, "big.cube");
    // The message after << is evaluated just when the assertion fails. On success read holds
    // orbitals, and std::get<std::string> would throw.
    ASSERT_TRUE(std::holds_alternative<GaussianOrbitals>(read)) << std::get<std::string>(read);
    // The value must come back as the grid's largest, neither refused nor clipped. Together with
    // the refused 3.5E+38 above, this puts the accepted limit between 3.1e38 and 3.5e38.
    EXPECT_FLOAT_EQ(static_cast<float>(std::get<GaussianOrbitals>(read).volume->grids[0]->largestMagnitude()), 3.1e38f);
}

// Memory and time bounded by the file: 10,000 shells and 150,000 one-line
// orbitals ask for 1.5e9 coefficients (12 GB) from 1.2 MB and are refused
// before they are taken; ten d shells of 200 primitives each (an overlap
// of 72 million terms per reading) are read in the file's own reading.
TEST(GaussianDamagedFilesTest, ReadingCostIsBoundedByTheFile)
{
    std::string many = "[Molden Format]\n[Atoms] AU\nH 1 1 0 0 0\n[GTO]\n1 0\n";
    for (int s = 0; s < 10000; ++s)
        many += "s 1 1.0\n1.0 1.0\n";
    many += "\n[MO]\n";
    // Each orbital takes 12 bytes of text and lists one coefficient, yet stands for one per s
    // shell: 10,000 doubles, or 80,000 bytes. A reader that sized its storage from the counts
    // alone would ask for the whole amount before it could refuse.
    for (int k = 0; k < 150000; ++k)
        many += "Occup=0\n1 1\n";
    const auto refused = readMolden(many, "many.molden");
    ASSERT_TRUE(std::holds_alternative<std::string>(refused));
    EXPECT_NE(std::get<std::string>(refused).find("take more memory than a file of"), std::string::npos)
        << std::get<std::string>(refused);

    // Ten hydrogen atoms on the z axis, 1.5 bohr apart, so the shells overlap without sharing a
    // centre.
    std::string wide = "[Molden Format]\n[Atoms] AU\n";
    for (int a = 1; a <= 10; ++a)
        wide += "H " + std::to_string(a) + " 1 0 0 " + std::to_string(1.5 * a) + "\n";
    wide += "[GTO]\n";
    for (int a = 1; a <= 10; ++a) {
        wide += std::to_string(a) + " 0\nd 200 1.0\n";
        // The exponents grow by 5 percent a step, from 0.1 to about 1,650 at k = 199, so no two in
        // a shell are equal and all stay well within the accepted range. The 72 million terms
        // follow from ten shells of 200 making 2,000 primitives: half of 2,000 x 2,000 pairs,
        // times 6 x 6 Cartesian d functions.
        for (int k = 0; k < 200; ++k)
            wide += std::to_string(0.1 * std::pow(1.05, k)) + " 0.01\n";
        wide += "\n";
    }
    // One orbital with one listed coefficient is enough, because the cost under test lies in the
    // shells. The other coefficients are left out, as the sparse form allows.
    wide += "[MO]\nOccup=2\n1 1.0\n";
    const auto read = readMolden(wide, "wide.molden");
    ASSERT_TRUE(std::holds_alternative<GaussianOrbitals>(read)) << std::get<std::string>(read);
    EXPECT_FALSE(std::get<GaussianOrbitals>(read).primitiveNormsIncluded);
}

} // namespace
} // namespace orbiscribe
