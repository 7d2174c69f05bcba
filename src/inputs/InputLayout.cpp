/*
 * Decides which reader a text belongs to by running tests from the most specific to the most
 * general. The format probes come first, then the opening line of an .aux file, then one pass over
 * all lines that looks for .aux keys while remembering the last eigenvector title and any modern
 * banner. What follows that title settles the two .out layouts, and the banner is the fallback.
 */
#include "inputs/InputLayout.h"

#include "inputs/CubeReader.h"
#include "inputs/FchkReader.h"
#include "inputs/MklReader.h"
#include "inputs/MoldenReader.h"
#include "inputs/WfnReader.h"
#include "inputs/WfxReader.h"
#include "inputs/TextLines.h"

#include <optional>

namespace orbiscribe {

namespace {

bool isEigenvectorTitle(std::string_view trimmedLine)
{
    return trimmedLine == "EIGENVECTORS" || trimmedLine == "ALPHA EIGENVECTORS" ||
           trimmedLine == "BETA EIGENVECTORS";
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// "MOPAC v22.0.6", "MOPAC v23.1", "MOPAC2016": MOPAC 2016 and later. The
// classic programs called themselves "MOPAC  6.00" or "MOPAC 7".
bool hasModernBanner(std::string_view line)
{
    // Each "MOPAC" in the line is tried, since an earlier mention may lack a version. The size
    // tests come before the indexing and keep it in range.
    for (std::size_t at = line.find("MOPAC"); at != std::string_view::npos; at = line.find("MOPAC", at + 1)) {
        std::string_view rest = line.substr(at + 5);
        // Two digits must follow the v, so "MOPAC v22.0.6" passes and "MOPAC v7.1" does not.
        if (rest.size() >= 3 && rest[0] == ' ' && rest[1] == 'v' && isDigit(rest[2]) && rest.size() >= 4 &&
            isDigit(rest[3]))
            return true;
        // "MOPAC2016" gives 1 * 10 + 6 = 16 and passes; "MOPAC2012" gives 12 and fails.
        if (rest.size() >= 4 && rest.substr(0, 2) == "20" && isDigit(rest[2]) && isDigit(rest[3]) &&
            (rest[2] - '0') * 10 + (rest[3] - '0') >= 16)
            return true;
    }
    return false;
}

bool startsWith(std::string_view text, std::string_view prefix)
{
    return text.substr(0, prefix.size()) == prefix;
}

} // namespace

InputLayout detectInputLayout(std::string_view text)
{
    if (looksLikeMolden(text))
        return InputLayout::Molden;
    if (looksLikeFchk(text))
        return InputLayout::Fchk;
    if (looksLikeCube(text))
        return InputLayout::Cube;
    if (looksLikeMkl(text))
        return InputLayout::Mkl;
    if (looksLikeWfn(text))
        return InputLayout::Wfn;
    if (looksLikeWfx(text))
        return InputLayout::Wfx;
    // Only the first line with text counts here; the break ends the search whatever that line
    // says.
    for (LineCursor line(text); !line.atEnd(); ++line) {
        std::string_view content = trimmed(line.line());
        if (content.empty())
            continue;
        if (content == "START OF MOPAC PROGRAM" || content == "START OF MOPAC FILE")
            return InputLayout::MopacAux;
        break;
    }

    bool banner = false;
    std::optional<LineCursor> lastTitle;
    for (LineCursor line(text); !line.atEnd(); ++line) {
        // The leading space is part of the key, so the line is compared untrimmed.
        if (startsWith(line.line(), " MOPAC_VERSION=") || startsWith(line.line(), " AO_ATOMINDEX["))
            return InputLayout::MopacAux;
        // Overwritten at each title, so the cursor ends on the last one and the block can be
        // revisited without a second search.
        if (isEigenvectorTitle(trimmed(line.line())))
            lastTitle = line;
        if (!banner && hasModernBanner(line.line()))
            banner = true;
    }

    if (lastTitle) {
        LineCursor line = *lastTitle;
        for (++line; !line.atEnd(); ++line) {
            std::string_view content = trimmed(line.line());
            if (content.empty())
                continue;
            // The comparison is case-sensitive, as capitals are all that separate the two layouts.
            // Other text ends the loop and leaves the choice to the banner.
            if (startsWith(content, "ROOT NO."))
                return InputLayout::Classic;
            if (startsWith(content, "Root No."))
                return InputLayout::MopacOut;
            break;
        }
    }
    return banner ? InputLayout::MopacOut : InputLayout::Classic;
}

} // namespace orbiscribe
