#include "inputs/InputLayout.h"

#include "InputTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace orbiscribe {
namespace {

namespace fs = std::filesystem;

std::string textOf(const fs::path& path)
{
    InputFileText file = readInputFile(path.string());
    EXPECT_TRUE(file.ok()) << file.error;
    return file.text;
}

// The extension is only how the test knows what each run is; the detection
// never sees it.
InputLayout layoutMopacWrote(const fs::path& path)
{
    if (path.extension() == ".aux")
        return InputLayout::MopacAux;
    if (path.extension() == ".out")
        return InputLayout::MopacOut;
    return InputLayout::Classic;
}

TEST(InputLayout, TellsEveryTestFileByItsContent)
{
    const fs::path data(ORBISCRIBE_TEST_DATA);
    int files = 0;
    for (const fs::path& folder : {data, data / "mopac22", data / "mopac22" / "classic"}) {
        for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
            const fs::path path = entry.path();
            if (path.extension() != ".aux" && path.extension() != ".out" && path.extension() != ".mno")
                continue;
            EXPECT_EQ(detectInputLayout(textOf(path)), layoutMopacWrote(path)) << path;
            EXPECT_EQ(detectInputLayout(test::withCrLf(textOf(path))), layoutMopacWrote(path)) << path;
            ++files;
        }
    }
    // 4 classic files, 19 .out, 7 .aux and 10 classic copies.
    EXPECT_EQ(files, 40);
}

TEST(InputLayout, DecidesByTheBlockAfterTheLastTitle)
{
    const std::string banner = " **                              MOPAC v22.0.6                                **\n";
    struct Case {
        std::string text;
        InputLayout layout;
    };
    const Case cases[] = {
        // Today's block, with or without the banner.
        {banner + "                EIGENVECTORS  \n\n\n   Root No.       1\n", InputLayout::MopacOut},
        {"                EIGENVECTORS  \n\n\n   Root No.       1\n", InputLayout::MopacOut},
        // A classic block keeps the file classic, banner or not.
        {banner + "          EIGENVECTORS  \n\n\n          ROOT NO.    1\n", InputLayout::Classic},
        // DEBUG iterations print ROOT NO. under a longer title: the final
        // section decides.
        {"   EIGENVECTORS AND EIGENVALUES ON ITERATION  1\n    ROOT NO.    1\n"
         "                EIGENVECTORS  \n\n   Root No.       1\n",
         InputLayout::MopacOut},
        // No eigenvectors: today's banner makes it MopacOut, so that its
        // reader can say what is missing.
        {banner + "                  EIGENVALUES  \n -29.62010\n", InputLayout::MopacOut},
        {" ** MOPAC2016 (Version: 16.093L) **\n", InputLayout::MopacOut},
        {" *  MOPAC  6.00               \n                  EIGENVALUES  \n", InputLayout::Classic},
        {" **    MOPAC2012    **\n", InputLayout::Classic},
        {" **    MOPAC2009    **\n", InputLayout::Classic},
        {"   MOPAC2023 \n", InputLayout::MopacOut},
        {"", InputLayout::Classic},
        // The .aux.
        {" START OF MOPAC PROGRAM\n START OF MOPAC FILE\n", InputLayout::MopacAux},
        {"\n START OF MOPAC FILE\r\n", InputLayout::MopacAux},
        {" MOPAC_VERSION=22.0.6\n", InputLayout::MopacAux},
        {" AO_ATOMINDEX[06]=\n  1  1  1  1  2  3\n", InputLayout::MopacAux},
        // Keyword echoes name EIGENVECTORS and MOPAC without being either.
        {" *  VECTORS    - FINAL EIGENVECTORS TO BE PRINTED\n text MOPAC_VERSION=22\n", InputLayout::Classic},
    };
    for (const Case& c : cases)
        EXPECT_EQ(detectInputLayout(c.text), c.layout) << c.text;
}

} // namespace
} // namespace orbiscribe
