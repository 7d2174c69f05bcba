#pragma once

#include "outputs/PictureSettings.h"

#include <array>

namespace orbiscribe {

// The viewer's camera, in Angstrom: it looks from centre - distance * view
// toward centre, `right` across the view and `up` up (right = view x up), with
// the framed pictures' horizontal field of view (pictureFieldOfView), so that
// the view and a picture rendered from it show the same thing. The mouse
// turns it about the centre, moves it nearer or farther, and pans it.
class ViewCamera {
public:
    using Vector = std::array<double, 3>;
    using Matrix = std::array<float, 16>; // column-major, as OpenGL takes it

    ViewCamera() = default;
    // A camera from a picture's (grid units, `scale` per Angstrom).
    static ViewCamera fromPicture(const PictureCamera& picture, double scale);

    // The camera that reset() returns to.
    void setHome(const ViewCamera& home) { home_ = home.frame_; frame_ = home.frame_; }
    void reset() { frame_ = home_; }

    // A drag of (dx, dy) pixels on a view `viewHeight` pixels high turns the
    // molecule with the mouse: across the full height, 180 degrees.
    void turn(double dx, double dy, double viewHeight);
    // Turns the molecule by `degrees` about an axis given in the view's own
    // axes (x right, y up, z toward the viewer).
    void turnAbout(const Vector& viewAxis, double degrees);
    // Wheel steps (120 per notch from Qt, so 1 notch = 1.0 here): each step
    // nearer shows the molecule 1.15 times larger; never nearer than
    // 1/50 of the home distance nor farther than 50 times it.
    void zoom(double steps);
    // A drag of (dx, dy) pixels (x right, y down) on a view `viewWidth`
    // pixels wide moves the molecule with the mouse in the plane of the centre.
    void pan(double dx, double dy, double viewWidth);

    const PictureCamera& frame() const { return frame_; }
    // The picture camera in grid units for a picture of `pictureAspect`
    // (width / height) from a view of `viewAspect`: the same centre and
    // direction; moved back where the picture is relatively wider, so that it
    // shows at least what the view shows.
    PictureCamera pictureCamera(double scale, double viewAspect, double pictureAspect) const;

    // OpenGL matrices: world (Angstrom) to eye space, and eye to clip space
    // for a view of `aspect` (width / height), depth range chosen to hold a
    // sphere of `contentRadius` Angstrom about the centre.
    Matrix viewMatrix() const;
    Matrix projectionMatrix(double aspect, double contentRadius) const;

    // Where a world point lands in a view of width x height pixels (x right,
    // y down, from the top left corner); nothing behind the camera.
    bool project(const Vector& point, double width, double height, double& x, double& y) const;

private:
    void orthonormalise();

    PictureCamera frame_;
    PictureCamera home_;
};

// The horizontal field of view of the viewer and the pictures, in degrees.
double viewFieldOfView();

} // namespace orbiscribe
