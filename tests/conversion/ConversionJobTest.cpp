#include "conversion/ConversionJob.h"

#include "inputs/ParameterFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include <unistd.h>

namespace orbiscribe {
namespace {

namespace fs = std::filesystem;

// The build must define the macro as a string. RecordingHost's default paths are built from this
// constant, so it has to be initialised before a host is constructed; fixtures are built only once
// the tests run.
const std::string dataDir = ORBISCRIBE_TEST_DATA;

// Records every call the job makes on the window.
class RecordingHost : public ConversionHost {
public:
    // What the file dialog answers; an empty name stands for no choice. The tests look for the
    // written scene under settings.outputFileName instead, so the two can be set apart.
    std::string output;
    std::string input = dataDir + "/formaldehyde.mno";
    std::string parameters = dataDir + "/pm3r.txt";
    // Percentage from which setProgress throws; empty means it doesn't throw.
    std::optional<int> throwAtProgress;
    bool outOfMemory = false; // throw std::bad_alloc there
    // A negative value switches stopping off.
    int stopAfterLayers = -1; // ask to stop once this many layers are done

    std::vector<std::string> errors;
    std::vector<std::string> warnings;
    // The order tells how a run ended: {false, true} is Calculate disabled at the start and
    // enabled again, a lone false is a window left disabled.
    std::vector<bool> calculateStates;
    std::vector<int> progress;

