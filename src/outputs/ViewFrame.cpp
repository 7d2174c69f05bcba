#include "outputs/ViewFrame.h"

#include "orbital/OrbitalModel.h"
#include "outputs/HiddenAtoms.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace orbiscribe {

namespace {

Vector3 cross(const Vector3& a, const Vector3& b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

double dot(const Vector3& a, const Vector3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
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

std::array<Vector3, 3> principalAxes(const std::vector<Vector3>& points, const std::vector<double>& weights)
{
    const auto weightOf = [&weights](std::size_t k) { return weights.empty() ? 1.0 : weights[k]; };
    Vector3 mean{};
    double total = 0.0;
    for (std::size_t k = 0; k < points.size(); ++k) {
        mean = plus(mean, scaled(points[k], weightOf(k)));
        total += weightOf(k);
    }
    if (total > 0.0)
        mean = scaled(mean, 1.0 / total);
    double a[3][3] = {};
    for (std::size_t k = 0; k < points.size(); ++k) {
        const Vector3& p = points[k];
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                a[i][j] += weightOf(k) * (p[std::size_t(i)] - mean[std::size_t(i)]) * (p[std::size_t(j)] - mean[std::size_t(j)]);
    }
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

std::vector<double> orbitalShares(const OrbitalModel& molecule)
{
    std::vector<double> shares;
    double total = 0.0;
    for (const OrbitalModel::Atom& atom : molecule.atoms) {
        double sum = 0.0;
        if (atom.kind == OrbitalModel::AtomKind::General) {
            for (std::uint32_t s = atom.firstShell; s < atom.firstShell + atom.shellCount; ++s) {
                const OrbitalModel::Shell& shell = molecule.shells[s];
                const std::uint32_t functions = 2 * static_cast<std::uint32_t>(shell.angularMomentum) + 1;
                for (std::uint32_t f = 0; f < functions; ++f) {
                    const double c = molecule.coefficients[shell.firstCoefficient + f];
                    sum += c * c;
                }
            }
        } else if (atom.kind == OrbitalModel::AtomKind::Gaussian) {
            for (std::uint32_t s = atom.firstShell; s < atom.firstShell + atom.shellCount; ++s) {
                const OrbitalModel::GaussianShell& shell = molecule.gaussianShells[s];
                const std::uint32_t functions = static_cast<std::uint32_t>((shell.angularMomentum + 1) * (shell.angularMomentum + 2) / 2);
                for (std::uint32_t f = 0; f < functions; ++f) {
                    const double c = molecule.gaussianCoefficients[shell.firstCoefficient + f];
                    sum += c * c;
                }
            }
        } else {
            for (const float c : {atom.coefS, atom.coefPx, atom.coefPy, atom.coefPz})
                sum += static_cast<double>(c) * static_cast<double>(c);
        }
        shares.push_back(sum);
        total += sum;
    }
    for (double& share : shares)
        share = total > 0.0 ? share / total : 1.0 / static_cast<double>(shares.size());
    return shares;
}

namespace {

// The camera looking along frame.view, with frame.right and frame.up set:
// its centre and its distance (frameView).
void placeCamera(ViewFrame& frame, const std::vector<FramedContent>& contents, const PictureSettings& picture,
                 bool structure, const std::function<double(const OrbitalModel&, int)>& atomRadius)
{
    const double degree = std::numbers::pi / 180.0;
    frame.view = normalised(cross(frame.up, frame.right));

    // The content in the camera's axes: across, up and toward the camera.
    const Vector3 toward = scaled(frame.view, -1.0);
    struct Seen {
        double x, y, z, radius;
    };
    std::vector<Seen> seen;
    const auto look = [&](const Vector3& p, double radius) {
        seen.push_back({dot(p, frame.right), dot(p, frame.up), dot(p, toward), radius});
    };
    for (const FramedContent& content : contents) {
        for (const LobeMesh* lobe : {&content.surface->positive, &content.surface->negative})
            for (const Point3& p : lobe->vertices)
                look({p.x, p.y, p.z}, 0.0);
        if (structure)
            for (int atom = 0; atom < content.molecule->atomCount(); ++atom) {
                const OrbitalModel::Atom& at = content.molecule->atoms[static_cast<std::size_t>(atom)];
                look({at.x, at.y, at.z}, atomRadius(*content.molecule, atom));
            }
    }
    if (seen.empty())
        for (const FramedContent& content : contents)
            for (const OrbitalModel::Atom& at : content.molecule->atoms)
                look({at.x, at.y, at.z}, 0.0);
    if (seen.empty())
        look({0.0, 0.0, 0.0}, 1.0);
    Vector3 low{1e300, 1e300, 1e300};
    Vector3 high{-1e300, -1e300, -1e300};
    for (const Seen& s : seen) {
        low = {std::min(low[0], s.x - s.radius), std::min(low[1], s.y - s.radius), std::min(low[2], s.z - s.radius)};
        high = {std::max(high[0], s.x + s.radius), std::max(high[1], s.y + s.radius), std::max(high[2], s.z + s.radius)};
    }
    const Vector3 middle = scaled(plus(low, high), 0.5);
    frame.centre = plus(plus(scaled(frame.right, middle[0]), scaled(frame.up, middle[1])), scaled(toward, middle[2]));

    // Seen from distance D, a point at depth z (toward the camera) and
    // x across projects within the frame while |x| <= (D - z) tan(half
    // angle): the nearest D that holds every point, with the margin.
    const double aspect = static_cast<double>(picture.width) / static_cast<double>(picture.height);
    const double tanAcross = std::tan(pictureFieldOfView / 2.0 * degree) * pictureFill;
    const double tanUp = std::tan(pictureFieldOfView / 2.0 * degree) / aspect * pictureFill;
    double distance = high[2] - middle[2] + 1.0;
    for (const Seen& s : seen) {
        const double depth = s.z - middle[2];
        distance = std::max({distance, depth + (std::fabs(s.x - middle[0]) + s.radius) / tanAcross,
                             depth + (std::fabs(s.y - middle[1]) + s.radius) / tanUp});
    }
    frame.distance = distance;
}

std::vector<Vector3> atomCentres(const OrbitalModel& molecule)
{
    std::vector<Vector3> centres;
    for (const OrbitalModel::Atom& atom : molecule.atoms)
        centres.push_back({atom.x, atom.y, atom.z});
    return centres;
}

// How plainly a picture shows the nodal plane between the two lobes: the
// distance between the lobes' projected middles over the projected size of
// both, from 0 (one lobe right in front of the other) to about 1.
double lobesApart(const std::vector<FramedContent>& contents, const ViewFrame& frame)
{
    double score = 0.0;
    for (const FramedContent& content : contents) {
        std::array<std::array<double, 2>, 2> middles{};
        std::array<double, 2> low{1e300, 1e300};
        std::array<double, 2> high{-1e300, -1e300};
        bool bothLobes = true;
        for (std::size_t l = 0; l < 2; ++l) {
            const LobeMesh& lobe = l == 0 ? content.surface->positive : content.surface->negative;
            bothLobes = bothLobes && !lobe.vertices.empty();
            for (const Point3& p : lobe.vertices) {
                const double x = dot({p.x, p.y, p.z}, frame.right);
                const double y = dot({p.x, p.y, p.z}, frame.up);
                middles[l][0] += x / static_cast<double>(lobe.vertices.size());
                middles[l][1] += y / static_cast<double>(lobe.vertices.size());
                low = {std::min(low[0], x), std::min(low[1], y)};
                high = {std::max(high[0], x), std::max(high[1], y)};
            }
        }
        const double size = std::hypot(high[0] - low[0], high[1] - low[1]);
        if (bothLobes && size > 0.0)
            score += std::hypot(middles[0][0] - middles[1][0], middles[0][1] - middles[1][1]) / size;
    }
    return contents.empty() ? 0.0 : score / static_cast<double>(contents.size());
}

// The number of atoms that no lobe hides in the framed picture, over every content.
int visibleAtoms(const std::vector<FramedContent>& contents, const ViewFrame& frame)
{
    const Vector3 eye = plus(frame.centre, scaled(frame.view, -frame.distance));
    int visible = 0;
    for (const FramedContent& content : contents)
        for (const bool hidden : atomsHiddenByLobes(*content.surface, atomCentres(*content.molecule), eye))
            visible += hidden ? 0 : 1;
    return visible;
}

// Which atoms stand behind a nearer atom's ball, as a reader sees them:
// the line from the eye to the atom's centre passes within that ball. A view
// straight down a bond shows one of its atoms only.
std::vector<bool> atomsBehindAtoms(const OrbitalModel& molecule, const Vector3& eye,
                                   const std::function<double(const OrbitalModel&, int)>& atomRadius)
{
    const std::vector<Vector3> centres = atomCentres(molecule);
    std::vector<bool> behind(centres.size(), false);
    for (std::size_t i = 0; i < centres.size(); ++i) {
        const Vector3 ray = plus(centres[i], scaled(eye, -1.0));
        const double length = std::sqrt(dot(ray, ray));
        if (length <= 0.0)
            continue;
        const Vector3 along = scaled(ray, 1.0 / length);
        for (std::size_t j = 0; j < centres.size() && !behind[i]; ++j) {
            const Vector3 toJ = plus(centres[j], scaled(eye, -1.0));
            const double depth = dot(toJ, along);
            if (j == i || depth <= 0.0 || depth >= length)
                continue;
            const Vector3 off = plus(toJ, scaled(along, -depth));
            const double radius = atomRadius(molecule, static_cast<int>(j));
            behind[i] = dot(off, off) < radius * radius;
        }
    }
    return behind;
}

// The atoms a reader sees, over every content: neither behind a lobe nor
// behind a nearer atom's ball.
int seenAtoms(const std::vector<FramedContent>& contents, const ViewFrame& frame,
              const std::function<double(const OrbitalModel&, int)>& atomRadius)
{
    if (contents.empty())
        return 0;
    const Vector3 eye = plus(frame.centre, scaled(frame.view, -frame.distance));
    const std::vector<bool> behind = atomsBehindAtoms(*contents.front().molecule, eye, atomRadius);
    int seen = 0;
    for (const FramedContent& content : contents) {
        const std::vector<bool> hidden = atomsHiddenByLobes(*content.surface, atomCentres(*content.molecule), eye);
        for (std::size_t k = 0; k < hidden.size(); ++k)
            seen += !hidden[k] && !(k < behind.size() && behind[k]) ? 1 : 0;
    }
    return seen;
}

// Whether the orbital spreads over a ring or a large pi system: its weighted
// atoms span at least 0.6 Angstrom (root mean square) along their second
// axis, as a benzene ring's frontier orbitals do (0.7) and a carbonyl's or a
// pi bond's between two or three atoms do not (below 0.3).
bool spreadsOverAPlane(const std::vector<Vector3>& atoms, const std::vector<double>& weights, const Vector3& second,
                       double gridScale)
{
    double total = 0.0;
    double sum = 0.0;
    double sumSquares = 0.0;
    for (std::size_t k = 0; k < atoms.size(); ++k) {
        const double along = dot(atoms[k], second);
        total += weights[k];
        sum += weights[k] * along;
        sumSquares += weights[k] * along * along;
    }
    if (total <= 0.0)
        return false;
    const double mean = sum / total;
    const double spread = std::sqrt(std::max(0.0, sumSquares / total - mean * mean));
    return spread >= 0.6 * gridScale;
}

// How much of the molecule's face a view shows: the product of the atoms'
// projected spreads (root mean square, across and up), each widened by a
// quarter Angstrom so that a linear molecule seen from the side still
// counts.
double projectedFace(const std::vector<Vector3>& atoms, const ViewFrame& frame, double gridScale)
{
    if (atoms.empty())
        return 0.0;
    const auto spread = [&atoms](const Vector3& axis) {
        double sum = 0.0;
        double sumSquares = 0.0;
        for (const Vector3& atom : atoms) {
            const double along = dot(atom, axis);
            sum += along;
            sumSquares += along * along;
        }
        const double mean = sum / static_cast<double>(atoms.size());
        return std::sqrt(std::max(0.0, sumSquares / static_cast<double>(atoms.size()) - mean * mean));
    };
    return (spread(frame.right) + 0.25 * gridScale) * (spread(frame.up) + 0.25 * gridScale);
}

// The views a reader may be shown of an orbital that does not spread over a
// plane: looking along each principal axis of the atoms (weighed alike),
// with the larger remaining axis across, straight on, turned by 30 degrees
// about the up axis and tipped by 20 degrees about the across axis either
// way, so that a planar molecule seen edge-on may show a little of its face.
std::vector<ViewFrame> sideViews(const std::vector<Vector3>& atoms, const std::vector<FramedContent>& contents,
                                 double gridScale)
{
    const double degree = std::numbers::pi / 180.0;
    std::array<Vector3, 3> axes = principalAxes(atoms);
    // A linear molecule (or one as round as a top about its first axis)
    // leaves its other two axes to chance: the lobes choose them instead,
    // their largest spread across the first axis becoming the second.
    const auto spread = [](const std::vector<Vector3>& points, const Vector3& axis) {
        double sum = 0.0;
        double sumSquares = 0.0;
        for (const Vector3& p : points) {
            sum += dot(p, axis);
            sumSquares += dot(p, axis) * dot(p, axis);
        }
        const double count = static_cast<double>(std::max<std::size_t>(points.size(), 1));
        return std::sqrt(std::max(0.0, sumSquares / count - (sum / count) * (sum / count)));
    };
    if (spread(atoms, axes[1]) - spread(atoms, axes[2]) < 0.1 * gridScale) {
        std::vector<Vector3> lobePoints;
        for (const FramedContent& content : contents)
            for (const LobeMesh* lobe : {&content.surface->positive, &content.surface->negative})
                for (const Point3& p : lobe->vertices)
                    lobePoints.push_back({p.x, p.y, p.z});
        if (!lobePoints.empty()) {
            const std::array<Vector3, 3> lobeAxes = principalAxes(lobePoints);
            for (const Vector3& lobeAxis : lobeAxes) {
                const Vector3 across = plus(lobeAxis, scaled(axes[0], -dot(lobeAxis, axes[0])));
                if (dot(across, across) > 0.25) {
                    axes[1] = signFixed(normalised(across));
                    axes[2] = normalised(cross(axes[0], axes[1]));
                    break;
                }
            }
        }
    }
    // (across, up) for looking along the third, the second and the first axis.
    const std::array<std::array<int, 2>, 3> pairs{{{0, 1}, {0, 2}, {1, 2}}};
    std::vector<ViewFrame> views;
    for (const double tip : {20.0, 0.0, -20.0}) {
        for (const double turn : {0.0, 30.0, -30.0}) {
            for (const auto& pair : pairs) {
                ViewFrame frame;
                frame.up = axes[static_cast<std::size_t>(pair[1])];
                frame.right = rotated(axes[static_cast<std::size_t>(pair[0])], frame.up, turn * degree);
                frame.up = rotated(frame.up, frame.right, tip * degree);
                views.push_back(frame);
            }
        }
    }
    return views;
}

} // namespace

// The Best view (frameView).
ViewFrame bestView(const std::vector<FramedContent>& contents, const PictureSettings& picture, bool structure,
                   const std::function<double(const OrbitalModel&, int)>& atomRadius)
{
    const double degree = std::numbers::pi / 180.0;
    std::vector<Vector3> atoms;
    std::vector<double> weights;
    for (const FramedContent& content : contents) {
        const std::vector<double> shares = orbitalShares(*content.molecule);
        if (atoms.empty()) {
            atoms = atomCentres(*content.molecule);
            weights.assign(atoms.size(), 0.0);
        }
        for (std::size_t k = 0; k < shares.size() && k < weights.size(); ++k)
            weights[k] += shares[k];
    }
    const std::array<Vector3, 3> axes = principalAxes(atoms, weights);
    ViewFrame weighted;
    weighted.right = axes[0];
    weighted.up = rotated(axes[1], axes[0], 30.0 * degree);
    const double gridScale = contents.empty() ? 1.0 : contents.front().molecule->gridScale;
    // A ring or a large pi system is best seen near its face, even though
    // its lobes then cover some of its atoms: the weighted view stays while
    // it shows at least half of them. The count is over every atom, drawn or
    // not, so that a picture and the viewer (always with its structure)
    // agree.
    placeCamera(weighted, contents, picture, true, atomRadius);
    int weightedVisible = contents.empty() ? 0 : visibleAtoms(contents, weighted);
    // A shared camera's weights are several orbitals' summed: a ring's
    // degenerate pairs add up to a round ring, whose in-plane axes are
    // chance, and so is the turn of the view about the ring's normal (a
    // single orbital's weights fix it). The same 30 degrees off the normal,
    // turned about it in steps of 30 degrees, and the turn that shows the
    // most atoms: benzene's HOMO-1 to LUMO+1 were otherwise seen edge-on.
    if (contents.size() > 1 && spreadsOverAPlane(atoms, weights, axes[1], gridScale)) {
        for (const double turn : {30.0, 60.0, 90.0, 120.0, 150.0}) {
            ViewFrame turned;
            turned.right = rotated(axes[0], axes[2], turn * degree);
            turned.up = rotated(rotated(axes[1], axes[2], turn * degree), turned.right, 30.0 * degree);
            placeCamera(turned, contents, picture, true, atomRadius);
            if (const int visible = visibleAtoms(contents, turned); visible > weightedVisible) {
                weighted = turned;
                weightedVisible = visible;
            }
        }
    }
    if (contents.empty() || (spreadsOverAPlane(atoms, weights, axes[1], gridScale) &&
                             2 * weightedVisible >= static_cast<int>(atoms.size() * contents.size()))) {
        if (!structure)
            placeCamera(weighted, contents, picture, false, atomRadius);
        return weighted;
    }
    // A small molecule or an orbital on a few atoms: the view that hides the
    // fewest atoms behind a lobe, then the one that shows the lobes side by
    // side (their nodal plane edge-on), the weighted view first among equals.
    std::vector<ViewFrame> candidates{weighted};
    for (const ViewFrame& side : sideViews(atoms, contents, gridScale))
        candidates.push_back(side);
    // Among views that show as many atoms, the lobes side by side and the
    // molecule's face count alike (up to half an atom each).
    std::vector<double> faces;
    double largestFace = 0.0;
    for (ViewFrame& candidate : candidates) {
        placeCamera(candidate, contents, picture, true, atomRadius);
        faces.push_back(projectedFace(atoms, candidate, gridScale));
        largestFace = std::max(largestFace, faces.back());
    }
    // A shared camera (a sheet, a page) scores each orbital as a picture of
    // its own would, and adds them up: with the atoms summed over the
    // orbitals but the lobes and the face counted once, a view straight down
    // a bond that hides an atom or two fewer in all would beat every view a
    // single picture takes (formaldehyde's HOMO-1 to LUMO+1 were all seen
    // down the C=O bond, the hydrogens inside the HOMO's lobes).
    const double orbitals = static_cast<double>(contents.size());
    ViewFrame chosen = candidates.front();
    double bestScore = -1.0;
    for (std::size_t k = 0; k < candidates.size(); ++k) {
        const ViewFrame& candidate = candidates[k];
        const double score = seenAtoms(contents, candidate, atomRadius) +
                             orbitals * (0.5 * std::min(1.0, lobesApart(contents, candidate)) +
                                         (largestFace > 0.0 ? 0.5 * faces[k] / largestFace : 0.0));
        // A later candidate must be plainly better: views that differ by
        // less are the same picture to a reader, and the earlier one is
        // kept, so that a cube and the file it came from, whose lobes differ
        // in the last digits, are seen alike.
        if (score > bestScore + 0.05) {
            bestScore = score;
            chosen = candidate;
        }
    }
    if (!structure)
        placeCamera(chosen, contents, picture, false, atomRadius);
    return chosen;
}

ViewFrame frameView(const std::vector<FramedContent>& contents, const PictureSettings& picture, bool structure,
                    const std::function<double(const OrbitalModel&, int)>& atomRadius)
{
    ViewFrame frame;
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
    case PictureSettings::View::Best:
        return bestView(contents, picture, structure, atomRadius);
    }
    placeCamera(frame, contents, picture, structure, atomRadius);
    return frame;
}

namespace {

struct AtomBox {
    Vector3 low{1e300, 1e300, 1e300};
    Vector3 high{-1e300, -1e300, -1e300};
    bool finite() const { return std::isfinite(low[0] + low[1] + low[2] + high[0] + high[1] + high[2]); }
};

AtomBox atomBox(const OrbitalModel& molecule)
{
    AtomBox box;
    for (const OrbitalModel::Atom& atom : molecule.atoms) {
        const Vector3 p{atom.x, atom.y, atom.z};
        for (std::size_t k = 0; k < 3; ++k) {
            box.low[k] = std::min(box.low[k], p[k]);
            box.high[k] = std::max(box.high[k], p[k]);
        }
    }
    return box;
}

std::int32_t scaleWithinPoints(const AtomBox& box, double margin, std::int32_t finest, std::int32_t coarsest,
                               std::uint64_t maxPoints)
{
    std::int32_t scale = finest;
    for (; scale > coarsest; --scale) {
        double points = 1.0;
        for (std::size_t k = 0; k < 3; ++k)
            points *= (box.high[k] - box.low[k] + 2.0 * margin) * scale + 1.0;
        if (points <= static_cast<double>(maxPoints))
            break;
    }
    return scale;
}

} // namespace

std::int32_t scaleWithinPoints(const OrbitalModel& molecule, double margin, std::int32_t finest,
                               std::int32_t coarsest, std::uint64_t maxPoints)
{
    const AtomBox box = atomBox(molecule);
    if (molecule.atoms.empty() || !box.finite())
        return coarsest;
    return scaleWithinPoints(box, margin, finest, coarsest, maxPoints);
}

std::int32_t pictureLatticeScale(const OrbitalModel& molecule, const PictureSettings& picture,
                                 std::uint64_t maxPoints)
{
    constexpr std::int32_t coarsest = 4;
    constexpr std::int32_t finest = 16;
    const AtomBox box = atomBox(molecule);
    if (molecule.atoms.empty() || !box.finite())
        return coarsest;
    const Vector3& low = box.low;
    const Vector3& high = box.high;
    const double largest = std::max({high[0] - low[0], high[1] - low[1], high[2] - low[2]});
    const double shorterSide = std::max(1, std::min(picture.width, picture.height));
    const double pixelsPerAngstrom = shorterSide / (largest + 4.0);
    const double edgePixels = std::max(0.01 * shorterSide, 2.0);
    const std::int32_t scale = static_cast<std::int32_t>(
        std::clamp(std::ceil(pixelsPerAngstrom / edgePixels), static_cast<double>(coarsest), static_cast<double>(finest)));
    return scaleWithinPoints(box, 1.5, scale, 1, maxPoints);
}

} // namespace orbiscribe
