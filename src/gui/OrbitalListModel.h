#pragma once

#include "viewer/OrbitalTable.h"

#include <QAbstractTableModel>

namespace orbiscribe {

// The orbital list's rows: number, label, energy (eV), occupation, spin and
// the symmetry label where the file gives one.
class OrbitalListModel : public QAbstractTableModel {
public:
    enum Column { Number, Label, Energy, Occupation, SpinColumn, Symmetry, ColumnCount };

    explicit OrbitalListModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}
    void setTable(OrbitalTable table);
    const OrbitalTable& table() const { return table_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    OrbitalTable table_;
};

} // namespace orbiscribe
