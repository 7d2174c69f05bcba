#pragma once

#include "viewer/LevelLayout.h"
#include "viewer/OrbitalTable.h"

#include <QWidget>

namespace orbiscribe {

// The orbitals' energy levels, occupied ones dark and empty ones light, the
// chosen one in red, the HOMO-LUMO gap marked with its width in eV, drawn
// as LevelLayout places them: a window of a few eV around the frontier
// orbitals (the wheel widens or narrows it), levels beyond it counted at the
// bottom or top, two columns for an unrestricted run. A click chooses the
// nearest level.
class LevelDiagram : public QWidget {
    Q_OBJECT
public:
    explicit LevelDiagram(QWidget* parent = nullptr);
    void setTable(const OrbitalTable* table);
    void setChosenRow(int row);
    QSize sizeHint() const override { return {220, 260}; }

    // What is drawn at the present size, for the tests.
    LevelLayout currentLayout() const;
    double marginEv() const { return marginEv_; }

signals:
    void rowChosen(int row);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    const OrbitalTable* table_ = nullptr;
    int chosen_ = -1;
    double marginEv_ = LevelLayoutInput::defaultMarginEv;
};

} // namespace orbiscribe
