#pragma once

#include "outputs/OutputSettings.h"
#include "surface/LobeMesh.h"

#include <functional>
#include <string>

namespace orbiscribe {

class OrbitalModel;

// Writes the framed scene to `path` (LF line ends). Empty on success, else
// the message to show; a failed file is removed.
std::string writeFramedSceneFile(const std::string& path, const OrbitalModel& molecule, const OrbitalSurface& surface,
                                 const OutputSettings& settings);

// The picture settings.outputFileName rendered by POV-Ray from the framed
// scene. The scene and the picture are made in a fresh folder beside the
// output (POV-Ray writes only below the folder it runs in) and the picture
// is renamed onto the output at the end, so a failed render leaves no file
// and an existing one untouched. With picture.caption the caption is put
// under the render, in a strip within the picture's size. With picture.keepScene the scene is kept
// beside the picture, named like it with ".pov". Empty on success, else the
// message to show.
// `stopRequested` is asked while POV-Ray runs: true stops it (SIGTERM, then
// SIGKILL after two seconds) and the folder is removed.
std::string renderPicture(const OrbitalModel& molecule, const OrbitalSurface& surface,
                          const OutputSettings& settings, bool showProgress,
                          const std::function<bool()>& stopRequested = {});

// POV-Ray ended well but left no picture.
// A picture or sheet whose name stands for a device, a FIFO, a folder or a
// link that leads nowhere: it is not replaced by a file.
inline constexpr const char* notRegularFileMessage =
    "The output names a device, a FIFO, a folder or a broken link, not a regular file; this output is written "
    "only to a regular file (or through a link to one).";
inline constexpr const char* noPictureWrittenMessage =
    "POV-Ray ended without an error but wrote no picture; nothing was written.";

// What POV-Ray renders of a picture: all of it, or with a caption all but
// the strip under it that holds the caption (captionStripHeight).
PictureSettings renderedPicture(const PictureSettings& picture);

// The scene's name kept beside a picture: "x.png" gives "x.pov".
std::string keptSceneName(const std::string& picturePath);

} // namespace orbiscribe
