#pragma once

// What the Molden, formatted checkpoint and cube harnesses do with a file
// their reader accepts: build the model of the first, second, last and one
// past the last orbital of each spin, scale it, evaluate it and bound it
// over a box.
#include "inputs/GaussianOrbitalModel.h"
#include "orbital/OrbitalBound.h"

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace orbiscribe {

inline void exerciseGaussianModels(const std::variant<GaussianOrbitals, std::string>& read, const std::string& fileName)
{
    const GaussianOrbitals* orbitals = std::get_if<GaussianOrbitals>(&read);
    if (!orbitals)
        return;
    for (const Spin spin : {Spin::Alpha, Spin::Beta}) {
        const int last = orbitals->lastOrbital(spin);
        for (const int mo : {1, 2, last, last + 1}) {
            auto built = buildGaussianModel(*orbitals, fileName, mo, spin);
            auto* model = std::get_if<OrbitalModel>(&built);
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
}

} // namespace orbiscribe
