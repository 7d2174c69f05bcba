/*
 * Runs the command line inside the test's process and judges it by its exit code, its two streams
 * and the scenes it writes. Settings that should mean the same are proved equal by comparing whole
 * scene files, so those checks hold whatever the scene format is. Most runs go through `run`,
 * which says there is no terminal; the progress bar is tested by calling runCommandLine directly.
 * The warning about built-in parameters is remembered between runs in one process, so a test that
 * expects it more than once must reset it itself.
 */
#include "CliTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace orbiscribe {
namespace {

using namespace cli_testing;

// Adds nothing to CliTest but a suite name of its own, which also becomes part of the name of each
// test's folder.
class CommandLineTest : public CliTest {};

TEST_F(CommandLineTest, HelpShowsEveryOptionWithItsDefault)
{
    const Transcript t = run({"--help"});
    EXPECT_EQ(t.exitCode, 0);
    // Each word may stand anywhere in the help, so this shows that options and defaults are
    // mentioned, not that they stand side by side.
    for (const char* expected : {"INPUT", "--output", "--mo", "homo", "--threshold", "0.05", "--cutoff", "3.5",
                                 "--accuracy", "--scale", "--bond-length", "1.6", "--structure", "--parameters",
                                 "--threads", "--no-block-skipping", "--quiet"})
        EXPECT_NE(t.out.find(expected), std::string::npos) << expected;
}

// The version comes from project(... VERSION ...), which the test build passes on its own.
TEST_F(CommandLineTest, VersionNamesTheProgramAndTheProjectVersion)
{
    // The second form names an input without an output, which is otherwise a usage error, so
    // --version has to win over that check.
    for (const auto& arguments : {std::initializer_list<std::string>{"--version"},
                                  std::initializer_list<std::string>{"--version", "in.mno"}}) {
        const Transcript t = run(arguments);
        EXPECT_EQ(t.exitCode, 0);
        EXPECT_EQ(t.out, std::string("orbiscribe-cli ") + ORBISCRIBE_PROJECT_VERSION + "\n");
        EXPECT_EQ(t.err, "");
    }
    EXPECT_NE(run({"--help"}).out.find("--version"), std::string::npos);
}

TEST_F(CommandLineTest, WritesTheSceneQuietlyWithDefaults)
{
    // No --quiet is given: the error stream stays empty because the run is told there is no
    // terminal to draw a bar on.
    const Transcript t = run({water, "-o", path("water.pov"), "--parameters", parameters});
    EXPECT_EQ(t.exitCode, 0);
    EXPECT_EQ(t.out, "");
    EXPECT_EQ(t.err, "");
    const std::string scene = readFile(path("water.pov"));
    EXPECT_TRUE(scene.ends_with("object { mo translate <0,0,40> }\r\n")) << "scale 4, no structure";
    EXPECT_NE(scene.find("smooth_triangle"), std::string::npos);
}

// The built-in table holds the values of pm3r.txt: used when no file is
// named, it goes unmentioned; standing in for a named file that cannot be
// read, it warns once per run, for one orbital or a batch alike (whose
// pre-check loads every orbital before the first file is written).
TEST_F(CommandLineTest, BuiltInParametersWarnOnlyInPlaceOfANamedFile)
{
    const std::string warning = "Orbiscribe warning: Using default PM3 parameters.\n";
    struct Case {
        std::vector<std::string> arguments;
        std::string err;
    };
    // No file is called pm3r.tx, so naming it forces the fallback. The errors are compared whole,
    // so a batch that warned once for each orbital would fail.
    const Case cases[] = {
        {{"-o", path("none.pov")}, ""},
        {{"-o", path("typo.pov"), "--parameters", path("pm3r.tx")}, warning},
        {{"-o", path("batch-{mo}.pov"), "--mo", "homo,lumo", "--parameters", path("pm3r.tx")}, warning},
        {{"-o", path("quiet.pov"), "--parameters", path("pm3r.tx"), "--quiet"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.front() + " " + c.arguments[1]);
        // SetUp has reset the warning for the first case only. Without this, the batch would stay
        // silent after the case before it had warned.
        resetDefaultParametersWarning();
        std::vector<std::string> words{water};
        words.insert(words.end(), c.arguments.begin(), c.arguments.end());
        const Transcript t = run(words);
        EXPECT_EQ(t.exitCode, 0);
        EXPECT_EQ(t.err, c.err);
    }
    // The same scene as with pm3r.txt named.
    ASSERT_EQ(run({water, "-o", path("named.pov"), "--parameters", parameters}).exitCode, 0);
    // Both ways into the built-in table, no file named and an unreadable one, must give the bytes
    // that the real file gives.
    EXPECT_EQ(readFile(path("none.pov")), readFile(path("named.pov")));
    EXPECT_EQ(readFile(path("typo.pov")), readFile(path("named.pov")));
    // {mo} becomes the orbital's number and not the label: water's HOMO is 4 and its LUMO 5.
    EXPECT_TRUE(fs::exists(path("batch-4.pov")) && fs::exists(path("batch-5.pov")));
}

TEST_F(CommandLineTest, SettingsReachTheScene)
{
    // The values differ from the defaults where the checks below look, so a setting lost on the
    // way would show in the scene.
    const Transcript t = run({water, "-o", path("water.pov"), "--parameters", parameters, "--scale", "2",
                              "--structure", "--bond-length", "1.2", "--threshold", "-0.1", "--accuracy", "1",
                              "--cutoff", "2"});
    ASSERT_EQ(t.exitCode, 0) << t.err;
    const std::string scene = readFile(path("water.pov"));
    EXPECT_NE(scene.find("#declare AtomRadius=0.2;\r\n"), std::string::npos);
    // O-H is 0.95 Angstrom, H-H 1.5: two sticks below 1.2.
    std::size_t sticks = 0;
    // The search goes on one character past each find, or it would find the same stick for ever.
    for (std::size_t at = scene.find("cylinder{"); at != std::string::npos; at = scene.find("cylinder{", at + 1))
        ++sticks;
    // The default of 1.6 would also join the two hydrogens at 1.5 and give three sticks, so two
    // shows that 1.2 was used.
    EXPECT_EQ(sticks, 2u);
    // The shift follows the scale, 20 at scale 2 against 40 at scale 4. The second object appears
    // because of --structure.
    EXPECT_TRUE(scene.ends_with("object { mo translate <0,0,20> }\r\nobject { Mol translate <0,0,20> }\r\n"));
}

// "+0.05" is a number like "0.05", for the real settings and --mo alike.
TEST_F(CommandLineTest, NumbersMayCarryAPlusSign)
{
    // The three real values are the defaults with a sign in front, so the second run can leave
    // them out and must still write the same scene.
    ASSERT_EQ(run({water, "-o", path("a.pov"), "-q", "--structure", "--mo", "+2", "--threshold", "+0.05",
                   "--cutoff", "+3.5", "--bond-length", "+1.6"})
                  .exitCode,
              0);
    ASSERT_EQ(run({water, "-o", path("b.pov"), "-q", "--structure", "--mo", "2"}).exitCode, 0);
    EXPECT_EQ(readFile(path("a.pov")), readFile(path("b.pov")));
}

TEST_F(CommandLineTest, OrbitalsCountFromTheHomoAndLumo)
{
    // Water has four filled levels.
    struct Case {
        // The label as typed, and below it the plain number that must give the same scene: homo-2
        // is 4 - 2 = 2, lumo+1 is 5 + 1 = 6.
        const char* choice;
        const char* same;
    };
    // Labels in any case; without --mo, the HOMO.
    for (const Case& c : {Case{"homo", "4"}, Case{"lumo", "5"}, Case{"homo-2", "2"}, Case{"lumo+1", "6"},
                          Case{"HOMO", "4"}, Case{"Lumo+1", "6"}, Case{"hOmO-2", "2"}}) {
        SCOPED_TRACE(c.choice);
        ASSERT_EQ(run({water, "-o", path("a.pov"), "-q", "--mo", c.choice}).exitCode, 0);
        ASSERT_EQ(run({water, "-o", path("b.pov"), "-q", "--mo", c.same}).exitCode, 0);
        EXPECT_EQ(readFile(path("a.pov")), readFile(path("b.pov")));
    }
    ASSERT_EQ(run({water, "-o", path("a.pov"), "-q"}).exitCode, 0);
    ASSERT_EQ(run({water, "-o", path("b.pov"), "-q", "--mo", "4"}).exitCode, 0);
    EXPECT_EQ(readFile(path("a.pov")), readFile(path("b.pov")));
    // An offset that leaves the orbitals is a mistake in the arguments.
    const Transcript below = run({water, "-o", path("c.pov"), "-q", "--mo", "homo-4"});
    // 4 - 4 = 0 is known only after the input has been read, yet it counts as a usage error just
    // like a plain number out of range.
    EXPECT_EQ(below.exitCode, 2);
    EXPECT_EQ(below.err, "orbiscribe-cli: --mo: 'homo-4' is orbital 0, outside the orbitals 1 to 32767 that can be "
                         "drawn\nRun with --help for more information.\n");
    EXPECT_FALSE(fs::exists(path("c.pov")));
}

TEST_F(CommandLineTest, ConversionErrorsExitOne)
{
    struct Case {
        std::string input;
        std::string output;
        std::string message;
    };
    // The parameter file can be opened but holds no orbitals, and it gives the same message as a
    // missing input. The errors appear in spite of -q, which silences warnings and the bar but not
    // failures.
    const Case cases[] = {
        {path("missing.mno"), path("a.pov"), "Orbiscribe error: Input file error.\n"},
        {parameters, path("a.ls"), "Orbiscribe error: Input file error.\n"},
        // The window's text, then the file and the reason on a line of the terminal's own.
        {water, path("no-such-folder/a.pov"),
         "Orbiscribe error: Cannot open output file.\n  " + path("no-such-folder/a.pov") + ": the folder " +
             path("no-such-folder") + " does not exist.\n"},
        {"", path("a.pov"), "Orbiscribe error: No input file selected.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input + " -> " + c.output);
        // A plain number needs no search for the HOMO, so the failure comes from the conversion
        // itself.
        const Transcript t = run({c.input, "-o", c.output, "-q", "--mo", "1"});
        EXPECT_EQ(t.exitCode, 1);
        EXPECT_EQ(t.err, c.message);
    }
    // With a label the same missing file fails earlier, while the LUMO is looked up, and that
    // message carries the system's reason.
    const Transcript t = run({path("missing.mno"), "-o", path("a.pov"), "-q", "--mo", "lumo"});
    EXPECT_EQ(t.exitCode, 1);
    EXPECT_EQ(t.err, "Orbiscribe error: Cannot find HOMO/LUMO: cannot open " + path("missing.mno") +
                         ": No such file or directory.\n");
}

TEST_F(CommandLineTest, UsageErrorsExitTwoAndNameTheOption)
{
    struct Case {
        std::vector<std::string> extra;
        const char* named;
    };
    // 0 and 32768 lie just outside the orbitals, and 0 and 101 just outside the scales. -0.0
    // equals zero and is refused like it, 1e39 is more than a float holds, and 1.5 is no whole
    // number. The others are unreadable as numbers or have characters left over.
    const Case cases[] = {
        {{"--mo", "0"}, "--mo"},         {{"--mo", "32768"}, "--mo"},        {{"--mo", "homo-x"}, "--mo"},
        {{"--mo", "two"}, "--mo"},       {{"--scale", "0"}, "--scale"},    {{"--scale", "101"}, "--scale"},
        {{"--accuracy", "1.5"}, "--accuracy"}, {{"--threshold", "0"}, "--threshold"},
        {{"--threshold", "-0.0"}, "--threshold"}, {{"--cutoff", "abc"}, "--cutoff"},
        {{"--bond-length", "1e39"}, "--bond-length"}, {{"--threshold", "0.2x"}, "--threshold"},
        {{"--cutoff", "+-1"}, "--cutoff"}, {{"--threshold", "+"}, "--threshold"}, {{"--mo", "++2"}, "--mo"},
        {{"--no-such-option"}, "--no-such-option"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extra.front());
        std::vector<std::string> words{"orbiscribe-cli", water, "-o", path("a.pov")};
        // The list must be complete before pointers into its strings are taken, since growing it
        // could move them.
        words.insert(words.end(), c.extra.begin(), c.extra.end());
        std::vector<const char*> argv;
        for (const std::string& word : words)
            argv.push_back(word.c_str());
        std::ostringstream out, err;
        EXPECT_EQ(runCommandLine(static_cast<int>(argv.size()), argv.data(), out, err, false), 2);
        EXPECT_NE(err.str().find(c.named), std::string::npos) << err.str();
        // The arguments are refused before an output is created, so no case can leave a file for
        // the next.
        EXPECT_FALSE(fs::exists(path("a.pov")));
    }
    // An unknown ending, none at all, one in capitals and an ending with no name before it are all
    // refused.
    for (const std::string& output : {path("scene.txt"), path("scene"), path("scene.POV"), std::string(".pov")}) {
        const Transcript t = run({water, "-o", output});
        EXPECT_EQ(t.exitCode, 2) << output;
        EXPECT_NE(t.err.find("--output"), std::string::npos);
    }
    // An input alone is not enough, as there is no default output.
    EXPECT_EQ(run({water}).exitCode, 2);
}

} // namespace
} // namespace orbiscribe

namespace orbiscribe {
namespace {

// On a terminal the lattice walk draws one bar line that ends at 100%;
// --quiet draws nothing.
TEST_F(CommandLineTest, ProgressBarOnATerminalUnlessQuiet)
{
    // The path needs a variable because argv keeps a pointer into it, which would dangle if it
    // came from a temporary.
    const std::string output = path("water.pov");
    std::vector<const char*> argv{"orbiscribe-cli", water.c_str(), "-o", output.c_str(), "--parameters",
                                  parameters.c_str()};
    std::ostringstream out, err;
    // The last argument claims a terminal, which is what turns the bar on even though the stream
    // is only a string.
    ASSERT_EQ(runCommandLine(static_cast<int>(argv.size()), argv.data(), out, err, true), 0);
    const std::string bar = err.str();
    EXPECT_EQ(bar.rfind("\r[", 0), 0u);
    EXPECT_TRUE(bar.ends_with("\r[" + std::string(40, '#') + "] 100%\n")) << bar;
    // Each redraw goes back with a carriage return, so the one newline is the one that ends the
    // finished bar.
    EXPECT_EQ(std::count(bar.begin(), bar.end(), '\n'), 1);

    argv.push_back("--quiet");
    // A fresh stream is needed, as the first still holds the bar. The terminal is still claimed,
    // so --quiet alone accounts for the silence.
    std::ostringstream quietErr;
    ASSERT_EQ(runCommandLine(static_cast<int>(argv.size()), argv.data(), out, quietErr, true), 0);
    EXPECT_EQ(quietErr.str(), "");
}

} // namespace
} // namespace orbiscribe
