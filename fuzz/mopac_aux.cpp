// The MOPAC 2016+ .aux reader on any text.
#include "inputs/MopacAuxReader.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    (void)orbiscribe::readMopacAux(text, "fuzz.aux");
    return 0;
}
