#pragma once

#include "viewer/OrbitalTable.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace orbiscribe {

// Where the level diagram draws what, in pixels of a widget of the given
// size, without a window system: the painter only draws it and the tests
// check it (labels never overprint, core levels do not set the scale).
//
// The diagram shows a window of energies around the frontier orbitals: from
// `marginEv` below the lowest HOMO to `marginEv` above the highest LUMO (the
// wheel changes the margin). Levels outside the window are counted and
// marked as off-scale at the bottom or top, with the farthest energy. A
// file without a HOMO shows every level. Unrestricted runs get two columns,
// alpha on the left with its labels left of it, beta on the right with its
// labels right of it, each with a heading and its own gap.
struct LevelRect {
    double left = 0, top = 0, width = 0, height = 0;
    double right() const { return left + width; }
    double bottom() const { return top + height; }
    bool intersects(const LevelRect& other) const
    {
        return left < other.right() && other.left < right() && top < other.bottom() && other.top < bottom();
    }
};

struct LevelLayoutInput {
    const OrbitalTable* table = nullptr;
    double width = 220;
    double height = 260;
    double marginEv = defaultMarginEv; // shown below the HOMO and above the LUMO
    int chosenRow = -1;
    double lineHeight = 14;                          // of one line of text
    std::function<double(const std::string&)> textWidth; // of a text in the diagram's font

    static constexpr double defaultMarginEv = 4.0;
};

struct DiagramLevel {
    int row = 0;
    double y = 0, x0 = 0, x1 = 0;
    bool occupied = false;
};

struct DiagramText {
    std::string text;
    LevelRect rect;
    double anchorY = 0; // the level the text names (a leader line joins them when the text moved)
    double anchorX = 0;
    enum Kind { LevelLabel, Heading, Gap, OffScale, Note } kind = LevelLabel;
};

struct DiagramGap {
    double x = 0, yHomo = 0, yLumo = 0;
};

struct LevelLayout {
    std::vector<DiagramLevel> levels; // only the levels inside the window
    std::vector<DiagramText> texts;   // no two rectangles intersect
    std::vector<DiagramGap> gaps;
    double lowEv = 0, highEv = 1;     // the energy window drawn
    double plotTop = 0, plotBottom = 1;

    // The row of the level nearest to (x, y) within `reach` pixels, or -1.
    int rowAt(double x, double y, double reach = 10) const;
};

LevelLayout layOutLevels(const LevelLayoutInput& input);

} // namespace orbiscribe
