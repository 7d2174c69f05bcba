#include "orbital/GaussianLattice.h"

#include "orbital/GaussianShells.h"
#include "orbital/OrbitalModel.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace orbiscribe {

namespace {

constexpr std::size_t width = 4; // values a vector holds
// Tables larger than this many doubles (per-axis factors of every primitive)
// are not built: such lattices go the exact way.
// Primitives of one shell this evaluation holds (the basis sets have up to
// some 30 in a contraction).
constexpr std::uint32_t maxPrimitives = 64;
constexpr std::size_t largestTable = std::size_t{1} << 23;

// Four doubles, loaded from and stored to any double's address. Additions and
// multiplications act lane by lane, rounded as scalar ones are.
typedef double Lanes __attribute__((vector_size(32), aligned(8), may_alias));
typedef std::int64_t Mask __attribute__((vector_size(32)));

[[gnu::always_inline]] inline Lanes load(const double* p) { return *reinterpret_cast<const Lanes*>(p); }
[[gnu::always_inline]] inline void store(double* p, Lanes v) { *reinterpret_cast<Lanes*>(p) = v; }
[[gnu::always_inline]] inline Lanes splat(double v) { return Lanes{v, v, v, v}; }
// Four floats, likewise.
typedef float Floats __attribute__((vector_size(16), aligned(4), may_alias));
[[gnu::always_inline]] inline Floats loadFloats(const float* p) { return *reinterpret_cast<const Floats*>(p); }
[[gnu::always_inline]] inline void storeFloats(float* p, Floats v) { *reinterpret_cast<Floats*>(p) = v; }

// What one row needs of one shell.
struct ShellRow {
    std::size_t from = 0; // window of z indices, multiples of `width`
    std::size_t to = 0;
    double rho2 = 0.0;
    int l = 0;
    int kept = 0;               // primitives kept
    const double* const* ez;    // their exp(-alpha dz^2) rows
    const double* weights;      // their coefficient exp(-alpha (dx^2 + dy^2))
    const double* const* dzPow; // dz^1 .. dz^l rows of the atom (index c - 1)
    const double* dz2;
    // The parts the shell reaches on the row: their index, reach and the
    // polynomial's coefficients of dz^0 .. dz^l (part n's at n * (l + 1)).
    std::size_t partsUsed = 0;
    const std::uint32_t* parts;
    const double* reachSquared;
    const double* q;
};

// Adds one shell's terms over its window into each part's sums (part p's at
// sums + p * stride), where the point's squared distance lies within the
// part's reach. Vector lanes are chosen at run time; each lane's operations
// are the same either way.
[[gnu::always_inline]] inline void addShellRowBody(const ShellRow& s, double* sums, std::size_t stride,
                                                   double* radial)
{
    // Primitive by primitive over the window: each lane still adds its terms
    // in the primitives' order, from 0.
    for (std::size_t k = s.from; k < s.to; k += width)
        store(radial + k, splat(0.0));
    for (int p = 0; p < s.kept; ++p) {
        const Lanes w = splat(s.weights[p]);
        const double* ez = s.ez[p];
        for (std::size_t k = s.from; k < s.to; k += width)
            store(radial + k, load(radial + k) + w * load(ez + k));
    }
    const Lanes rho2 = splat(s.rho2);
    for (std::size_t n = 0; n < s.partsUsed; ++n) {
        const Lanes reach = splat(s.reachSquared[n]);
        const double* q = s.q + n * static_cast<std::size_t>(s.l + 1);
        double* sum = sums + s.parts[n] * stride;
        for (std::size_t k = s.from; k < s.to; k += width) {
            Lanes poly = splat(q[0]);
            for (int c = 1; c <= s.l; ++c)
                poly += splat(q[c]) * load(s.dzPow[c - 1] + k);
            const Lanes term = load(radial + k) * poly;
            const Mask inside = (rho2 + load(s.dz2 + k)) < reach;
            store(sum + k, load(sum + k) + (inside ? term : splat(0.0)));
        }
    }
}

// value = float(value + sum), lane by lane, over [from, to); `from` a
// multiple of `width`. Four at a time, each rounded as the scalar
// conversions round it.
[[gnu::always_inline]] inline void addAtomRowBody(float* values, const double* sum, std::size_t from, std::size_t to)
{
    std::size_t k = from;
    for (; k + width <= to; k += width) {
        const Floats v = loadFloats(values + k);
        storeFloats(values + k, __builtin_convertvector(__builtin_convertvector(v, Lanes) + load(sum + k), Floats));
    }
    for (; k < to; ++k)
        values[k] = static_cast<float>(static_cast<double>(values[k]) + sum[k]);
}

// rho = float(sum over parts of weight psi^2, in double, in the parts' order).
[[gnu::always_inline]] inline void addDensityRowBody(float* rho, const float* values, std::size_t stride,
                                                     const double* weights, std::size_t parts, std::size_t nz)
{
    for (std::size_t k = 0; k < nz; ++k) {
        double sum = 0.0;
        for (std::size_t p = 0; p < parts; ++p) {
            const double psi = values[p * stride + k];
            sum += weights[p] * psi * psi;
        }
        rho[k] = static_cast<float>(sum);
    }
}

// Each kernel twice, for AVX2 and for any x86-64, chosen at run time by a
// test made once. Not GCC's target_clones: its resolver runs while the
// program is loaded, before ThreadSanitizer's runtime is ready, and crashes
// it. The same operations in the same order either way.
bool hasAvx2()
{
    static const bool avx2 = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return avx2;
}

__attribute__((target("avx2"))) void addShellRowAvx2(const ShellRow& s, double* sums, std::size_t stride,
                                                     double* radial)
{
    addShellRowBody(s, sums, stride, radial);
}
void addShellRowPlain(const ShellRow& s, double* sums, std::size_t stride, double* radial)
{
    addShellRowBody(s, sums, stride, radial);
}
void addShellRow(const ShellRow& s, double* sums, std::size_t stride, double* radial)
{
    hasAvx2() ? addShellRowAvx2(s, sums, stride, radial) : addShellRowPlain(s, sums, stride, radial);
}

__attribute__((target("avx2"))) void addAtomRowAvx2(float* values, const double* sum, std::size_t from, std::size_t to)
{
    addAtomRowBody(values, sum, from, to);
}
void addAtomRowPlain(float* values, const double* sum, std::size_t from, std::size_t to)
{
    addAtomRowBody(values, sum, from, to);
}
void addAtomRow(float* values, const double* sum, std::size_t from, std::size_t to)
{
    hasAvx2() ? addAtomRowAvx2(values, sum, from, to) : addAtomRowPlain(values, sum, from, to);
}

__attribute__((target("avx2"))) void addDensityRowAvx2(float* rho, const float* values, std::size_t stride,
                                                       const double* weights, std::size_t parts, std::size_t nz)
{
    addDensityRowBody(rho, values, stride, weights, parts, nz);
}
void addDensityRowPlain(float* rho, const float* values, std::size_t stride, const double* weights,
                        std::size_t parts, std::size_t nz)
{
    addDensityRowBody(rho, values, stride, weights, parts, nz);
}
void addDensityRow(float* rho, const float* values, std::size_t stride, const double* weights, std::size_t parts,
                   std::size_t nz)
{
    hasAvx2() ? addDensityRowAvx2(rho, values, stride, weights, parts, nz)
              : addDensityRowPlain(rho, values, stride, weights, parts, nz);
}

// Whether the density's parts share their atoms, shells and primitives
// (the radial factors are the first part's for all).
bool partsShareShells(const OrbitalModel& density)
{
    const std::vector<OrbitalModel>& parts = density.densityParts;
    if (!density.densitySharedShells || parts.empty() || density.densityWeights.size() != parts.size())
        return false;
    const OrbitalModel& first = parts.front();
    for (const double w : density.densityWeights)
        if (!std::isfinite(w))
            return false;
    for (const OrbitalModel& part : parts) {
        if (part.atoms.size() != first.atoms.size() || part.gaussianShells.size() != first.gaussianShells.size() ||
            part.gaussianPrimitives.size() != first.gaussianPrimitives.size())
            return false;
        for (std::size_t a = 0; a < part.atoms.size(); ++a) {
            const OrbitalModel::Atom& x = part.atoms[a];
            const OrbitalModel::Atom& y = first.atoms[a];
            if (x.x != y.x || x.y != y.y || x.z != y.z || x.firstShell != y.firstShell || x.shellCount != y.shellCount)
                return false;
        }
        for (std::size_t s = 0; s < part.gaussianShells.size(); ++s) {
            const OrbitalModel::GaussianShell& x = part.gaussianShells[s];
            const OrbitalModel::GaussianShell& y = first.gaussianShells[s];
            if (x.angularMomentum != y.angularMomentum || x.firstPrimitive != y.firstPrimitive ||
                x.primitiveCount != y.primitiveCount)
                return false;
        }
        for (std::size_t p = 0; p < part.gaussianPrimitives.size(); ++p)
            if (part.gaussianPrimitives[p].exponent != first.gaussianPrimitives[p].exponent ||
                part.gaussianPrimitives[p].coefficient != first.gaussianPrimitives[p].coefficient)
                return false;
    }
    return true;
}

} // namespace

