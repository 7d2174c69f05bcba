/*
 * Turns the text of a cube file into atoms and one sampled grid per field, with all lengths in
 * bohr. A single line cursor runs forward through header, axes, atoms, optional orbital list and
 * values; from the header on, each stage leaves it on the last line it used, and the next one
 * steps forward first. Counts and extents are checked before the values are stored, and a failed
 * check returns a message in place of the orbitals. The small parsers at the top serve both the
 * full read and the quick test of a header's shape.
 */
#include "inputs/CubeReader.h"

#include "inputs/FortranNumbers.h"
#include "inputs/TextLines.h"
#include "orbital/AtomicNumbers.h"

#include <array>
#include <cmath>
#include <limits>
#include <optional>

namespace orbiscribe {

namespace {

// An integer and three reals (and, where `extra`, optionally one more integer).
struct CountLine {
    // Kept signed, since readCube tests the sign before it takes the magnitude.
    std::int64_t count = 0;
    std::array<double, 3> vector{};
    std::optional<std::int64_t> extra;
};

// The number of words must match exactly: four, or five where `extra` allows it. A line with a
// trailing remark is refused, and so is a fifth word that is no integer.
std::optional<CountLine> parseCountLine(std::string_view line, bool extra)
{
    const std::vector<std::string_view> words = splitWords(line);
    if (words.size() != 4 && !(extra && words.size() == 5))
        return std::nullopt;
    CountLine result;
    const auto count = parseFortranInteger(words[0]);
    if (!count)
        return std::nullopt;
    result.count = *count;
    for (int k = 0; k < 3; ++k) {
        const auto value = parseFortranReal(words[static_cast<std::size_t>(k + 1)]);
        if (!value)
            return std::nullopt;
        result.vector[static_cast<std::size_t>(k)] = *value;
    }
    if (words.size() == 5) {
        result.extra = parseFortranInteger(words[4]);
        if (!result.extra)
            return std::nullopt;
    }
    return result;
}

// "Psi_a_5_5-A": orbital 5.
std::optional<int> psiNumber(std::string_view comment)
{
    for (const std::string_view key : {"Psi_a_", "Psi_b_"}) {
        const std::size_t at = comment.find(key);
        if (at == std::string_view::npos)
            continue;
        std::size_t end = at + key.size();
        int number = 0;
        // Stops at the first character that is no digit, so the second 5 of "Psi_a_5_5-A" plays no
        // part. The bound is tested before each digit: the largest value that may still grow is
        // 999999, which gives at most 9999999 and fits an int.
        while (end < comment.size() && comment[end] >= '0' && comment[end] <= '9' && number < 1000000)
            number = number * 10 + (comment[end++] - '0');
        // A key with no digits behind it, or with 0, does not count as a name, and the search goes
        // on with the next key.
        if (end > at + key.size() && number > 0)
            return number;
    }
    return std::nullopt;
}

} // namespace

bool looksLikeCube(std::string_view text)
{
    // The two comment lines may hold anything, so they are stepped over without a look at their
    // words.
    LineCursor line(text);
    for (int k = 0; k < 2 && !line.atEnd(); ++k)
        ++line;
    if (line.atEnd() || !parseCountLine(line.line(), true))
        return false;
    for (int k = 0; k < 3; ++k) {
        ++line;
        if (line.atEnd() || !parseCountLine(line.line(), false))
            return false;
    }
    return true;
}

std::variant<GaussianOrbitals, std::string> readCube(std::string_view text, const std::string& fileName)
{
    const auto fault = [&fileName](const LineCursor& at, const std::string& expected) {
        return unexpectedLine(fileName, at, expected);
    };
    GaussianOrbitals result;
    result.source = GaussianOrbitals::Source::Cube;
    LineCursor line(text);
    if (line.atEnd())
        return fileName + " is empty.";
    result.title = std::string(trimmed(line.line()).substr(0, 200));
    ++line;
    if (line.atEnd())
        return fault(line, "the second comment line");
    const std::optional<int> named = psiNumber(line.line());
    ++line;
    const std::optional<CountLine> header = line.atEnd() ? std::nullopt : parseCountLine(line.line(), true);
    if (!header)
        return fault(line, "the number of atoms and the origin x, y, z");
    if (header->extra && *header->extra != 1)
        return fault(line, "one value per point (the file holds " + std::to_string(*header->extra) + ")");
    // Only the size matters here: -3 gives three atoms. The sign is looked at again after the atom
    // lines.
    const std::int64_t atomCount = header->count < 0 ? -header->count : header->count;
    if (atomCount == 0 || atomCount > 1000000)
        return fault(line, "at least one atom");
    std::array<CountLine, 3> axes;
    for (int k = 0; k < 3; ++k) {
        ++line;
        const std::optional<CountLine> axis = line.atEnd() ? std::nullopt : parseCountLine(line.line(), false);
        if (!axis)
            return fault(line, std::string("the number of points along axis ") + std::to_string(k + 1) +
                                   " and its step x, y, z");
        axes[static_cast<std::size_t>(k)] = *axis;
    }
    // The first axis alone sets the unit, for the origin, the steps and the atoms alike; a minus
    // sign on another axis is dropped when its count is taken below.
    const bool angstrom = axes[0].count < 0;
    const double toBohr = angstrom ? 1.0 / gaussianBohrAngstrom : 1.0;
    std::array<std::int32_t, 3> counts{};
    std::array<std::array<double, 3>, 3> steps{};
    std::uint64_t points = 1;
    for (std::size_t k = 0; k < 3; ++k) {
        const std::int64_t n = axes[k].count < 0 ? -axes[k].count : axes[k].count;
        if (n < 2 || n > 100000) {
            // The main cursor already stands on the third axis line, so a fresh one walks to the
            // line at fault: three steps from the top for the first axis, five for the third.
            LineCursor at(text);
            for (std::size_t skip = 0; skip < 3 + k; ++skip)
                ++at;
            return fault(at, "2 to 100000 points along the axis");
        }
        counts[k] = static_cast<std::int32_t>(n);
        // Three axes of at most 100000 points give at most 1e15 points, and with up to 10000
        // orbitals 1e19 values, still below the 1.8e19 that an unsigned 64-bit integer holds.
        points *= static_cast<std::uint64_t>(n);
        for (std::size_t c = 0; c < 3; ++c)
            steps[k][c] = axes[k].vector[c] * toBohr;
    }
    // The lattice that draws the field reaches some 50,000 Angstrom from the
    // origin at its finest: samples and atoms beyond 100,000 bohr could never
    // be held in it, and the walk would grow without end to find them.
    constexpr double farthest = 1e5; // bohr
    // Asks for "at most" rather than refusing "more than", so that a NaN, which compares false,
    // fails too.
    const auto near = [](double coordinate) { return std::fabs(coordinate) <= farthest; };
    // The samples fill a parallelepiped, so its eight corners bound them all. Bit k of `corner`
    // picks the first or the last sample on axis k: corner 5 (binary 101) lies at the far ends of
    // the first and third axes and at the near end of the second.
    for (int corner = 0; corner < 8; ++corner) {
        for (std::size_t c = 0; c < 3; ++c) {
            double coordinate = header->vector[c] * toBohr;
            // An axis of n samples spans n - 1 steps: 80 points 0.2 bohr apart end 15.8 bohr from
            // the first.
            for (std::size_t k = 0; k < 3; ++k)
                if (corner & (1 << k))
                    coordinate += (counts[k] - 1) * steps[k][c];
            if (!near(coordinate)) {
                LineCursor at(text);
                for (int skip = 0; skip < 2; ++skip)
                    ++at;
                return fault(at, "an origin and steps that keep the samples within 100000 bohr of the origin");
            }
        }
    }
    for (std::int64_t a = 0; a < atomCount; ++a) {
        ++line;
        // Past the end the word list stays empty, so a file cut short fails the five-word test
        // just as a malformed line does.
        const std::vector<std::string_view> words = line.atEnd() ? std::vector<std::string_view>() : splitWords(line.line());
        // Some writers give the atomic number as a real.
        const auto zReal = words.size() == 5 ? parseFortranReal(words[0]) : std::nullopt;
        double v[4] = {0.0, 0.0, 0.0, 0.0};
        bool ok = zReal && *zReal == std::floor(*zReal) && *zReal >= 0.0 && *zReal <= 118.0;
        // `v` takes the charge, then x, y, z. The charge must be a number, but only the
        // coordinates go into the atom.
        for (std::size_t k = 0; ok && k < 4; ++k) {
            const auto value = parseFortranReal(words[k + 1]);
            ok = value.has_value();
            v[k] = value.value_or(0.0);
        }
        if (!ok || !near(v[1] * toBohr) || !near(v[2] * toBohr) || !near(v[3] * toBohr))
            return fault(line, "atom " + std::to_string(a + 1) + " of " + std::to_string(atomCount) +
                                   ": atomic number, charge, x, y, z (within 100000 bohr of the origin)");
        const int z = static_cast<int>(*zReal);
        GaussianOrbitals::Atom atom;
        atom.atomicNumber = z;
        atom.symbol = std::string(elementSymbolOf(atom.atomicNumber));
        if (atom.symbol.empty())
            atom.symbol = "X";
        atom.x = v[1] * toBohr;
        atom.y = v[2] * toBohr;
        atom.z = v[3] * toBohr;
        result.atoms.push_back(std::move(atom));
    }
    GaussianOrbitals::Volume volume;
    std::size_t perPoint = 1;
    if (header->count < 0) {
        ++line;
        std::vector<std::int64_t> list;
        std::optional<std::int64_t> wanted;
        // The first integer is the count, the others are orbital numbers, which may run over
        // several lines: "3 5 6" followed by "7" gives `wanted` 3 and the list 5, 6, 7. The cursor
        // advances only while numbers are lacking, so it ends on the list's last line, as the
        // value loop expects.
        while (!wanted || static_cast<std::int64_t>(list.size()) < *wanted) {
            if (line.atEnd())
                return fault(line, "the number of orbitals and their numbers");
            bool ok = true;
            forEachWord(line.line(), [&](std::string_view word) {
                const auto value = parseFortranInteger(word);
                if (!value || *value < 1 || *value > 1000000) {
                    ok = false;
                    return false;
                }
                if (!wanted)
                    wanted = *value;
                else
                    list.push_back(*value);
                return true;
            });
            // A blank line gives no count: refused, not waited past.
            if (!ok || !wanted || static_cast<std::int64_t>(list.size()) > *wanted || *wanted > 10000)
                return fault(line, "the number of orbitals (1 to 10000) and as many orbital numbers");
            if (static_cast<std::int64_t>(list.size()) < *wanted)
                ++line;
        }
        for (const std::int64_t number : list)
            volume.orbitalNumbers.push_back(static_cast<int>(number));
        perPoint = list.size();
    } else if (named) {
        volume.orbitalNumbers.push_back(*named);
    }
    // Each value takes at least two characters: a file too short is told before memory is taken.
    const std::uint64_t valueCount = points * perPoint;
    // n values need n digits and n - 1 separators at the least: 8 values take 15 characters, and
    // 15 / 2 + 1 = 8 is just allowed.
    if (points > (1ULL << 40) || valueCount > text.size() / 2 + 1) {
        LineCursor end = line;
        while (!end.atEnd())
            ++end;
        return fault(end, std::to_string(valueCount) + " values (" + std::to_string(counts[0]) + " x " +
                              std::to_string(counts[1]) + " x " + std::to_string(counts[2]) + " points" +
                              (perPoint > 1 ? " x " + std::to_string(perPoint) + " orbitals" : std::string()) + ")");
    }
    std::vector<std::vector<float>> values(perPoint);
    for (auto& field : values)
        field.reserve(static_cast<std::size_t>(points));
    std::uint64_t seen = 0;
    for (++line; !line.atEnd(); ++line) {
        std::string_view bad;
        forEachWord(line.line(), [&](std::string_view word) {
            const auto value = parseFortranReal(word);
            // The values are kept as floats: any a float holds is taken.
            if (!value || seen >= valueCount || std::fabs(*value) > std::numeric_limits<float>::max()) {
                bad = word;
                return false;
            }
            // With two orbitals, values 0, 1, 2, 3 go to fields 0, 1, 0, 1, so each field receives
            // its own samples in grid order.
            values[seen % perPoint].push_back(static_cast<float>(*value));
            ++seen;
            return true;
        });
        // A word behind the last expected value is a fault even when it is a proper number; `seen`
        // tells which of the two messages applies.
        if (!bad.empty())
            return unexpectedWord(fileName, line, bad,
                                  seen >= valueCount ? "the end of the file after " + std::to_string(valueCount) + " values"
                                                     : "value " + std::to_string(seen + 1) +
                                                           " (a number of at most 3.4e38 in size)");
    }
    // Surplus words were refused above, so past this test each field holds exactly `points`
    // samples.
    if (seen < valueCount)
        return fault(line, std::to_string(valueCount) + " values (" + std::to_string(seen) + " found)");
    const std::array<double, 3> origin{header->vector[0] * toBohr, header->vector[1] * toBohr,
                                       header->vector[2] * toBohr};
    for (std::vector<float>& field : values) {
        auto grid = std::make_shared<SampledGrid>();
        // Steps such as (1,0,0), (0,1,0) and (1,1,0) lie in one plane, the case the message
        // describes. The samples are moved into the grid, so `field` must not be read afterwards.
        if (!grid->assign(origin, steps, counts, std::move(field)))
            return fileName + ": the three axes of the cube do not span space.";
        volume.grids.push_back(std::move(grid));
    }
    result.volume = std::move(volume);
    return result;
}

} // namespace orbiscribe
