/*
 * Checks the tables of output and input formats, first as data and then through the texts built
 * from them. The earlier tests walk the tables, demand unique names and consistent capabilities,
 * and look formats up by name, layout and file ending. The later ones compare generated texts with
 * fixed strings: the window's dialog filters, the list of endings, the completion script, the help
 * and the readme table. Those strings fix order and punctuation as well as content, so a change to
 * a table usually needs a matching change here.
 */
#include "conversion/FormatTables.h"

#include "inputs/InputFormat.h"
#include "outputs/OutputFormat.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace orbiscribe {
namespace {

TEST(FormatRegistryTest, EveryFormatHasOneNameEndingsAndAWriter)
{
    std::set<std::string_view> names;
    std::set<std::string_view> endings;
    for (const OutputFormat& format : outputFormats()) {
        SCOPED_TRACE(format.name);
        // insert() reports false for a name already present. The input loop below adds to the same
        // set, so an input format may not reuse an output format's name either.
        EXPECT_TRUE(names.insert(format.name).second);
        ASSERT_FALSE(format.endings.empty());
        for (std::string_view ending : format.endings) {
            EXPECT_TRUE(ending.starts_with('.'));
            // Only output endings go into this set, since an ending may serve both directions:
            // .cube is written and also read.
            EXPECT_TRUE(endings.insert(ending).second) << ending;
        }
        EXPECT_FALSE(format.description.empty());
        EXPECT_TRUE(format.writeWhileWalking || format.writeWholeSurface || format.writeRun);
        EXPECT_TRUE(format.classicSurface || format.smoothSurface);
        // The default surface is one the format can be written from.
        EXPECT_TRUE(format.defaultSurface == SurfaceStyle::Classic ? format.classicSurface : format.smoothSurface);
    }
    for (const InputFormat& format : inputFormats()) {
        SCOPED_TRACE(format.name);
        EXPECT_TRUE(names.insert(format.name).second);
        // Comparing addresses shows that the lookup returns the table's own entry. If two input
        // formats shared a layout, at least one of them would fail here.
        EXPECT_EQ(inputFormatFor(format.layout), &format);
    }
}

TEST(FormatRegistryTest, TheEndingOfTheFileNamePicksTheFormat)
{
    struct Case {
        const char* path;
        const char* format; // null: none
    };
    // An ending must match in case, come last and have a name before it: scene.POV, x.pov.txt and
    // a bare .pov all give null.
    const Case cases[] = {
        {"water.pov", "pov"},  {"water.ls", "ls"},        {"a/b.png", "png"},    {"x.glb", "glb"},
        {"x.obj", "obj"},      {"x.ply", "ply"},          {"x.cube", "cube"},    {"x.html", "html"},
        {"scene.POV", nullptr},
        {"x.pov.txt", nullptr}, {".pov", nullptr},        {"pov", nullptr},      {"", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const OutputFormat* format = outputFormatForFile(c.path);
        if (!c.format)
            EXPECT_EQ(format, nullptr);
        else
            EXPECT_EQ(format, outputFormatNamed(c.format));
    }
}

TEST(FormatRegistryTest, CapabilitiesOfTheClassicAndTheNewFormats)
{
    const OutputFormat& pov = *outputFormatNamed("pov");
    const OutputFormat& ls = *outputFormatNamed("ls");
    const OutputFormat& png = *outputFormatNamed("png");
    const OutputFormat& obj = *outputFormatNamed("obj");
    // The classic scenes: CR LF text from the classic walk by default.
    for (const OutputFormat* classic : {&pov, &ls}) {
        EXPECT_TRUE(classic->crLfText);
        EXPECT_EQ(classic->defaultSurface, SurfaceStyle::Classic);
        EXPECT_FALSE(classic->writesWholeSurface(SurfaceStyle::Classic));
    }
    EXPECT_FALSE(ls.smoothSurface);
    // A smooth .pov is the framed scene, written from the whole surface; a picture always is.
    EXPECT_TRUE(pov.writesWholeSurface(SurfaceStyle::Smooth));
    EXPECT_TRUE(png.writesWholeSurface(SurfaceStyle::Classic));
    EXPECT_TRUE(png.picture);
    EXPECT_TRUE(pov.emptyMeshRefused);
    // OBJ writes its materials beside it.
    ASSERT_NE(obj.companionPath, nullptr);
    // The companion keeps the folder and base name and swaps the ending, so the two files lie side
    // by side.
    EXPECT_EQ(obj.companionPath("dir/x.obj"), "dir/x.mtl");
    EXPECT_EQ(pov.companionPath, nullptr);
}

// The classic window's dialogs keep their filters, byte for byte.
TEST(FormatTablesTest, WindowFiltersAreTheClassicOnes)
{
    EXPECT_EQ(windowOutputFilter(), "POV-Ray Scene File (*.pov)|*.pov|LScript (*.ls)|*.ls");
    EXPECT_EQ(windowInputFilter(), "MOPAC output (*.mno)|*.mno|MOPAC 2016+ output (*.out *.aux)|*.out;*.aux"
              "|Molden file (*.molden *.molden.input)|*.molden;*.molden.input"
              "|Formatted checkpoint (*.fchk *.fch)|*.fchk;*.fch|Cube file (*.cube *.cub)|*.cube;*.cub"
              "|Molekel file (*.mkl)|*.mkl|AIM wavefunction (*.wfn *.wfx)|*.wfn;*.wfx");
}

TEST(FormatTablesTest, TextsListEveryFormat)
{
    EXPECT_EQ(outputEndingsText(), ".png, .pov, .ls, .glb, .obj, .ply, .cube or .html");
    // The two known markers become endings without their leading dot, joined by bars, while the
    // unknown @X@ stays as it is.
    EXPECT_EQ(completionScript("_filedir '@(@OUTPUT_ENDINGS@)'; _filedir '@(@INPUT_ENDINGS@)' @X@"),
              "_filedir '@(png|pov|ls|glb|obj|ply|cube|html)'; _filedir '@(mno|out|aux|molden|molden.input|fchk|fch|cube|cub|mkl|wfn|wfx)' @X@");
    const std::string help = helpFormatList();
    const std::string table = readmeFormatTable();
    for (const OutputFormat& format : outputFormats()) {
        // The blank after the ending keeps a shorter ending from matching inside a longer one.
        EXPECT_NE(help.find("  " + std::string(format.endings.front()) + " "), std::string::npos) << format.name;
        EXPECT_NE(table.find("| `" + std::string(format.endings.front()) + "` | " + std::string(format.description)),
                  std::string::npos)
            << format.name;
    }
    EXPECT_NE(help.find("  .aux    MOPAC 2016+"), std::string::npos) << help;
    EXPECT_TRUE(table.starts_with("| ending | format | opens in | example |\n|---|---|---|---|\n"));
    EXPECT_NE(table.find("| `orbiscribe-cli water.mno --mo homo --scale 8 -o water.cube` |\n"), std::string::npos);
}

} // namespace
} // namespace orbiscribe
