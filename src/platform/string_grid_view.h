#pragma once
// A view over a StringGrid: fixed title row and column drawn as headers inside the grid,
// column widths from the model (-1 hides a column), whole-row selection kept in step
// with the model's selected row. The grid does not edit cells.
#include "platform/string_grid.h"

#include <QTableView>

namespace zvk {

class StringGridView : public QTableView
{
    Q_OBJECT
public:
    explicit StringGridView(StringGrid *grid, QWidget *parent = nullptr);

    StringGrid *grid() const { return m_grid; }

    // Shorthands in the shape the windows use.
    const QString &cell(int c, int r) const { return m_grid->cell(c, r); }
    void setCell(int c, int r, const QString &t) { m_grid->setCell(c, r, t); }
    int rowCount() const { return m_grid->rowCount(); }
    int colCount() const { return m_grid->colCount(); }
    int row() const { return m_grid->row(); }
    void setRow(int r) { m_grid->setRow(r); }

    // Font size and row height (the grid's look settings).
    void setFontSize(int points);
    void setRowHeight(int pixels);

signals:
    void cellClicked(int col, int row);
    void cellDoubleClicked(int col, int row);
    void headerColumnResized(int col, int width);

protected:
    void mousePressEvent(QMouseEvent *e) override;

private:
    void applyWidths();
    void applyWidth(int c);
    void syncSelection(int row);

    StringGrid *m_grid;
    bool m_syncing = false;
};

} // namespace zvk
