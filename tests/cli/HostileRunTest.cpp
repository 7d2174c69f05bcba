// Runs a hostile user tries: outputs that name the inputs or each other, an
// OBJ or its materials on a full device, stops while POV-Ray renders (with
// stand-ins for povray on the PATH), and the messages of damaged inputs.
// The README's table of bad inputs has a row for each.

#include "CliTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace orbiscribe {
namespace {

using namespace cli_testing;
using namespace std::chrono_literals;

// Whether a process has ended (gone, or a zombie not yet reaped by init).
bool processEnded(pid_t pid)
{
    if (::kill(pid, 0) != 0)
        return true;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string skip;
    char state = '?';
    stat >> skip >> skip >> state;
    return state == 'Z';
}

class HostileRunTest : public CliTest {
protected:
    void SetUp() override
    {
        CliTest::SetUp();
        fs::create_directories(dir / "bin");
        const char* path = std::getenv("PATH");
        savedPath = path ? path : "";
    }
    void TearDown() override
    {
        ::setenv("PATH", savedPath.c_str(), 1);
        CliTest::TearDown();
    }

    std::string copy(const std::string& from, const std::string& name) const
    {
        fs::copy_file(from, path(name));
        return path(name);
    }
    // The names in the folder (not the stand-in's bin/), hidden ones included.
    std::vector<std::string> names() const
    {
        std::vector<std::string> found;
        for (const auto& entry : fs::directory_iterator(dir))
            if (entry.path().filename() != "bin")
                found.push_back(entry.path().filename().string());
        std::sort(found.begin(), found.end());
        return found;
    }
    // A shell script standing in for POV-Ray, first on the PATH. It notes its
    // process id in bin/povray.pid.
    void fakePovRay(const std::string& body)
    {
        const fs::path script = dir / "bin" / "povray";
        std::ofstream(script) << "#!/bin/sh\necho $$ > '" << (dir / "bin" / "povray.pid").string() << "'\n" << body;
        fs::permissions(script, fs::perms::owner_all);
        ::setenv("PATH", ((dir / "bin").string() + ":" + savedPath).c_str(), 1);
    }
    pid_t fakePovRayProcess() const { return std::atoi(readFile(dir / "bin" / "povray.pid").c_str()); }