bool GaussianLattice::suits(const OrbitalModel& model, std::size_t nx, std::size_t ny, std::size_t nz)
{
    if (model.isDensity()) {
        if (model.sampled || !partsShareShells(model))
            return false;
        for (const OrbitalModel& part : model.densityParts)
            if (!suits(part, nx, ny, nz))
                return false;
        return true;
    }
    if (model.sampled || model.gaussianShells.empty() || nx == 0 || ny == 0 || nz == 0)
        return false;
    const double cutoff = model.cutoffSquared;
    for (const OrbitalModel::Atom& atom : model.atoms) {
        if (atom.kind != OrbitalModel::AtomKind::Gaussian ||
            std::size_t{atom.firstShell} + atom.shellCount > model.gaussianShells.size())
            return false;
        for (std::uint32_t s = 0; s < atom.shellCount; ++s) {
            const OrbitalModel::GaussianShell& shell = model.gaussianShells[atom.firstShell + s];
            const int l = shell.angularMomentum;
            if (l < 0 || l > largestGaussianL || !std::isfinite(shell.reachSquared) ||
                shell.primitiveCount > maxPrimitives ||
                std::size_t{shell.firstPrimitive} + shell.primitiveCount > model.gaussianPrimitives.size() ||
                std::size_t{shell.firstCoefficient} + cartesianCount(l) > model.gaussianCoefficients.size())
                return false;
            // The exact evaluation tests the atom's float squared distance
            // against the cutoff and its own reach before its shells: within a
            // relative 1e-6 of every shell's reach that test never leaves out
            // a point the shells' own tests let in (the float distance is
            // within 3e-7 of the double one).
            const double margin = shell.reachSquared * (1.0 + 1e-6);
            if (!(cutoff >= margin) || !(static_cast<double>(atom.reachSquared) >= margin))
                return false;
        }
    }
    const std::size_t paddedZ = (nz + width - 1) / width * width;
    return model.gaussianPrimitives.size() * (nx + ny + paddedZ) <= largestTable;
}

