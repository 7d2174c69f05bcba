#pragma once

// What the command-line tests share: running the command line in the test's
// process, and a fresh folder for each test.

#include "cli/CommandLine.h"
#include "inputs/ParameterFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace orbiscribe::cli_testing {

namespace fs = std::filesystem;

inline const std::string dataDir = ORBISCRIBE_TEST_DATA;

struct Transcript {
    int exitCode;
    std::string out;
    std::string err;
};

// One run of orbiscribe-cli with these arguments, no terminal.
inline Transcript run(const std::vector<std::string>& arguments)
{
    std::vector<std::string> words{"orbiscribe-cli"};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<const char*> argv;
    for (const std::string& word : words)
        argv.push_back(word.c_str());
    std::ostringstream out;
    std::ostringstream err;
    const int code = runCommandLine(static_cast<int>(argv.size()), argv.data(), out, err, false);
    return {code, out.str(), err.str()};
}

inline std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A usage error as the command line prints it.
inline std::string usage(const std::string& message)
{
    return "orbiscribe-cli: " + message + "\nRun with --help for more information.\n";
}

// Each test in a fresh folder of its own (named after the test, removed
// afterwards), with the warning about the built-in parameters not yet shown.
class CliTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetDefaultParametersWarning();
        const ::testing::TestInfo& test = *::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(test.test_suite_name()) + "-" + test.name();
        std::replace(name.begin(), name.end(), '/', '_'); // parameterised tests: "Cases/Suite-Name/0"
        dir = fs::temp_directory_path() / ("orbiscribe-cli-" + std::to_string(::getpid()) + "-" + name);
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    std::string path(const std::string& name) const { return (dir / name).string(); }
    std::string write(const std::string& name, const std::string& contents) const
    {
        std::ofstream(path(name), std::ios::binary) << contents;
        return path(name);
    }
    // The names in the folder, sorted.
    std::vector<std::string> names() const
    {
        std::vector<std::string> found;
        for (const auto& entry : fs::directory_iterator(dir))
            found.push_back(entry.path().filename().string());
        std::sort(found.begin(), found.end());
        return found;
    }

    fs::path dir;
    const std::string water = dataDir + "/water.mno";
    const std::string parameters = dataDir + "/pm3r.txt";
};

} // namespace orbiscribe::cli_testing
