#pragma once

// Small helpers shared by the molecule tests: files on disk for the readers
// that take a path, and a warning sink that records what it is handed.

#include "molecule/WarningSink.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace orbiscribe::testing {

class RecordingSink : public WarningSink {
public:
    void showWarning(const std::string& message) override { messages.push_back(message); }
    std::vector<std::string> messages;
};

// A file written byte for byte (no line end translation) and removed again.
class TempFile {
public:
    explicit TempFile(const std::string& contents)
    {
        static int counter = 0;
        path_ = (std::filesystem::temp_directory_path() /
                 ("orbiscribe-molecule-" + std::to_string(::getpid()) + "-" + std::to_string(counter++)))
                    .string();
        std::ofstream out(path_, std::ios::binary);
        out << contents;
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    ~TempFile() { std::filesystem::remove(path_); }

    const std::string& path() const { return path_; }

private:
    std::string path_;
};

inline std::string missingPath()
{
    return (std::filesystem::temp_directory_path() /
            ("orbiscribe-molecule-missing-" + std::to_string(::getpid()) + ".txt"))
        .string();
}

inline std::string testDataPath(const std::string& name)
{
    return std::string(ORBISCRIBE_TEST_DATA) + "/" + name;
}

inline std::string readTestData(const std::string& name)
{
    std::ifstream in(testDataPath(name), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace orbiscribe::testing