GaussianLattice::GaussianLattice(const OrbitalModel& source, std::vector<float> xs, std::vector<float> ys,
                                 std::vector<float> zs)
    : xs_(std::move(xs)), ys_(std::move(ys)), zs_(std::move(zs))
{
    const std::size_t nx = xs_.size();
    const std::size_t ny = ys_.size();
    const std::size_t nz = zs_.size();
    paddedZ_ = (nz + width - 1) / width * width;
    // The padding repeats the last z: its values are computed and never used.
    std::vector<float> zPadded(zs_);
    zPadded.resize(paddedZ_, zs_.empty() ? 0.0f : zs_.back());

    // A density's parts share the first part's atoms, shells and primitives.
    const bool density = source.isDensity();
    const OrbitalModel& model = density ? source.densityParts.front() : source;
    partCount_ = density ? source.densityParts.size() : 1;
    if (density)
        densityWeights_ = source.densityWeights;
    const auto part = [&](std::size_t p) -> const OrbitalModel& { return density ? source.densityParts[p] : source; };

    std::size_t primitiveCount = 0;
    for (const OrbitalModel::Atom& atom : model.atoms) {
        Atom a;
        a.firstShell = static_cast<std::uint32_t>(shells_.size());
        a.shellCount = atom.shellCount;
        a.largestL = 0;
        a.largestReachSquared = 0.0;
        for (std::uint32_t s = 0; s < atom.shellCount; ++s) {
            const OrbitalModel::GaussianShell& shell = model.gaussianShells[atom.firstShell + s];
            Shell out;
            out.l = shell.angularMomentum;
            out.reachSquared = 0.0;
            out.firstPrimitive = static_cast<std::uint32_t>(primitives_.size());
            out.primitiveCount = shell.primitiveCount;
            out.angularSum = 0.0;
            for (std::size_t p = 0; p < partCount_; ++p) {
                const OrbitalModel& own = part(p);
                const OrbitalModel::GaussianShell& ownShell = own.gaussianShells[atom.firstShell + s];
                const double* coefficients = own.gaussianCoefficients.data() + ownShell.firstCoefficient;
                partCoefficients_.push_back(coefficients);
                partReach_.push_back(ownShell.reachSquared);
                out.reachSquared = std::max(out.reachSquared, ownShell.reachSquared);
                double angularSum = 0.0;
                for (int m = 0; m < cartesianCount(out.l); ++m)
                    angularSum += std::fabs(coefficients[m]);
                out.angularSum = std::max(out.angularSum, angularSum);
            }
            for (std::uint32_t k = 0; k < shell.primitiveCount; ++k) {
                const OrbitalModel::GaussianPrimitive& primitive = model.gaussianPrimitives[shell.firstPrimitive + k];
                Primitive p;
                p.alpha = primitive.exponent;
                p.coefficient = primitive.coefficient;
                p.peakSquared = out.l / (2.0 * p.alpha);
                const double top = out.l == 0 ? 1.0 : std::pow(p.peakSquared / std::numbers::e, 0.5 * out.l);
                p.peakBound = std::fabs(p.coefficient) * out.angularSum * top;
                primitives_.push_back(p);
            }
            primitiveCount += shell.primitiveCount;
            a.largestL = std::max(a.largestL, out.l);
            a.largestReachSquared = std::max(a.largestReachSquared, out.reachSquared);
            shells_.push_back(out);
        }
        atoms_.push_back(a);
    }
    // Every primitive left out adds less than this at every point of its row.
    double precision = model.shellPrecision;
    for (std::size_t p = 0; p < partCount_; ++p)
        precision = std::min(precision, part(p).shellPrecision);
    primitivePrecision_ = precision / static_cast<double>(std::max<std::size_t>(primitiveCount, 1));

    const std::size_t atomCount = atoms_.size();
    dx_.resize(atomCount * nx);
    dy_.resize(atomCount * ny);
    dz2_.resize(atomCount * paddedZ_);
    dzPowerStart_.resize(atomCount);
    zIndex_.resize(atomCount);
    zStep_ = nz > 1 ? (static_cast<double>(zs_.back()) - zs_.front()) / static_cast<double>(nz - 1) : 0.0;
    if (!(zStep_ > 0.0) || !std::isfinite(zStep_))
        zStep_ = 0.0;
    inverseZStep_ = zStep_ > 0.0 ? 1.0 / zStep_ : 0.0;
    nearestZ_.resize(atomCount);
    std::size_t powerRows = 0;
    for (std::size_t a = 0; a < atomCount; ++a) {
        dzPowerStart_[a] = powerRows;
        powerRows += static_cast<std::size_t>(atoms_[a].largestL);
    }
    dzPowers_.resize(powerRows * paddedZ_);
    std::vector<double> dz(paddedZ_);
    for (std::size_t a = 0; a < atomCount; ++a) {
        const OrbitalModel::Atom& atom = model.atoms[a];
        // As the exact evaluation forms them: the float coordinate less the
        // float atom position, in double.
        for (std::size_t i = 0; i < nx; ++i)
            dx_[a * nx + i] = static_cast<double>(xs_[i]) - atom.x;
        for (std::size_t j = 0; j < ny; ++j)
            dy_[a * ny + j] = static_cast<double>(ys_[j]) - atom.y;
        std::size_t nearest = 0;
        for (std::size_t k = 0; k < paddedZ_; ++k) {
            dz[k] = static_cast<double>(zPadded[k]) - atom.z;
            dz2_[a * paddedZ_ + k] = dz[k] * dz[k];
            if (k < nz && dz2_[a * paddedZ_ + k] < dz2_[a * paddedZ_ + nearest])
                nearest = k;
            double power = 1.0;
            for (int c = 1; c <= atoms_[a].largestL; ++c) {
                power *= dz[k];
                dzPowers_[(dzPowerStart_[a] + static_cast<std::size_t>(c - 1)) * paddedZ_ + k] = power;
            }
        }
        nearestZ_[a] = nearest;
        zIndex_[a] = zStep_ > 0.0 ? (static_cast<double>(atom.z) - zs_.front()) / zStep_ : 0.0;
    }
    ex_.resize(primitives_.size() * nx);
    ey_.resize(primitives_.size() * ny);
    ez_.resize(primitives_.size() * paddedZ_);
    for (std::size_t a = 0; a < atomCount; ++a) {
        for (std::uint32_t s = 0; s < atoms_[a].shellCount; ++s) {
            const Shell& shell = shells_[atoms_[a].firstShell + s];
            for (std::uint32_t k = 0; k < shell.primitiveCount; ++k) {
                const std::size_t p = shell.firstPrimitive + k;
                const double alpha = primitives_[p].alpha;
                for (std::size_t i = 0; i < nx; ++i) {
                    const double d = dx_[a * nx + i];
                    ex_[p * nx + i] = std::exp(-alpha * (d * d));
                }
                for (std::size_t j = 0; j < ny; ++j) {
                    const double d = dy_[a * ny + j];
                    ey_[p * ny + j] = std::exp(-alpha * (d * d));
                }
                for (std::size_t z = 0; z < paddedZ_; ++z)
                    ez_[p * paddedZ_ + z] = std::exp(-alpha * dz2_[a * paddedZ_ + z]);
            }
        }
    }
}

