#pragma once

// What a field may tell the walk about a box of grid space, so that the walk
// can pass over boxes that cannot hold the surface and evaluate the others
// with fewer terms.
//
// A field that offers it has two members:
//   void describeRegion(const GridBox& box, FieldRegion& region) const;
//       fills region.bound with a number no smaller than |field(x, y, z)| as
//       the field computes it (every rounding included) at any point of the
//       box, and region.terms with the terms (atoms) that can reach the box;
//   float valueIn(const FieldRegion& region, float x, float y, float z) const;
//       the value from those terms only, equal bit for bit to field(x, y, z)
//       at every point of the box.
//       It may also fill region.slope and region.jump so that, for any points
//       p and p0 of the box, |field(p)| >= |field(p0)| - slope |p - p0| - jump
//       (again as computed): then a tile whose centre value is far enough
//       above the threshold is classified as above without a sample.
// A bound that is NaN or infinite says nothing; the walk then evaluates.
//
// A field may keep more per region than FieldRegion holds: it then names a
// type `Region` derived from FieldRegion, and the walk keeps regions of that
// type. With such a region it may also offer a quick estimate,
//   auto magnitudeIn(const Region& region, float x, float y, float z) const;
// returning {low, high} with low <= |field(x, y, z)| <= high, so that a
// sample whose question is only "above the threshold or not" is decided
// without the exact evaluation whenever the range lies on one side.

#include <concepts>
#include <cstdint>
#include <limits>
#include <vector>

namespace orbiscribe {

// An axis-aligned box in grid units, ends included.
struct GridBox {
    double low[3] = {0.0, 0.0, 0.0};
    double high[3] = {0.0, 0.0, 0.0};
};

struct FieldRegion {
    double bound = std::numeric_limits<double>::infinity();
    double slope = std::numeric_limits<double>::infinity();
    double jump = std::numeric_limits<double>::infinity();
    std::vector<std::int32_t> terms;
};

template <class Field>
concept RegionalField = requires(const Field& field, const GridBox& box, FieldRegion& region, float x) {
    field.describeRegion(box, region);
    { field.valueIn(region, x, x, x) } -> std::convertible_to<float>;
};

namespace detail {
template <class Field>
struct RegionTypeOf {
    using type = FieldRegion;
};
template <class Field>
    requires requires { typename Field::Region; }
struct RegionTypeOf<Field> {
    using type = typename Field::Region;
};
} // namespace detail

// The region type a field's walk keeps: Field::Region, or FieldRegion.
template <class Field>
using RegionOf = typename detail::RegionTypeOf<Field>::type;

template <class Field>
concept EstimatingField = RegionalField<Field> && requires(const Field& field, const RegionOf<Field>& region, float x) {
    { field.magnitudeIn(region, x, x, x).low } -> std::convertible_to<double>;
    { field.magnitudeIn(region, x, x, x).high } -> std::convertible_to<double>;
};

// A field that can also estimate four points in one call:
//   void magnitudesIn(const Region&, const float xs[4], const float ys[4], const float zs[4], Range out[4]) const;
template <class Field>
concept FourEstimatingField = EstimatingField<Field> && requires(const Field& field, const RegionOf<Field>& region,
                                                                 const float* p) {
    field.magnitudesIn(region, p, p, p, nullptr);
};

} // namespace orbiscribe
