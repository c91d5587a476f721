#pragma once
// A view over a StringGrid: the fixed title row and column are the view's headers, so they
// stay in place while the cells scroll; the operator drags a title's edge to resize its
// column, and the width goes to the model (and with it to the grid file). Column widths
// come from the model (-1 hides a column); whole-row selection is kept in step with the
// model's selected row. The grid does not edit cells.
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

    // Columns grow (never shrink) as their texts change, so every text shows whole: for
    // small grids whose designed widths are narrower than their texts (a score table, a
    // print queue). A column hidden by the model stays hidden.
    void setColumnsGrowToText(bool on);
    // Columns as wide as their widest texts, narrowing as well as widening as the texts
    // change; an empty column takes emptyWidth. Every row is measured at each change: for
    // grids of a few rows (a score table).
    void setColumnsFitText(int emptyWidth);
    // Cell texts drawn `pixels` from each side of their cell (instead of the style's item
    // margins): for small tables that must fit a narrow room.
    void setCellMargin(int pixels);
    // With fitted columns: where the columns together are wider than the view, the table's
    // font is made smaller, half a point at a time down to `minPoints`, until they fit;
    // it grows back to its own size when they fit again. Past that the table scrolls.
    void setFontShrinksToFit(qreal minPoints);
    // The column width a cell's text needs in this view, margins and grid line included.
    int textWidthNeeded(int c, int r) const;

signals:
    void cellClicked(int col, int row);
    void cellDoubleClicked(int col, int row);
    void headerColumnResized(int col, int width);
    // The operator asks for a cell's menu: the right button pressed over it or over its
    // row's header (the menu opens with the press, as on this desktop), or the menu key
    // over the current cell.
    void menuRequested(int col, int row, const QPoint &globalPos);

protected:
    void mousePressEvent(QMouseEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void contextMenuEvent(QContextMenuEvent *e) override;

private:
    void applyWidths();
    void applyWidth(int c);
    void applyFixed();
    void syncSelection(int row);
    void growColumns(int firstRow, int lastRow);
    int widthNeeded(int c, int r, const QFont &f) const;
    int fittedWidth(int c, const QFont &f) const;
    void fitFont();

    StringGrid *m_grid;
    bool m_syncing = false;
    QList<QMetaObject::Connection> m_growing;
    int m_fitEmptyWidth = -1; // >= 0: columns also narrow to their texts
    int m_cellMargin = -1;    // >= 0: cell texts this far from their cell's sides
    qreal m_fitMinPoints = 0; // > 0: the font shrinks down to this for the columns to fit
    qreal m_ownPoints = 0;    // the font size the table has when its columns fit
};

} // namespace zvk
