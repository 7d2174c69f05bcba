#include "viewer/ViewCamera.h"

#include <gtest/gtest.h>

#include <cmath>

namespace orbiscribe {
namespace {

constexpr double width = 400.0;
constexpr double height = 300.0;

// Looking down -z at the origin from 10 Angstrom, x right and y up: a
// picture's camera at scale 4.
ViewCamera plainCamera()
{
    PictureCamera picture;
    picture.centre = {0.0, 0.0, 0.0};
    picture.distance = 40.0;
    picture.right = {1.0, 0.0, 0.0};
    picture.up = {0.0, 1.0, 0.0};
    picture.view = {0.0, 0.0, -1.0};
    return ViewCamera::fromPicture(picture, 4.0);
}

TEST(ViewCamera, ProjectsAsAPerspectiveOfTheHorizontalFieldOfView)
{
    const ViewCamera camera = plainCamera();
    EXPECT_DOUBLE_EQ(camera.frame().distance, 10.0);
    double x = 0, y = 0;
    ASSERT_TRUE(camera.project({0.0, 0.0, 0.0}, width, height, x, y));
    EXPECT_NEAR(x, 200.0, 1e-9);
    EXPECT_NEAR(y, 150.0, 1e-9);
    // At the centre's depth the half width spans 10 tan(10 degrees) Angstrom.
    const double halfWidth = 10.0 * std::tan(10.0 * M_PI / 180.0);
    ASSERT_TRUE(camera.project({halfWidth, 0.0, 0.0}, width, height, x, y));
    EXPECT_NEAR(x, 400.0, 1e-9);
    // Square pixels: the same length up is as many pixels.
    ASSERT_TRUE(camera.project({0.0, halfWidth, 0.0}, width, height, x, y));
    EXPECT_NEAR(y, 150.0 - 200.0, 1e-9);
    EXPECT_FALSE(camera.project({0.0, 0.0, 11.0}, width, height, x, y)); // behind the eye
}

TEST(ViewCamera, MatricesAgreeWithTheProjection)
{
    ViewCamera camera = plainCamera();
    camera.turn(37.0, -12.0, height);
    camera.pan(5.0, 7.0, width);
    const auto view = camera.viewMatrix();
    const auto projection = camera.projectionMatrix(width / height, 5.0);
    const std::array<double, 3> point{0.7, -0.4, 1.1};
    double eye[4];
    for (int r = 0; r < 4; ++r)
        eye[r] = view[r] * point[0] + view[4 + r] * point[1] + view[8 + r] * point[2] + view[12 + r];
    double clip[4];
    for (int r = 0; r < 4; ++r)
        clip[r] = projection[r] * eye[0] + projection[4 + r] * eye[1] + projection[8 + r] * eye[2] +
                  projection[12 + r] * eye[3];
    const double ndcZ = clip[2] / clip[3];
    EXPECT_GT(ndcZ, -1.0);
    EXPECT_LT(ndcZ, 1.0);
    double x = 0, y = 0;
    ASSERT_TRUE(camera.project(point, width, height, x, y));
    EXPECT_NEAR((clip[0] / clip[3] + 1.0) * 0.5 * width, x, 1e-3);
    EXPECT_NEAR((1.0 - clip[1] / clip[3]) * 0.5 * height, y, 1e-3);
}

TEST(ViewCamera, ADragTurnsTheMoleculeWithTheMouse)
{
    struct Case {
        double dx, dy;
        double expectX, expectY; // where the point nearest the viewer goes
    };
    const Case cases[] = {{100.0, 0.0, +1, 0}, {-100.0, 0.0, -1, 0}, {0.0, 100.0, 0, +1}, {0.0, -100.0, 0, -1}};
    for (const Case& c : cases) {
        ViewCamera camera = plainCamera();
        camera.turn(c.dx, c.dy, height);
        double x = 0, y = 0;
        ASSERT_TRUE(camera.project({0.0, 0.0, 2.0}, width, height, x, y)); // in front of the centre
        EXPECT_EQ(x > 200.5, c.expectX > 0) << c.dx << "," << c.dy;
        EXPECT_EQ(x < 199.5, c.expectX < 0) << c.dx << "," << c.dy;
        EXPECT_EQ(y > 150.5, c.expectY > 0) << c.dx << "," << c.dy;
        EXPECT_EQ(y < 149.5, c.expectY < 0) << c.dx << "," << c.dy;
    }
    // The full height turns by 180 degrees: the view looks back the other way.
    ViewCamera camera = plainCamera();
    camera.turn(0.0, height, height);
    EXPECT_NEAR(camera.frame().view[2], 1.0, 1e-12);
    EXPECT_NEAR(camera.frame().distance, 10.0, 1e-12);
}

TEST(ViewCamera, PanFollowsTheMouseAndResetReturns)
{
    ViewCamera camera = plainCamera();
    camera.pan(30.0, -20.0, width);
    double x = 0, y = 0;
    ASSERT_TRUE(camera.project({0.0, 0.0, 0.0}, width, height, x, y));
    EXPECT_NEAR(x, 230.0, 1e-9);
    EXPECT_NEAR(y, 130.0, 1e-9);
    camera.zoom(3.0);
    EXPECT_NEAR(camera.frame().distance, 10.0 / std::pow(1.15, 3.0), 1e-12);
    camera.zoom(-1000.0);
    EXPECT_NEAR(camera.frame().distance, 500.0, 1e-9); // at most 50 times the home distance
    camera.reset();
    EXPECT_EQ(camera.frame().centre, (std::array<double, 3>{0.0, 0.0, 0.0}));
    EXPECT_DOUBLE_EQ(camera.frame().distance, 10.0);
}

TEST(ViewCamera, PictureCameraShowsAtLeastTheView)
{
    ViewCamera camera = plainCamera();
    camera.pan(10.0, 0.0, width);
    // The same shape: the same camera, in grid units.
    const PictureCamera same = camera.pictureCamera(4.0, 4.0 / 3.0, 4.0 / 3.0);
    EXPECT_NEAR(same.distance, 40.0, 1e-12);
    EXPECT_NEAR(same.centre[0], 4.0 * camera.frame().centre[0], 1e-12);
    // Taller than the view: the width limits, the distance stays.
    EXPECT_NEAR(camera.pictureCamera(4.0, 4.0 / 3.0, 1.0).distance, 40.0, 1e-12);
    // Twice as wide relative to the view: twice as far, so the height still shows.
    EXPECT_NEAR(camera.pictureCamera(4.0, 4.0 / 3.0, 8.0 / 3.0).distance, 80.0, 1e-12);
}

} // namespace
} // namespace orbiscribe
