#include "outputs/ViewFrame.h"

#include "orbital/OrbitalModel.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace orbiscribe {

namespace {

Vector3 cross(const Vector3& a, const Vector3& b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

Vector3 scaled(const Vector3& a, double s) { return {a[0] * s, a[1] * s, a[2] * s}; }
Vector3 plus(const Vector3& a, const Vector3& b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }

Vector3 normalised(const Vector3& a)
{
    const double length = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
    return length > 0.0 ? scaled(a, 1.0 / length) : Vector3{1.0, 0.0, 0.0};
}

// Turned so that the component of largest size is positive.
Vector3 signFixed(const Vector3& a)
{
    std::size_t largest = 0;
    for (std::size_t k = 1; k < 3; ++k)
        if (std::fabs(a[k]) > std::fabs(a[largest]) + 1e-9)
            largest = k;
    return a[largest] < 0.0 ? scaled(a, -1.0) : a;
}

// Rotation of the vector v about the unit axis by the angle (radians).
Vector3 rotated(const Vector3& v, const Vector3& axis, double angle)
{
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    const double along = v[0] * axis[0] + v[1] * axis[1] + v[2] * axis[2];
    return plus(plus(scaled(v, c), scaled(cross(axis, v), s)), scaled(axis, along * (1.0 - c)));
}

} // namespace

std::array<Vector3, 3> principalAxes(const std::vector<Vector3>& points)
{
    Vector3 mean{};
    for (const Vector3& p : points)
        mean = plus(mean, p);
    if (!points.empty())
        mean = scaled(mean, 1.0 / static_cast<double>(points.size()));
    double a[3][3] = {};
    for (const Vector3& p : points)
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                a[i][j] += (p[std::size_t(i)] - mean[std::size_t(i)]) * (p[std::size_t(j)] - mean[std::size_t(j)]);
    // Jacobi rotations: v collects the eigenvectors as columns.
    double v[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int sweep = 0; sweep < 50; ++sweep) {
        const double off = a[0][1] * a[0][1] + a[0][2] * a[0][2] + a[1][2] * a[1][2];
        const double scale = a[0][0] * a[0][0] + a[1][1] * a[1][1] + a[2][2] * a[2][2];
        if (off <= 1e-30 * (scale > 0.0 ? scale : 1.0))
            break;
        for (int p = 0; p < 2; ++p) {
            for (int q = p + 1; q < 3; ++q) {
                if (a[p][q] == 0.0)
                    continue;
                const double theta = (a[q][q] - a[p][p]) / (2.0 * a[p][q]);
                const double t = (theta >= 0.0 ? 1.0 : -1.0) / (std::fabs(theta) + std::sqrt(theta * theta + 1.0));
                const double c = 1.0 / std::sqrt(t * t + 1.0);
                const double s = t * c;
                for (int k = 0; k < 3; ++k) {
                    const double akp = a[k][p];
                    const double akq = a[k][q];
                    a[k][p] = c * akp - s * akq;
                    a[k][q] = s * akp + c * akq;
                }
                for (int k = 0; k < 3; ++k) {
                    const double apk = a[p][k];
                    const double aqk = a[q][k];
                    a[p][k] = c * apk - s * aqk;
                    a[q][k] = s * apk + c * aqk;
                }
                for (int k = 0; k < 3; ++k) {
                    const double vkp = v[k][p];
                    const double vkq = v[k][q];
                    v[k][p] = c * vkp - s * vkq;
                    v[k][q] = s * vkp + c * vkq;
                }
            }
        }
    }
    std::array<int, 3> order{0, 1, 2};
    std::stable_sort(order.begin(), order.end(), [&a](int i, int j) { return a[i][i] > a[j][j]; });
    const auto column = [&v](int c) { return Vector3{v[0][c], v[1][c], v[2][c]}; };
    const Vector3 first = signFixed(normalised(column(order[0])));
    const Vector3 second = signFixed(normalised(column(order[1])));
    return {first, second, normalised(cross(first, second))};
}

ViewFrame frameView(const OrbitalModel& molecule, const OrbitalSurface& surface, const PictureSettings& picture,
                    double atomRadius)
{
    ViewFrame frame;
    // The bounding box's centre, then the farthest point from it.
    Vector3 low{1e300, 1e300, 1e300};
    Vector3 high{-1e300, -1e300, -1e300};
    const auto include = [&](const Vector3& p, double grow) {
        for (std::size_t k = 0; k < 3; ++k) {
            low[k] = std::min(low[k], p[k] - grow);
            high[k] = std::max(high[k], p[k] + grow);
        }
    };
    std::vector<Vector3> atoms;
    for (const OrbitalModel::Atom& atom : molecule.atoms) {
        atoms.push_back({atom.x, atom.y, atom.z});
        include(atoms.back(), atomRadius);
    }
    for (const LobeMesh* lobe : {&surface.positive, &surface.negative})
        for (const Point3& p : lobe->vertices)
            include({p.x, p.y, p.z}, 0.0);
    if (low[0] > high[0]) {
        low = {-1.0, -1.0, -1.0};
        high = {1.0, 1.0, 1.0};
    }
    frame.centre = scaled(plus(low, high), 0.5);
    double radius = 0.0;
    const auto reach = [&](const Vector3& p, double grow) {
        const Vector3 d{p[0] - frame.centre[0], p[1] - frame.centre[1], p[2] - frame.centre[2]};
        radius = std::max(radius, std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]) + grow);
    };
    for (const Vector3& p : atoms)
        reach(p, atomRadius);
    for (const LobeMesh* lobe : {&surface.positive, &surface.negative})
        for (const Point3& p : lobe->vertices)
            reach({p.x, p.y, p.z}, 0.0);
    frame.radius = radius > 0.0 ? radius : 1.0;

    const double degree = std::numbers::pi / 180.0;
    switch (picture.view) {
    case PictureSettings::View::AlongX:
        frame.right = {0.0, 1.0, 0.0};
        frame.up = {0.0, 0.0, 1.0};
        break;
    case PictureSettings::View::AlongY:
        frame.right = {-1.0, 0.0, 0.0};
        frame.up = {0.0, 0.0, 1.0};
        break;
    case PictureSettings::View::AlongZ:
        frame.right = {1.0, 0.0, 0.0};
        frame.up = {0.0, 1.0, 0.0};
        break;
    case PictureSettings::View::Euler: {
        // The molecule turned by R = Rz(a) Rx(b) Rz(c) and seen along z: the
        // picture's axes in molecule space are R^T x and R^T y, that is the
        // same turns undone in the reverse order.
        const Vector3 zAxis{0.0, 0.0, 1.0};
        const Vector3 xAxis{1.0, 0.0, 0.0};
        const auto undo = [&](Vector3 v) {
            v = rotated(v, zAxis, -picture.eulerDegrees[0] * degree);
            v = rotated(v, xAxis, -picture.eulerDegrees[1] * degree);
            return rotated(v, zAxis, -picture.eulerDegrees[2] * degree);
        };
        frame.right = undo({1.0, 0.0, 0.0});
        frame.up = undo({0.0, 1.0, 0.0});
        break;
    }
    case PictureSettings::View::Best: {
        const std::array<Vector3, 3> axes = principalAxes(atoms);
        frame.right = axes[0];
        frame.up = rotated(axes[1], axes[0], 30.0 * degree);
        break;
    }
    }
    frame.view = normalised(cross(frame.up, frame.right));
    return frame;
}

} // namespace orbiscribe