// The primitives that count somewhere on the plane x = xs[i]: the bound of
// a row, taken at the plane's distance |dx| from the atom, which no row's
// distance falls below.
void GaussianLattice::findLivingPrimitives(std::size_t i, Rows& rows) const
{
    const std::size_t nx = xs_.size();
    rows.plane = i;
    rows.shells.clear();
    rows.primitives.clear();
    rows.atomShells.assign(atoms_.size() + 1, 0);
    rows.shellPrimitives.clear();
    rows.planeWeights.resize(primitives_.size());
    for (std::size_t a = 0; a < atoms_.size(); ++a) {
        const Atom& atom = atoms_[a];
        rows.atomShells[a] = static_cast<std::uint32_t>(rows.shells.size());
        const double dx = dx_[a * nx + i];
        const double dx2 = dx * dx;
        for (std::uint32_t s = 0; s < atom.shellCount; ++s) {
            const Shell& shell = shells_[atom.firstShell + s];
            if (!(dx2 < shell.reachSquared))
                continue;
            double dxL = 1.0;
            for (int c = 0; c < shell.l; ++c)
                dxL *= std::fabs(dx);
            const auto firstLiving = static_cast<std::uint32_t>(rows.primitives.size());
            for (std::uint32_t k = 0; k < shell.primitiveCount; ++k) {
                const std::size_t p = shell.firstPrimitive + k;
                const Primitive& primitive = primitives_[p];
                const double bound = dx2 >= primitive.peakSquared
                                         ? std::fabs(primitive.coefficient) * ex_[p * nx + i] * shell.angularSum * dxL *
                                               (1.0 + 1e-12)
                                         : primitive.peakBound;
                if (bound < primitivePrecision_)
                    continue;
                rows.primitives.push_back(static_cast<std::uint32_t>(p));
                rows.planeWeights[p] = primitive.coefficient * ex_[p * nx + i];
            }
            if (rows.primitives.size() == firstLiving)
                continue;
            rows.shells.push_back(atom.firstShell + s);
            rows.shellPrimitives.push_back(firstLiving);
        }
    }
    rows.atomShells[atoms_.size()] = static_cast<std::uint32_t>(rows.shells.size());
    rows.shellPrimitives.push_back(static_cast<std::uint32_t>(rows.primitives.size()));
}

