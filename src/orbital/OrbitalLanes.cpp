/*
 * Sums the terms of a list of classic atoms at one point or at four with AVX2, keeping the float
 * roundings in the order of a scalar loop. packLaneAtoms copies the atoms into records of 44
 * doubles, which both evaluators read: one takes four atoms at a time for one point, the other one
 * atom at a time for four points. Both take their exponentials from libmExpWithin, which leaves
 * arguments outside its range to std::exp. Callers ask lanesAvailable, pack, check packed.usable,
 * then evaluate with the same model. Builds for other platforms get scalar versions of the same
 * functions.
 */
#include "orbital/OrbitalLanes.h"

#include "orbital/OrbitalModel.h"

#include <bit>
#include <cmath>
#include <cstring>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define ORBISCRIBE_HAS_LANES 1
#else
#define ORBISCRIBE_HAS_LANES 0
#endif

namespace orbiscribe {

namespace {

constexpr std::size_t lanes = 4;
// The record of one group: x, y, z, -zetaS, -zetaP, coefS normS, the s
// term's distance switch (1 for an s-and-p atom, whose s term carries the
// distance), coefPx normP, coefPy normP, coefPz normP, the atom's own
// reachSquared; four lanes each.
constexpr std::size_t fields = 11;
constexpr std::size_t reachField = 10;
// Its square, 1e60, overflows to infinity when the squared distance is rounded to float, and
// infinity is below no cutoff. fourValuesAvx2 also compares x with this exact value to recognise
// an empty slot.
constexpr double farAway = 1e30; // an empty slot: fails every cutoff test

} // namespace

// Atom i of the list goes to group i / 4 and lane i % 4, so walking groups and lanes in order
// keeps the caller's order, on which the float sum depends. Five atoms give (5 + 3) / 4 = 2
// groups: the fifth has its x at index 44 and its reach at 44 + 40 = 84, and the last three slots
// are empty. An empty list gives no groups and a sum of 0. The indices must be valid for
// model.atoms; they are not checked here.
void packLaneAtoms(const OrbitalModel& model, const std::int32_t* atomIndices, std::size_t count, LaneAtoms& packed)
{
    using AtomKind = OrbitalModel::AtomKind;
    // Cleared first and set only after the last atom, so an early return leaves a reused object
    // marked unusable although its arrays are partly filled.
    packed.usable = false;
    packed.groups = static_cast<std::uint32_t>((count + lanes - 1) / lanes);
    // The zeros matter: an empty slot keeps a reach of 0, which no squared distance is below, and
    // an s atom keeps zero p coefficients.
    packed.lanes.assign(packed.groups * fields * lanes, 0.0);
    packed.withP.assign(packed.groups * lanes, 0);
    if (model.sampled || !model.gaussianShells.empty())
        return;
    for (std::size_t slot = 0; slot < packed.groups * lanes; ++slot) {
        double* record = packed.lanes.data() + (slot / lanes) * fields * lanes;
        const std::size_t lane = slot % lanes;
        if (slot >= count) {
            record[lane] = record[lanes + lane] = record[2 * lanes + lane] = farAway;
            continue;
        }
        const OrbitalModel::Atom& atom = model.atoms[static_cast<std::size_t>(atomIndices[slot])];
        if (atom.kind == AtomKind::General || atom.kind == AtomKind::Gaussian)
            return;
        const bool withP = atom.kind == AtomKind::ClassicSP;
        packed.withP[slot] = withP ? 1 : 0;
        record[0 * lanes + lane] = atom.x;
        record[1 * lanes + lane] = atom.y;
        record[2 * lanes + lane] = atom.z;
        record[3 * lanes + lane] = -static_cast<double>(atom.zetaS);
        // An s atom repeats -zetaS here instead of leaving 0. valueInLanesAvx2 computes the p
        // exponential for all four lanes, and an argument of 0 would count as special and cost a
        // library call whose result is then ignored.
        record[4 * lanes + lane] = withP ? -static_cast<double>(atom.zetaP) : -static_cast<double>(atom.zetaS);
        record[5 * lanes + lane] = static_cast<double>(atom.coefS) * atom.normS;
        record[6 * lanes + lane] = withP ? 1.0 : 0.0;
        if (withP) {
            const double normP = atom.normP;
            record[7 * lanes + lane] = static_cast<double>(atom.coefPx) * normP;
            record[8 * lanes + lane] = static_cast<double>(atom.coefPy) * normP;
            record[9 * lanes + lane] = static_cast<double>(atom.coefPz) * normP;
        }
        record[reachField * lanes + lane] = atom.reachSquared;
    }
    packed.usable = true;
}

#if ORBISCRIBE_HAS_LANES

namespace {

// 128 pairs of bit patterns: for i = k modulo 128, entry 2i is the tail and entry 2i + 1 the
// scale. The index arithmetic in libmExpLanes relies on this interleaving.
constexpr std::uint64_t expTable[256] = {
#include "orbital/LibmExpTable.inc"
};

#define ORBISCRIBE_LANE_TARGET [[gnu::target("avx2,fma"), gnu::always_inline]] inline

// exp(x) in every lane as glibc's exp computes it: x = k ln2/128 + r,
// exp(x) = 2^(k/128) exp(r) with the table's 2^(k/128) = scale (1 + tail),
// each fused multiply-add where the library fuses. Lanes outside
// 2^-54 <= |x| < 512, where the library takes other paths, are marked in
// `special` and left to the caller.
ORBISCRIBE_LANE_TARGET __m256d libmExpLanes(__m256d x, __m256i& special)
{
    const __m256d invLn2N = _mm256_set1_pd(std::bit_cast<double>(0x40671547652b82feULL));
    const __m256d negLn2HighN = _mm256_set1_pd(std::bit_cast<double>(0xbf762e42fefa0000ULL));
    const __m256d negLn2LowN = _mm256_set1_pd(std::bit_cast<double>(0xbd0cf79abc9e3b3aULL));
    const __m256d c2 = _mm256_set1_pd(std::bit_cast<double>(0x3fdffffffffffdbdULL));
    const __m256d c3 = _mm256_set1_pd(std::bit_cast<double>(0x3fc555555555543cULL));
    const __m256d c4 = _mm256_set1_pd(std::bit_cast<double>(0x3fa55555cf172b91ULL));
    const __m256d c5 = _mm256_set1_pd(std::bit_cast<double>(0x3f81111167a4d017ULL));
    const __m256d shift = _mm256_set1_pd(std::bit_cast<double>(0x4338000000000000ULL));

    // Bits 52 to 62, the exponent field without the sign. 0x3c9 is 1023 - 54 and 0x407 is 1023 +
    // 8, so -511.9 is still handled here while -512, with field 0x408, is marked; infinities and
    // NaN have 0x7ff and are marked too.
    const __m256i top12 = _mm256_and_si256(_mm256_srli_epi64(_mm256_castpd_si256(x), 52), _mm256_set1_epi64x(0x7ff));
    special = _mm256_or_si256(_mm256_cmpgt_epi64(_mm256_set1_epi64x(0x3c9), top12),
                              _mm256_cmpgt_epi64(top12, _mm256_set1_epi64x(0x407)));
    // Adding shift pushes the fraction out of the double, so the rounded k sits in the low bits of
    // its pattern; subtracting shift again gives k as a number. For x = -1 the product is about
    // -184.7 and k is -185.
    __m256d kd = _mm256_fmadd_pd(x, invLn2N, shift);
    const __m256i ki = _mm256_castpd_si256(kd);
    kd = _mm256_sub_pd(kd, shift);
    // k ln2/128 is taken off in two parts so that r keeps bits a single rounded constant would
    // lose. Reordering or unfusing these steps can change the last bit and make agreesWithLibrary
    // fail.
    __m256d r = _mm256_fmadd_pd(kd, negLn2HighN, x);
    r = _mm256_fmadd_pd(kd, negLn2LowN, r);
    alignas(32) std::uint64_t index[lanes];
    // The mask gives k modulo 128 for negative k too, and the shift by one doubles it because the
    // table holds pairs: k = -185 gives 71, then index 142.
    _mm256_store_si256(reinterpret_cast<__m256i*>(index),
                       _mm256_slli_epi64(_mm256_and_si256(ki, _mm256_set1_epi64x(127)), 1));
    const __m256d tail = _mm256_castsi256_pd(
        _mm256_set_epi64x(static_cast<long long>(expTable[index[3]]), static_cast<long long>(expTable[index[2]]),
                          static_cast<long long>(expTable[index[1]]), static_cast<long long>(expTable[index[0]])));
    const __m256i scaleBase = _mm256_set_epi64x(
        static_cast<long long>(expTable[index[3] + 1]), static_cast<long long>(expTable[index[2] + 1]),
        static_cast<long long>(expTable[index[1] + 1]), static_cast<long long>(expTable[index[0] + 1]));
    // Moving k up by 45 bits makes each 128 in it one step of the exponent: -185 = -2 * 128 + 71
    // lowers the exponent by 2. The remaining 71 lands in the top mantissa bits, so table entry i
    // must already have i << 45 subtracted. The high bits of ki that came from the shift constant
    // fall off the top.
    const __m256d scale = _mm256_castsi256_pd(_mm256_add_epi64(scaleBase, _mm256_slli_epi64(ki, 45)));
    const __m256d r2 = _mm256_mul_pd(r, r);
    const __m256d low = _mm256_fmadd_pd(_mm256_fmadd_pd(r, c3, c2), r2, _mm256_add_pd(r, tail));
    const __m256d tmp = _mm256_fmadd_pd(_mm256_mul_pd(r2, r2), _mm256_fmadd_pd(r, c5, c4), low);
    return _mm256_fmadd_pd(scale, tmp, scale);
}

// The lanes marked special again, by the library itself.
ORBISCRIBE_LANE_TARGET __m256d fixSpecialLanes(__m256d result, __m256d x, __m256i special)
{
    if (_mm256_testz_si256(special, special))
        return result;
    alignas(32) double values[lanes];
    alignas(32) double arguments[lanes];
    alignas(32) std::int64_t marks[lanes];
    _mm256_store_pd(values, result);
    _mm256_store_pd(arguments, x);
    _mm256_store_si256(reinterpret_cast<__m256i*>(marks), special);
    for (std::size_t lane = 0; lane < lanes; ++lane) {
        if (marks[lane] != 0)
            values[lane] = std::exp(arguments[lane]);
    }
    return _mm256_load_pd(values);
}

ORBISCRIBE_LANE_TARGET __m256d libmExp(__m256d x)
{
    __m256i special = _mm256_setzero_si256();
    const __m256d result = libmExpLanes(x, special);
    return fixSpecialLanes(result, x, special);
}

// libmExp for the lanes marked in `inside`; the others (beyond the cutoff,
// or empty slots) are never used and get no second look.
ORBISCRIBE_LANE_TARGET __m256d libmExpWithin(__m256d x, __m256i inside)
{
    __m256i special = _mm256_setzero_si256();
    const __m256d result = libmExpLanes(x, special);
    // An empty slot shows why the mask is needed: its zeta is 0 and its distance infinite, so the
    // product is NaN and marked special. Unmasked, a partly filled group within reach would take
    // the slow path each time.
    special = _mm256_and_si256(special, inside);
    if (_mm256_testz_si256(special, special))
        return result;
    return fixSpecialLanes(result, x, special);
}

// The terms are computed side by side, but the sum stays a scalar loop in slot order, since float
// addition depends on order: 16777216 + 1 rounds back to 16777216, so adding 1 twice leaves it
// there, while adding 2 once gives 16777218.
[[gnu::target("avx2,fma")]] float valueInLanesAvx2(const LaneAtoms& packed, float cutoffSquared, float x, float y,
                                                     float z)
{
    float value = 0.0f;
    const double* record = packed.lanes.data();
    const std::uint8_t* withP = packed.withP.data();
    const __m128 cutoff = _mm_set1_ps(cutoffSquared);
    for (std::uint32_t g = 0; g < packed.groups; ++g, record += fields * lanes, withP += lanes) {
        // dx = x - atom.x in float, then widened, as the scalar evaluation does.
        const __m256d dx = _mm256_cvtps_pd(_mm_sub_ps(_mm_set1_ps(x), _mm256_cvtpd_ps(_mm256_loadu_pd(record))));
        const __m256d dy =
            _mm256_cvtps_pd(_mm_sub_ps(_mm_set1_ps(y), _mm256_cvtpd_ps(_mm256_loadu_pd(record + lanes))));
        const __m256d dz =
            _mm256_cvtps_pd(_mm_sub_ps(_mm_set1_ps(z), _mm256_cvtpd_ps(_mm256_loadu_pd(record + 2 * lanes))));
        const __m128 squared = _mm256_cvtpd_ps(
            _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(dx, dx), _mm256_mul_pd(dy, dy)), _mm256_mul_pd(dz, dz)));
        // Within the cutoff and the atom's own reach (0 for an empty slot).
        const __m128 insideLanes =
            _mm_and_ps(_mm_cmplt_ps(squared, cutoff),
                       _mm_cmplt_ps(squared, _mm256_cvtpd_ps(_mm256_loadu_pd(record + reachField * lanes))));
        const int inside = _mm_movemask_ps(insideLanes);
        if (inside == 0)
            continue;
        // Lanes beyond the cutoff (empty slots among them) add nothing:
        // whatever their exponentials, they need no second look.
        const __m256i insideWide = _mm256_cvtepi32_epi64(_mm_castps_si128(insideLanes));
        const __m256d dist = _mm256_cvtps_pd(_mm256_cvtpd_ps(_mm256_sqrt_pd(_mm256_cvtps_pd(squared))));
        const __m256d argumentS = _mm256_mul_pd(_mm256_loadu_pd(record + 3 * lanes), dist);
        const __m256d argumentP = _mm256_mul_pd(_mm256_loadu_pd(record + 4 * lanes), dist);
        const __m256d expS = libmExpWithin(argumentS, insideWide);
        // Rounded to float and back, unlike expS, because the exact evaluation uses a float
        // exponential in its p terms. Without the round trip the last bits would differ.
        const __m256d expP = _mm256_cvtps_pd(_mm256_cvtpd_ps(libmExpWithin(argumentP, insideWide)));
        // The s term of an s-and-p atom carries the distance; times 1 changes nothing for an s atom.
        const __m256d sFactor = _mm256_blendv_pd(_mm256_set1_pd(1.0), dist,
                                                 _mm256_cmp_pd(_mm256_loadu_pd(record + 6 * lanes),
                                                               _mm256_setzero_pd(), _CMP_NEQ_OQ));
        alignas(32) double s[lanes];
        alignas(32) double px[lanes];
        alignas(32) double py[lanes];
        alignas(32) double pz[lanes];
        _mm256_store_pd(s, _mm256_mul_pd(_mm256_mul_pd(_mm256_loadu_pd(record + 5 * lanes), sFactor), expS));
        _mm256_store_pd(px, _mm256_mul_pd(_mm256_mul_pd(_mm256_loadu_pd(record + 7 * lanes), dx), expP));
        _mm256_store_pd(py, _mm256_mul_pd(_mm256_mul_pd(_mm256_loadu_pd(record + 8 * lanes), dy), expP));
        _mm256_store_pd(pz, _mm256_mul_pd(_mm256_mul_pd(_mm256_loadu_pd(record + 9 * lanes), dz), expP));
        for (std::size_t lane = 0; lane < lanes; ++lane) {
            if (!((inside >> lane) & 1))
                continue;
            value = static_cast<float>(value + s[lane]);
            if (withP[lane] != 0) {
                value = static_cast<float>(value + px[lane]);
                value = static_cast<float>(value + py[lane]);
                value = static_cast<float>(value + pz[lane]);
            }
        }
    }
    return value;
}

