// Other programs' files are named as such, with what is read instead; MOPAC
// files and banner-less text keep the MOPAC readers' and the classic messages.
#include "inputs/ForeignFiles.h"
#include "inputs/FrontierOrbitals.h"
#include "inputs/InputDocument.h"
#include "molecule/WarningSink.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace orbiscribe {
namespace {

class QuietSink : public WarningSink {
public:
    void showWarning(const std::string&) override {}
};

TEST(ForeignFilesTest, BannersNameTheProgram)
{
    struct Case {
        std::string text;
        std::string kind; // a part of it; empty: not foreign
    };
    const Case cases[] = {
        {" Entering Gaussian System, Link 0=g16\n", "a Gaussian output"},
        {"                                 * O   R   C   A *\n", "an ORCA output"},
        {"    Psi4: An Open-Source Ab Initio Electronic Structure Package\n", "a Psi4 output"},
        {"[Title]\n[Atoms] AU\nH 1 1 0 0 0\n[GTO]\n", "without [Molden Format]"},
        {"3\nwater\nO 0.0 0.0 0.1\nH 0.0 0.7 -0.4\nH 0.0 -0.7 -0.4\n", "an XYZ file"},
        // MOPAC's own words keep its readers' messages, whatever else is there.
        {"  MOPAC  7.00\n Gaussian, Inc. basis\n", ""},
        {"no count here\n", ""},
        {"3\nnot coordinates\n", ""},
        {"4\nH 0.967807 1\nC 1.565085 1.842345 2\nN 2.028094 2.313728 2\n", ""}, // a parameter file
    };
    for (const Case& c : cases) {
        const auto kind = foreignFileKind(c.text);
        if (c.kind.empty()) {
            EXPECT_FALSE(kind.has_value()) << c.text;
            continue;
        }
        ASSERT_TRUE(kind.has_value()) << c.text;
        EXPECT_NE(kind->find(c.kind), std::string::npos) << *kind;
    }
}

// Opened as an input, a Gaussian log says so to the model and to the HOMO
// lookup, and lists what is read.
TEST(ForeignFilesTest, OpenedFilesSayWhatIsRead)
{
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("orbiscribe-foreign-" + std::to_string(::getpid()) + ".log"))
                                 .string();
    std::ofstream(path) << " Entering Gaussian System, Link 0=g16\n NO. OF FILLED LEVELS = 3\n";
    const InputDocument document = openInputDocument(path);
    std::filesystem::remove(path);
    const std::string expected =
        path + " is a Gaussian output (formchk turns its .chk into a .fchk, which is read here), which is not read "
               "here. Read are MOPAC output (.mno, .out, .aux), Molden files (.molden), formatted checkpoints "
               "(.fchk), cube files (.cube), ORCA's Molekel files (.mkl) and AIM wavefunction files (.wfn, .wfx).";
    QuietSink sink;
    const auto model = loadOrbitalModel(document, 1, Spin::Alpha, {}, sink);
    ASSERT_TRUE(std::holds_alternative<std::string>(model));
    EXPECT_EQ(std::get<std::string>(model), expected);
    EXPECT_EQ(lookUpFrontierOrbital(document, FrontierOrbital::Homo, Spin::Alpha).error, expected);
}

} // namespace
} // namespace orbiscribe
