// The parameter file, read from disk as the job reads it: on failure the
// built-in table must stand whole.
#include "FuzzSupport.h"
#include "inputs/ParameterFile.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string& path = orbiscribe::fuzz::writeInputFile(data, size);
    orbiscribe::fuzz::SilentSink sink;
    const orbiscribe::BasisParameters table = orbiscribe::readParameters(path, sink);
    if (table.elementCount < 0 || table.elementCount > orbiscribe::maxElements)
        std::abort();
    for (int entry = 0; entry < table.elementCount; ++entry)
        if (table.findElement(table.elementSymbol[static_cast<std::size_t>(entry)].data()) > entry)
            std::abort();
    return 0;
}
