/*
 * Describes ".mno" input by its Classic layout alone, assigning no reader function and leaving the
 * spin-set flag untouched.
 */
#include "inputs/InputFormat.h"

namespace orbiscribe {

InputFormat classicMopacFormat()
{
    InputFormat format;
    format.name = "mopac-classic";
    format.endings = {".mno"};
    format.description = "MOPAC output in the classic layout";
    format.windowFilter = "MOPAC output";
    format.layout = InputLayout::Classic;
    return format;
}

} // namespace orbiscribe
