/*
 * Builds the OutputFormat record for the html output by value; the work lies in the two functions
 * stored in it, which are only named here and not called.
 */
#include "outputs/OutputFormat.h"
#include "outputs/WebPageWriter.h"

namespace orbiscribe {

OutputFormat webPageFormat()
{
    OutputFormat format;
    format.name = "html";
    format.endings = {".html"};
    format.description = "web page";
    format.details = "one self-contained file that opens offline in any browser: the lobes and the structure drawn by "
                     "3Dmol.js (inlined), turned and zoomed with the mouse or a finger, from the picture's view; "
                     "with several orbitals (`--mo homo-1..lumo+1`) one page and a list to switch between them";
    format.opensIn = "any web browser, course pages, mail";
    format.exampleOptions = "--structure";
    format.lobeColours = true;
    format.pictureView = true;
    // Stored without being called, so filling in the record writes nothing.
    format.writeRun = writeWebPageFile;
    format.unavailable = webPageUnavailable;
    return format;
}

} // namespace orbiscribe