    void setCalculateEnabled(bool enabled) override { calculateStates.push_back(enabled); }
    std::string outputDialogFileName() override { return output; }
    std::string inputFileName() override { return input; }
    std::string parametersFileName() override { return parameters; }
    void showError(const std::string& message) override { errors.push_back(message); }
    void showWarning(const std::string& message) override { warnings.push_back(message); }
    void setProgress(int percent) override
    {
        // Compares with >= because the layers need not land on the exact percentage. The throw
        // comes before the push, so the report that triggers it is not recorded.
        if (throwAtProgress && percent >= *throwAtProgress) {
            if (outOfMemory)
                throw std::bad_alloc();
            // The type decides what the job does, not the text: this one passes through
            // runConversion, while std::bad_alloc becomes a reported error.
            throw std::runtime_error("out of memory");
        }
        progress.push_back(percent);
    }
    // Counts recorded reports as layers, so entries left from an earlier run count too. With 2,
    // the reports of two layers make the size 2 and the next query answers true. The sign is
    // tested first, which keeps -1 from matching an empty list.
    bool stopRequested() override { return stopAfterLayers >= 0 && static_cast<int>(progress.size()) >= stopAfterLayers; }
    bool throughTemporaryFile = false; // as the command line writes
    bool writesThroughTemporaryFile() override { return throughTemporaryFile; }
};

std::string readFile(const fs::path& path)
{
    // Binary mode keeps the \r\n line ends that the tests compare. A file that cannot be opened
    // reads as empty text.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class ConversionJobTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The default-parameters warning is given once, so a test that counts it must not depend
        // on which tests ran before it in the same process.
        resetDefaultParametersWarning();
        // The process id keeps parallel test processes apart, the test name keeps the tests of one
        // process apart.
        dir = fs::temp_directory_path() / ("orbiscribe-job-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
        // Needs dir, so it comes after the folder is made.
        choose(outputFormatNamed("pov"), (dir / "scene.pov").string());
        settings.moNumber = 6;
        // Set to true, as choose() does for the output, so that a test can see the job clear the
        // flag at fault.
        settings.inputChosen = true;
    }
    void TearDown() override { fs::remove_all(dir); }

    // Keeps the settings and the dialog's answer in agreement. A test that wants them to differ
    // sets the fields itself.
    void choose(const OutputFormat* kind, const std::string& path)
    {
        settings.outputFormat = kind;
        settings.outputFileName = path;
        settings.outputChosen = true;
        host.output = path;
    }

    fs::path dir;
    ConversionSettings settings;
    // GoogleTest builds a new fixture for each test, so the recordings start empty.
    RecordingHost host;
};

TEST_F(ConversionJobTest, CompletedPovRayConversionLeavesTheWindowReady)
{
    runConversion(settings, host);

    EXPECT_TRUE(host.errors.empty());
    EXPECT_TRUE(settings.inputChosen);
    EXPECT_TRUE(settings.outputChosen);
    EXPECT_EQ(host.calculateStates, (std::vector<bool>{false, true}));
    // Stops the test here if there are too few reports, since size() - 2 below would wrap round on
    // a shorter list.
    ASSERT_GE(host.progress.size(), 3u);
    EXPECT_EQ(host.progress.front(), 0);              // the first layer
    EXPECT_EQ(host.progress[host.progress.size() - 2], 100);
    EXPECT_EQ(host.progress.back(), 0);
    // The closing reset to 0 is left out, as it would break the order: 0, 50, 100, 0 is sorted
    // only up to the 100.
    EXPECT_TRUE(std::is_sorted(host.progress.begin(), host.progress.end() - 1));

    const std::string scene = readFile(settings.outputFileName);
    // rfind with position 0 can match only at the very start, so this tests a prefix.
    EXPECT_EQ(scene.rfind("//File created by Orbiscribe Version 1.4\r\n", 0), 0u);
    EXPECT_NE(scene.find("smooth_triangle{ <"), std::string::npos);
    EXPECT_TRUE(scene.ends_with("object { mo translate <0,0,40> }\r\n"));
}

TEST_F(ConversionJobTest, CompletedLscriptConversionEndsTheScript)
{
    choose(outputFormatNamed("ls"), (dir / "scene.ls").string());
    runConversion(settings, host);

    EXPECT_TRUE(host.errors.empty());
    EXPECT_EQ(host.calculateStates, (std::vector<bool>{false, true}));
    const std::string script = readFile(settings.outputFileName);
    EXPECT_EQ(script.rfind("@script modeler\r\n@version 2.6.1\r\n\r\n", 0), 0u);
    EXPECT_NE(script.find("addpolygon(poly);\r\n"), std::string::npos);
    EXPECT_TRUE(script.ends_with("\r\n}\r\n"));
}

TEST_F(ConversionJobTest, ExistingOutputIsOverwrittenAndARepeatGivesTheSameScene)
{
    { std::ofstream(settings.outputFileName) << std::string(1 << 20, 'x'); }
    runConversion(settings, host);
    // The old file held 1 << 20 = 1048576 bytes of x. If the scene is shorter, opening without
    // truncation would leave a tail of them. The check below looks for 64 in a row because a
    // single x may belong to the scene.
    const std::string first = readFile(settings.outputFileName);
    runConversion(settings, host);
    EXPECT_EQ(first.find(std::string(64, 'x')), std::string::npos);
    EXPECT_EQ(readFile(settings.outputFileName), first);
}

// Each failure: its message, the flag it clears, Calculate left disabled,
// the progress bar untouched and the output file not created.
TEST_F(ConversionJobTest, FailuresReportTheirMessageAndClearTheFlagAtFault)
{
    // outputDialog is what the host answers and outputPath is what the settings name. They differ
    // in the cases where the dialog gave a usable name but the file cannot be opened.
    struct Case {
        const char* name;
        std::string outputDialog;
        std::string input;
        std::string outputPath;
        const char* message;
        bool inputChosenAfter;
        bool outputChosenAfter;
    };
    const std::string scene = (dir / "scene.pov").string();
    // An existing, readable file that is no MOPAC output, so the failure comes from the reader and
    // not from opening.
    const std::string notMopac = dataDir + "/pm3r.txt";
    // "neither name" expects the output's message, which fixes the order: the output name is
    // checked before the input name.
    const Case cases[] = {
        {"no output name", "", dataDir + "/water.mno", scene, "No output file selected.", true, false},
        {"neither name", "", "", scene, "No output file selected.", true, false},
        {"no input name", scene, "", scene, "No input file selected.", false, true},
        {"reader fails", scene, notMopac, scene, "Input file error.", false, true},
        {"missing input", scene, (dir / "missing.mno").string(), scene, "Input file error.", false, true},
        {"missing folder", scene, dataDir + "/water.mno", (dir / "no-such-folder" / "scene.pov").string(),
         "Cannot open output file.", true, false},
        {"output is a folder", scene, dataDir + "/water.mno", dir.string(), "Cannot open output file.", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The settings are shared by all cases and the case before has cleared one flag, so both
        // are set again. The host is new for each case and holds that case's calls only.
        settings.inputChosen = settings.outputChosen = true;
        settings.outputFileName = c.outputPath;
        settings.moNumber = 1;
        RecordingHost caseHost;
        caseHost.output = c.outputDialog;
        caseHost.input = c.input;

        runConversion(settings, caseHost);

        EXPECT_EQ(caseHost.errors, std::vector<std::string>{c.message});
        EXPECT_EQ(settings.inputChosen, c.inputChosenAfter);
        EXPECT_EQ(settings.outputChosen, c.outputChosenAfter);
        EXPECT_EQ(caseHost.calculateStates, std::vector<bool>{false});
        EXPECT_TRUE(caseHost.progress.empty());
        EXPECT_FALSE(fs::exists(scene));
    }
}

TEST_F(ConversionJobTest, ReaderFailureLeavesAnExistingOutputUntouched)
{
    { std::ofstream(settings.outputFileName) << "previous scene"; }
    // The input must be read before the output is opened; the other order would already have
    // truncated the previous scene.
    host.input = dataDir + "/pm3r.txt";
    runConversion(settings, host);
    EXPECT_EQ(host.errors, std::vector<std::string>{"Input file error."});
    EXPECT_EQ(readFile(settings.outputFileName), "previous scene");
}

TEST_F(ConversionJobTest, MissingParameterFileWarnsOnceAndTheJobGoesOn)
{
    host.parameters = (dir / "missing.txt").string();
    runConversion(settings, host);
    runConversion(settings, host);
    EXPECT_EQ(host.warnings, std::vector<std::string>{"Using default PM3 parameters."});
    EXPECT_TRUE(host.errors.empty());
    // Both runs complete, so a missing parameter file is no error; only the second warning is
    // dropped.
    EXPECT_EQ(host.calculateStates, (std::vector<bool>{false, true, false, true}));
}

// A scene that could not be written whole is reported, not taken for done.
TEST_F(ConversionJobTest, WriteFailureIsReported)
{
    // On Linux this device opens normally but fails writes as if the disk were full, which gets
    // the job past "Cannot open output file." to the write error.
    if (!fs::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full here";
    choose(outputFormatNamed("pov"), "/dev/full");
    runConversion(settings, host);

    EXPECT_EQ(host.errors, std::vector<std::string>{"Cannot write output file."});
    EXPECT_FALSE(settings.outputChosen);
    EXPECT_TRUE(settings.inputChosen);
    EXPECT_EQ(host.calculateStates, std::vector<bool>{false});
    ASSERT_FALSE(host.progress.empty());
    // The bar had moved before the failure was noticed, and it is set back to 0 even though
    // Calculate stays disabled.
    EXPECT_EQ(host.progress.back(), 0);
}

// An exception passes through; the file is closed with what had been written.
TEST_F(ConversionJobTest, StopAfterALayerEndsTheWalkThereAndLeavesTheWindowReady)
{
    host.stopAfterLayers = 2;
    EXPECT_EQ(runConversion(settings, host), ConversionOutcome::Stopped);
    // Two layers reported, then the closing reset; never the final 100.
    EXPECT_EQ(host.progress.size(), 3u);
    EXPECT_EQ(host.progress.back(), 0);
    EXPECT_TRUE(host.errors.empty());
    EXPECT_EQ(host.calculateStates, (std::vector<bool>{false, true}));
    const std::string scene = readFile(settings.outputFileName);
    // "camera" marks a finished scene: it is absent after a stop and present after the complete
    // run below.
    EXPECT_EQ(scene.find("camera"), std::string::npos);

    host.stopAfterLayers = -1;
    host.progress.clear();
    EXPECT_EQ(runConversion(settings, host), ConversionOutcome::Done);
    EXPECT_NE(readFile(settings.outputFileName).find("camera"), std::string::npos);
}

TEST_F(ConversionJobTest, ExceptionPassesThroughAndLeavesTheFileClosed)
{
    // The walk is cut off part way, at the first report of 50 or more.
    host.throwAtProgress = 50;
    EXPECT_THROW(runConversion(settings, host), std::runtime_error);

    EXPECT_TRUE(settings.inputChosen);
    EXPECT_TRUE(settings.outputChosen);
    // No closing true: an exception that passes through skips the step that enables Calculate
    // again, and both flags stay set.
    EXPECT_EQ(host.calculateStates, std::vector<bool>{false});
    ASSERT_FALSE(host.progress.empty());
    EXPECT_LT(host.progress.back(), 50);
    const std::string partial = readFile(settings.outputFileName);
    // Finding the header on disk shows that the buffered text was flushed when the file was closed
    // during unwinding.
    EXPECT_EQ(partial.rfind("//File created by Orbiscribe Version 1.4\r\n", 0), 0u);
    EXPECT_EQ(partial.find("camera"), std::string::npos);
}

TEST_F(ConversionJobTest, MemoryRunningOutIsAnErrorAndLeavesTheEarlierScene)
{
    host.throughTemporaryFile = true;
    { std::ofstream(settings.outputFileName) << "earlier scene"; }
    host.throwAtProgress = 50;
    host.outOfMemory = true;
    EXPECT_EQ(runConversion(settings, host), ConversionOutcome::Failed);
    // Orbital 6 comes from SetUp and scale 4 from the settings' default, which this test leaves
    // alone.
    EXPECT_EQ(host.errors,
              std::vector<std::string>{"There is not enough memory to draw orbital 6 of " + host.input + " at scale 4."});
    // Unlike the exception that passes through, this failure ends with Calculate enabled and the
    // bar reset, so the user can try a smaller job.
    EXPECT_EQ(host.calculateStates, (std::vector<bool>{false, true}));
    EXPECT_EQ(host.progress.back(), 0);
    EXPECT_EQ(readFile(settings.outputFileName), "earlier scene");
}

// Every name in the folder, sorted.
std::vector<std::string> namesIn(const fs::path& dir)
{
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(dir))
        found.push_back(entry.path().filename().string());
    // directory_iterator gives no fixed order, so the names are sorted before they are compared
    // with a list.
    std::sort(found.begin(), found.end());
    return found;
}

TEST_F(ConversionJobTest, AnInputThatIsNotAFileIsNamed)
{
    host.input = dir.string();
    EXPECT_EQ(runConversion(settings, host), ConversionOutcome::Failed);
    EXPECT_EQ(host.errors, std::vector<std::string>{dir.string() + " is a directory, not a file."});
    EXPECT_FALSE(settings.inputChosen);
    // The folder was empty before the run, so this shows that neither an output nor a temporary
    // file was created.
    EXPECT_TRUE(namesIn(dir).empty());
}

// Whichever way the output is written, the input and the parameters survive.
TEST_F(ConversionJobTest, AnOutputNamingAnInputIsRefusedBeforeAnythingIsOpened)
{
    // The copies carry output endings, so each can be named as the output of a matching format.
    const std::string input = (dir / "formaldehyde.pov").string();
    const std::string parameters = (dir / "pm3r.ls").string();
    fs::copy_file(dataDir + "/formaldehyde.mno", input);
    fs::copy_file(dataDir + "/pm3r.txt", parameters);
    host.input = input;
    host.parameters = parameters;
    for (const bool throughTemporaryFile : {false, true}) {
        host.throughTemporaryFile = throughTemporaryFile;
        // Both tuples must deduce to the same type to share one initializer list. The second
        // output is spelled with an extra "." and differs as text from the parameter file's name,
        // so the job has to recognise the same file, not the same string.
        for (const auto& [kind, output, message] :
             {std::tuple{outputFormatNamed("pov"), input, "The output file " + input + " is the input file " + input +
                                                       "; writing it would destroy the input. Choose another output file."},
              std::tuple{outputFormatNamed("ls"), (dir / "." / "pm3r.ls").string(),
                         "The output file " + (dir / "." / "pm3r.ls").string() + " is the parameter file " +
                             parameters + "; writing it would destroy the parameters. Choose another output file."}}) {
            // Sets outputChosen to true again, without which the check for false would pass on
            // what the round before left.
            choose(kind, output);
            host.errors.clear();
            EXPECT_EQ(runConversion(settings, host), ConversionOutcome::Failed);
            EXPECT_EQ(host.errors, std::vector<std::string>{message});
            EXPECT_FALSE(settings.outputChosen);
        }
    }
    EXPECT_EQ(readFile(input), readFile(dataDir + "/formaldehyde.mno"));
    EXPECT_EQ(readFile(parameters), readFile(dataDir + "/pm3r.txt"));
    // No third name: the refusal leaves no temporary file behind either.
    EXPECT_EQ(namesIn(dir), (std::vector<std::string>{"formaldehyde.pov", "pm3r.ls"}));
}

// The settings, not the files, are at fault: the window is ready to try again.
TEST_F(ConversionJobTest, ALatticeOverTheLimitIsRefusedAndTheWindowStaysReady)
{
    settings.maxLatticePoints = 1000;
    EXPECT_EQ(runConversion(settings, host), ConversionOutcome::Failed);
    ASSERT_EQ(host.errors.size(), 1u);
    // Only the wording around the number of points is checked, not the number itself.
    EXPECT_EQ(host.errors[0].rfind("The lattice would have ", 0), 0u) << host.errors[0];
    // Formaldehyde is compact: the limit, not an atom, is at fault.
    EXPECT_NE(host.errors[0].find(" points at scale 4, more than the limit of 1000. No atom lies apart from the others"),
              std::string::npos)
        << host.errors[0];
    // The refusal comes before the first layer, so there is no progress and no file, yet Calculate
    // is enabled again and both flags are kept.
    EXPECT_EQ(host.calculateStates, (std::vector<bool>{false, true}));
    EXPECT_TRUE(settings.inputChosen);
    EXPECT_TRUE(settings.outputChosen);
    EXPECT_TRUE(host.progress.empty());
    EXPECT_TRUE(namesIn(dir).empty());
}

TEST_F(ConversionJobTest, ThroughATemporaryFileAnUnfinishedSceneLeavesTheEarlierOne)
{
    host.throughTemporaryFile = true;
    { std::ofstream(settings.outputFileName) << "earlier scene"; }

    host.stopAfterLayers = 2;
    EXPECT_EQ(runConversion(settings, host), ConversionOutcome::Stopped);
    EXPECT_EQ(host.calculateStates, (std::vector<bool>{false, true}));
    EXPECT_EQ(readFile(settings.outputFileName), "earlier scene");
    // A single name means that the temporary file was removed after the stop; the same is checked
    // after the exception below.
    EXPECT_EQ(namesIn(dir), std::vector<std::string>{"scene.pov"});

    host.stopAfterLayers = -1;
    // Compared with the percentage, not with the number of reports, so the entries left from the
    // stopped run do no harm.
    host.throwAtProgress = 50;
    EXPECT_THROW(runConversion(settings, host), std::runtime_error);
    EXPECT_EQ(readFile(settings.outputFileName), "earlier scene");
    EXPECT_EQ(namesIn(dir), std::vector<std::string>{"scene.pov"});

    // Complete, it replaces the earlier scene with the very bytes written in place.
    host.throwAtProgress.reset();
    EXPECT_EQ(runConversion(settings, host), ConversionOutcome::Done);
    const std::string throughTemporary = readFile(settings.outputFileName);
    // The second run writes in place over the same name, so the two ways of writing can be
    // compared byte for byte.
    host.throughTemporaryFile = false;
    EXPECT_EQ(runConversion(settings, host), ConversionOutcome::Done);
    EXPECT_EQ(readFile(settings.outputFileName), throughTemporary);
    EXPECT_EQ(namesIn(dir), std::vector<std::string>{"scene.pov"});
}

TEST_F(ConversionJobTest, ASceneWithoutTrianglesIsKeptWithAWarning)
{
    settings.threshold = 50.0f; // far above any |psi| of formaldehyde
    EXPECT_EQ(runConversion(settings, host), ConversionOutcome::Done);
    ASSERT_EQ(host.warnings.size(), 1u);
    const std::string& warning = host.warnings[0];
    // Ends at "0." so that the largest value must be below 1 while its digits stay open.
    const std::string start = "The surface has no triangle: |psi| never crosses the threshold 50 on the lattice "
                              "(the largest |psi| there is 0.";
    const std::string end = "). POV-Ray will refuse the scene's empty mesh.";
    EXPECT_EQ(warning.rfind(start, 0), 0u) << warning;
    EXPECT_EQ(warning.substr(warning.size() - end.size()), end);
    // The scene is still written with its empty mesh, and the outcome is Done, not Failed.
    EXPECT_NE(readFile(settings.outputFileName).find("mesh{"), std::string::npos);

    // A surface with triangles says nothing.
    settings.threshold = 0.05f;
    // The host is used again, so the first run's warning must go before the absence of a new one
    // can be checked.
    host.warnings.clear();
    EXPECT_EQ(runConversion(settings, host), ConversionOutcome::Done);
    EXPECT_TRUE(host.warnings.empty());
}

} // namespace
} // namespace orbiscribe
