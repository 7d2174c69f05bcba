/*
 * Draws a table's orbital energies as horizontal lines and turns a click into a row number.
 * setTable fixes the energy range from the levels that shown accepts, and yOf maps that range to
 * the widget's height. Painting and clicking both go through shown and yOf, so a click is measured
 * against the lines as drawn. The table is held by pointer, so it must outlive its use here, and a
 * change to its energies or labels needs another setTable.
 */
#include "gui/LevelDiagram.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <limits>

namespace orbiscribe {
namespace {

// Pixels kept free above and below the levels; a label reaches 8 pixels either side of its line,
// so it still fits at the ends.
constexpr int margin = 16;

// Steps from the frontier: "HOMO-3" and "LUMO+3" both give 3, read from the sixth character on.
// Any other label, the empty one included, counts as infinitely far.
int frontierDistance(const std::string& label)
{
    if (label == "HOMO" || label == "SOMO" || label == "LUMO")
        return 0;
    if (label.rfind("HOMO-", 0) == 0 || label.rfind("LUMO+", 0) == 0)
        return std::atoi(label.c_str() + 5);
    return std::numeric_limits<int>::max();
}

} // namespace

LevelDiagram::LevelDiagram(QWidget* parent) : QWidget(parent)
{
    setMinimumSize(160, 160);
    setToolTip(QStringLiteral("Energy levels around the HOMO-LUMO gap; click a level to show it"));
    setAccessibleName(QStringLiteral("Level diagram"));
}

void LevelDiagram::setTable(const OrbitalTable* table)
{
    table_ = table;
    // A row number means nothing in another table, so the choice is dropped.
    chosen_ = -1;
    computeRange();
    update();
}

void LevelDiagram::setChosenRow(int row)
{
    chosen_ = row;
    update();
}

// Needs a table. A level without an energy has no place on the scale. If any entry is labelled,
// only HOMO-6 to LUMO+6 are kept; if none is, every level with an energy is.
bool LevelDiagram::shown(const OrbitalEntry& entry) const
{
    if (!entry.energyEv)
        return false;
    const bool anyLabel = std::any_of(table_->entries.begin(), table_->entries.end(),
                                      [](const OrbitalEntry& e) { return !e.label.empty(); });
    return !anyLabel || frontierDistance(entry.label) <= 6;
}

void LevelDiagram::computeRange()
{
    // The limits start the wrong way round, so the first level shown sets both, and low_ > high_
    // afterwards means that none was.
    low_ = std::numeric_limits<double>::max();
    high_ = -low_;
    if (table_) {
        for (const OrbitalEntry& entry : table_->entries) {
            if (!shown(entry))
                continue;
            low_ = std::min(low_, *entry.energyEv);
            high_ = std::max(high_, *entry.energyEv);
        }
    }
    if (low_ > high_) {
        low_ = 0.0;
        high_ = 1.0;
    }
    // A single level, or several at one energy, would make yOf divide by nearly zero. At -10 eV
    // the range becomes -10.5 to -9.5 and the line falls in the middle.
    if (high_ - low_ < 1e-6) {
        low_ -= 0.5;
        high_ += 0.5;
    }
}

double LevelDiagram::yOf(double energy) const
{
    // Screen y grows downward, so the highest energy lands at the margin. With a height of 260 and
    // a range of -12 to 0, usable is 228 and -6 eV lies at 16 + 6 / 12 * 228 = 130. The floor of 1
    // keeps the scale positive in a very low widget.
    const double usable = std::max(1, height() - 2 * margin);
    return margin + (high_ - energy) / (high_ - low_) * usable;
}

void LevelDiagram::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().base());
    if (!table_)
        return;
    painter.setRenderHint(QPainter::Antialiasing);
    // The strip left of this is for the labels, which end 4 pixels before the lines.
    const int left = 50;
    const int right = width() - 12;
    const bool twoSets = std::any_of(table_->entries.begin(), table_->entries.end(),
                                     [](const OrbitalEntry& e) { return e.spin == Spin::Beta; });
    const int middle = (left + right) / 2;
    for (std::size_t row = 0; row < table_->entries.size(); ++row) {
        const OrbitalEntry& entry = table_->entries[row];
        if (!shown(entry))
            continue;
        const int y = static_cast<int>(std::lround(yOf(*entry.energyEv)));
        int x0 = left;
        int x1 = right;
        // Alpha goes left and beta right, with a gap of 8 pixels. At a width of 220, middle is
        // 129, so the lines run from 50 to 125 and from 133 to 208.
        if (twoSets) {
            x0 = entry.spin == Spin::Beta ? middle + 4 : left;
            x1 = entry.spin == Spin::Beta ? right : middle - 4;
        }
        // An unknown occupation is drawn light, like an empty level.
        const bool occupied = entry.occupation && *entry.occupation > 0.0;
        QColor colour = occupied ? QColor(40, 40, 40) : QColor(150, 150, 150);
        int thickness = 2;
        if (static_cast<int>(row) == chosen_) {
            colour = QColor(200, 30, 30);
            thickness = 4;
        }
        painter.setPen(QPen(colour, thickness));
        painter.drawLine(x0, y, x1, y);
        if (entry.label == "HOMO" || entry.label == "SOMO" || entry.label == "LUMO") {
            painter.setPen(palette().text().color());
            painter.drawText(QRect(0, y - 8, left - 4, 16), Qt::AlignRight | Qt::AlignVCenter,
                             QString::fromStdString(entry.label));
        }
    }
    // The gap of the alpha (or only) set, as an arrow between the two levels.
    std::optional<double> homo;
    std::optional<double> lumo;
    for (const OrbitalEntry& entry : table_->entries) {
        if (entry.spin != Spin::Alpha)
            continue;
        // A singly occupied level serves as the lower end of the gap. Should several rows match,
        // the last one counts; if its energy is missing, no gap is drawn.
        if (entry.label == "HOMO" || entry.label == "SOMO")
            homo = entry.energyEv;
        if (entry.label == "LUMO")
            lumo = entry.energyEv;
    }
    if (homo && lumo) {
        const int x = twoSets ? (left + middle) / 2 : middle;
        const int yHomo = static_cast<int>(std::lround(yOf(*homo)));
        const int yLumo = static_cast<int>(std::lround(yOf(*lumo)));
        painter.setPen(QPen(QColor(0, 110, 0), 1, Qt::DashLine));
        // The HOMO has the larger y, being lower on the screen; the line stops 3 pixels short of
        // each level.
        painter.drawLine(x, yHomo - 3, x, yLumo + 3);
        painter.setPen(QColor(0, 110, 0));
        painter.drawText(QRect(x + 4, (yHomo + yLumo) / 2 - 8, right - x, 16), Qt::AlignLeft | Qt::AlignVCenter,
                         QStringLiteral("gap %1 eV").arg(*lumo - *homo, 0, 'f', 2));
    }
}

void LevelDiagram::mousePressEvent(QMouseEvent* event)
{
    if (!table_)
        return;
    const double y = event->position().y();
    int best = -1;
    // A click must fall within 12 pixels of a level, measured in height alone. As the comparison
    // is strict, the earlier row wins a tie.
    double bestDistance = 12.0;
    for (std::size_t row = 0; row < table_->entries.size(); ++row) {
        const OrbitalEntry& entry = table_->entries[row];
        if (!shown(entry))
            continue;
        const double distance = std::abs(yOf(*entry.energyEv) - y);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = static_cast<int>(row);
        }
    }
    // Only announces the row; the red line moves when setChosenRow is called.
    if (best >= 0)
        emit rowChosen(best);
}

} // namespace orbiscribe
