#include "platform/grid_rows_model.h"

namespace zvk {

GridRowsModel::GridRowsModel(const StringGrid *grid, int column, QObject *parent)
    : QAbstractListModel(parent), m_grid(grid), m_column(column)
{
    if (!grid)
        return;
    connect(grid, &QAbstractItemModel::layoutAboutToBeChanged, this, &GridRowsModel::freeze);
    connect(grid, &QAbstractItemModel::modelAboutToBeReset, this, &GridRowsModel::freeze);
    connect(grid, &QAbstractItemModel::rowsAboutToBeRemoved, this, &GridRowsModel::freeze);
    connect(grid, &QAbstractItemModel::rowsAboutToBeInserted, this,
            [this](const QModelIndex &, int first, int) {
                // Rows added after the last listed one move nothing.
                for (int r : m_rows)
                    if (r >= first) {
                        freeze();
                        return;
                    }
            });
}

void GridRowsModel::freeze()
{
    if (m_rows.empty())
        return;
    m_frozen = texts();
    m_rows.clear();
}

void GridRowsModel::setRows(std::vector<int> rows)
{
    beginResetModel();
    m_frozen.clear();
    m_rows = std::move(rows);
    endResetModel();
}

int GridRowsModel::count() const
{
    return m_frozen.isEmpty() ? int(m_rows.size()) : int(m_frozen.size());
}

QString GridRowsModel::text(int i) const
{
    if (i < 0 || i >= count())
        return QString();
    if (!m_frozen.isEmpty())
        return m_frozen.at(i);
    return m_grid ? m_grid->cell(m_column, m_rows[size_t(i)]) : QString();
}

QStringList GridRowsModel::texts() const
{
    if (!m_frozen.isEmpty())
        return m_frozen;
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