void GaussianLattice::row(std::size_t i, std::size_t j, float* values, Rows& rows) const
{
    if (densityWeights_.empty()) {
        partRows(i, j, values, paddedZ_, rows);
        return;
    }
    rows.partValues.resize(partCount_ * paddedZ_);
    partRows(i, j, rows.partValues.data(), paddedZ_, rows);
    addDensityRow(values, rows.partValues.data(), paddedZ_, densityWeights_.data(), partCount_, zs_.size());
}

void GaussianLattice::partRows(std::size_t i, std::size_t j, float* values, std::size_t stride, Rows& rows) const
{
    const std::size_t nx = xs_.size();
    const std::size_t ny = ys_.size();
    const std::size_t nz = zs_.size();
    rows.partSums.resize(partCount_ * paddedZ_);
    rows.radial.resize(paddedZ_);
    for (std::size_t p = 0; p < partCount_; ++p)
        std::fill(values + p * stride, values + p * stride + nz, 0.0f);
    if (rows.plane != i)
        findLivingPrimitives(i, rows);

    double weights[maxPrimitives];
    const double* ez[maxPrimitives];
    // Per part the shell reaches on the row: its index, reach and polynomial.
    std::vector<std::uint32_t>& partsUsed = rows.partsUsed;
    std::vector<double>& partReach = rows.partReach;
    std::vector<double>& q = rows.q;
    partsUsed.resize(partCount_);
    partReach.resize(partCount_);
    q.resize(partCount_ * (largestGaussianL + 1));
    const double* dzPow[largestGaussianL];
    double px[largestGaussianL + 1];
    double py[largestGaussianL + 1];

    for (std::size_t a = 0; a < atoms_.size(); ++a) {
        const Atom& atom = atoms_[a];
        const double dx = dx_[a * nx + i];
        const double dy = dy_[a * ny + j];
        // As GaussianPointTerms adds r^2: (dx^2 + dy^2) + dz^2.
        const double rho2 = dx * dx + dy * dy;
        if (!(rho2 < atom.largestReachSquared))
            continue;
        const double* dz2 = dz2_.data() + a * paddedZ_;
        px[0] = py[0] = 1.0;
        for (int c = 1; c <= atom.largestL; ++c) {
            px[c] = px[c - 1] * dx;
            py[c] = py[c - 1] * dy;
            dzPow[c - 1] = dzPowers_.data() + (dzPowerStart_[a] + static_cast<std::size_t>(c - 1)) * paddedZ_;
        }
        const double rho = std::sqrt(rho2);
        std::size_t atomFrom = paddedZ_;
        std::size_t atomTo = 0;
        for (std::uint32_t living = rows.atomShells[a]; living < rows.atomShells[a + 1]; ++living) {
            const Shell& shell = shells_[rows.shells[living]];
            if (!(rho2 < shell.reachSquared))
                continue;
            // The z indices where (rho^2 + dz^2) < reach^2: dz^2 falls up to
            // the nearest z and rises beyond it, and so does the rounded sum.
            const std::size_t nearest = nearestZ_[a];
            if (!(rho2 + dz2[nearest] < shell.reachSquared))
                continue;
            // From where the window's ends lie on an even lattice, then step
            // by step to where the test changes (the lattice may be a little
            // uneven in float).
            const auto inside = [&](std::size_t k) { return rho2 + dz2[k] < shell.reachSquared; };
            std::size_t first = nearest;
            std::size_t last = nearest;
            if (zStep_ > 0.0) {
                // Truncated: the steps below move either end to where it belongs.
                const double half = std::sqrt(shell.reachSquared - rho2) * inverseZStep_;
                const double low = zIndex_[a] - half;
                const double high = zIndex_[a] + half;
                first = low <= 0.0 ? 0 : low >= static_cast<double>(nearest) ? nearest : static_cast<std::size_t>(low);
                last = high >= static_cast<double>(nz - 1) ? nz - 1
                       : high <= static_cast<double>(nearest) ? nearest
                                                              : static_cast<std::size_t>(high);
            }
            while (first > 0 && inside(first - 1))
                --first;
            while (first < nearest && !inside(first))
                ++first;
            while (last + 1 < nz && inside(last + 1))
                ++last;
            while (last > nearest && !inside(last))
                --last;
            // The primitives that count somewhere on the row.
            double rhoL = 1.0;
            for (int c = 0; c < shell.l; ++c)
                rhoL *= rho;
            int kept = 0;
            for (std::uint32_t k = rows.shellPrimitives[living]; k < rows.shellPrimitives[living + 1]; ++k) {
                const std::size_t p = rows.primitives[k];
                const Primitive& primitive = primitives_[p];
                const double w = rows.planeWeights[p] * ey_[p * ny + j];
                // Beyond the peak the term only falls with r; within it, the peak bounds it.
                // The factor covers the roundings of w against the exact exp.
                const double bound = rho2 >= primitive.peakSquared ? std::fabs(w) * shell.angularSum * rhoL * (1.0 + 1e-12)
                                                                   : primitive.peakBound;
                if (bound < primitivePrecision_)
                    continue;
                weights[kept] = w;
                ez[kept] = ez_.data() + p * paddedZ_;
                ++kept;
            }
            if (kept == 0)
                continue;
            // Per part whose own reach holds the row's nearest point, the
            // polynomial in dz: q_c = sum over a + b = l - c of coefficient dx^a dy^b.
            const int l = shell.l;
            const std::size_t shellIndex = rows.shells[living];
            std::size_t used = 0;
            for (std::size_t p = 0; p < partCount_; ++p) {
                const double reach = partReach_[shellIndex * partCount_ + p];
                if (!(rho2 + dz2[nearest] < reach))
                    continue;
                double* qp = q.data() + used * static_cast<std::size_t>(l + 1);
                std::fill(qp, qp + l + 1, 0.0);
                const double* coefficient = partCoefficients_[shellIndex * partCount_ + p];
                for (int pa = l; pa >= 0; --pa)
                    for (int pb = l - pa; pb >= 0; --pb)
                        qp[l - pa - pb] += *coefficient++ * px[pa] * py[pb];
                partsUsed[used] = static_cast<std::uint32_t>(p);
                partReach[used] = reach;
                ++used;
            }
            if (used == 0)
                continue;
            ShellRow shellRow;
            shellRow.from = first / width * width;
            shellRow.to = (last / width + 1) * width;
            for (std::size_t p = 0; p < partCount_; ++p) {
                double* sum = rows.partSums.data() + p * paddedZ_;
                if (atomFrom >= atomTo) {
                    std::fill(sum + shellRow.from, sum + shellRow.to, 0.0);
                } else {
                    for (std::size_t k = shellRow.from; k < atomFrom; ++k)
                        sum[k] = 0.0;
                    for (std::size_t k = atomTo; k < shellRow.to; ++k)
                        sum[k] = 0.0;
                }
            }
            if (atomFrom >= atomTo) {
                atomFrom = shellRow.from;
                atomTo = shellRow.to;
            } else {
                atomFrom = std::min(atomFrom, shellRow.from);
                atomTo = std::max(atomTo, shellRow.to);
            }
            shellRow.rho2 = rho2;
            shellRow.l = l;
            shellRow.kept = kept;
            shellRow.ez = ez;
            shellRow.weights = weights;
            shellRow.dzPow = dzPow;
            shellRow.dz2 = dz2;
            shellRow.partsUsed = used;
            shellRow.parts = partsUsed.data();
            shellRow.reachSquared = partReach.data();
            shellRow.q = q.data();
            addShellRow(shellRow, rows.partSums.data(), paddedZ_, rows.radial.data());
        }
        if (atomFrom < atomTo)
            for (std::size_t p = 0; p < partCount_; ++p)
                addAtomRow(values + p * stride, rows.partSums.data() + p * paddedZ_, atomFrom, std::min(atomTo, nz));
    }
}

} // namespace orbiscribe