// Adds one term to each lane within the cutoff: in double, rounded back to float.
ORBISCRIBE_LANE_TARGET void addTerm(__m128& value, __m256d term, __m128 inside)
{
    const __m128 sum = _mm256_cvtpd_ps(_mm256_add_pd(_mm256_cvtps_pd(value), term));
    // The blend keeps the old sum where inside is clear, so an infinite or NaN term from a point
    // out of reach cannot spread into it.
    value = _mm_blendv_ps(value, sum, inside);
}

// valueFromAtoms at four points at once: the points in the lanes, the atoms
// one after another, each lane's float sum rounded after every term as the
// scalar evaluation rounds it.
[[gnu::target("avx2,fma")]] void fourValuesAvx2(const LaneAtoms& packed, float cutoffSquared, const float xs[4],
                                                  const float ys[4], const float zs[4], float values[4])
{
    const __m128 px = _mm_loadu_ps(xs);
    const __m128 py = _mm_loadu_ps(ys);
    const __m128 pz = _mm_loadu_ps(zs);
    const __m128 cutoff = _mm_set1_ps(cutoffSquared);
    __m128 value = _mm_setzero_ps();
    for (std::uint32_t g = 0; g < packed.groups; ++g) {
        const double* record = packed.lanes.data() + g * fields * lanes;
        for (std::size_t lane = 0; lane < lanes; ++lane) {
            if (record[lane] == farAway)
                continue; // an empty slot
            const __m128 ax = _mm_set1_ps(static_cast<float>(record[lane]));
            const __m128 ay = _mm_set1_ps(static_cast<float>(record[lanes + lane]));
            const __m128 az = _mm_set1_ps(static_cast<float>(record[2 * lanes + lane]));
            const __m256d dx = _mm256_cvtps_pd(_mm_sub_ps(px, ax));
            const __m256d dy = _mm256_cvtps_pd(_mm_sub_ps(py, ay));
            const __m256d dz = _mm256_cvtps_pd(_mm_sub_ps(pz, az));
            const __m128 squared = _mm256_cvtpd_ps(
                _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(dx, dx), _mm256_mul_pd(dy, dy)), _mm256_mul_pd(dz, dz)));
            const __m128 inside = _mm_and_ps(_mm_cmplt_ps(squared, cutoff),
                                             _mm_cmplt_ps(squared, _mm_set1_ps(static_cast<float>(
                                                                       record[reachField * lanes + lane]))));
            if (_mm_movemask_ps(inside) == 0)
                continue;
            const __m256i insideWide = _mm256_cvtepi32_epi64(_mm_castps_si128(inside));
            const __m256d dist = _mm256_cvtps_pd(_mm256_cvtpd_ps(_mm256_sqrt_pd(_mm256_cvtps_pd(squared))));
            const bool withP = packed.withP[g * lanes + lane] != 0;
            const __m256d argumentS = _mm256_mul_pd(_mm256_set1_pd(record[3 * lanes + lane]), dist);
            const __m256d expS = libmExpWithin(argumentS, insideWide);
            const __m256d coefS = _mm256_set1_pd(record[5 * lanes + lane]);
            // The s term of an s-and-p atom carries the distance.
            addTerm(value, _mm256_mul_pd(withP ? _mm256_mul_pd(coefS, dist) : coefS, expS), inside);
            // One atom fills all lanes here, so an s atom can skip the p exponential altogether;
            // in valueInLanesAvx2 a group may mix both kinds, so it is computed regardless.
            if (!withP)
                continue;
            const __m256d argumentP = _mm256_mul_pd(_mm256_set1_pd(record[4 * lanes + lane]), dist);
            const __m256d expP = _mm256_cvtps_pd(_mm256_cvtpd_ps(libmExpWithin(argumentP, insideWide)));
            addTerm(value, _mm256_mul_pd(_mm256_mul_pd(_mm256_set1_pd(record[7 * lanes + lane]), dx), expP), inside);
            addTerm(value, _mm256_mul_pd(_mm256_mul_pd(_mm256_set1_pd(record[8 * lanes + lane]), dy), expP), inside);
            addTerm(value, _mm256_mul_pd(_mm256_mul_pd(_mm256_set1_pd(record[9 * lanes + lane]), dz), expP), inside);
        }
    }
    _mm_storeu_ps(values, value);
}

