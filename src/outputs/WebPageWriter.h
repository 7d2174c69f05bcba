#pragma once

#include "outputs/MeshScene.h"
#include "outputs/OutputSettings.h"
#include "outputs/PictureSettings.h"
#include "outputs/WebPageStill.h"
#include "surface/LobeMesh.h"

#include <array>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace orbiscribe {

class OrbitalModel;

// A lobe in the page's compact form (Angstrom). Positions: three unsigned
// 16-bit little-endian steps per vertex, vertex = origin + steps * step, so
// each coordinate lies within step / 2 of the mesh's. Normals: two signed
// bytes per vertex, the octahedral map of the unit normal times 127 (within
// about a degree). Triangles: the indices in order, each as the difference
// from the one before (the first from 0), zigzag-mapped (0, -1, 1, -2, ... to
// 0, 1, 2, 3, ...) and written in LEB128 (seven bits a byte, low bits first,
// the top bit set on every byte but the last).
struct EncodedLobe {
    std::size_t vertexCount = 0;
    std::size_t triangleCount = 0;
    std::array<double, 3> origin{};
    std::array<double, 3> step{};
    std::vector<std::uint8_t> positions;
    std::vector<std::uint8_t> normals;
    std::vector<std::uint8_t> indices;
};
EncodedLobe encodeLobe(const LobeMesh& mesh);

// Standard base64 (RFC 4648, with '=' padding).
std::string base64(const std::vector<std::uint8_t>& bytes);

// Text for HTML content and attribute values: & < > " ' as character
// references, malformed UTF-8 as '?'.
std::string htmlEscaped(std::string_view text);

// A quoted JSON string that is also safe inside a <script> element: besides
// JSON's own escapes, < > & as \u003c \u003e \u0026 (no "</script" or "<!--"
// can form) and U+2028, U+2029 as \u2028, \u2029; malformed UTF-8 as '?'.
std::string jsonString(std::string_view text);

// The page's viewer (3Dmol.js) places the model by a view of eight numbers:
// the model's translation (minus the centre looked at), the distance it
// keeps from the camera as its own z, and the rotation as a unit quaternion
// x, y, z, w that turns camera.right to +x, camera.up to +y and camera.view
// to -z. `camera` in Angstrom; the view's fourth number is the distance
// (the page turns it into the viewer's own z).
std::array<double, 8> viewerView(const PictureCamera& camera);

// The vertical field of view, degrees, of a picture of this aspect (width
// over height) whose horizontal field is pictureFieldOfView.
double verticalFieldOfView(double aspect);

// Writes the self-contained page: the viewer library, its licence, the
// orbitals' lobes in the settings' colours and opacity, the ball-and-stick
// model with settings.showStructure, the title, the threshold, and a list
// of the orbitals (energy order, highest first) that switches between them;
// the view starts as the picture's (settings.picture.camera, or one framed
// on all the orbitals at settings.picture's size). Nothing in it is fetched
// from elsewhere; the texts from the input file appear only as escaped text.
// With `still`, the page carries that picture (of the orbital shown first)
// for readers without WebGL or JavaScript, and for print.
void writeWebPage(std::ostream& out, const std::vector<RunOrbital>& orbitals, const OutputSettings& settings,
                  const WebPageStill& still = {});

// The same written to `path` through a hidden temporary file renamed into
// place. Empty on success, else the message to show.
std::string writeWebPageFile(const std::string& path, const std::vector<RunOrbital>& orbitals,
                             const OutputSettings& settings);

// The camera of the page and its still, in grid units: the run's pictures'
// (settings.picture.camera), or one framed on all the orbitals.
PictureCamera webPageCamera(const std::vector<RunOrbital>& orbitals, const OutputSettings& settings);

// The orbitals (their places in `orbitals`) in the list's order: highest
// energy first, as on the sheet.
std::vector<std::size_t> webPageListOrder(const std::vector<RunOrbital>& orbitals);

// The orbital the page opens on (its place in `orbitals`).
std::size_t webPageFirstShown(const std::vector<RunOrbital>& orbitals);

// The thresholds the page's slider offers: from a quarter of the lowest
// orbital's threshold to four times the highest (log scale), and the wider
// range its carried values cover (half the lowest, twice the highest), so
// that an edge that crosses the lowest threshold still has both its ends
// told apart. All zero when no orbital has a threshold.
inline constexpr double webPageThresholdSpan = 4.0;
struct WebPageThresholds {
    double low = 0.0;
    double high = 0.0;
    double codeLow = 0.0;
    double codeHigh = 0.0;
};
WebPageThresholds webPageThresholds(const std::vector<RunOrbital>& orbitals);

// The most lattice points a page carries for one orbital's slider (6 MB of
// values before deflate); a larger lattice (a fine --scale on a large
// molecule) leaves that orbital's threshold fixed.
inline constexpr std::uint64_t webPageLatticeLimit = 6'000'000;

// The message when this build has no viewer library, or empty.
std::string webPageUnavailable();

} // namespace orbiscribe
