#include "orbital/OrbitalEstimate.h"

#include "orbital/OrbitalModel.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// The vectors never cross this file's function boundaries by value.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace orbiscribe {

namespace {

// Four lanes at a time with GCC's vector extensions: the compiler emits
// vector instructions where the target has them and pairs of lanes
// otherwise. No operation here is fused (the build forbids contraction), so
// the lanes that mirror the exact evaluation round exactly as it does.
using Doubles = double __attribute__((vector_size(32)));
using Floats = float __attribute__((vector_size(16)));
using Longs = long long __attribute__((vector_size(32)));
using Bits = unsigned long long __attribute__((vector_size(32)));
using Ints = int __attribute__((vector_size(16)));

constexpr std::size_t lanes = 4;
// The record of one group of four s-and-p atoms: x, y, z, zetaS, zetaP,
// coefS normS, coefPx normP, coefPy normP, coefPz normP, the atom's own
// reachSquared; of s atoms: x, y, z, zetaS, coefS normS, reachSquared. Each
// field holds four lanes.
constexpr std::size_t spFields = 10;
constexpr std::size_t sFields = 6;
constexpr std::size_t spReachField = 9;
constexpr std::size_t sReachField = 5;
// An empty lane's atom sits so far away that its squared distance
// overflows the float and fails the cutoff test.
constexpr double farAway = 1e30;
// Below this exponent the polynomial's scaling would leave the normal
// range; such a term (an absurd exponent) leaves the sample undecided.
constexpr double lowestExponent = -700.0;

// Same-size vector casts reinterpret the bits.
[[gnu::always_inline]] inline Longs doublesAsBits(Doubles v) { return (Longs)v; }
[[gnu::always_inline]] inline Doubles bitsAsDoubles(Longs v) { return (Doubles)v; }

[[gnu::always_inline]] inline Doubles load(const double* from)
{
    Doubles value;
    std::memcpy(&value, from, sizeof value);
    return value;
}

[[gnu::always_inline]] inline Doubles broadcast(double value) { return Doubles{value, value, value, value}; }

// exp(a) for every lane with a in [-700, 0]: a = n ln2 + r with |r| <= ln2 / 2,
// exp(r) by its Taylor polynomial to degree 8 (remainder below 2.5e-10 of
// the result, well inside the 2^-30 the range allows for), 2^n put together
// in the exponent bits.
[[gnu::always_inline]] inline Doubles expLanes(Doubles a)
{
    constexpr double inverseLn2 = 1.4426950408889634074;
    constexpr double roundingShift = 0x1.8p52; // adding it rounds to an integer
    constexpr double ln2High = 0x1.62e42fefa3800p-1; // ln 2 to 42 bits: n ln2High is exact
    constexpr double ln2Low = 0x1.ef35793c76730p-45;
    const Doubles shifted = a * inverseLn2 + roundingShift;
    // Unsigned: the bit arithmetic wraps, as it must for lanes the caller discards.
    const Bits n = (Bits)shifted;
    const Doubles nd = shifted - roundingShift;
    const Doubles r = (a - nd * ln2High) - nd * ln2Low;
    Doubles p = r * (1.0 / 40320) + 1.0 / 5040;
    p = p * r + 1.0 / 720;
    p = p * r + 1.0 / 120;
    p = p * r + 1.0 / 24;
    p = p * r + 1.0 / 6;
    p = p * r + 0.5;
    p = p * r + 1.0;
    p = p * r + 1.0;
    // The low bits of `shifted` hold n in two's complement; shifting them
    // into the exponent field and adding the bias gives 2^n.
    const Bits scaleBits = (n << 52) + (Bits{1023, 1023, 1023, 1023} << 52);
    return p * (Doubles)scaleBits;
}

[[gnu::always_inline]] inline Doubles sqrtLanes(Doubles v)
{
    return Doubles{std::sqrt(v[0]), std::sqrt(v[1]), std::sqrt(v[2]), std::sqrt(v[3])};
}

[[gnu::always_inline]] inline Doubles select(Longs mask, Doubles value)
{
    return bitsAsDoubles(doublesAsBits(value) & mask);
}

[[gnu::always_inline]] inline Doubles absLanes(Doubles v)
{
    constexpr long long noSign = 0x7fffffffffffffffLL;
    return bitsAsDoubles(doublesAsBits(v) & Longs{noSign, noSign, noSign, noSign});
}

// The distance from a point to four atoms as the exact evaluation forms it
// (float differences, the squared distance rounded to float, its root
// rounded to float), and which of them pass its tests against the cutoff
// and their own reach.
struct Reach {
    Doubles dx, dy, dz, dist;
    Longs inside;
};

[[gnu::always_inline]] inline Reach reachOf(const double* record, std::size_t reachField, float x, float y, float z,
                                            float cutoffSquared)
{
    const Floats ax = __builtin_convertvector(load(record), Floats);
    const Floats ay = __builtin_convertvector(load(record + lanes), Floats);
    const Floats az = __builtin_convertvector(load(record + 2 * lanes), Floats);
    Reach reach;
    reach.dx = __builtin_convertvector(Floats{x, x, x, x} - ax, Doubles);
    reach.dy = __builtin_convertvector(Floats{y, y, y, y} - ay, Doubles);
    reach.dz = __builtin_convertvector(Floats{z, z, z, z} - az, Doubles);
    const Floats squared =
        __builtin_convertvector(reach.dx * reach.dx + reach.dy * reach.dy + reach.dz * reach.dz, Floats);
    const Floats atomReach = __builtin_convertvector(load(record + reachField * lanes), Floats);
    const Ints inside =
        (squared < Floats{cutoffSquared, cutoffSquared, cutoffSquared, cutoffSquared}) & (squared < atomReach);
    reach.inside = __builtin_convertvector(inside, Longs);
    const Floats dist = __builtin_convertvector(sqrtLanes(__builtin_convertvector(squared, Doubles)), Floats);
    reach.dist = __builtin_convertvector(dist, Doubles);
    return reach;
}

[[gnu::always_inline]] inline double sumLanes(Doubles v) { return (v[0] + v[1]) + (v[2] + v[3]); }

[[gnu::always_inline]] inline bool anyLane(Longs mask) { return (mask[0] | mask[1] | mask[2] | mask[3]) != 0; }

} // namespace

