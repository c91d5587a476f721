#pragma once
// A list of grid rows shown as one column's texts. The list holds row numbers only and
// reads each text from the grid when a view draws it, so handing it 20,000 rows costs no
// more than moving a vector: the per-keystroke call lists stay fast on large logs.
// When the grid's rows move (a sort, a row inserted or removed, a new grid) the list
// keeps showing the texts it showed: it copies them before the rows move.
#include "platform/string_grid.h"

#include <QAbstractListModel>
#include <QPointer>
#include <vector>

namespace zvk {

class GridRowsModel : public QAbstractListModel
{
    Q_OBJECT
public:
    GridRowsModel(const StringGrid *grid, int column, QObject *parent = nullptr);

    void setRows(std::vector<int> rows);
    void clear() { setRows({}); }
    // The listed rows (empty once the rows have moved and the texts were copied).
    const std::vector<int> &rows() const { return m_rows; }
    int count() const;
    // The text of item i (empty outside the list).
    QString text(int i) const;
    QStringList texts() const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    void freeze();

    QPointer<const StringGrid> m_grid;
    int m_column;
    std::vector<int> m_rows;
    QStringList m_frozen; // the texts, once the rows have moved
};

// The texts of one column for the given rows.
QStringList columnTexts(const StringGrid &grid, int column, const std::vector<int> &rows);

} // namespace zvk
