/*
 * Presents an orbital table to Qt's views, one row an entry and one column a property. The model
 * owns its table, and views read it through data, which formats values on request and caches
 * nothing. A new table therefore has to come in through setTable, which tells the views to start
 * afresh.
 */
#include "gui/OrbitalListModel.h"

#include <QBrush>
#include <QColor>
#include <QFont>

namespace orbiscribe {

void OrbitalListModel::setTable(OrbitalTable table)
{
    // The exchange must lie between these two calls, or views would keep indexes and a row count
    // from the old table.
    beginResetModel();
    table_ = std::move(table);
    endResetModel();
}

int OrbitalListModel::rowCount(const QModelIndex& parent) const
{
    // The list is flat: a valid parent is a cell, and cells have no children.
    return parent.isValid() ? 0 : static_cast<int>(table_.entries.size());
}

int OrbitalListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant OrbitalListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const OrbitalEntry& entry = table_.entries[static_cast<std::size_t>(index.row())];
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) {
        switch (index.column()) {
        case Number: return entry.number;
        case Label: return QString::fromStdString(entry.label);
        // A missing value gives an empty cell, not a zero. Energies have three decimals,
        // occupations three significant digits without trailing zeros: 2.0 shows as "2" and 1.9876
        // as "1.99".
        case Energy: return entry.energyEv ? QString::number(*entry.energyEv, 'f', 3) : QString();
        case Occupation: return entry.occupation ? QString::number(*entry.occupation, 'g', 3) : QString();
        case SpinColumn:
            if (entry.unrestricted)
                return entry.spin == Spin::Beta ? QStringLiteral("beta") : QStringLiteral("alpha");
            // A cube says nothing of spin or occupation: no word rather than a guess.
            return entry.occupation ? QStringLiteral("paired") : QString();
        case Symmetry: return QString::fromStdString(entry.symmetry);
        default: return {};
        }
    }
    // Numbers are set to the right so that their digits line up; the other columns keep the view's
    // default.
    if (role == Qt::TextAlignmentRole && (index.column() == Number || index.column() == Energy ||
                                          index.column() == Occupation))
        return int(Qt::AlignRight | Qt::AlignVCenter);
    // The column is not tested, so the whole row of a frontier orbital is bold.
    if (role == Qt::FontRole && (entry.label == "HOMO" || entry.label == "SOMO" || entry.label == "LUMO")) {
        QFont font;
        font.setBold(true);
        return font;
    }
    return {};
}

QVariant OrbitalListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Rows get no header text of their own; the orbital's number is in the first switch case
    // below.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case Number: return QStringLiteral("No.");
    case Label: return QStringLiteral("Label");
    case Energy: return QStringLiteral("Energy (eV)");
    case Occupation: return QStringLiteral("Occ.");
    case SpinColumn: return QStringLiteral("Spin");
    case Symmetry: return QStringLiteral("Sym.");
    default: return {};
    }
}

} // namespace orbiscribe