double estimateExp(double a)
{
    return expLanes(broadcast(a))[0];
}

void packAtoms(const OrbitalModel& model, const std::int32_t* atomIndices, std::size_t count, PackedAtoms& packed,
               const double* atomBounds, double negligible)
{
    using AtomKind = OrbitalModel::AtomKind;
    packed.usable = false;
    packed.lanes.clear();
    packed.spGroups = 0;
    packed.sGroups = 0;
    packed.dropped = 0.0;
    packed.droppedTerms = 0;
    if (!std::isfinite(model.cutoffSquared) || model.sampled || !model.gaussianShells.empty())
        return;
    // The atoms kept, in their order; the smallest bounds go first while they fit.
    std::vector<std::int32_t>& kept = packed.kept;
    kept.assign(atomIndices, atomIndices + count);
    if (atomBounds != nullptr && negligible > 0.0) {
        std::vector<std::size_t>& order = packed.order;
        order.resize(count);
        for (std::size_t k = 0; k < count; ++k)
            order[k] = k;
        std::sort(order.begin(), order.end(), [atomBounds](std::size_t a, std::size_t b) { return atomBounds[a] < atomBounds[b]; });
        double dropped = 0.0;
        std::vector<bool>& drop = packed.drop;
        drop.assign(count, false);
        for (const std::size_t k : order) {
            if (!(std::isfinite(atomBounds[k]) && dropped + atomBounds[k] <= negligible))
                break;
            dropped += atomBounds[k];
            drop[k] = true;
            const OrbitalModel::Atom& atom = model.atoms[static_cast<std::size_t>(atomIndices[k])];
            packed.droppedTerms += atom.kind == AtomKind::ClassicSP ? 4 : 1;
            if (atom.kind == AtomKind::General || atom.kind == AtomKind::Gaussian)
                return;
        }
        packed.dropped = dropped * (1.0 + 0x1p-20);
        std::size_t out = 0;
        for (std::size_t k = 0; k < count; ++k) {
            if (!drop[k])
                kept[out++] = atomIndices[k];
        }
        kept.resize(out);
    }
    atomIndices = kept.data();
    count = kept.size();
    std::size_t spCount = 0;
    std::size_t sCount = 0;
    for (std::size_t k = 0; k < count; ++k) {
        const OrbitalModel::Atom& atom = model.atoms[static_cast<std::size_t>(atomIndices[k])];
        const auto positive = [](float v) { return std::isfinite(v) && v > 0.0f; };
        const auto finite = [](double v) { return std::isfinite(v); };
        if (atom.kind == AtomKind::General || atom.kind == AtomKind::Gaussian || !positive(atom.zetaS) ||
            !finite(atom.x) || !finite(atom.y) || !finite(atom.z) ||
            !finite(static_cast<double>(atom.coefS) * atom.normS))
            return;
        if (atom.kind == AtomKind::ClassicSP) {
            if (!positive(atom.zetaP) || !finite(static_cast<double>(atom.coefPx) * atom.normP) ||
                !finite(static_cast<double>(atom.coefPy) * atom.normP) ||
                !finite(static_cast<double>(atom.coefPz) * atom.normP))
                return;
            ++spCount;
        } else {
            ++sCount;
        }
    }
    packed.spGroups = static_cast<std::uint32_t>((spCount + lanes - 1) / lanes);
    packed.sGroups = static_cast<std::uint32_t>((sCount + lanes - 1) / lanes);
    const std::size_t spSize = packed.spGroups * spFields * lanes;
    packed.lanes.assign(spSize + packed.sGroups * sFields * lanes, 0.0);
    // Empty lanes: far away, with harmless numbers.
    for (std::size_t g = 0; g < packed.spGroups + packed.sGroups; ++g) {
        double* record = packed.lanes.data() + (g < packed.spGroups ? g * spFields * lanes
                                                                     : spSize + (g - packed.spGroups) * sFields * lanes);
        for (std::size_t field = 0; field < 3; ++field)
            for (std::size_t lane = 0; lane < lanes; ++lane)
                record[field * lanes + lane] = farAway;
        for (std::size_t lane = 0; lane < lanes; ++lane) {
            record[3 * lanes + lane] = 1.0;
            if (g < packed.spGroups)
                record[4 * lanes + lane] = 1.0;
            record[(g < packed.spGroups ? spReachField : sReachField) * lanes + lane] = 0.0;
        }
    }
    std::size_t sp = 0;
    std::size_t s = 0;
    for (std::size_t k = 0; k < count; ++k) {
        const OrbitalModel::Atom& atom = model.atoms[static_cast<std::size_t>(atomIndices[k])];
        double* record;
        std::size_t lane;
        if (atom.kind == AtomKind::ClassicSP) {
            record = packed.lanes.data() + (sp / lanes) * spFields * lanes;
            lane = sp++ % lanes;
        } else {
            record = packed.lanes.data() + spSize + (s / lanes) * sFields * lanes;
            lane = s++ % lanes;
        }
        record[0 * lanes + lane] = atom.x;
        record[1 * lanes + lane] = atom.y;
        record[2 * lanes + lane] = atom.z;
        record[3 * lanes + lane] = atom.zetaS;
        if (atom.kind == AtomKind::ClassicSP) {
            const double normP = atom.normP;
            record[4 * lanes + lane] = atom.zetaP;
            record[5 * lanes + lane] = static_cast<double>(atom.coefS) * atom.normS;
            record[6 * lanes + lane] = static_cast<double>(atom.coefPx) * normP;
            record[7 * lanes + lane] = static_cast<double>(atom.coefPy) * normP;
            record[8 * lanes + lane] = static_cast<double>(atom.coefPz) * normP;
            record[spReachField * lanes + lane] = atom.reachSquared;
        } else {
            record[4 * lanes + lane] = static_cast<double>(atom.coefS) * atom.normS;
            record[sReachField * lanes + lane] = atom.reachSquared;
        }
    }
    packed.usable = true;
}

