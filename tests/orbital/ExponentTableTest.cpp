/*
 * Checks the built-in table of Slater exponents against other sources of the same numbers:
 * tab-separated tables, a classic PM3 parameter file, and .aux files that MOPAC wrote, either
 * stored with the tests or produced on the spot. Small readers turn a file into lines, fields or
 * named token arrays, and the expect helpers look up builtInExponents for a method and element and
 * compare shell by shell. Numbers from table files must match to the last bit, while .aux numbers
 * may differ by the rounding of their printed decimals. The remaining tests cover names the table
 * must refuse, the exponent range and letter case.
 */
#include "orbital/ExponentTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace orbiscribe {
namespace {

std::string dataPath(const std::string& name) { return std::string(ORBISCRIBE_TEST_DATA) + "/" + name; }

// A file that does not open is a non-fatal failure and gives an empty list, so callers check the
// number of lines, or what they parsed from them, before they index into it.
std::vector<std::string> fileLines(const std::string& path)
{
    std::ifstream in(path);
    EXPECT_TRUE(in.is_open()) << path;
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::vector<std::string> tabFields(const std::string& line)
{
    std::vector<std::string> fields;
    std::stringstream in(line);
    for (std::string field; std::getline(in, field, '\t');)
        fields.push_back(field);
    // getline yields no field after a final tab, so the last empty one is added by hand: "a\t\t"
    // gives "a" and "" from the loop and a third "" here. Without it a row with no d shell would
    // fall short of its 8 fields.
    if (!line.empty() && line.back() == '\t')
        fields.emplace_back();
    return fields;
}

// A shell as a table file writes it: two empty fields for an absent shell.
void expectShell(const std::optional<ShellExponent>& shell, const std::string& nText, const std::string& zetaText)
{
    if (nText.empty()) {
        EXPECT_FALSE(shell.has_value());
        return;
    }
    // A failed ASSERT leaves this helper but not its caller, so the p and d shells of a row are
    // still compared after its s shell has failed.
    ASSERT_TRUE(shell.has_value());
    EXPECT_EQ(shell->principalQuantumNumber, std::stoi(nText));
    // Compared without tolerance: the table has to hold the very double that strtod reads from the
    // decimal text.
    EXPECT_EQ(shell->zetaPerBohr, std::strtod(zetaText.c_str(), nullptr));
}

// Every row of a file laid out like data/exponents.tsv is in the built-in table, exactly.
void expectTableFileMatches(const std::string& path)
{
    const std::vector<std::string> lines = fileLines(path);
    // More than the header is required, since a file with no rows would otherwise pass without
    // comparing anything.
    ASSERT_GT(lines.size(), 1u);
    EXPECT_EQ(lines[0], "method\telement\tn_s\tzeta_s\tn_p\tzeta_p\tn_d\tzeta_d");
    for (std::size_t i = 1; i < lines.size(); ++i) {
        SCOPED_TRACE(lines[i]);
        const std::vector<std::string> f = tabFields(lines[i]);
        ASSERT_EQ(f.size(), 8u);
        const std::optional<ElementExponents> element = builtInExponents(f[0], f[1]);
        ASSERT_TRUE(element.has_value());
        expectShell(element->s, f[2], f[3]);
        expectShell(element->p, f[4], f[5]);
        expectShell(element->d, f[6], f[7]);
    }
}

TEST(ExponentTable, AgreesWithTheHandMadeMopac22Sample)
{
    expectTableFileMatches(dataPath("mopac22/zeta.tsv"));
}

TEST(ExponentTable, HoldsEveryRowOfTheDataFileItWasBuiltFrom)
{
    // The path climbs two folders out of the test data to reach the data file itself, so the two
    // folders must keep their relative places.
    expectTableFileMatches(dataPath("../../data/exponents.tsv"));
}

TEST(ExponentTable, Pm3EqualsTheClassicParameterFile)
{
    // pm3r.txt: a count line, then "symbol zeta_s [zeta_p] shells" per element.
    const std::vector<std::string> lines = fileLines(dataPath("pm3r.txt"));
    // The count line and four elements. The count itself is not read.
    ASSERT_EQ(lines.size(), 5u);
    for (std::size_t i = 1; i < lines.size(); ++i) {
        SCOPED_TRACE(lines[i]);
        std::istringstream in(lines[i]);
        std::vector<std::string> words;
        for (std::string word; in >> word;)
            words.push_back(word);
        ASSERT_GE(words.size(), 3u);
        const std::optional<ElementExponents> element = builtInExponents("PM3", words[0]);
        ASSERT_TRUE(element.has_value());
        ASSERT_TRUE(element->s.has_value());
        EXPECT_EQ(element->s->zetaPerBohr, std::strtod(words[1].c_str(), nullptr));
        // The last word is the number of shells. With "2" the line has four words and words[2] is
        // zeta_p; otherwise words[2] may be the shell count itself, so it is not read as an
        // exponent and the table must have no p shell.
        if (words.back() == "2") {
            ASSERT_EQ(words.size(), 4u);
            ASSERT_TRUE(element->p.has_value());
            EXPECT_EQ(element->p->zetaPerBohr, std::strtod(words[2].c_str(), nullptr));
        } else {
            EXPECT_FALSE(element->p.has_value());
        }
        EXPECT_FALSE(element->d.has_value());
    }
}

TEST(ExponentTable, GivesNothingForWhatItDoesNotHold)
{
    // An empty optional is the answer whichever part is at fault: the method, the element, or a
    // pair such as PM3 with Fe whose method is known but has no such entry.
    const struct {
        const char* method;
        const char* element;
    } cases[] = {
        {"PM5", "C"},   // no such method
        {"", "C"},      //
        {"PM3", ""},    //
        {"PM3", "Xx"},  // no such element
        {"PM3", "C "},  // names are not trimmed
        {" PM3", "C"},  //
        {"PM3", "Fe"},  // MOPAC has no PM3 iron
        {"MNDO", "Sc"}, // nor MNDO transition metals
        {"RM1", "Si"},  // RM1 has no silicon
        {"PM6", "Ce"},  // PM6 and PM7 leave out Ce..Yb
        {"PM7", "U"},   // no basis functions
        {"PM7", "Th"},  // MOPAC's stray entry with n = 0
        {"PM7", "Cb"},  // pseudo-atoms
        {"PM7", "Tv"},  //
        {"PM7", "XX"},  //
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.method) + "/" + c.element);
        EXPECT_FALSE(builtInExponents(c.method, c.element).has_value());
    }
}

