/*
 * Fills in the OutputFormat record for .png pictures, whose work is done by renderPicture.
 */
#include "outputs/OutputFormat.h"
#include "outputs/PictureRendering.h"

namespace orbiscribe {

OutputFormat pictureFormat()
{
    OutputFormat format;
    format.name = "png";
    format.endings = {".png"};
    format.description = "PNG picture";
    format.details = "the lobes framed, lit and rendered by POV-Ray (above)";
    format.opensIn = "any image viewer, papers and slides";
    format.exampleOptions = "--structure";
    format.lobeColours = true;
    format.picture = true;
    // Only the whole-surface callback is set, so writeWhileWalking cannot be relied on for this
    // format.
    format.writeWholeSurface = renderPicture;
    return format;
}

} // namespace orbiscribe
