/*
 * Draws the orbital lobes and, if wanted, the ball-and-stick structure with cairo and returns the
 * picture as PNG bytes. Facets, atoms and bonds are projected to pixels and gathered as Paint
 * records in one list, which is sorted from far to near and painted in that order, so near things
 * cover far ones. Each record is sorted by a single depth and painted whole, so shapes that cross
 * each other are not split. The string is empty when cairo reports an error.
 */
#include "outputs/SoftwarePicture.h"

#include "orbital/OrbitalModel.h"
#include "outputs/ElementColours.h"
#include "outputs/ElementRadii.h"
#include "outputs/FramedSceneWriter.h"
#include "outputs/ViewFrame.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

namespace orbiscribe {

namespace {

struct SurfaceRelease {
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
struct ContextRelease {
    void operator()(cairo_t* context) const { cairo_destroy(context); }
};

double dot(const Vector3& a, const Vector3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Something painted: a facet (three corners) or a ball (one corner and a
// radius), at the depth of its middle.
struct Paint {
    // Distance from the eye along the view direction; larger is farther away.
    double depth = 0.0;
    int kind = 0; // 0 facet, 1 ball, 2 stick
    // Pixel positions as x, y pairs: a facet uses all three, a stick its two ends, a ball only the
    // first for its centre.
    std::array<double, 6> corners{};
    // In pixels: a ball's radius or half a stick's width. Facets leave it at 0.
    double radius = 0.0;
    RgbColour colour;
    // Factor on the colour. Only facets set it, from 0.25 to 1; balls get their shading from a
    // gradient when painted.
    double light = 1.0;
    double alpha = 1.0;
};

// Cairo hands over the PNG in pieces, in order; `closure` is the string that collects them.
cairo_status_t appendBytes(void* closure, const unsigned char* data, unsigned int length)
{
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

} // namespace

std::string softwarePicturePng(const OrbitalModel& molecule, const OrbitalSurface& surface,
                               const OutputSettings& settings)
{
    const PictureSettings& picture = settings.picture;
    const int width = std::max(1, picture.width);
    const int height = std::max(1, picture.height);
    const ViewFrame frame = picture.camera ? *picture.camera : frameOwnView(molecule, surface, settings);
    // The eye stands `distance` behind the centre, against the view direction.
    const Vector3 eye{frame.centre[0] - frame.distance * frame.view[0], frame.centre[1] - frame.distance * frame.view[1],
                      frame.centre[2] - frame.distance * frame.view[2]};
    // The horizontal field of view spans the width.
    const double focal = 0.5 * width / std::tan(pictureFieldOfView * std::numbers::pi / 360.0);
    struct Projected {
        double x, y, depth;
    };
    // With a field of view of 90 degrees and a width of 1200, focal is 600 pixels, so a point 5 to
    // the right at depth 10 lands at x = 600 + 600 * 5 / 10 = 900. Up is subtracted because pixel
    // rows count downward.
    const auto project = [&](double x, double y, double z) {
        const Vector3 d{x - eye[0], y - eye[1], z - eye[2]};
        // A point level with the eye or behind it gets a tiny positive depth, so the divisions
        // below never meet zero or a negative number.
        const double depth = std::max(1e-6, dot(d, frame.view));
        return Projected{0.5 * width + focal * dot(d, frame.right) / depth,
                         0.5 * height - focal * dot(d, frame.up) / depth, depth};
    };
    // The key light of the pictures: above and left of the camera, toward the scene.
    Vector3 light{};
    // The vector runs from the scene to the light: against right, along up, and back against the
    // view.
    for (std::size_t k = 0; k < 3; ++k)
        light[k] = -0.5 * frame.right[k] + 0.7 * frame.up[k] - 1.2 * frame.view[k];
    // At unit length, its product with a unit normal is the cosine that the facet shading needs.
    const double lightLength = std::sqrt(dot(light, light));
    for (double& c : light)
        c /= lightLength;

    std::vector<Paint> paints;
    const double opacity = std::clamp(static_cast<double>(settings.opacity), 0.0, 1.0);
    const auto addLobe = [&](const LobeMesh& mesh, const RgbColour& colour) {
        for (const auto& triangle : mesh.triangles) {
            Paint paint;
            paint.colour = colour;
            paint.alpha = opacity;
            const Point3* p[3];
            double depth = 0.0;
            for (std::size_t k = 0; k < 3; ++k) {
                // An index past the vertex list ends this lobe; the facets gathered before it stay
                // in the picture.
                if (triangle[k] >= mesh.vertices.size())
                    return;
                p[k] = &mesh.vertices[triangle[k]];
                const Projected at = project(p[k]->x, p[k]->y, p[k]->z);
                paint.corners[2 * k] = at.x;
                paint.corners[2 * k + 1] = at.y;
                depth += at.depth / 3.0;
            }
            paint.depth = depth;
            const Vector3 a{p[1]->x - p[0]->x, p[1]->y - p[0]->y, p[1]->z - p[0]->z};
            const Vector3 b{p[2]->x - p[0]->x, p[2]->y - p[0]->y, p[2]->z - p[0]->z};
            const Vector3 facet{a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
            // Written as a negation so that a NaN is skipped along with a facet without area.
            if (!(dot(facet, facet) > 0.0))
                continue;
            // The mesh's own normals, averaged over the corners, light the
            // facet as the smooth surface would be lit; without them, the facet's.
            Vector3 n = facet;
            // Normals count only when there is one for each vertex. Their sum is not of unit
            // length, so `length` is divided out below.
            if (mesh.normals.size() == mesh.vertices.size()) {
                n = {0.0, 0.0, 0.0};
                for (std::size_t k = 0; k < 3; ++k) {
                    const Point3& normal = mesh.normals[triangle[k]];
                    n[0] += normal.x;
                    n[1] += normal.y;
                    n[2] += normal.z;
                }
            }
            const double length = std::sqrt(dot(n, n));
            // Corner normals that cancel each other leave no direction to light.
            if (!(length > 0.0))
                continue;
            // Either side may face the camera: light the side that does.
            const double sign = dot(n, frame.view) > 0.0 ? -1.0 : 1.0;
            // A normal along the view points away from the camera and is flipped. A cosine of 0.6
            // gives a light of 0.25 + 0.75 * 0.6 = 0.7, and a side turned away from the light
            // keeps 0.25.
            const double lit = sign * dot(n, light) / length;
            paint.light = 0.25 + 0.75 * std::max(0.0, lit);
            paints.push_back(paint);
        }
    };
    addLobe(surface.positive, settings.positiveColour);
    addLobe(surface.negative, settings.negativeColour);
    if (settings.showStructure) {
        const double scale = settings.scale;
        for (int atom = 0; atom < molecule.atomCount(); ++atom) {
            const OrbitalModel::Atom& at = molecule.atoms[static_cast<std::size_t>(atom)];
            const Projected centre = project(at.x, at.y, at.z);
            Paint paint;
            paint.kind = 1;
            paint.depth = centre.depth;
            paint.corners[0] = centre.x;
            paint.corners[1] = centre.y;
            // Size shrinks with depth as positions do: with focal 600, a radius of 0.5 at depth 10
            // becomes 30 pixels.
            paint.radius = focal * framedAtomRadius(molecule, atom, scale) / centre.depth;
            paint.colour = cpkColour(molecule.symbolOf(atom));
            paints.push_back(paint);
        }
        for (const auto& [first, second] : structureBonds(molecule, scale)) {
            const OrbitalModel::Atom& a = molecule.atoms[static_cast<std::size_t>(first)];
            const OrbitalModel::Atom& b = molecule.atoms[static_cast<std::size_t>(second)];
            const Projected pa = project(a.x, a.y, a.z);
            const Projected pb = project(b.x, b.y, b.z);
            Paint paint;
            paint.kind = 2;
            // The middle depth serves both for sorting and for the width, so a stick has one width
            // from end to end even when it points toward the camera.
            paint.depth = 0.5 * (pa.depth + pb.depth);
            paint.corners = {pa.x, pa.y, pb.x, pb.y, 0.0, 0.0};
            paint.radius = focal * structureBondRadius * scale / paint.depth;
            paint.colour = RgbColour{0.75f, 0.75f, 0.75f};
            paints.push_back(paint);
        }
    }
    // Farthest first. At equal depth the stable sort keeps the order of gathering: positive lobe,
    // negative lobe, atoms, bonds, with the later ones painted on top.
    std::stable_sort(paints.begin(), paints.end(), [](const Paint& a, const Paint& b) { return a.depth > b.depth; });

    const bool transparent = picture.background == PictureSettings::Background::Transparent;
    std::unique_ptr<cairo_surface_t, SurfaceRelease> target(
        cairo_image_surface_create(transparent ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24, width, height));
    std::unique_ptr<cairo_t, ContextRelease> cr(cairo_create(target.get()));
    // cairo_create passes on an error of the surface, so this one test also covers an image that
    // could not be created.
    if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS)
        return {};
    // A new ARGB32 image starts fully transparent, so only the opaque backgrounds need painting.
    if (!transparent) {
        const double background = picture.background == PictureSettings::Background::Black ? 0.0 : 1.0;
        cairo_set_source_rgb(cr.get(), background, background, background);
        cairo_paint(cr.get());
    }
    for (const Paint& paint : paints) {
        const double r = paint.colour.red * paint.light;
        const double g = paint.colour.green * paint.light;
        const double b = paint.colour.blue * paint.light;
        cairo_set_source_rgba(cr.get(), r, g, b, paint.alpha);
        if (paint.kind == 0) {
            cairo_move_to(cr.get(), paint.corners[0], paint.corners[1]);
            cairo_line_to(cr.get(), paint.corners[2], paint.corners[3]);
            cairo_line_to(cr.get(), paint.corners[4], paint.corners[5]);
            cairo_close_path(cr.get());
            // A hairline of the same colour closes the seams between facets.
            if (paint.alpha >= 1.0) {
                // The fill must preserve the path for the stroke that follows. Translucent facets
                // go without the hairline, because it would lie over their own fill and their
                // neighbours and show as darker or denser edges.
                cairo_set_line_width(cr.get(), 0.6);
                cairo_fill_preserve(cr.get());
                cairo_stroke(cr.get());
            } else {
                cairo_fill(cr.get());
            }
        } else if (paint.kind == 1) {
            // A ball shaded from its lit side.
            const double x = paint.corners[0];
            const double y = paint.corners[1];
            // At least half a pixel, so that a distant atom does not vanish.
            const double radius = std::max(0.5, paint.radius);
            // The highlight sits up and to the left, in keeping with the key light. Its centre is
            // about 0.53 radii from the middle and it is 0.1 wide, so it stays inside the ball.
            cairo_pattern_t* shade =
                cairo_pattern_create_radial(x - 0.35 * radius, y - 0.4 * radius, 0.1 * radius, x, y, radius);
            // A component of 0.8 runs from 1, capped, at the highlight to 0.36 at the rim.
            cairo_pattern_add_color_stop_rgb(shade, 0.0, std::min(1.0, r + 0.35), std::min(1.0, g + 0.35),
                                             std::min(1.0, b + 0.35));
            cairo_pattern_add_color_stop_rgb(shade, 1.0, 0.45 * r, 0.45 * g, 0.45 * b);
            cairo_set_source(cr.get(), shade);
            // An arc is joined by a line to the current point if there is one; there is none here,
            // since each fill or stroke before it has cleared the path.
            cairo_arc(cr.get(), x, y, radius, 0.0, 2.0 * std::numbers::pi);
            cairo_fill(cr.get());
            // Gives up this function's reference only; the context holds its own for as long as
            // the pattern is its source.
            cairo_pattern_destroy(shade);
        } else {
            // The line is twice the radius wide, but at least one pixel, so thin or distant bonds
            // stay visible.
            cairo_set_line_width(cr.get(), std::max(1.0, 2.0 * paint.radius));
            cairo_set_line_cap(cr.get(), CAIRO_LINE_CAP_ROUND);
            cairo_move_to(cr.get(), paint.corners[0], paint.corners[1]);
            cairo_line_to(cr.get(), paint.corners[2], paint.corners[3]);
            cairo_stroke(cr.get());
        }
    }
    // Finishes pending drawing before the pixels are read for the PNG.
    cairo_surface_flush(target.get());
    std::string png;
    if (cairo_surface_write_to_png_stream(target.get(), appendBytes, &png) != CAIRO_STATUS_SUCCESS)
        return {};
    return png;
}

} // namespace orbiscribe