TEST(ExponentTable, SpansTheSmallestAndLargestExponentOfTheDataFile)
{
    // Found in data/exponents.tsv by hand: MNDO lithium's 2s, PM3 iodine's 5s.
    const ExponentRange range = builtInExponentRange();
    // Both ends are compared exactly, so a change of the data file that moves its smallest or
    // largest exponent needs new numbers here.
    EXPECT_EQ(range.smallest, 0.4296141);
    EXPECT_EQ(range.largest, 7.001013);
}

TEST(ExponentTable, KnowsTheSixMethodsWhateverTheirCase)
{
    for (const char* method : {"MNDO", "AM1", "PM3", "RM1", "PM6", "PM7", "pm3", "Pm7", "mndo", "rM1"})
        EXPECT_TRUE(isBuiltInMethod(method)) << method;
    // Near misses: "PM3 " shows that a trailing blank is not trimmed, "PM" that a prefix is not
    // enough, and "method" is the first word of the data file's header row, which must not have
    // become a method.
    for (const char* method : {"", "PM5", "PM3 ", "HF", "method", "PM"})
        EXPECT_FALSE(isBuiltInMethod(method)) << method;
}

TEST(ExponentTable, MatchesElementAndMethodWithoutRegardToCase)
{
    const std::optional<ElementExponents> chlorine = builtInExponents("PM6", "Cl");
    ASSERT_TRUE(chlorine.has_value());
    ASSERT_TRUE(chlorine->d.has_value());
    EXPECT_EQ(chlorine->d->principalQuantumNumber, 3);
    EXPECT_EQ(chlorine->d->zetaPerBohr, 1.324033);
    // Method and element both differ in case from the first lookup, so the two foldings are tested
    // together.
    for (const char* element : {"CL", "cl", "cL"}) {
        const std::optional<ElementExponents> same = builtInExponents("pm6", element);
        ASSERT_TRUE(same.has_value()) << element;
        EXPECT_EQ(same->s->zetaPerBohr, chlorine->s->zetaPerBohr);
        EXPECT_EQ(same->d->zetaPerBohr, chlorine->d->zetaPerBohr);
    }
}

