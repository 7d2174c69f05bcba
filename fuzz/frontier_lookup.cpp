// The HOMO/LUMO lookup of every layout, on the document the job reads once.
#include "FuzzSupport.h"
#include "inputs/InputDocument.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace orbiscribe;
    const InputDocument document = openInputDocument(fuzz::writeInputFile(data, size));
    for (const FrontierOrbital which : {FrontierOrbital::Homo, FrontierOrbital::Lumo})
        for (const Spin spin : {Spin::Alpha, Spin::Beta}) {
            const FrontierLookup lookup = lookUpFrontierOrbital(document, which, spin);
            // Exactly one of a number (from 1) and a message.
            if (lookup.moNumber.has_value() == !lookup.error.empty() || (lookup.moNumber && *lookup.moNumber < 1))
                std::abort();
        }
    return 0;
}
