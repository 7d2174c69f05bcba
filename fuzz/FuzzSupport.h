#pragma once

// Shared by the libFuzzer harnesses: the input as a file, for the code that
// reads files by path (the real way in), and a sink that drops warnings.

#include "molecule/WarningSink.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

namespace orbiscribe::fuzz {

class SilentSink : public WarningSink {
public:
    void showWarning(const std::string&) override {}
};

// A file name of this process's own in the temporary folder, with `ending`.
inline std::string scratchPath(const std::string& ending)
{
    const char* folder = std::getenv("TMPDIR");
    return std::string(folder && *folder ? folder : "/tmp") + "/orbiscribe-fuzz-" + std::to_string(::getpid()) +
           ending;
}

// One file per process, rewritten for every input.
inline const std::string& writeInputFile(const std::uint8_t* data, std::size_t size)
{
    static const std::string path = scratchPath("");
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file) {
        if (size > 0)
            std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
    return path;
}

} // namespace orbiscribe::fuzz
