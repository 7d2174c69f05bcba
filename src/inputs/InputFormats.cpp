#include "inputs/InputFormat.h"

// The registered input formats, one line each, in the order the help and the
// window list them. A format is a function in formats/ that fills its
// InputFormat.
#define ORBISCRIBE_INPUT_FORMATS(FORMAT) \
    FORMAT(classicMopac)                 \
    FORMAT(mopacOut)                     \
    FORMAT(mopacAux)                     \
    FORMAT(molden)                       \
    FORMAT(formattedCheckpoint)          \
    FORMAT(cubeFile)                     \
    FORMAT(molekel)                      \
    FORMAT(aimWavefunction)              \
    FORMAT(aimExtendedWavefunction)

namespace orbiscribe {

#define ORBISCRIBE_DECLARE_FORMAT(name) InputFormat name##Format();
ORBISCRIBE_INPUT_FORMATS(ORBISCRIBE_DECLARE_FORMAT)
#undef ORBISCRIBE_DECLARE_FORMAT

const std::vector<InputFormat>& inputFormats()
{
#define ORBISCRIBE_LIST_FORMAT(name) name##Format(),
    static const std::vector<InputFormat> formats{ORBISCRIBE_INPUT_FORMATS(ORBISCRIBE_LIST_FORMAT)};
#undef ORBISCRIBE_LIST_FORMAT
    return formats;
}

const InputFormat* inputFormatFor(InputLayout layout)
{
    for (const InputFormat& format : inputFormats())
        if (format.layout == layout)
            return &format;
    return nullptr;
}

} // namespace orbiscribe
