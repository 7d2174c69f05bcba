#pragma once

#include "viewer/OrbitalTable.h"

#include <QWidget>

namespace orbiscribe {

// The orbitals' energy levels, occupied ones dark and empty ones light, the
// chosen one in the lobe colour, and the HOMO-LUMO gap marked with its
// width in eV. Levels around the frontier fill the height; a click chooses
// the nearest level.
class LevelDiagram : public QWidget {
    Q_OBJECT
public:
    explicit LevelDiagram(QWidget* parent = nullptr);
    void setTable(const OrbitalTable* table);
    void setChosenRow(int row);
    QSize sizeHint() const override { return {220, 260}; }

signals:
    void rowChosen(int row);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    // The energies shown: HOMO-6 to LUMO+6 of each set, or all of them.
    bool shown(const OrbitalEntry& entry) const;
    double yOf(double energy) const;
    void computeRange();

    const OrbitalTable* table_ = nullptr;
    int chosen_ = -1;
    double low_ = 0.0;
    double high_ = 1.0;
};

} // namespace orbiscribe