// Takes plain arrays so that functions compiled without the AVX2 target can call it, and puts no
// alignment demand on them. Running it needs a processor with AVX2 and FMA.
[[gnu::target("avx2,fma")]] void libmExpAvx2(const double arguments[4], double results[4])
{
    _mm256_storeu_pd(results, libmExp(_mm256_loadu_pd(arguments)));
}

// Whether the repetition gives the library's bits: every table entry at
// both ends and the middle of its reduction interval, over the arguments a
// term can meet (-700 to 0), and a spread of others.
bool agreesWithLibrary()
{
    std::vector<double> probes;
    const double step = std::log(2.0) / 128;
    // k makes 11 full turns through the 128 table entries, down to about -7.6. The offsets stop
    // just short of half a step, because at exactly half the rounding could pick either
    // neighbouring k and the probe would not settle which entry it tests.
    for (int k = 0; k <= 128 * 11; ++k) {
        const double centre = -k * step;
        for (const double offset : {0.0, 0.499999, -0.499999, 0.25, -0.3})
            probes.push_back(centre + offset * step);
    }
    for (int k = 1; k < 4000; ++k)
        probes.push_back(-700.0 * k / 4000.0 - 1e-3 * (k % 7));
    // Both sides of the hand-over to the library: -0x1p-54 and -511.9 stay in the vector path,
    // while the zeros, -0x1p-60, -512 and -700 go to std::exp.
    for (const double extra : {0.0, -0.0, -0x1p-60, -0x1p-54, -511.9, -512.0, -700.0})
        probes.push_back(extra);
    // The loop below loads four probes at a time. 7045 + 3999 + 7 = 11051 leaves three in the last
    // group, so one filler keeps the load within the vector.
    while (probes.size() % lanes != 0)
        probes.push_back(-1.0);
    double results[lanes];
    for (std::size_t k = 0; k < probes.size(); k += lanes) {
        libmExpAvx2(probes.data() + k, results);
        for (std::size_t lane = 0; lane < lanes; ++lane) {
            if (std::bit_cast<std::uint64_t>(results[lane]) != std::bit_cast<std::uint64_t>(std::exp(probes[k + lane])))
                return false;
        }
    }
    return true;
}

} // namespace