    // The real program in a child process, with the PATH set now.
    pid_t start(const std::vector<std::string>& arguments) const
    {
        std::vector<std::string> words{ORBISCRIBE_CLI_PROGRAM};
        words.insert(words.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (std::string& word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        const pid_t child = ::fork();
        if (child == 0) {
            ::signal(SIGHUP, SIG_DFL); // as on a terminal, even when the tests run under nohup
            ::execv(ORBISCRIBE_CLI_PROGRAM, argv.data());
            ::_exit(127);
        }
        return child;
    }
    // Waits until `ready` holds (at most a minute, so that a fault fails
    // rather than hangs the test).
    template <typename Condition>
    static bool waitFor(Condition ready)
    {
        for (int i = 0; i < 6000; ++i) {
            if (ready())
                return true;
            std::this_thread::sleep_for(10ms);
        }
        return false;
    }
    // The exit status of a child, killed after a minute when it hangs.
    static int statusOf(pid_t child)
    {
        int status = 0;
        const bool ended = waitFor([&] { return ::waitpid(child, &status, WNOHANG) == child; });
        if (!ended) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            ADD_FAILURE() << "the run did not end";
        }
        return status;
    }

    std::string savedPath;
    const std::string formaldehyde = dataDir + "/formaldehyde.mno";
};

// Pictures, kept scenes, materials, the sheet and every orbital of a batch
// are checked before the first byte is written: the input survives and
// nothing new appears. (The stand-in POV-Ray writes no picture.)
TEST_F(HostileRunTest, EveryFileARunWritesIsCheckedBeforeTheFirstIsWritten)
{
    fakePovRay("exit 0\n");
    struct Case {
        const char* input; // copied from formaldehyde.mno under this name
        std::vector<std::string> arguments;
        std::string message;
    };
    const std::string f = path("f.png");
    const Case cases[] = {
        {"f.png", {"--mo", "homo-1..homo", "-o", path("p-{label}.png"), "--sheet", f},
         "The sheet " + f + " is the input file " + f +
             "; writing it would destroy the input. Choose another output file."},
        {"g.pov", {"--mo", "homo", "-o", path("g.png"), "--keep-scene"},
         "The scene " + path("g.pov") + " kept beside " + path("g.png") + " is the input file " + path("g.pov") +
             "; writing it would destroy the input. Choose another output file."},
        {"h.mno", {"--mo", "homo-1..homo", "-o", path("q-{label}.png"), "--sheet", path("./q-homo.png")},
         "The output file " + path("q-homo.png") + " and the sheet " + path("./q-homo.png") +
             " are one file; one would replace the other. Choose other output names."},
        {"f-6.cube", {"--mo", "5..7", "-o", path("f-{mo}.cube")},
         "The output file " + path("f-6.cube") + " is the input file " + path("f-6.cube") +
             "; writing it would destroy the input. Choose another output file."},
        {"m.mno", {"--mo", "1", "-o", path("pm3r.obj"), "--parameters", path("pm3r.mtl")},
         "The material file " + path("pm3r.mtl") + " of " + path("pm3r.obj") + " is the parameter file " +
             path("pm3r.mtl") + "; writing it would destroy the parameters. Choose another output file."},
    };
    copy(parameters, "pm3r.mtl");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        const std::string input = copy(formaldehyde, c.input);
        std::vector<std::string> arguments{input, "-q", "--size", "40x30"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        const Transcript t = run(arguments);
        EXPECT_EQ(t.exitCode, 1);
        EXPECT_EQ(t.err, "Orbiscribe error: " + c.message + "\n");
        EXPECT_EQ(readFile(input), readFile(formaldehyde));
        EXPECT_EQ(readFile(path("pm3r.mtl")), readFile(parameters));
        EXPECT_EQ(names(), (std::vector<std::string>{c.input, "pm3r.mtl"}));
        fs::remove(input);
    }
}

// An OBJ and its materials land together or not at all, whichever of the
// two stands for a full device.
TEST_F(HostileRunTest, AnObjAndItsMaterialsLandTogether)
{
    for (const char* full : {"x.obj", "x.mtl"}) {
        SCOPED_TRACE(full);
        fs::create_symlink("/dev/full", path(full));
        const Transcript t = run({formaldehyde, "--mo", "homo", "-q", "-o", path("x.obj")});
        EXPECT_EQ(t.exitCode, 1);
        EXPECT_EQ(t.err, "Orbiscribe error: Cannot write output file.\n  " + path(full) +
                             ": it is a device, which refused the bytes.\n");
        EXPECT_EQ(names(), std::vector<std::string>{full});
        fs::remove(path(full));
    }
    EXPECT_EQ(run({formaldehyde, "--mo", "homo", "-q", "-o", path("x.obj")}).exitCode, 0);
    EXPECT_EQ(names(), (std::vector<std::string>{"x.mtl", "x.obj"}));
}

// A stop while POV-Ray renders reaches POV-Ray (in a process group of its
// own, so a closed terminal's SIGHUP stops the run too): one that ends on
// SIGTERM, and one that ignores it and is killed. The render folder goes and the run
// exits as the signal says.
TEST_F(HostileRunTest, AStopDuringTheRenderEndsPovRay)
{
    for (const char* body : {"exec sleep 1000\n", "trap '' TERM\nexec sleep 1000\n"}) {
        for (const int signalNumber : {SIGTERM, SIGINT, SIGHUP}) {
            SCOPED_TRACE(std::string(body) + " " + std::to_string(signalNumber));
            fakePovRay(body);
            const pid_t child = start({formaldehyde, "--mo", "homo", "-q", "-o", path("h.png")});
            ASSERT_GT(child, 0);
            ASSERT_TRUE(waitFor([&] { return fs::exists(dir / "bin" / "povray.pid"); }));
            const pid_t povray = fakePovRayProcess();
            ::kill(child, signalNumber);
            const int status = statusOf(child);
            EXPECT_TRUE(WIFEXITED(status));
            EXPECT_EQ(WEXITSTATUS(status), 128 + signalNumber);
            EXPECT_TRUE(waitFor([&] { return processEnded(povray); }));
            ::kill(povray, SIGKILL); // should the test fail
            EXPECT_EQ(names(), std::vector<std::string>{});
            fs::remove(dir / "bin" / "povray.pid");
        }
    }
}

// A second signal ends the run at once, but neither POV-Ray, its folder nor
// a hidden temporary scene stays behind.
TEST_F(HostileRunTest, ASecondSignalLeavesNothingBehind)
{
    fakePovRay("trap '' TERM\nexec sleep 1000\n");
    const pid_t rendering = start({formaldehyde, "--mo", "homo", "-q", "-o", path("h.png")});
    ASSERT_GT(rendering, 0);
    ASSERT_TRUE(waitFor([&] { return fs::exists(dir / "bin" / "povray.pid"); }));
    const pid_t povray = fakePovRayProcess();
    ::kill(rendering, SIGINT);
    std::this_thread::sleep_for(100ms);
    ::kill(rendering, SIGINT);
    statusOf(rendering);
    EXPECT_TRUE(waitFor([&] { return processEnded(povray); }));
    ::kill(povray, SIGKILL);
    EXPECT_EQ(names(), std::vector<std::string>{});

    const pid_t writing = start({dataDir + "/benzene.mno", "-o", path("scene.pov"), "-q", "--scale", "100",
                                 "--parameters", parameters});
    ASSERT_GT(writing, 0);
    EXPECT_TRUE(waitFor([&] { return !names().empty(); })); // the hidden scene
    ::kill(writing, SIGTERM);
    ::kill(writing, SIGTERM);
    statusOf(writing);
    EXPECT_EQ(names(), std::vector<std::string>{});
}

// A failed render quotes POV-Ray's last real lines, not its progress, which
// it overwrites with carriage returns.
TEST_F(HostileRunTest, AFailedRenderQuotesTheLastRealLines)
{
    fakePovRay("echo 'Parsing scene.pov'\n"
               "echo 'Parse Error: No matching } in mesh'\n"
               "i=0; while [ $i -lt 20000 ]; do printf 'Rendered %d of 48000 pixels (1%%)\\r' $i; i=$((i+1)); done\n"
               "echo 'Render failed'\n"
               "exit 1\n");
    const Transcript t = run({formaldehyde, "--mo", "homo", "-q", "-o", path("r.png")});
    EXPECT_EQ(t.exitCode, 1);
    EXPECT_EQ(t.err, "Orbiscribe error: POV-Ray could not render the picture (exit code 1).\n"
                     "  Parsing scene.pov\n"
                     "  Parse Error: No matching } in mesh\n"
                     "  Render failed\n");
    EXPECT_EQ(names(), std::vector<std::string>{});
}

// The Gaussian-type inputs at their edges: each gives the right result or a
// message with the file, the line and what is wrong, never a crash, a
// hang or the classic "Input file error.".
TEST_F(HostileRunTest, GaussianInputsAtTheirEdges)
{
    const std::string gto = dataDir + "/gto/";
    const std::string cube = readFile(gto + "psi4/water-tz-pure/Psi_a_5_5-A.cube");
    const std::string xtb = readFile(gto + "xtb/molden.input");
    const auto replaced = [](std::string text, const std::string& find, const std::string& by) {
        text.replace(text.find(find), find.size(), by);
        return text;
    };
    std::string crOnly = xtb;
    std::replace(crOnly.begin(), crOnly.end(), '\n', '\r');
    const std::string uhf = readFile(gto + "psi4/oh-tz-uhf/oh-tz-uhf.molden");
    // Up to the first beta orbital's "Sym=" line.
    const std::string alphaOnly = uhf.substr(0, uhf.rfind("Sym=", uhf.find("Spin= Beta")));
    std::string listed = replaced(cube, "     3  -4.053218", "    -3  -4.053218");
    listed.insert(listed.find('\n', listed.find("  1   0.000000   1.264161")) + 1, "    1 40000\n");
    struct Case {
        std::string name;     // the input, written from `contents`
        std::string contents;
        std::vector<std::string> arguments;
        int exitCode;
        std::string message; // a part of standard error; empty: none
    };
    const std::vector<Case> cases = {
        // An orbital number past 32767, named by Psi4 or by the cube's list.
        {"big.cube", replaced(cube, "Psi_a_5_5-A", "Psi_a_32768_1-A"), {"-o", path("o.ply")}, 0, ""},
        {"list.cube", listed, {"-o", path("o.ply")}, 0, ""},
        // Levels down to the smallest floats: the box ends where the samples end.
        {"tiny.cube", cube, {"--threshold", "1e-44", "-o", path("o.cube")}, 0, ""},
        {"tinier.cube", cube, {"--threshold", "2e-45", "-o", path("o.glb")}, 0, ""},
        {"bom.molden", "\xEF\xBB\xBF" + xtb, {"--mo", "homo", "-o", path("o.ply")}, 0, ""},
        {"cr.molden", crOnly, {"--mo", "homo", "-o", path("o.ply")}, 0, ""},
        {"empty.molden", "", {"-o", path("o.ply")}, 1, path("empty.molden") + " ends before [Molden Format]"},
        {"count.cube", replaced(cube, "     3  -4.053218", "     three  -4.053218"), {"-o", path("o.ply")}, 1,
         path("count.cube") + " line 3: expected the number of atoms"},
        {"alpha.molden", alphaOnly, {"--spin", "beta", "-o", path("o.ply")}, 1, "or it is cut before its beta orbitals"},
        {"water.mno", readFile(water), {"--mo", "homo", "--max-points", "1000", "--scale", "4", "-o", path("o.ply"), "--parameters", parameters},
         1, "No atom lies apart from the others"},
        {"o.mno", readFile(water), {"--mo", "homo", "-o", path("no/such/o.ply"), "--parameters", parameters}, 1,
         "Orbiscribe error: Cannot open output file.\n  " + path("no/such/o.ply") + ": the folder " + path("no/such") +
             " does not exist.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(path(c.name), std::ios::binary) << c.contents;
        std::vector<std::string> arguments{path(c.name), "-q"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        const Transcript t = run(arguments);
        EXPECT_EQ(t.exitCode, c.exitCode) << t.err;
        if (c.message.empty())
            EXPECT_EQ(t.err, "");
        else
            EXPECT_NE(t.err.find(c.message), std::string::npos) << t.err;
        EXPECT_EQ(t.err.find("lies farthest"), std::string::npos) << t.err;
        EXPECT_EQ(t.err.find("Input file error"), std::string::npos) << t.err;
        for (const char* output : {"o.ply", "o.cube", "o.glb"}) {
            if (c.exitCode == 0 && fs::exists(path(output)))
                EXPECT_LT(fs::file_size(path(output)), 50u << 20) << output;
            fs::remove(path(output));
        }
        fs::remove(path(c.name));
        EXPECT_EQ(names(), std::vector<std::string>{});
    }
}

// Outputs are finished under a unique hidden name (never one another run
// may be writing), written through a link into its target, and never put
// in place of a device; a sheet its folder refuses is found before any
// picture is made.
TEST_F(HostileRunTest, OutputsNeverMixNorReplaceLinksOrDevices)
{
    fakePovRay("printf 'not a png' > picture.png\n");
    std::ofstream(path(".s.pov.part")) << "another run's scene";
    std::ofstream(path("target.pov")) << "old";
    std::ofstream(path("target.png")) << "old";
    fs::create_symlink(path("target.pov"), path("link.pov"));
    fs::create_symlink(path("target.png"), path("link.png"));
    fs::create_symlink("/dev/null", path("null.pov"));
    fs::create_symlink("/dev/null", path("null.png"));
    const std::vector<std::string> before = names();
    struct Case {
        std::vector<std::string> arguments;
        int exitCode;
        std::string message; // a part of standard error; empty: none
    };
    const Case cases[] = {
        {{"--mo", "homo", "--surface", "smooth", "-o", path("s.pov")}, 0, ""},
        {{"--mo", "homo", "--surface", "smooth", "-o", path("link.pov")}, 0, ""},
        {{"--mo", "homo", "-o", path("link.png")}, 0, ""},
        {{"--mo", "homo", "--surface", "smooth", "-o", path("null.pov")}, 1, "not a regular file"},
        {{"--mo", "homo", "-o", path("null.png")}, 1, "not a regular file"},
        {{"--mo", "homo-1..homo", "-o", path("p-{mo}.png"), "--sheet", path("missing/sheet.png")}, 1,
         "Cannot write the sheet " + path("missing/sheet.png") + ": the folder " + path("missing") + " does not exist."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.back());
        std::vector<std::string> arguments{formaldehyde, "-q", "--size", "40x30"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        const Transcript t = run(arguments);
        EXPECT_EQ(t.exitCode, c.exitCode) << t.err;
        if (!c.message.empty())
            EXPECT_NE(t.err.find(c.message), std::string::npos) << t.err;
    }
    std::vector<std::string> expected = before;
    expected.push_back("s.pov");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names(), expected);
    EXPECT_EQ(readFile(path(".s.pov.part")), "another run's scene");
    for (const char* link : {"link.pov", "link.png", "null.pov", "null.png"})
        EXPECT_TRUE(fs::is_symlink(path(link))) << link;
    EXPECT_EQ(readFile(path("target.pov")), readFile(path("s.pov")));
    EXPECT_EQ(readFile(path("target.png")), "not a png");
}

// Two runs onto one output at once: the output is one run's whole file,
// never a mix of both.
TEST_F(HostileRunTest, TwoRunsOntoOneOutputLeaveOneWholeFile)
{
    const std::vector<std::string> common{"-q", "--surface", "smooth", "--parameters", parameters, "--scale", "10"};
    std::vector<std::string> solo;
    for (const char* mo : {"homo", "lumo"}) {
        std::vector<std::string> arguments{formaldehyde, "--mo", mo, "-o", path("solo.pov")};
        arguments.insert(arguments.end(), common.begin(), common.end());
        ASSERT_EQ(run(arguments).exitCode, 0);
        solo.push_back(readFile(path("solo.pov")));
    }
    fs::remove(path("solo.pov"));
    for (int attempt = 0; attempt < 4; ++attempt) {
        std::vector<pid_t> children;
        for (const char* mo : {"homo", "lumo"}) {
            std::vector<std::string> arguments{formaldehyde, "--mo", mo, "-o", path("both.pov")};
            arguments.insert(arguments.end(), common.begin(), common.end());
            children.push_back(start(arguments));
        }
        for (const pid_t child : children) {
            const int status = statusOf(child);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }
        const std::string both = readFile(path("both.pov"));
        EXPECT_TRUE(both == solo[0] || both == solo[1]) << attempt;
        EXPECT_EQ(names(), std::vector<std::string>{"both.pov"});
    }
}

// A stop while the input is read (here a FIFO no one writes to) ends the
// run as the signal says, with nothing written.
TEST_F(HostileRunTest, AStopWhileReadingEndsTheRun)
{
    ASSERT_EQ(::mkfifo(path("input.molden").c_str(), 0600), 0);
    for (const int signalNumber : {SIGTERM, SIGINT}) {
        const pid_t child = start({path("input.molden"), "-q", "-o", path("o.ply")});
        ASSERT_GT(child, 0);
        std::this_thread::sleep_for(300ms);
        ::kill(child, signalNumber);
        const int status = statusOf(child);
        EXPECT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 128 + signalNumber);
        EXPECT_EQ(names(), std::vector<std::string>{"input.molden"});
    }
}

// Messages that say what is wrong and where.
TEST_F(HostileRunTest, MessagesNameTheFileAndWhatIsMissing)
{
    // The first 120 lines of a run with VECTORS ALLVEC: cut before its eigenvectors.
    std::istringstream whole(readFile(dataDir + "/mopac22/water-allvec.out"));
    std::string cut;
    std::string line;
    for (int n = 0; n < 120 && std::getline(whole, line); ++n)
        cut += line + "\n";
    std::ofstream(path("cut.out")) << cut;
    std::ofstream(path("nolevels.mno")) << "no count here\n";
    std::ofstream(path("badlevels.mno")) << " NO. OF FILLED LEVELS = many\n";
    fakePovRay("exit 0\n");
    struct Case {
        std::vector<std::string> arguments;
        std::string message;
    };
    const Case cases[] = {
        {{path("cut.out"), "--mo", "1", "-o", path("a.pov")},
         path("cut.out") + ", line 120: the file ends here, before the eigenvectors its keyword VECTORS asked for; "
                           "it is cut or incomplete (a run still going, a full disk, a partial copy)."},
        {{path("nolevels.mno"), "--mo", "homo", "-o", path("a.pov")},
         "Cannot find HOMO/LUMO: " + path("nolevels.mno") +
             " has no count of filled levels (a line with the word LEVELS, as in 'NO. OF FILLED LEVELS = 6')."},
        {{path("badlevels.mno"), "--mo", "lumo", "-o", path("a.pov")},
         "Cannot find HOMO/LUMO: in " + path("badlevels.mno") +
             " the word LEVELS is followed by '= many', not by '= N' with N the number of filled levels."},
        {{path("missing.mno"), "--mo", "homo", "-o", path("a.pov")},
         "Cannot find HOMO/LUMO: cannot open " + path("missing.mno") + ": No such file or directory."},
        {{formaldehyde, "--mo", "homo", "-o", path("a.png")},
         "POV-Ray ended without an error but wrote no picture; nothing was written."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        std::vector<std::string> arguments = c.arguments;
        arguments.push_back("-q");
        const Transcript t = run(arguments);
        EXPECT_EQ(t.exitCode, 1);
        EXPECT_EQ(t.err, "Orbiscribe error: " + c.message + "\n");
        EXPECT_FALSE(fs::exists(path("a.pov")));
        EXPECT_FALSE(fs::exists(path("a.png")));
    }
}

} // namespace
} // namespace orbiscribe
