#pragma once

// Shared by the libFuzzer harnesses: the input as a file, for the code that
// reads files by path (the real way in), and a sink that drops warnings.

#include "molecule/WarningSink.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include <unistd.h>

namespace orbiscribe::fuzz {

class SilentSink : public WarningSink {
public:
    void showWarning(const std::string&) override {}
};

// One file per process, rewritten for every input.
inline const std::string& writeInputFile(const std::uint8_t* data, std::size_t size)
{
    static const std::string path = [] {
        const char* folder = std::getenv("TMPDIR");
        return std::string(folder && *folder ? folder : "/tmp") + "/orbiscribe-fuzz-" + std::to_string(::getpid());
    }();
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file) {
        if (size > 0)
            std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
    return path;
}

} // namespace orbiscribe::fuzz
