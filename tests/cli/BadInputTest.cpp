// What the command line does with bad inputs and arguments: the README's
// table of bad inputs is kept true by these cases.

#include "CliTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace orbiscribe {
namespace {

using namespace cli_testing;

// Refusals are checked through the exit code, the error text and the contents of the test's
// folder. Much of the error text is compared whole, so rewording a message in the program means
// changing it here too. Exit code 2 stands for a mistake in the arguments, 1 for an input that
// cannot be converted.
class BadInputTest : public CliTest {
protected:
    // Water with the second atom's x coordinate (1.8900 Angstrom in the
    // coordinates after the eigenvectors, which the reader takes) replaced.
    std::string waterWithFarAtom(const std::string& x) const
    {
        std::string text = readFile(water);
        // The search runs from the end because the same digits may also stand earlier in the file,
        // where the reader does not take them. Were they nowhere, `at` would be npos and replace
        // would throw, so a changed data file fails the test instead of running on plain water.
        const std::size_t at = text.rfind("1.8900");
        text.replace(at, 6, x);
        // The name is the same each time, so a later call overwrites the earlier file.
        return write("far.mno", text);
    }
};

TEST_F(BadInputTest, MoOffsetsAreOneSignAndDigits)
{
    // Doubled or mixed signs, a missing number, a space, trailing letters and a hexadecimal prefix
    // are all malformed. So are offsets too large for an int: 2147483648 is one past its maximum,
    // and the twenty nines overflow 64 bits as well.
    for (const char* choice : {"homo--1", "homo+-1", "homo--2147483648", "homo-+1", "homo+", "homo-", "homo+ 1",
                               "homo+1x", "homo1", "lumo+99999999999999999999", "lumo+2147483648", "homo+0x1"}) {
        SCOPED_TRACE(choice);
        const Transcript t = run({water, "-o", path("a.pov"), "-q", "--mo", choice});
        EXPECT_EQ(t.exitCode, 2);
        EXPECT_EQ(t.err, usage(std::string("--mo: '") + choice + "' is not an orbital number from 1 to 32767, homo, lumo, homo-N or lumo+N"));
    }
    // Water's HOMO is 4: the orbitals that can be drawn end at 32767.
    const Transcript beyond = run({water, "-o", path("a.pov"), "-q", "--mo", "homo+32764"});
    // 4 + 32764 = 32768, one past the last orbital. The choice is well formed, so the message
    // gives the orbital it leads to and not the list of accepted forms.
    EXPECT_EQ(beyond.exitCode, 2);
    EXPECT_EQ(beyond.err, usage("--mo: 'homo+32764' is orbital 32768, outside the orbitals 1 to 32767 that can be drawn"));
    // The largest offset an int holds is still well formed: 4 - 2147483647 = -2147483643 fits an
    // int and is refused as lying below orbital 1.
    EXPECT_EQ(run({water, "-o", path("a.pov"), "-q", "--mo", "homo-2147483647"}).exitCode, 2);
    EXPECT_EQ(names(), std::vector<std::string>{});
}

TEST_F(BadInputTest, InputsThatAreNotTextFilesAreNamed)
{
    const std::string binary = write("binary.mno", std::string("MOPAC\n\n\x7f" "ELF\0\0", 13));
    struct Case {
        std::string input;
        std::string mo;
        std::string message;
    };
    // The directory and the device are each tried with a number and with a label, since a label
    // needs the input read to find the HOMO or LUMO, and both ways must give the same message.
    // /dev/zero never reaches an end, so it has to be refused by its kind and not by reading it
    // through.
    const Case cases[] = {
        {dir.string(), "1", dir.string() + " is a directory, not a file."},
        {dir.string(), "homo", dir.string() + " is a directory, not a file."},
        {"/dev/zero", "1", "/dev/zero is a device, not a file."},
        {"/dev/zero", "lumo", "/dev/zero is a device, not a file."},
        {binary, "1", binary + " holds binary data (a NUL byte on line 3), not text."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input + " --mo " + c.mo);
        const Transcript t = run({c.input, "-o", path("a.pov"), "--mo", c.mo, "--parameters", parameters});
        EXPECT_EQ(t.exitCode, 1);
        EXPECT_EQ(t.err, "Orbiscribe error: " + c.message + "\n");
    }
    // Neither a scene nor a temporary file may be left beside the input.
    EXPECT_EQ(names(), std::vector<std::string>{"binary.mno"});
}

// The built-in table still serves, with a warning that says why the file was not read.
TEST_F(BadInputTest, AParameterPathThatIsNotAFileFallsBackToTheBuiltInTable)
{
    const Transcript t = run({water, "-o", path("a.pov"), "--parameters", dir.string()});
    EXPECT_EQ(t.exitCode, 0);
    // The reason comes first and the fallback second. The run still succeeds, so both are
    // warnings.
    EXPECT_EQ(t.err, "Orbiscribe warning: " + dir.string() + " is a directory, not a file.\n"
                     "Orbiscribe warning: Using default PM3 parameters.\n");
    EXPECT_TRUE(fs::exists(path("a.pov")));
}

TEST_F(BadInputTest, AnOutputNamingAnInputIsRefusedAndTheInputSurvives)
{
    // The copies carry scene endings because an output name with another ending is refused as a
    // usage error before it could be compared with the inputs. Working on copies also keeps the
    // shared test data out of danger.
    const std::string input = write("water.pov", readFile(water));
    const std::string params = write("pm3r.ls", readFile(parameters));
    fs::create_symlink(input, path("link.ls"));
    // The working folder belongs to the whole process, and the command line runs inside it, so it
    // must be put back before TearDown removes this folder. The checks in between are EXPECTs,
    // which do not leave the function when they fail.
    const fs::path cwd = fs::current_path();
    fs::current_path(dir);
    struct Case {
        std::string output;
        std::string message;
    };
    // The same file is reached by its own path, by a relative path, through a symbolic link and by
    // way of the parent folder, so comparing names alone would miss three of the four. The message
    // quotes the output as it was typed.
    const Case cases[] = {
        {input, "The output file " + input + " is the input file " + input +
                    "; writing it would destroy the input. Choose another output file."},
        {"./water.pov", "The output file ./water.pov is the input file " + input +
                            "; writing it would destroy the input. Choose another output file."},
        {"link.ls", "The output file link.ls is the input file " + input +
                        "; writing it would destroy the input. Choose another output file."},
        {"../" + dir.filename().string() + "/pm3r.ls",
         "The output file ../" + dir.filename().string() + "/pm3r.ls is the parameter file " + params +
             "; writing it would destroy the parameters. Choose another output file."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.output);
        const Transcript t = run({input, "-o", c.output, "--parameters", params});
        EXPECT_EQ(t.exitCode, 1);
        EXPECT_EQ(t.err, "Orbiscribe error: " + c.message + "\n");
    }
    fs::current_path(cwd);
    EXPECT_EQ(readFile(input), readFile(water));
    EXPECT_EQ(readFile(params), readFile(parameters));
    EXPECT_EQ(names(), (std::vector<std::string>{"link.ls", "pm3r.ls", "water.pov"}));
}

TEST_F(BadInputTest, FarCoordinatesAreRefusedOrCheap)
{
    struct Case {
        std::string x;
        std::vector<std::string> extra;
        int exitCode;
        std::string message;
    };
    // In the first case 100000237 x 390 x 302 is about 1.2e13 points, far over the limit. In the
    // second, 4 times the coordinate is 4.9e19, beyond an int. In the third, 1e38 x 100 overflows
    // a float to infinity. The fourth keeps the far atom at scale 1, with roughly a hundredth of
    // the points along each axis, and is written. The last leaves the atom in place: 17 x 16 x 12
    // = 3264 points exceed the 1000 allowed.
    const Case cases[] = {
        {"1000000.0", {"--scale", "100"}, 1,
         "The lattice would have 100000237 x 390 x 302 points at scale 100, more than the limit of 68719476736. "
         "Atom 2 (H) lies farthest from the others, 999999.1 Angstrom from the nearest one."},
        {"12345678901234567890", {}, 1,
         "Atom 2 (H): its x coordinate at scale 4 is 4.938272e+19 grid units (1.234568e+19 Angstrom), beyond "
         "the lattice's range of -2147483648 to 2147483647."},
        {"1e38", {"--scale", "100"}, 1,
         "Atom 2 (H): its x coordinate at scale 100 is inf grid units, not a finite number."},
        {"1000000.0", {"--scale", "1"}, 0, ""},
        {"1.8900", {"--max-points", "1000"}, 1,
         "The lattice would have 17 x 16 x 12 points at scale 4, more than the limit of 1000. "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        std::vector<std::string> arguments{waterWithFarAtom(c.x), "-o", path("a.pov"), "-q", "--parameters",
                                           parameters};
        arguments.insert(arguments.end(), c.extra.begin(), c.extra.end());
        const Transcript t = run(arguments);
        EXPECT_EQ(t.exitCode, c.exitCode);
        // Success must be silent. A refusal is matched by its beginning only, so what follows the
        // quoted part of the message is left open.
        if (c.exitCode == 0)
            EXPECT_EQ(t.err, "");
        else
            EXPECT_EQ(t.err.rfind("Orbiscribe error: " + c.message, 0), 0u) << t.err;
        EXPECT_EQ(fs::exists(path("a.pov")), c.exitCode == 0);
        // The fourth case writes the scene and the fifth must not, so a file left over would spoil
        // the next existence check. Removing a file that is not there is no error.
        fs::remove(path("a.pov"));
    }
    EXPECT_EQ(run({water, "-o", path("a.pov"), "--max-points", "-5"}).err,
              usage("--max-points: '-5' is not a whole number of at least 1"));
}

TEST_F(BadInputTest, AnEmptySurfaceIsWrittenWithAWarning)
{
    struct Case {
        const char* threshold;
        const char* output;
        std::string warning;
    };
    // |psi| on the lattice stays below 10, and it can never be negative, so neither threshold is
    // crossed. The expected text stops before the largest |psi|, whose value is not fixed here.
    const Case cases[] = {
        {"10", "a.pov", "The surface has no triangle: |psi| never crosses the threshold 10 on the lattice (the "
                        "largest |psi| there is "},
        {"-0.05", "a.ls", "The surface has no triangle: |psi| never crosses the threshold -0.05 on the lattice "
                          "(the largest |psi| there is "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.threshold);
        const Transcript t = run({water, "-o", path(c.output), "--parameters", parameters, "--threshold", c.threshold});
        EXPECT_EQ(t.exitCode, 0);
        EXPECT_EQ(t.err.rfind("Orbiscribe warning: " + c.warning, 0), 0u) << t.err;
        const bool pov = std::string(c.output) == "a.pov";
        // The comparison works both ways: the remark about POV-Ray must be there for the .pov
        // scene and must be absent for the .ls file.
        EXPECT_EQ(t.err.find("POV-Ray will refuse the scene's empty mesh.") != std::string::npos, pov) << t.err;
        EXPECT_TRUE(fs::exists(path(c.output)));
    }
}

// MOPAC 2016+ numbers no normalised orbital holds: refused with their line,
// the earlier scene left as it was.
TEST_F(BadInputTest, AnAbsurdCoefficientIsRefusedWithItsLine)
{
    std::string text = readFile(dataDir + "/mopac22/water-allvec.out");
    // Line 145 is the Pz row of oxygen, whose fourth coefficient is 0.9996.
    const std::size_t row = text.find("  Pz  O    1");
    // Starting from the row skips equal digits higher up. If the row itself were missing, the
    // search would start at npos and find nothing, so the next assertion covers both.
    const std::size_t at = text.find("0.9996", row);
    ASSERT_NE(at, std::string::npos);
    ASSERT_EQ(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(row), '\n'), 144);
    // 1e308 still fits a double, so it is refused for its size and not as an unreadable number.
    text.replace(at, 6, "1e308");
    const std::string input = write("water.out", text);
    for (const char* output : {"a.pov", "a.cube"}) {
        const std::string scene = write(output, "earlier scene");
        const Transcript t = run({input, "--mo", "4", "-o", scene});
        EXPECT_EQ(t.exitCode, 1);
        EXPECT_EQ(t.err, "Orbiscribe error: " + input +
                             ", line 145: the coefficient '1e308' is outside -1 to 1, where every coefficient of a "
                             "normalised orbital lies.\n");
        EXPECT_EQ(readFile(scene), "earlier scene");
    }
}

// The real program in a child process, stopped by a signal in the middle of a
// long walk: the earlier scene survives and no temporary file is left.
TEST_F(BadInputTest, ASignalStopsTheRunAndLeavesTheEarlierScene)
{
    // Each round writes the earlier scene afresh and starts its own child.
    for (const int signalNumber : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signalNumber);
        const std::string scene = write("scene.pov", "earlier scene");
        const std::string input = dataDir + "/benzene.mno";
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // The child must never return into the test. If the program cannot be started it leaves
        // through _exit, which skips the exit handlers and buffers copied from the parent, and 127
        // matches neither status expected below.
        if (child == 0) {
            ::execl(ORBISCRIBE_CLI_PROGRAM, ORBISCRIBE_CLI_PROGRAM, input.c_str(), "-o", scene.c_str(), "-q",
                    "--scale", "100", "--parameters", parameters.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        // Waits for the temporary scene to appear: the walk has begun.
        bool writing = false;
        // At most 6000 waits of 10 ms, about a minute.
        for (int i = 0; i < 6000 && !writing; ++i) {
            // The earlier scene is one name already, so a second one is the temporary file.
            writing = names().size() > 1;
            if (!writing)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // This is no ASSERT, because the child must still be stopped and waited for when the file
        // never appears.
        EXPECT_TRUE(writing);
        ::kill(child, signalNumber);
        int status = 0;
        // The folder can be judged only once the child has ended, as it may still be removing its
        // temporary file until then.
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // The program has to handle the signal and exit by itself; a process killed by the signal
        // would fail here. The status is then 130 for SIGINT (2) and 143 for SIGTERM (15).
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 128 + signalNumber);
        EXPECT_EQ(names(), std::vector<std::string>{"scene.pov"});
        EXPECT_EQ(readFile(scene), "earlier scene");
    }
}

} // namespace
} // namespace orbiscribe
