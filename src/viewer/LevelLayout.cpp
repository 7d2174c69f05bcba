/*
 * Computes where the energy level diagram puts its lines, labels and gap marks, as plain
 * rectangles and coordinates. The work runs in a fixed order: find the frontier levels of each
 * spin, derive the energy window from them, reserve text rows at top and bottom, divide the width
 * into label lanes and level columns, then place the levels. Labels start at their level's height
 * and are pushed apart afterwards, while levels outside the window become a count with an arrow.
 * Hit testing later works on the finished list of levels, so it agrees with what was laid out.
 */
#include "viewer/LevelLayout.h"
#include "inputs/OrbitalFacts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace orbiscribe {
namespace {

// Short enough for a narrow column: whole eV for core levels, tenths near the frontier.
std::string energyText(double ev)
{
    // The choice of format looks at the unrounded value: -250.4 gives "-250" and -12.34 gives
    // "-12.3", but 99.96 still takes the tenths and gives "100.0".
    char text[32];
    std::snprintf(text, sizeof text, std::abs(ev) >= 100 ? "%.0f" : "%.1f", ev);
    return text;
}

// layOutLevels() shortens this text by cutting four characters from the front and three from the
// end, so the "gap " prefix and " eV" suffix must keep their lengths.
std::string gapText(double ev)
{
    char text[48];
    std::snprintf(text, sizeof text, "gap %.2f eV", ev);
    return text;
}

// One spin's share of the diagram: the x range of its level lines, the lane for its labels beside
// them, and its frontier energies, which stay empty when the table has none.
struct Column {
    Spin spin = Spin::Alpha;
    double x0 = 0, x1 = 0;       // the levels
    double laneLeft = 0, laneRight = 0; // the labels
    bool labelsRight = false;    // labels right of the levels (the beta column)
    std::optional<double> homo, lumo;
};

// Moves the labels of one lane (sorted by their wished top) apart so that
// none overlaps the next, keeping each as near its level as the room allows;
// drops the last ones when the lane is too short for all.
void spreadLane(std::vector<DiagramText>& lane, double top, double bottom, double lineHeight)
{
    std::sort(lane.begin(), lane.end(), [](const DiagramText& a, const DiagramText& b) { return a.rect.top < b.rect.top; });
    // Once the labels that remain fit by count, both passes below can succeed. Those dropped are
    // the lowest on the screen, because the lane is sorted from the top.
    while (!lane.empty() && static_cast<double>(lane.size()) * lineHeight > bottom - top)
        lane.pop_back();
    // Downward pass: each label starts no higher than the end of the one before it. This removes
    // the overlaps but may run past the bottom.
    for (std::size_t i = 0; i < lane.size(); ++i) {
        double wished = std::max(lane[i].rect.top, top);
        if (i > 0)
            wished = std::max(wished, lane[i - 1].rect.bottom());
        lane[i].rect.top = wished;
    }
    // Upward pass: pulls labels back above the bottom and lifts those before them. With a lane
    // from 0 to 40, lines of 14 and wishes 20 and 22, the first pass gives 20 and 34 and this one
    // 12 and 26. The count check above keeps the first label from being lifted over the top.
    for (std::size_t i = lane.size(); i-- > 0;) {
        double limit = bottom - lineHeight;
        if (i + 1 < lane.size())
            limit = lane[i + 1].rect.top - lineHeight;
        lane[i].rect.top = std::min(lane[i].rect.top, limit);
    }
}

} // namespace