bool lanesAvailable()
{
    // The order matters: agreesWithLibrary executes AVX2 code, so the processor is asked first and
    // && stops there if it lacks the instructions. The probes run once, on the first call; later
    // calls return the stored answer.
    static const bool available =
        __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma") && agreesWithLibrary();
    return available;
}

// The cutoff is read from the model at each call and is not part of the packed records, so the
// model must be the one the atoms were packed from.
float valueInLanes(const OrbitalModel& model, const LaneAtoms& packed, float x, float y, float z)
{
    return valueInLanesAvx2(packed, model.cutoffSquared, x, y, z);
}

void libmExpInLanes(const double arguments[4], double results[4])
{
    libmExpAvx2(arguments, results);
}

void fourValuesInLanes(const OrbitalModel& model, const LaneAtoms& packed, const float xs[4], const float ys[4],
                       const float zs[4], float values[4])
{
    fourValuesAvx2(packed, model.cutoffSquared, xs, ys, zs, values);
}

#else

bool lanesAvailable()
{
    return false;
}

void fourValuesInLanes(const OrbitalModel& model, const LaneAtoms&, const float xs[4], const float ys[4],
                       const float zs[4], float values[4])
{
    for (std::size_t k = 0; k < lanes; ++k) // not reached: lanesAvailable() is false
        values[k] = model.valueAt(xs[k], ys[k], zs[k]);
}

float valueInLanes(const OrbitalModel& model, const LaneAtoms&, float x, float y, float z)
{
    return model.valueAt(x, y, z); // not reached: lanesAvailable() is false
}

// Calls the library directly, which gives by definition the bits that the vector version has to
// match.
void libmExpInLanes(const double arguments[4], double results[4])
{
    for (std::size_t lane = 0; lane < lanes; ++lane)
        results[lane] = std::exp(arguments[lane]);
}

#endif

} // namespace orbiscribe
