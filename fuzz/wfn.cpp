// The AIM wavefunction (.wfn) reader on any text, and the model of each orbital it accepts:
// built, scaled, bounded over a box and evaluated.
#include "GaussianReaderFuzz.h"
#include "inputs/WfnReader.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace orbiscribe;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    exerciseGaussianModels(readWfn(text, "fuzz.wfn"), "fuzz.wfn");
    return 0;
}
