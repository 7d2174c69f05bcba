/*
 * Writes orbitals and densities as cube files: two title lines, the atom count and origin, three
 * axis lines, the atoms, an orbital line where one applies, then the values with the third index
 * fastest. One route evaluates the model on an axis-aligned lattice, computing and formatting x
 * planes in workers while a single step puts the finished text on the stream in order. The other
 * copies the stored samples of an input cube on its own axes. Both share the padding helpers and
 * writeCubeValue, and both write the header before the first value, since readers take the counts
 * from it.
 */
#include "outputs/CubeWriter.h"

#include "outputs/CubeValueText.h"

#include "orbital/AtomicNumbers.h"
#include "orbital/GaussianLattice.h"
#include "orbital/GaussianShells.h"
#include "orbital/OrbitalModel.h"
#include "orbital/SampledGrid.h"
#include "orbital/SlaterNormalisation.h"
#include "surface/OrbitalField.h"
#include "surface/SlabWalk.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstring>
#include <memory>
#include <vector>

namespace orbiscribe {

namespace {

constexpr int valuesPerLine = 6;
constexpr std::size_t valueWidth = cubeValueWidth;

// "%12.6f" of the C locale.
std::string fixedText(double value)
{
    // 12 is a minimum width, not a limit: 0.188973 has 8 characters and gets 4 spaces in front,
    // while a longer number is kept whole.
    char digits[64];
    const auto end = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, 6).ptr;
    std::string text(digits, end);
    if (text.size() < 12)
        text.insert(0, 12 - text.size(), ' ');
    return text;
}

// "%5d".
std::string countText(long long value)
{
    std::string text = std::to_string(value);
    if (text.size() < 5)
        text.insert(0, 5 - text.size(), ' ');
    return text;
}

// A title must stay on its one line, because a stray line break would shift each header line after
// it. Replacing characters one for one keeps the text's length.
std::string oneLine(std::string text)
{
    for (char& c : text) {
        if (c == '\n' || c == '\r' || c == '\0')
            c = ' ';
    }
    return text;
}

} // namespace

std::string cubeValueText(float value)
{
    // Larger than the 16 characters writeCubeValue asks for. The returned length sets the string's
    // size, as no terminating zero is written.
    char text[32];
    return std::string(text, writeCubeValue(value, text));
}

void writeCube(std::ostream& out, const OrbitalModel& molecule, const GridBounds& bounds, std::int32_t scale,
               const OrbitalDescription& description, const ProgressCallback& progress, std::int32_t threads)
{
    CubeLattice lattice;
    lattice.low[0] = bounds.xLow;
    lattice.low[1] = bounds.yLow;
    lattice.low[2] = bounds.zLow;
    // Both bounds are grid points of the lattice, hence the + 1: -3 to 3 makes 7 points. Widening
    // before the subtraction keeps a large span from overflowing 32 bits.
    lattice.counts[0] = static_cast<long long>(bounds.xHigh) - bounds.xLow + 1;
    lattice.counts[1] = static_cast<long long>(bounds.yHigh) - bounds.yLow + 1;
    lattice.counts[2] = static_cast<long long>(bounds.zHigh) - bounds.zLow + 1;
    writeCube(out, molecule, lattice, scale, description, progress, threads);
}