namespace {

// The estimate proper. It is compiled twice on x86-64: for the baseline and
// for processors with AVX2, where each vector operation takes all four lanes
// at once. Both give the same range, since no operation is fused in either.
// The choice is made on the first call, not by an ifunc resolver, which
// would run before the sanitizers' runtimes are up.
[[gnu::always_inline]] inline MagnitudeRange estimateInLanes(const PackedAtoms& packed, float cutoffSquared, float x,
                                                             float y, float z)
{
    MagnitudeRange range;
    Doubles sum{};
    Doubles magnitudes{};
    Longs termLanes{}; // minus the terms each lane added
    Longs tooSmall{};
    const double* record = packed.lanes.data();
    for (std::uint32_t g = 0; g < packed.spGroups; ++g, record += spFields * lanes) {
        const Reach reach = reachOf(record, spReachField, x, y, z, cutoffSquared);
        const Doubles argumentS = -load(record + 3 * lanes) * reach.dist;
        const Doubles argumentP = -load(record + 4 * lanes) * reach.dist;
        tooSmall |= reach.inside & ((argumentS < lowestExponent) | (argumentP < lowestExponent));
        const Doubles expS = expLanes(argumentS);
        const Doubles expP = expLanes(argumentP);
        const Doubles s = load(record + 5 * lanes) * reach.dist * expS;
        const Doubles px = load(record + 6 * lanes) * reach.dx * expP;
        const Doubles py = load(record + 7 * lanes) * reach.dy * expP;
        const Doubles pz = load(record + 8 * lanes) * reach.dz * expP;
        sum += select(reach.inside, ((s + px) + py) + pz);
        magnitudes += select(reach.inside, ((absLanes(s) + absLanes(px)) + absLanes(py)) + absLanes(pz));
        termLanes += 4 * reach.inside;
    }
    for (std::uint32_t g = 0; g < packed.sGroups; ++g, record += sFields * lanes) {
        const Reach reach = reachOf(record, sReachField, x, y, z, cutoffSquared);
        const Doubles argument = -load(record + 3 * lanes) * reach.dist;
        tooSmall |= reach.inside & (argument < lowestExponent);
        const Doubles s = load(record + 4 * lanes) * expLanes(argument);
        sum += select(reach.inside, s);
        magnitudes += select(reach.inside, absLanes(s));
        termLanes += reach.inside;
    }
    if (anyLane(tooSmall))
        return range;
    const double signedEstimate = sumLanes(sum);
    const double estimate = std::fabs(signedEstimate);
    const double k =
        static_cast<double>(-((termLanes[0] + termLanes[1]) + (termLanes[2] + termLanes[3])) + packed.droppedTerms);
    const double margin =
        (0x1p-20 + k * 0x1p-22) * (sumLanes(magnitudes) + packed.dropped) + packed.dropped + k * 0x1p-140;
    // NaN or infinity anywhere leaves the range open.
    if (!(std::isfinite(estimate) && std::isfinite(margin)))
        return range;
    range.low = estimate - margin;
    range.high = estimate + margin;
    range.negative = signedEstimate < 0.0;
    return range;
}

// The same for four points at once, the points in the lanes and the atoms
// one after another; the range of each point is formed as above.
[[gnu::always_inline]] inline void estimateFourInLanes(const PackedAtoms& packed, float cutoffSquared,
                                                       const float xs[4], const float ys[4], const float zs[4],
                                                       MagnitudeRange ranges[4])
{
    const Floats px{xs[0], xs[1], xs[2], xs[3]};
    const Floats py{ys[0], ys[1], ys[2], ys[3]};
    const Floats pz{zs[0], zs[1], zs[2], zs[3]};
    const Floats cutoff{cutoffSquared, cutoffSquared, cutoffSquared, cutoffSquared};
    Doubles sum{};
    Doubles magnitudes{};
    Longs termLanes{};
    Longs tooSmall{};
    // The distance from the four points to one atom, as the exact evaluation forms it.
    const auto reachTo = [&](const double* record, std::size_t reachField, std::size_t lane) {
        const auto ax = static_cast<float>(record[lane]);
        const auto ay = static_cast<float>(record[lanes + lane]);
        const auto az = static_cast<float>(record[2 * lanes + lane]);
        Reach reach;
        reach.dx = __builtin_convertvector(px - Floats{ax, ax, ax, ax}, Doubles);
        reach.dy = __builtin_convertvector(py - Floats{ay, ay, ay, ay}, Doubles);
        reach.dz = __builtin_convertvector(pz - Floats{az, az, az, az}, Doubles);
        const Floats squared =
            __builtin_convertvector(reach.dx * reach.dx + reach.dy * reach.dy + reach.dz * reach.dz, Floats);
        const auto atomReach = static_cast<float>(record[reachField * lanes + lane]);
        reach.inside = __builtin_convertvector(
            (squared < cutoff) & (squared < Floats{atomReach, atomReach, atomReach, atomReach}), Longs);
        reach.dist = __builtin_convertvector(
            __builtin_convertvector(sqrtLanes(__builtin_convertvector(squared, Doubles)), Floats), Doubles);
        return reach;
    };
    const double* record = packed.lanes.data();
    for (std::uint32_t g = 0; g < packed.spGroups; ++g, record += spFields * lanes) {
        for (std::size_t lane = 0; lane < lanes; ++lane) {
            if (record[lane] == farAway)
                continue; // an empty slot
            const Reach reach = reachTo(record, spReachField, lane);
            const Doubles argumentS = -record[3 * lanes + lane] * reach.dist;
            const Doubles argumentP = -record[4 * lanes + lane] * reach.dist;
            tooSmall |= reach.inside & ((argumentS < lowestExponent) | (argumentP < lowestExponent));
            const Doubles expS = expLanes(argumentS);
            const Doubles expP = expLanes(argumentP);
            const Doubles s = record[5 * lanes + lane] * reach.dist * expS;
            const Doubles tx = record[6 * lanes + lane] * reach.dx * expP;
            const Doubles ty = record[7 * lanes + lane] * reach.dy * expP;
            const Doubles tz = record[8 * lanes + lane] * reach.dz * expP;
            sum += select(reach.inside, ((s + tx) + ty) + tz);
            magnitudes += select(reach.inside, ((absLanes(s) + absLanes(tx)) + absLanes(ty)) + absLanes(tz));
            termLanes += 4 * reach.inside;
        }
    }
    for (std::uint32_t g = 0; g < packed.sGroups; ++g, record += sFields * lanes) {
        for (std::size_t lane = 0; lane < lanes; ++lane) {
            if (record[lane] == farAway)
                continue;
            const Reach reach = reachTo(record, sReachField, lane);
            const Doubles argument = -record[3 * lanes + lane] * reach.dist;
            tooSmall |= reach.inside & (argument < lowestExponent);
            const Doubles s = record[4 * lanes + lane] * expLanes(argument);
            sum += select(reach.inside, s);
            magnitudes += select(reach.inside, absLanes(s));
            termLanes += reach.inside;
        }
    }
    for (std::size_t point = 0; point < 4; ++point) {
        MagnitudeRange& range = ranges[point];
        range = MagnitudeRange{};
        if (tooSmall[point] != 0)
            continue;
        const double estimate = std::fabs(sum[point]);
        const double k = static_cast<double>(-termLanes[point] + packed.droppedTerms);
        const double margin =
            (0x1p-20 + k * 0x1p-22) * (magnitudes[point] + packed.dropped) + packed.dropped + k * 0x1p-140;
        if (!(std::isfinite(estimate) && std::isfinite(margin)))
            continue;
        range.low = estimate - margin;
        range.high = estimate + margin;
        range.negative = sum[point] < 0.0;
    }
}

MagnitudeRange estimateBaseline(const PackedAtoms& packed, float cutoffSquared, float x, float y, float z)
{
    return estimateInLanes(packed, cutoffSquared, x, y, z);
}

void estimateFourBaseline(const PackedAtoms& packed, float cutoffSquared, const float xs[4], const float ys[4],
                          const float zs[4], MagnitudeRange ranges[4])
{
    estimateFourInLanes(packed, cutoffSquared, xs, ys, zs, ranges);
}

#if defined(__x86_64__) && defined(__GNUC__)
[[gnu::target("avx2")]] MagnitudeRange estimateAvx2(const PackedAtoms& packed, float cutoffSquared, float x, float y,
                                                     float z)
{
    return estimateInLanes(packed, cutoffSquared, x, y, z);
}

[[gnu::target("avx2")]] void estimateFourAvx2(const PackedAtoms& packed, float cutoffSquared, const float xs[4],
                                              const float ys[4], const float zs[4], MagnitudeRange ranges[4])
{
    estimateFourInLanes(packed, cutoffSquared, xs, ys, zs, ranges);
}

bool hasAvx2()
{
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2;
}
#endif

} // namespace

MagnitudeRange estimateMagnitude(const OrbitalModel& model, const PackedAtoms& packed, float x, float y, float z)
{
    if (!packed.usable)
        return MagnitudeRange{};
#if defined(__x86_64__) && defined(__GNUC__)
    if (hasAvx2())
        return estimateAvx2(packed, model.cutoffSquared, x, y, z);
#endif
    return estimateBaseline(packed, model.cutoffSquared, x, y, z);
}

void estimateFourMagnitudes(const OrbitalModel& model, const PackedAtoms& packed, const float xs[4],
                            const float ys[4], const float zs[4], MagnitudeRange ranges[4])
{
    if (!packed.usable) {
        for (std::size_t point = 0; point < 4; ++point)
            ranges[point] = MagnitudeRange{};
        return;
    }
#if defined(__x86_64__) && defined(__GNUC__)
    if (hasAvx2()) {
        estimateFourAvx2(packed, model.cutoffSquared, xs, ys, zs, ranges);
        return;
    }
#endif
    estimateFourBaseline(packed, model.cutoffSquared, xs, ys, zs, ranges);
}

} // namespace orbiscribe