LevelLayout layOutLevels(const LevelLayoutInput& input)
{
    LevelLayout layout;
    if (!input.table)
        return layout;
    const OrbitalTable& table = *input.table;
    const double line = input.lineHeight;
    // Without a measuring function a text counts 7 pixels per byte, so the layout can run with no
    // font at hand.
    const auto widthOf = [&input](const std::string& text) {
        return input.textWidth ? input.textWidth(text) : 7.0 * static_cast<double>(text.size());
    };

    const bool anyEnergy = std::any_of(table.entries.begin(), table.entries.end(),
                                       [](const OrbitalEntry& e) { return e.energyEv.has_value(); });
    if (!anyEnergy) {
        const std::string note = table.entries.empty() ? std::string("No orbitals")
                                                       : std::string("No orbital energies in this file");
        const double w = std::min(widthOf(note), input.width - 4);
        layout.texts.push_back({note, {(input.width - w) / 2, (input.height - line) / 2, w, line}, 0, 0, DiagramText::Note});
        return layout;
    }

    // The alpha column exists even when empty; a single beta entry is enough to add the second
    // one.
    std::vector<Column> columns(1);
    if (std::any_of(table.entries.begin(), table.entries.end(), [](const OrbitalEntry& e) { return e.spin == Spin::Beta; })) {
        columns.push_back({});
        columns[1].spin = Spin::Beta;
        columns[1].labelsRight = true;
    }
    for (Column& column : columns) {
        for (const OrbitalEntry& entry : table.entries) {
            if (entry.spin != column.spin || !entry.energyEv)
                continue;
            if (isHighestOccupied(entry.label))
                column.homo = entry.energyEv;
            else if (entry.label == "LUMO")
                column.lumo = entry.energyEv;
        }
    }

    // The energy window: around the frontier levels when the file gives
    // them, else every level.
    double low = std::numeric_limits<double>::max();
    // The window starts inverted, so low <= high further down holds just when a frontier energy
    // was found.
    double high = -low;
    for (const Column& column : columns) {
        for (const std::optional<double>& level : {column.homo, column.lumo}) {
            if (level) {
                low = std::min(low, *level);
                high = std::max(high, *level);
            }
        }
    }
    // With a HOMO at -9, a LUMO at 1 and a margin of 4 the window runs from -13 to 5 eV.
    if (low <= high) {
        low -= input.marginEv;
        high += input.marginEv;
    } else {
        for (const OrbitalEntry& entry : table.entries) {
            if (entry.energyEv) {
                low = std::min(low, *entry.energyEv);
                high = std::max(high, *entry.energyEv);
            }
        }
        // The pad is at least 0.5 eV, so a file with one level, or with equal energies, still gets
        // a window of nonzero height for yOf() to divide by.
        const double pad = std::max(0.5, 0.02 * (high - low));
        low -= pad;
        high += pad;
    }
    layout.lowEv = low;
    layout.highEv = high;

    // Rows from the top: headings (unrestricted), the gaps, the off-scale
    // marks above, the levels, the off-scale marks below.
    const bool twoColumns = columns.size() == 2;
    const bool anyGap = std::any_of(columns.begin(), columns.end(), [](const Column& c) { return c.homo && c.lumo; });
    double y = 2;
    const double headingTop = y;
    if (twoColumns)
        y += line;
    const double gapTop = y;
    if (anyGap)
        y += line;
    const double aboveTop = y;
    // One line is for the off-scale mark; the extra half line is for a label centred on a level at
    // the very top, which reaches that far above the plot. The bottom is treated alike.
    layout.plotTop = aboveTop + line + line / 2;
    const double belowTop = input.height - 2 - line;
    // In a widget too low for the rows the plot keeps a height of one pixel rather than turning
    // upside down.
    layout.plotBottom = std::max(layout.plotTop + 1, belowTop - line / 2);

    // The label lanes are as wide as their longest text (within a third of the width).
    double lane = 0;
    for (const OrbitalEntry& entry : table.entries)
        if (isHighestOccupied(entry.label) || entry.label == "LUMO")
            lane = std::max(lane, widthOf(entry.label));
    if (input.chosenRow >= 0 && input.chosenRow < static_cast<int>(table.entries.size())) {
        const OrbitalEntry& chosen = table.entries[static_cast<std::size_t>(input.chosenRow)];
        lane = std::max(lane, widthOf(chosen.label.empty() ? "MO " + std::to_string(chosen.number) : chosen.label));
    }
    // At a width of 220 a lane is at most 55 pixels with two columns and about 73 with one,
    // however long a label is; the level lines get the rest.
    lane = std::min(lane + 4, input.width / (twoColumns ? 4.0 : 3.0));
    const double middle = input.width / 2;
    columns[0].laneLeft = 2;
    columns[0].laneRight = 2 + lane;
    columns[0].x0 = columns[0].laneRight + 6;
    columns[0].x1 = twoColumns ? middle - 4 : input.width - 6;
    if (twoColumns) {
        columns[1].laneRight = input.width - 2;
        columns[1].laneLeft = columns[1].laneRight - lane;
        columns[1].x1 = columns[1].laneLeft - 6;
        columns[1].x0 = middle + 4;
    }

    // Screen y grows downwards, so high maps to plotTop and low to plotBottom. For a window of -13
    // to 5 eV drawn from 37 to 237, an energy of -4 lands at 137.
    const auto yOf = [&](double energy) {
        return layout.plotTop + (high - energy) / (high - low) * (layout.plotBottom - layout.plotTop);
    };
    for (const Column& column : columns) {
        const double columnWidth = std::max(1.0, column.x1 - column.x0);
        // The first of the wordings that fits the column (the last one, cut, when none does).
        const auto fitted = [&](const std::vector<std::string>& wordings, double top, DiagramText::Kind kind) {
            std::string text = wordings.back();
            for (const std::string& wording : wordings) {
                if (widthOf(wording) <= columnWidth) {
                    text = wording;
                    break;
                }
            }
            const double w = std::min(widthOf(text), columnWidth);
            return DiagramText{text, {(column.x0 + column.x1 - w) / 2, top, w, line}, 0, 0, kind};
        };
        if (twoColumns)
            layout.texts.push_back(fitted({column.spin == Spin::Beta ? "beta" : "alpha"}, headingTop, DiagramText::Heading));
        if (column.homo && column.lumo) {
            const std::string gap = gapText(*column.lumo - *column.homo);
            // From longest to shortest: "gap 9.51 eV", "9.51 eV", "9.51".
            layout.texts.push_back(fitted({gap, gap.substr(4), gap.substr(4, gap.size() - 7)}, gapTop, DiagramText::Gap));
            layout.gaps.push_back({(column.x0 + column.x1) / 2, yOf(*column.homo), yOf(*column.lumo)});
        }

        int below = 0, above = 0;
        double lowest = 0, highest = 0;
        std::vector<DiagramText> labels;
        for (std::size_t row = 0; row < table.entries.size(); ++row) {
            const OrbitalEntry& entry = table.entries[row];
            if (entry.spin != column.spin || !entry.energyEv)
                continue;
            const double energy = *entry.energyEv;
            if (energy < low) {
                // The first level found sets the extreme and later ones are compared with it, so
                // the initial 0 never takes part.
                lowest = below++ ? std::min(lowest, energy) : energy;
                continue;
            }
            if (energy > high) {
                highest = above++ ? std::max(highest, energy) : energy;
                continue;
            }
            const double levelY = yOf(energy);
            // The row is the index in the table, not a position in this list, so it can be
            // compared with chosenRow and returned by rowAt().
            layout.levels.push_back({static_cast<int>(row), levelY, column.x0, column.x1,
                                     entry.occupation && *entry.occupation > 0.0});
            const bool chosen = static_cast<int>(row) == input.chosenRow;
            if (isHighestOccupied(entry.label) || entry.label == "LUMO" || chosen) {
                const std::string text = entry.label.empty() ? "MO " + std::to_string(entry.number) : entry.label;
                const double w = std::min(widthOf(text), lane);
                // Alpha labels end at the right edge of their lane and beta labels start at the
                // left edge of theirs, so both sit next to their level lines.
                const double left = column.labelsRight ? column.laneLeft : column.laneRight - w;
                labels.push_back({text, {left, levelY - line / 2, w, line}, levelY,
                                  column.labelsRight ? column.x1 : column.x0, DiagramText::LevelLabel});
            }
        }
        spreadLane(labels, layout.plotTop - line / 2, layout.plotBottom + line / 2, line);
        layout.texts.insert(layout.texts.end(), labels.begin(), labels.end());
        const auto offScale = [](const char* arrow, int count, double farthest) {
            const std::string mark = std::string(arrow) + " " + std::to_string(count);
            return std::vector<std::string>{mark + " to " + energyText(farthest) + " eV",
                                            mark + " to " + energyText(farthest), mark};
        };
        if (above)
            layout.texts.push_back(fitted(offScale("\u25B2", above, highest), aboveTop, DiagramText::OffScale));
        if (below)
            layout.texts.push_back(fitted(offScale("\u25BC", below, lowest), belowTop, DiagramText::OffScale));
    }
    return layout;
}

// Just the vertical distance ranks the levels; x merely has to lie within reach of the line's
// ends. A level exactly reach away is a miss, and of levels at equal distance, such as degenerate
// ones, the earlier in the list wins.
int LevelLayout::rowAt(double x, double y, double reach) const
{
    int best = -1;
    double bestDistance = reach;
    for (const DiagramLevel& level : levels) {
        if (x < level.x0 - reach || x > level.x1 + reach)
            continue;
        const double distance = std::abs(level.y - y);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = level.row;
        }
    }
    return best;
}

} // namespace orbiscribe