void writeCube(std::ostream& out, const OrbitalModel& molecule, const CubeLattice& lattice, std::int32_t scale,
               const OrbitalDescription& description, const ProgressCallback& progress, std::int32_t threads)
{
    // One grid unit in bohr. Gaussian inputs are placed with CODATA 2018's
    // Bohr radius, which their lengths must return to; the Slater functions
    // are normalised with the program's own 0.52918, and their cubes keep it.
    const bool gaussian = !molecule.gaussianShells.empty() || molecule.sampled;
    const double bohr = gaussian ? gaussianBohrAngstrom : static_cast<double>(bohrRadiusAngstrom);
    // Positions in the model and the lattice are in units of 1/scale Angstrom. With scale 10 and
    // 0.52918, one unit is 1 / 5.2918 = 0.18897 bohr, which is both the lattice spacing and the
    // factor for the origin and the atoms.
    const double step = 1.0 / (static_cast<double>(scale) * bohr);
    const long long* const counts = lattice.counts;
    const double* const low = lattice.low;

    out << "Orbiscribe: " << describeInOneLine(description) << '\n';
    out << oneLine((description.density.empty() ? "psi in bohr^-3/2" : "rho in e/bohr^3") + std::string(" on a lattice of ") +
                   std::to_string(scale) +
                   " points per Angstrom; lengths in bohr, outer loop x, inner loop z")
        << '\n';
    // A density is one field: a positive atom count and no orbital line.
    const bool density = !description.density.empty();
    // The minus sign tells a reader that an orbital line follows the atoms, so it must agree with
    // the condition that writes that line below. The trailing 1 is the number of values per point.
    out << countText((density ? 1 : -1) * static_cast<long long>(molecule.atomCount())) << fixedText(low[0] * step)
        << fixedText(low[1] * step) << fixedText(low[2] * step) << countText(1) << '\n';
    for (int axis = 0; axis < 3; ++axis) {
        out << countText(counts[axis]);
        // The lattice is aligned with x, y and z, so each axis vector has the step in its own
        // component and 0 in the other two.
        for (int k = 0; k < 3; ++k)
            out << fixedText(k == axis ? step : 0.0);
        out << '\n';
    }
    for (int atom = 0; atom < molecule.atomCount(); ++atom) {
        const OrbitalModel::Atom& a = molecule.atoms[static_cast<std::size_t>(atom)];
        const int number = atomicNumber(molecule.symbolOf(atom));
        // The atomic number appears twice: as the integer that identifies the element and as the
        // nuclear charge in the column after it.
        out << countText(number) << fixedText(number) << fixedText(a.x * step) << fixedText(a.y * step)
            << fixedText(a.z * step) << '\n';
    }
    if (!density)
        out << countText(1) << countText(description.moNumber) << '\n';

    // The x planes are computed on every thread and written in order as
    // they come: a plane's values tile by tile over the atoms within the
    // cutoff of the tile only (equal bit for bit to valueAt), or a Gaussian
    // orbital's (or density's) row by row, then its text, one z row after another.
    const OrbitalField field{molecule, 0.0};
    const auto ny = static_cast<std::size_t>(counts[1]);
    const auto nz = static_cast<std::size_t>(counts[2]);
    std::vector<float> coordinates[3];
    // Each coordinate is formed in double from the low end and rounded to float once, so no error
    // builds up along an axis. Both evaluation routes read these same arrays.
    for (int axis = 0; axis < 3; ++axis)
        for (long long k = 0; k < counts[axis]; ++k)
            coordinates[axis].push_back(static_cast<float>(low[axis] + static_cast<double>(k)));
    // A Gaussian orbital's values (or a density's of Gaussian orbitals) come
    // row by row from per-axis factors (GaussianLattice.h): within a few float
    // steps of valueAt's, not equal to them bit for bit, and many times quicker.
    std::unique_ptr<const GaussianLattice> rows;
    // A null `rows` selects the tile route in the workers. Asking for exact values forces that
    // route even where the lattice of factors would suit.
    if (!lattice.exactValues && GaussianLattice::suits(molecule, static_cast<std::size_t>(counts[0]), ny, nz))
        rows = std::make_unique<const GaussianLattice>(molecule, coordinates[0], coordinates[1], coordinates[2]);
    // Scratch that is overwritten plane after plane, to spare allocations. `values` holds one x
    // plane of ny * nz floats, with row j starting at j * nz.
    struct PlaneWorker {
        OrbitalField::Region region;
        GaussianLattice::Rows rows;
        std::vector<float> values;
    };
    // The first lambda makes a worker's scratch, the second turns plane i into text, and the third
    // writes that text. Formatting belongs to the second so that the ordered step has only bytes
    // to copy.
    walkSlabsInOrder<std::string>(
        counts[0], walkThreads(threads), [&] { return PlaneWorker{{}, {}, std::vector<float>(ny * nz)}; },
        [&](PlaneWorker& worker, std::int64_t i, std::string& text, const std::atomic<bool>& cancelled) {
            // Cleared before the cancellation check, so a cancelled plane leaves empty text and
            // not that of an earlier plane.
            text.clear();
            if (cancelled.load(std::memory_order_relaxed))
                return;
            const float x = coordinates[0][static_cast<std::size_t>(i)];
            if (rows) {
                for (std::size_t j = 0; j < ny; ++j)
                    rows->row(static_cast<std::size_t>(i), j, worker.values.data() + j * nz, worker.rows);
            } else {
                constexpr long long tile = 16;
                // The last tile in each direction is cut at the edge: 20 points give tiles 0 to 15
                // and 16 to 19. The smaller a tile, the fewer atoms reach it, but the more often a
                // region must be described.
                for (long long j0 = 0; j0 < counts[1]; j0 += tile) {
                    const long long j1 = std::min(j0 + tile, counts[1]);
                    for (long long k0 = 0; k0 < counts[2]; k0 += tile) {
                        const long long k1 = std::min(k0 + tile, counts[2]);
                        GridBox box;
                        // The box is flat in x and its ends are the tile's outermost points, hence
                        // j1 - 1 and k1 - 1. It must enclose each point evaluated below, since the
                        // region is described for this box alone.
                        box.low[0] = box.high[0] = x;
                        box.low[1] = coordinates[1][static_cast<std::size_t>(j0)];
                        box.high[1] = coordinates[1][static_cast<std::size_t>(j1 - 1)];
                        box.low[2] = coordinates[2][static_cast<std::size_t>(k0)];
                        box.high[2] = coordinates[2][static_cast<std::size_t>(k1 - 1)];
                        field.describeRegion(box, worker.region);
                        for (long long j = j0; j < j1; ++j) {
                            const float y = coordinates[1][static_cast<std::size_t>(j)];
                            float* row = worker.values.data() + static_cast<std::size_t>(j) * nz;
                            long long k = k0;
                            // Takes four z points at a time and leaves the rest to the
                            // single-value loop. With 18 points, the second tile holds only 16 and
                            // 17, and both go through that loop.
                            for (; k + 4 <= k1; k += 4) {
                                const float xs[4] = {x, x, x, x};
                                const float ys[4] = {y, y, y, y};
                                float zs[4];
                                for (int l = 0; l < 4; ++l)
                                    zs[l] = coordinates[2][static_cast<std::size_t>(k + l)];
                                field.fourValuesIn(worker.region, xs, ys, zs, row + k);
                            }
                            for (; k < k1; ++k)
                                row[k] = field.valueIn(worker.region, x, y, coordinates[2][static_cast<std::size_t>(k)]);
                        }
                    }
                }
            }
            // Room for the longest case: 13 characters a value and nz / 6 + 1 line ends a row. For
            // nz = 7 that is 91 + 2 = 93. The extra 16 give the last value the space
            // writeCubeValue requires.
            text.resize(ny * (nz * valueWidth + nz / valuesPerLine + 1) + 16);
            std::size_t used = 0;
            for (std::size_t j = 0; j < ny; ++j) {
                const float* row = worker.values.data() + j * nz;
                for (std::size_t k = 0; k < nz; ++k) {
                    used += writeCubeValue(row[k], text.data() + used);
                    // A line ends after six values and also at the end of a z row, so each row
                    // starts on a new line. When nz is a multiple of 6 the two conditions coincide
                    // and one line end is written.
                    if ((k + 1) % valuesPerLine == 0 || k + 1 == nz)
                        text[used++] = '\n';
                }
            }
            text.resize(used);
        },
        [&](std::int64_t i, const std::string& text) {
            out.write(text.data(), static_cast<std::streamsize>(text.size()));
            // Counts the planes before this one, so the last of 50 reports 49 * 100 / 50 = 98 and
            // this function does not report 100.
            progress(static_cast<int>(i * 100 / counts[0]));
        });
}

