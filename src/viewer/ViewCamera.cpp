/*
 * Keeps a camera as a centre, a distance and three unit directions, and derives from it the
 * matrices, pixel positions and picture cameras. fromPicture divides lengths by the grid scale and
 * pictureCamera multiplies them back, so everything between is in Angstrom. Drags and wheel steps
 * change only frame_, while home_ serves reset and the zoom limits. Turning ends in
 * orthonormalise, since the matrices and project take the directions as perpendicular unit
 * vectors.
 */
#include "viewer/ViewCamera.h"

#include "outputs/ViewFrame.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace orbiscribe {
namespace {

using Vector = ViewCamera::Vector;

Vector cross(const Vector& a, const Vector& b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

double dot(const Vector& a, const Vector& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

Vector scaled(const Vector& a, double s) { return {a[0] * s, a[1] * s, a[2] * s}; }
Vector plus(const Vector& a, const Vector& b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }

Vector normalised(const Vector& a)
{
    const double length = std::sqrt(dot(a, a));
    return length > 0.0 ? scaled(a, 1.0 / length) : a;
}

// Rodrigues' rotation of v about the unit axis by `radians`.
Vector rotated(const Vector& v, const Vector& axis, double radians)
{
    const double c = std::cos(radians);
    const double s = std::sin(radians);
    // The part of v along the axis must survive the turn; the last term restores what the cosine
    // took from it, which is exact only for a unit axis.
    return plus(plus(scaled(v, c), scaled(cross(axis, v), s)), scaled(axis, dot(axis, v) * (1.0 - c)));
}

double halfFieldTangent() { return std::tan(pictureFieldOfView * std::numbers::pi / 360.0); }

} // namespace

double viewFieldOfView() { return pictureFieldOfView; }

ViewCamera ViewCamera::fromPicture(const PictureCamera& picture, double scale)
{
    ViewCamera camera;
    camera.frame_ = picture;
    camera.frame_.centre = scaled(picture.centre, 1.0 / scale);
    camera.frame_.distance = picture.distance / scale;
    camera.orthonormalise();
    // Home is taken after orthonormalise, so reset returns to a squared frame and zoom has its
    // limits at once.
    camera.home_ = camera.frame_;
    return camera;
}

void ViewCamera::turnAbout(const Vector& viewAxis, double degrees)
{
    // The axis in world coordinates; the molecule turns one way, so the
    // camera's frame turns the other way about the centre.
    const Vector towardViewer = scaled(frame_.view, -1.0);
    const Vector axis = normalised(plus(plus(scaled(frame_.right, viewAxis[0]), scaled(frame_.up, viewAxis[1])),
                                        scaled(towardViewer, viewAxis[2])));
    const double radians = -degrees * std::numbers::pi / 180.0;
    frame_.right = rotated(frame_.right, axis, radians);
    frame_.up = rotated(frame_.up, axis, radians);
    frame_.view = rotated(frame_.view, axis, radians);
    orthonormalise();
}

void ViewCamera::turn(double dx, double dy, double viewHeight)
{
    if (viewHeight <= 0.0)
        return;
    const double length = std::hypot(dx, dy);
    if (length == 0.0)
        return;
    // The axis lies in the view plane, square to the drag (y down on screen).
    const Vector axis{dy / length, dx / length, 0.0};
    // A 300 pixel drag on a 600 pixel high view gives 90 degrees, whatever its direction.
    turnAbout(axis, 180.0 * length / viewHeight);
}

void ViewCamera::zoom(double steps)
{
    const double distance = frame_.distance * std::pow(1.15, -steps);
    frame_.distance = std::clamp(distance, home_.distance / 50.0, home_.distance * 50.0);
}

void ViewCamera::pan(double dx, double dy, double viewWidth)
{
    if (viewWidth <= 0.0)
        return;
    // The view's width in the plane of the centre, shared among its pixels; points nearer or
    // farther than that plane do not follow the mouse exactly.
    const double perPixel = 2.0 * frame_.distance * halfFieldTangent() / viewWidth;
    frame_.centre = plus(frame_.centre, plus(scaled(frame_.right, -dx * perPixel), scaled(frame_.up, dy * perPixel)));
}

PictureCamera ViewCamera::pictureCamera(double scale, double viewAspect, double pictureAspect) const
{
    PictureCamera picture = frame_;
    picture.centre = scaled(frame_.centre, scale);
    // The horizontal field is fixed, so a relatively wider picture loses height. A 16:9 picture
    // from a 4:3 view is moved back by a factor of 4/3 to win it back; a narrower one keeps the
    // distance.
    const double widen = viewAspect > 0.0 ? std::max(1.0, pictureAspect / viewAspect) : 1.0;
    picture.distance = frame_.distance * scale * widen;
    return picture;
}

ViewCamera::Matrix ViewCamera::viewMatrix() const
{
    // Rows: right, up, -view; then the eye at centre - distance * view.
    const Vector& r = frame_.right;
    const Vector& u = frame_.up;
    const Vector b = scaled(frame_.view, -1.0);
    const Vector eye = plus(frame_.centre, scaled(frame_.view, -frame_.distance));
    Matrix m{};
    for (int k = 0; k < 3; ++k) {
        m[static_cast<std::size_t>(k * 4 + 0)] = static_cast<float>(r[static_cast<std::size_t>(k)]);
        m[static_cast<std::size_t>(k * 4 + 1)] = static_cast<float>(u[static_cast<std::size_t>(k)]);
        m[static_cast<std::size_t>(k * 4 + 2)] = static_cast<float>(b[static_cast<std::size_t>(k)]);
    }
    m[12] = static_cast<float>(-dot(r, eye));
    m[13] = static_cast<float>(-dot(u, eye));
    m[14] = static_cast<float>(-dot(b, eye));
    m[15] = 1.0f;
    return m;
}

ViewCamera::Matrix ViewCamera::projectionMatrix(double aspect, double contentRadius) const
{
    const double f = 1.0 / halfFieldTangent();
    const double radius = std::max(contentRadius, 1e-3);
    // Close up, the first term can reach zero or less, so a thousandth of the distance takes over.
    // At distance 10 and radius 2 the planes are 6 and 14; at distance 3 the near one is 0.003.
    const double nearPlane = std::max(frame_.distance - 2.0 * radius, frame_.distance * 1e-3);
    const double farPlane = frame_.distance + 2.0 * radius;
    Matrix m{};
    m[0] = static_cast<float>(f);
    m[5] = static_cast<float>(f * aspect);
    m[10] = static_cast<float>((farPlane + nearPlane) / (nearPlane - farPlane));
    m[11] = -1.0f;
    m[14] = static_cast<float>(2.0 * farPlane * nearPlane / (nearPlane - farPlane));
    return m;
}

bool ViewCamera::project(const Vector& point, double width, double height, double& x, double& y) const
{
    const Vector eye = plus(frame_.centre, scaled(frame_.view, -frame_.distance));
    const Vector d{point[0] - eye[0], point[1] - eye[1], point[2] - eye[2]};
    const double depth = dot(d, frame_.view);
    // x and y are left untouched when the point is not in front of the eye; the test also keeps
    // the code below from dividing by a zero depth.
    if (depth <= 0.0)
        return false;
    const double f = 1.0 / halfFieldTangent();
    const double ndcX = f * dot(d, frame_.right) / depth;
    const double ndcY = f * (width / height) * dot(d, frame_.up) / depth;
    x = (ndcX + 1.0) * 0.5 * width;
    y = (1.0 - ndcY) * 0.5 * height;
    return true;
}

// view keeps its direction, and right and up are rebuilt around it in that order. up must not be
// parallel to view, as the cross product would then be zero and right would vanish.
void ViewCamera::orthonormalise()
{
    frame_.view = normalised(frame_.view);
    frame_.right = normalised(cross(frame_.view, frame_.up));
    frame_.up = normalised(cross(frame_.right, frame_.view));
}

} // namespace orbiscribe
