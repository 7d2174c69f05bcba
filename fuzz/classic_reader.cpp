// The classic MOPAC reader on any text, for any orbital number from the
// first byte, with the built-in element table.
#include "FuzzSupport.h"
#include "inputs/ClassicMopacReader.h"
#include "molecule/Molecule.h"

#include <memory>
#include <sstream>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    orbiscribe::fuzz::SilentSink sink;
    const auto molecule = std::make_unique<orbiscribe::Molecule>(orbiscribe::BasisParameters::builtInPm3());
    const auto moNumber = static_cast<std::int16_t>(static_cast<std::int8_t>(data[0]));
    std::istringstream in(std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
    if (readClassicMopacOutput(*molecule, in, moNumber))
        molecule->setScale(2.0f);
    return 0;
}
