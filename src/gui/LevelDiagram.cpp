#include "gui/LevelDiagram.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace orbiscribe {

LevelDiagram::LevelDiagram(QWidget* parent) : QWidget(parent)
{
    setMinimumSize(160, 160);
    setToolTip(QStringLiteral("Energy levels around the HOMO-LUMO gap: click a level to show it, "
                              "the wheel shows more or fewer eV"));
    setAccessibleName(QStringLiteral("Level diagram"));
}

void LevelDiagram::setTable(const OrbitalTable* table)
{
    table_ = table;
    chosen_ = -1;
    marginEv_ = LevelLayoutInput::defaultMarginEv;
    update();
}

void LevelDiagram::setChosenRow(int row)
{
    chosen_ = row;
    update();
}

LevelLayout LevelDiagram::currentLayout() const
{
    const QFontMetricsF metrics(font());
    LevelLayoutInput input;
    input.table = table_;
    input.width = width();
    input.height = height();
    input.marginEv = marginEv_;
    input.chosenRow = chosen_;
    input.lineHeight = std::ceil(metrics.height());
    input.textWidth = [metrics](const std::string& text) {
        return std::ceil(metrics.horizontalAdvance(QString::fromStdString(text))) + 1;
    };
    return layOutLevels(input);
}

void LevelDiagram::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().base());
    if (!table_)
        return;
    const LevelLayout layout = currentLayout();
    for (const DiagramLevel& level : layout.levels) {
        const bool chosen = level.row == chosen_;
        const QColor colour = chosen ? QColor(200, 30, 30) : level.occupied ? QColor(40, 40, 40) : QColor(150, 150, 150);
        painter.setPen(QPen(colour, chosen ? 4 : 2));
        painter.drawLine(QPointF(level.x0, level.y), QPointF(level.x1, level.y));
    }
    painter.setRenderHint(QPainter::Antialiasing);
    for (const DiagramGap& gap : layout.gaps) {
        painter.setPen(QPen(QColor(0, 110, 0), 1, Qt::DashLine));
        painter.drawLine(QPointF(gap.x, gap.yHomo - 3), QPointF(gap.x, gap.yLumo + 3));
    }
    const QFontMetricsF metrics(font());
    for (const DiagramText& text : layout.texts) {
        const QRectF box(text.rect.left, text.rect.top, text.rect.width, text.rect.height);
        QColor colour = palette().text().color();
        int align = Qt::AlignHCenter | Qt::AlignVCenter;
        switch (text.kind) {
        case DiagramText::Gap: colour = QColor(0, 110, 0); break;
        case DiagramText::OffScale: colour = QColor(110, 110, 110); break;
        case DiagramText::LevelLabel:
            align = (text.anchorX > text.rect.left ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
            // A leader line where the label had to move off its level.
            if (std::abs(box.center().y() - text.anchorY) > 2) {
                painter.setPen(QPen(QColor(150, 150, 150), 1));
                const double edge = text.anchorX > text.rect.left ? box.right() : box.left();
                painter.drawLine(QPointF(edge, box.center().y()), QPointF(text.anchorX, text.anchorY));
            }
            break;
        default: break;
        }
        painter.setPen(colour);
        painter.drawText(box, align, metrics.elidedText(QString::fromStdString(text.text), Qt::ElideRight, box.width()));
    }
}

void LevelDiagram::mousePressEvent(QMouseEvent* event)
{
    if (!table_)
        return;
    const int row = currentLayout().rowAt(event->position().x(), event->position().y());
    if (row >= 0)
        emit rowChosen(row);
}

void LevelDiagram::wheelEvent(QWheelEvent* event)
{
    const int steps = event->angleDelta().y() / 120;
    if (steps == 0 || !table_) {
        event->ignore();
        return;
    }
    // Forward narrows the window (zooms in), backward widens it, up to the core levels.
    marginEv_ = std::clamp(marginEv_ * std::pow(0.8, steps), 0.25, 2000.0);
    update();
    event->accept();
}

} // namespace orbiscribe