void writeSampledCube(std::ostream& out, const OrbitalModel& molecule, std::int32_t scale,
                      const OrbitalDescription& description)
{
    // The model must carry a sampled grid here, as it is dereferenced at once. Samples are copied
    // without interpolation, so the points stay those of the input.
    const SampledGrid& grid = *molecule.sampled;
    const auto& counts = grid.counts();
    // The atoms were placed from the cube's bohr with the same Bohr radius,
    // so they return to where the cube put them.
    const double bohrPerUnit = 1.0 / (static_cast<double>(scale) * gaussianBohrAngstrom);
    out << "Orbiscribe: " << describeInOneLine(description) << '\n';
    out << "psi in bohr^-3/2 on the input cube's own points; lengths in bohr, outer loop first axis, inner loop third"
        << '\n';
    // The count is negated without a test for a density, matching the orbital line that this
    // function writes unconditionally.
    out << countText(-static_cast<long long>(molecule.atomCount()));
    for (const double c : grid.origin())
        out << fixedText(c);
    out << countText(1) << '\n';
    for (int axis = 0; axis < 3; ++axis) {
        out << countText(counts[static_cast<std::size_t>(axis)]);
        // All three components come from the grid, so skewed axes keep their direction.
        for (const double c : grid.axes()[static_cast<std::size_t>(axis)])
            out << fixedText(c);
        out << '\n';
    }
    for (int atom = 0; atom < molecule.atomCount(); ++atom) {
        const OrbitalModel::Atom& a = molecule.atoms[static_cast<std::size_t>(atom)];
        const int number = atomicNumber(molecule.symbolOf(atom));
        out << countText(number) << fixedText(number) << fixedText(a.x * bohrPerUnit) << fixedText(a.y * bohrPerUnit)
            << fixedText(a.z * bohrPerUnit) << '\n';
    }
    out << countText(1) << countText(description.moNumber) << '\n';
    std::string text;
    for (std::int32_t i = 0; i < counts[0]; ++i)
        for (std::int32_t j = 0; j < counts[1]; ++j) {
            // Allows 13 characters and a line end for each value. With 2 samples that is 29 bytes:
            // the first value takes 13 and leaves the 16 that writeCubeValue needs for the second.
            text.assign(static_cast<std::size_t>(counts[2]) * (valueWidth + 1) + 1, ' ');
            std::size_t used = 0;
            for (std::int32_t k = 0; k < counts[2]; ++k) {
                used += writeCubeValue(grid.sample(i, j, k), text.data() + used);
                if ((k + 1) % valuesPerLine == 0 || k + 1 == counts[2])
                    text[used++] = '\n';
            }
            // Only the first `used` characters are output; the remainder is unused room.
            out.write(text.data(), static_cast<std::streamsize>(used));
        }
}

} // namespace orbiscribe
