#include "inputs/InputFile.h"

#include <fstream>
#include <iterator>

namespace orbiscribe {

InputFileText readInputFile(const std::string& path, std::uint64_t maxBytes)
{
    InputFileText result;
    std::ifstream in(path, std::ios::binary);
    if (!in.is_open()) {
        result.error = "Cannot open " + path + ".";
        return result;
    }
    char buffer[65536];
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        result.text.append(buffer, static_cast<std::size_t>(in.gcount()));
        if (result.text.size() > maxBytes) {
            result.text.clear();
            result.error = path + " is larger than the input limit.";
            return result;
        }
    }
    return result;
}

} // namespace orbiscribe