// The arrays of a MOPAC .aux file, each as its tokens; scalars as their text.
struct AuxFile {
    std::map<std::string, std::vector<std::string>> arrays;
    std::map<std::string, std::string> scalars;
};

// Reads line by line with one piece of state: the array being filled and how many tokens it should
// get. A line with '=' starts a new entry; a line without one continues the open array until that
// is full, and is ignored when no array is open.
AuxFile readAux(const std::string& path)
{
    AuxFile aux;
    std::vector<std::string>* filling = nullptr;
    std::size_t wanted = 0;
    for (const std::string& line : fileLines(path)) {
        // Skipped before the state is touched, so such a line in the middle of an array does not
        // close it.
        if (line.rfind(" #", 0) == 0)
            continue;
        const std::size_t equals = line.find('=');
        if (filling && filling->size() < wanted && equals == std::string::npos) {
            std::istringstream in(line);
            for (std::string token; in >> token;)
                filling->push_back(token);
            continue;
        }
        filling = nullptr;
        if (equals == std::string::npos)
            continue;
        // Position 0 is the blank that indents an entry, so " METHOD=PM6" has its '=' at 7 and the
        // key is the six characters from 1, "METHOD".
        std::string key = line.substr(1, equals - 1);
        const std::size_t bracket = key.find('[');
        if (bracket == std::string::npos) {
            aux.scalars[key] = line.substr(equals + 1);
            continue;
        }
        // stoul stops at the closing bracket and takes leading zeros as decimal: "0015]" gives 15.
        wanted = std::stoul(key.substr(bracket + 1));
        // Cuts a unit off as well as the size: "ATOM_X:ANGSTROMS[0015]" becomes "ATOM_X". With no
        // colon, find gives npos and the bracket is the smaller.
        key = key.substr(0, std::min(bracket, key.find(':')));
        filling = &aux.arrays[key];
        std::istringstream in(line.substr(equals + 1));
        for (std::string token; in >> token;)
            filling->push_back(token);
    }
    return aux;
}

// Half a unit in the last decimal the .aux printed.
double printedTolerance(const std::string& number)
{
    // The digits after the point set the tolerance: "1.324033" has 6, so 0.5e-6 is allowed; a
    // number without a point allows 0.5. The factor just above 1 leaves room for the rounding of
    // the subtraction when the difference is exactly half a unit.
    const std::size_t point = number.find('.');
    const int decimals = point == std::string::npos ? 0 : static_cast<int>(number.size() - point - 1);
    return 0.5 * std::pow(10.0, -decimals) * (1 + 1e-9);
}

