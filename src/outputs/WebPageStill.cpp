/*
 * Makes the still picture of one orbital as PNG bytes, with a note of how it was drawn. It tries
 * POV-Ray in a temporary folder first and falls back to the built-in software drawing whenever
 * that yields no bytes.
 */
#include "outputs/WebPageStill.h"

#include "outputs/PictureRendering.h"
#include "outputs/PovRayRenderer.h"
#include "outputs/SoftwarePicture.h"
#include "outputs/StopCleanup.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <unistd.h>

namespace orbiscribe {

namespace fs = std::filesystem;

PictureSettings webPageStillPicture(const PictureSettings& picture)
{
    PictureSettings still = picture;
    // At least 1, since the width is a divisor below. A 1920 x 1080 picture becomes 720 x 405, and
    // one narrower than the limit keeps its size.
    const int width = std::max(1, picture.width);
    const int height = std::max(1, picture.height);
    still.width = std::min(width, webPageStillWidth);
    still.height = std::max(1, static_cast<int>(std::lround(static_cast<double>(height) * still.width / width)));
    still.caption.clear();
    still.keepScene = false;
    return still;
}

WebPageStill renderWebPageStill(const RunOrbital& orbital, const OutputSettings& settings,
                                const std::string& besidePath)
{
    WebPageStill still;
    if (!orbital.molecule || !orbital.surface)
        return still;
    if (findProgramOnPath("povray")) {
        // POV-Ray writes the picture under a hidden name beside the page; it
        // is read back and removed.
        const fs::path beside = fs::absolute(besidePath).parent_path();
        std::string pattern = (beside / ".orbiscribe-still-XXXXXX").string();
        // mkdtemp replaces the X's in place, so from here on `pattern` is the real folder's path.
        if (::mkdtemp(pattern.data())) {
            StopCleanupEntry cleanup = StopCleanupEntry::folder(pattern.c_str());
            OutputSettings rendered = settings;
            rendered.outputFileName = (fs::path(pattern) / "still.png").string();
            // An empty message means success; after a failure `png` stays empty and the fallback
            // below runs.
            if (renderPicture(*orbital.molecule, *orbital.surface, rendered, false).empty()) {
                std::ifstream in(rendered.outputFileName, std::ios::binary);
                still.png.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
                still.madeBy = "rendered by POV-Ray";
            }
            std::error_code ignored;
            fs::remove_all(pattern, ignored);
            // Released only once the folder has been removed, so the entry covers it for as long
            // as it is in use.
            cleanup.release();
        }
    }
    if (still.png.empty()) {
        still.png = softwarePicturePng(*orbital.molecule, *orbital.surface, settings);
        still.madeBy = "drawn without POV-Ray, in flat shading";
    }
    // Keeps the pair consistent: without a picture there is no note about its making.
    if (still.png.empty())
        still.madeBy.clear();
    return still;
}

} // namespace orbiscribe
