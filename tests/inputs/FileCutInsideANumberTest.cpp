// A file cut inside a number (a run still going, a full disk, a partial
// copy) stops on a word such as '-' or '1.25E': every reader says the file
// ends early, with the file's name and the last line (a MOPAC .aux: the
// array the file ends in), rather than that the word is not a number.

#include "inputs/InputDocument.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <regex>
#include <string>

namespace orbiscribe {
namespace {

std::string textOf(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in) << path;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

struct Cut {
    const char* fixture;
    double from; // where in the file to look for a negative number, as a fraction of its length
    bool inExponent; // cut after its exponent letter ("-2.2E"), else after its sign ("-")
    // Whether the message names the last line; a .aux names the array the file ends in.
    bool namesLastLine = true;
};

TEST(FileCutInsideANumberTest, TheReaderSaysTheFileEndsEarly)
{
    const Cut cuts[] = {
        {"gto/psi4/water-tz-pure/water-tz-pure.molden", 0.3, false},
        {"gto/psi4/water-tz-pure/water-tz-pure.molden", 0.7, true},
        {"gto/xtb/molden.input", 0.3, false},
        {"gto/nwchem/water.molden", 0.7, false},
        {"gto/psi4/oh-tz-uhf/oh-tz-uhf.fchk", 0.3, false},
        {"gto/psi4/oh-tz-uhf/oh-tz-uhf.fchk", 0.7, true},
        {"mopac22/benzyl-uhf.out", 0.7, false},
        {"mopac22/disilane-pm6.out", 0.6, false},
        {"mopac22/benzyl-rhf.aux", 0.7, false, false},
    };
    const std::regex negative(R"(-\d*\.\d+([EeDd][-+]?\d+)?)");
    for (const Cut& cut : cuts) {
        const std::string whole = textOf(std::string(ORBISCRIBE_TEST_DATA) + "/" + cut.fixture);
        std::smatch found;
        const auto from = whole.begin() + static_cast<std::ptrdiff_t>(whole.size() * cut.from);
        ASSERT_TRUE(std::regex_search(from, whole.end(), found, negative)) << cut.fixture;
        const std::size_t start = static_cast<std::size_t>(found[0].first - whole.begin());
        const std::size_t end = cut.inExponent ? static_cast<std::size_t>(found[1].first - whole.begin()) + 1 : start + 1;
        ASSERT_TRUE(!cut.inExponent || found[1].matched) << cut.fixture;
        const std::string text = whole.substr(0, end);
        const std::string ending = cut.fixture + std::string(" cut to '") + text.substr(start) + "'";
        const std::string lastLine = std::to_string(std::count(text.begin(), text.end(), '\n') + 1);

        const std::string path = ::testing::TempDir() + "cut-" + std::string(cut.fixture).substr(
                                     std::string(cut.fixture).rfind('/') + 1);
        std::ofstream(path, std::ios::binary) << text;
        const InputDocument document = openInputDocument(path);
        std::remove(path.c_str());
        const std::string& message = !document.readError.empty() ? document.readError : document.parseError;
        EXPECT_NE(message.find(path + " ends early, inside " + (cut.namesLastLine ? "line " + lastLine + ":" : "")),
                  std::string::npos)
            << ending << ": " << message;
        EXPECT_NE(message.find("cut or incomplete"), std::string::npos) << ending << ": " << message;
        EXPECT_EQ(message.find("not a number"), std::string::npos) << ending << ": " << message;
    }
}

} // namespace
} // namespace orbiscribe
