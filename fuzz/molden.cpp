// The Molden reader on any text, and the model of each orbital it accepts: built,
// scaled, bounded over a box and evaluated.
#include "inputs/GaussianOrbitalModel.h"
#include "inputs/MoldenReader.h"
#include "orbital/OrbitalBound.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace orbiscribe;
    // The input need not end in a zero byte, so its length goes along with the pointer.
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto read = readMolden(text, "fuzz.molden");
    // A null pointer here means the reader returned its message instead, a normal outcome for
    // arbitrary text.
    const GaussianOrbitals* orbitals = std::get_if<GaussianOrbitals>(&read);
    if (!orbitals)
        return 0;
    for (const Spin spin : {Spin::Alpha, Spin::Beta}) {
        const int last = orbitals->lastOrbital(spin);
        // With last = 1 this tries 1, 2, 1, 2, and with last = 0 it tries 1, 2, 0, 1, so numbers
        // outside the file's range reach the builder too.
        for (const int mo : {1, 2, last, last + 1}) {
            auto built = buildGaussianModel(*orbitals, "fuzz.molden", mo, spin);
            auto* model = std::get_if<OrbitalModel>(&built);
            // One refused number must not keep the others from being tried.
            if (!model)
                continue;
            model->setScale(4.0f);
            model->setCutoff(3.5f);
            (void)model->valueAt(0.5f, -1.0f, 2.0f);
            const double low[3] = {-8.0, -8.0, -8.0};
            const double high[3] = {8.0, 8.0, 8.0};
            std::vector<std::int32_t> atoms;
            (void)orbitalBoxBound(*model, low, high, atoms);
        }
    }
    return 0;
}
