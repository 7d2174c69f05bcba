// The ORCA's Molekel (.mkl) reader on any text, and the model of each orbital it accepts:
// built, scaled, bounded over a box and evaluated.
#include "GaussianReaderFuzz.h"
#include "inputs/MklReader.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace orbiscribe;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    exerciseGaussianModels(readMkl(text, "fuzz.mkl"), "fuzz.mkl");
    return 0;
}
