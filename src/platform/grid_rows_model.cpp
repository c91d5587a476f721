#include "platform/grid_rows_model.h"

namespace zvk {

GridRowsModel::GridRowsModel(StringGrid *grid, int column, QObject *parent)
    : QAbstractListModel(parent), m_grid(grid), m_column(column)
{
}

void GridRowsModel::setRows(std::vector<int> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

QString GridRowsModel::text(int i) const
{
    if (!m_grid || i < 0 || i >= count())
        return QString();
    return m_grid->cell(m_column, m_rows[size_t(i)]);
}

QStringList GridRowsModel::texts() const
{
    return m_grid ? columnTexts(*m_grid, m_column, m_rows) : QStringList();
}

int GridRowsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant GridRowsModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid())
        return QVariant();
    return text(index.row());
}

QStringList columnTexts(const StringGrid &grid, int column, const std::vector<int> &rows)
{
    QStringList out;
    out.reserve(qsizetype(rows.size()));
    for (int r : rows)
        out.append(grid.cell(column, r));
    return out;
}

} // namespace zvk