// Every basis function of an .aux file has the n and zeta the table gives for its atom's
// element under the file's method, to the decimals MOPAC printed.
void expectAuxAgreesWithTable(const std::string& path)
{
    AuxFile aux = readAux(path);
    // operator[] adds an empty entry for a missing name, which is why aux is not const. The size
    // checks below then catch a missing array, and the references stay valid because inserting
    // into a std::map moves no element.
    const std::string method = aux.scalars["METHOD"];
    const std::vector<std::string>& atoms = aux.arrays["ATOM_EL"];
    const std::vector<std::string>& atomOfAo = aux.arrays["AO_ATOMINDEX"];
    const std::vector<std::string>& symtypes = aux.arrays["ATOM_SYMTYPE"];
    const std::vector<std::string>& zetas = aux.arrays["AO_ZETA"];
    const std::vector<std::string>& pqns = aux.arrays["ATOM_PQN"];
    ASSERT_FALSE(atoms.empty());
    ASSERT_FALSE(zetas.empty());
    ASSERT_EQ(atomOfAo.size(), zetas.size());
    ASSERT_EQ(symtypes.size(), zetas.size());
    ASSERT_EQ(pqns.size(), zetas.size());
    for (std::size_t ao = 0; ao < zetas.size(); ++ao) {
        // Atom indices in the file count from 1. A stray 0 wraps round to a huge index, which at()
        // turns into an exception instead of a read outside the array.
        const std::string& element = atoms.at(std::stoul(atomOfAo[ao]) - 1);
        SCOPED_TRACE(method + " " + element + " " + symtypes[ao]);
        const std::optional<ElementExponents> exponents = builtInExponents(method, element);
        ASSERT_TRUE(exponents.has_value());
        // The first letter is enough to choose the shell: the functions of one p shell differ in
        // their direction letter but share n and zeta. Anything other than S or P is looked up as
        // d.
        const char kind = symtypes[ao][0];
        const std::optional<ShellExponent>& shell = kind == 'S' ? exponents->s
                                                    : kind == 'P' ? exponents->p
                                                                  : exponents->d;
        ASSERT_TRUE(shell.has_value());
        EXPECT_EQ(shell->principalQuantumNumber, std::stoi(pqns[ao]));
        EXPECT_NEAR(shell->zetaPerBohr, std::strtod(zetas[ao].c_str(), nullptr), printedTolerance(zetas[ao]));
    }
}

TEST(ExponentTable, AgreesWithTheExponentsMopacWroteToItsAuxFiles)
{
    for (const char* name : {"mopac22/halo-pm6.aux", "mopac22/disilane-pm6.aux", "mopac22/formaldehyde-zmatrix.aux"}) {
        SCOPED_TRACE(name);
        expectAuxAgreesWithTable(dataPath(name));
    }
}

// MOPAC itself judges the other methods: the halo molecule (H C N O F Si P S Cl Br, with
// d functions under PM6 and PM7) run once per method, 9-digit .aux. RM1 has no silicon,
// so its run has a carbon there instead.
TEST(ExponentTable, AgreesWithMopacUnderEveryMethod)
{
    if (std::system("command -v mopac >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "mopac is not installed (scripts/install-deps.sh installs it)";
    std::vector<std::string> geometry = fileLines(dataPath("mopac22/halo-pm6.mop"));
    ASSERT_GT(geometry.size(), 3u);
    // The process id keeps test runs going on at the same time out of each other's folder.
    const std::filesystem::path folder = std::filesystem::temp_directory_path()
                                         / ("orbiscribe-exponents-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    for (const std::string method : {"MNDO", "AM1", "PM3", "RM1", "PM6", "PM7"}) {
        SCOPED_TRACE(method);
        {
            // The inner block closes the stream, so the whole input is on disk before mopac
            // starts.
            std::ofstream mop(folder / (method + ".mop"));
            mop << method << " 1SCF AUX(PRECISION=9)\n";
            for (std::size_t i = 1; i < geometry.size(); ++i) {
                std::string line = geometry[i];
                // Two characters are replaced by two, so "Si 0.1" becomes "C  0.1" and the
                // coordinates keep their columns.
                if (method == "RM1" && line.rfind("Si ", 0) == 0)
                    line.replace(0, 2, "C ");
                mop << line << '\n';
            }
        }
        // Runs inside the folder, so that the .aux file is found beside its input.
        const std::string command = "cd '" + folder.string() + "' && mopac " + method + ".mop >/dev/null 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0);
        expectAuxAgreesWithTable((folder / (method + ".aux")).string());
    }
    std::filesystem::remove_all(folder);
}

} // namespace
} // namespace orbiscribe
