// The MOPAC 2016+ .out reader on any text.
#include "inputs/MopacOutReader.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    (void)orbiscribe::readMopacOut(text, "fuzz.out");
    return 0;
}
