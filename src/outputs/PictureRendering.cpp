/*
 * Turns an orbital surface into a PNG by writing a framed scene, running POV-Ray on it and moving
 * the result into place. The work happens in a private folder beside the output, whose destructor
 * removes it on every return path. A caption lowers the rendered height first, and the strip added
 * later makes up the difference. Each step reports failure as a non-empty message, which
 * renderPicture passes on at once, so later steps can rely on the files of the earlier ones.
 */
#include "outputs/PictureRendering.h"

#include "outputs/FramedSceneWriter.h"
#include "outputs/OrbitalSheet.h"
#include "outputs/OutputPlacement.h"
#include "outputs/PovRayRenderer.h"
#include "outputs/StopCleanup.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace orbiscribe {

namespace fs = std::filesystem;

namespace {

// A folder made for one render and removed with everything in it.
class RenderFolder {
public:
    explicit RenderFolder(const fs::path& beside)
    {
        std::string pattern = (beside / ".orbiscribe-render-XXXXXX").string();
        // mkdtemp writes the chosen name over the X's, so `pattern` holds the real folder
        // afterwards. On failure path_ stays empty, which the caller must check.
        if (::mkdtemp(pattern.data())) {
            path_ = pattern;
            cleanup_ = StopCleanupEntry::folder(pattern.c_str());
        }
    }
    // A copy would own the same folder, and whichever was destroyed first would delete it under
    // the other.
    RenderFolder(const RenderFolder&) = delete;
    RenderFolder& operator=(const RenderFolder&) = delete;
    ~RenderFolder()
    {
        std::error_code ignored;
        if (!path_.empty())
            fs::remove_all(path_, ignored);
        // Released only after the removal, so the folder stays registered for a stop signal while
        // it is being deleted.
        cleanup_.release();
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
    StopCleanupEntry cleanup_; // for a second stop signal, which ends the process at once
};

} // namespace

std::string writeFramedSceneFile(const std::string& path, const OrbitalModel& molecule, const OrbitalSurface& surface,
                                 const OutputSettings& settings)
{
    // Written under a unique hidden name and renamed (OutputPlacement.h), so
    // a failed write leaves no half scene and two runs never mix theirs.
    const std::string target = replacedPath(fs::absolute(path).string());
    if (target.empty())
        return notRegularFileMessage;
    const std::string temporary = createTemporaryBeside(target);
    if (temporary.empty())
        return "Cannot open output file.";
    const StopCleanupEntry cleanup = StopCleanupEntry::file(temporary.c_str());
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (out)
        writeFramedScene(out, molecule, surface, settings);
    // Closing flushes the last buffered bytes, which can still fail on a full disk. The stream is
    // therefore tested after this, and only a complete file is renamed.
    out.close();
    std::error_code error;
    if (out)
        fs::rename(temporary, target, error);
    if (!out || error) {
        fs::remove(temporary, error);
        return "Cannot write output file.";
    }
    return {};
}

PictureSettings renderedPicture(const PictureSettings& picture)
{
    PictureSettings rendered = picture;
    // For a height of 900 and a strip of 60, POV-Ray renders 840 rows. The lower bound of 1 keeps
    // the height valid when the strip would take up everything.
    if (!picture.caption.empty())
        rendered.height = std::max(1, picture.height - captionStripHeight(picture.width, picture.height));
    return rendered;
}

std::string keptSceneName(const std::string& picturePath)
{
    // Only the last ending is replaced: "x.1.png" gives "x.1.pov", and a name without an ending
    // gains one.
    return fs::path(picturePath).replace_extension(".pov").string();
}

std::string renderPicture(const OrbitalModel& molecule, const OrbitalSurface& surface,
                          const OutputSettings& settings, bool showProgress,
                          const std::function<bool()>& stopRequested)
{
    if (!findProgramOnPath("povray"))
        return povRayMissingMessage;
    // The picture replaces a link's target, never the link, a device or a
    // folder (OutputPlacement.h); it is made in a folder beside that target.
    const std::string placed = replacedPath(fs::absolute(settings.outputFileName).string());
    if (placed.empty())
        return notRegularFileMessage;
    const fs::path output = placed;
    // Being in the target's own folder normally keeps both on one file system, which the rename at
    // the end needs.
    RenderFolder folder(output.parent_path());
    if (folder.path().empty())
        return "Cannot open output file.";
    // A caption takes a strip under the rendered picture, within its height.
    const bool captioned = !settings.picture.caption.empty();
    OutputSettings rendered = settings;
    rendered.picture = renderedPicture(settings.picture);
    const std::string sceneError =
        writeFramedSceneFile((folder.path() / "scene.pov").string(), molecule, surface, rendered);
    if (!sceneError.empty())
        return sceneError;
    // The scene and picture names are relative to `folder`; the height is the reduced one, to
    // match the scene just written.
    RenderRequest request;
    request.folder = folder.path().string();
    request.scene = "scene.pov";
    request.picture = "picture.png";
    request.width = settings.picture.width;
    request.height = rendered.picture.height;
    request.alpha = settings.picture.background == PictureSettings::Background::Transparent;
    request.showProgress = showProgress;
    request.stopRequested = stopRequested;
    const std::string renderError = renderWithPovRay(request);
    if (!renderError.empty())
        return renderError;
    std::error_code error;
    if (!fs::is_regular_file(folder.path() / "picture.png", error))
        return noPictureWrittenMessage;
    if (captioned) {
        // The strip is the requested height less the rendered one, 900 - 840 = 60 in the example
        // above, so the finished picture has exactly the size asked for, even where the lower
        // bound of 1 applied.
        const std::string captionError =
            captionPicture((folder.path() / "picture.png").string(), (folder.path() / "captioned.png").string(),
                           settings.picture.caption, settings.picture.background == PictureSettings::Background::Black,
                           settings.picture.height - rendered.picture.height);
        if (!captionError.empty())
            return captionError;
    }
    // The output is first touched here, so every earlier return leaves an existing picture as it
    // was.
    fs::rename(folder.path() / (captioned ? "captioned.png" : "picture.png"), output, error);
    if (error)
        return "Cannot write output file.";
    if (settings.picture.keepScene) {
        // The name comes from the path as given, not from a link's target, and is then resolved
        // for links of its own. The picture is already in place, so an error from here on concerns
        // the scene alone.
        const std::string scene = replacedPath(keptSceneName(fs::absolute(settings.outputFileName).string()));
        if (scene.empty())
            return notRegularFileMessage;
        fs::rename(folder.path() / "scene.pov", scene, error);
        if (error)
            return "Cannot write the scene beside the picture.";
    }
    return {};
}

} // namespace orbiscribe
