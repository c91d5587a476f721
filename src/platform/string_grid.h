#pragma once
// The string grid: rows x columns of text cells with column widths, a fixed title row and
// column, and a selected row. It is a plain model (QtCore only): logic reads and writes
// it directly, and a view shows it. Cells live in one vector per row, so sorting moves
// whole rows and a log of 100,000 contacts needs no per-cell objects beyond its texts;
// short texts that repeat down a column ("N", "20M", "SSB") share one buffer.
//
// Reading a cell outside the grid gives the empty text; writing one outside is ignored.
#include <QAbstractTableModel>
#include <QString>
#include <functional>
#include <vector>

namespace zvk {

// The plain contents of a grid, used to build a grid off-line and swap it in at once.
struct GridData
{
    int cols = 0;
    int rows = 0;
    std::vector<int> widths;                // one per column
    std::vector<std::vector<QString>> cells; // [row][col]
    void resize(int c, int r, int defaultWidth);
};

class StringGrid : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit StringGrid(int cols = 5, int rows = 5, QObject *parent = nullptr);

    // Shape.
    int colCount() const { return m_cols; }
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    void setColCount(int c);
    void setRowCount(int r);

    // Cells.
    const QString &cell(int c, int r) const;
    void setCell(int c, int r, const QString &text);
    // A whole row (empty vector outside the grid); rows keep colCount() cells.
    const std::vector<QString> &rowCells(int r) const;
    void setRowCells(int r, std::vector<QString> cells);

    // Column widths in pixels; -1 hides a column.
    int colWidth(int c) const;
    void setColWidth(int c, int w);
    int defaultColWidth() const { return m_defaultColWidth; }
    void setDefaultColWidth(int w);
    int defaultRowHeight() const { return m_defaultRowHeight; }
    void setDefaultRowHeight(int h);

    // Fixed title rows and columns. Setting them fails (returns false, nothing changes)
    // when the grid does not have at least one more row or column than asked for.
    int fixedRows() const { return m_fixedRows; }
    int fixedCols() const { return m_fixedCols; }
    bool setFixedRows(int n);
    bool setFixedCols(int n);

    // Selected row (the grid's current row).
    int row() const { return m_row; }
    void setRow(int r);
    // While a selection hold lives, rows selected are told (rowSelected) once, when the
    // last hold ends, with the row selected then: a run of rows added one after another
    // moves the views' selection once. row() always gives the row selected.
    class SelectionHold
    {
    public:
        explicit SelectionHold(StringGrid &grid);
        ~SelectionHold();
        SelectionHold(const SelectionHold &) = delete;
        SelectionHold &operator=(const SelectionHold &) = delete;

    private:
        StringGrid &m_grid;
    };

    // Whole-grid operations.
    GridData snapshot() const;
    void replaceAll(GridData data);
    void deleteRow(int r);
    void insertRow(int r);
    // Appends whole rows in one step (one insertion for the views). The cells are kept
    // as given: texts that repeat should already share their buffers (intern()).
    void appendRows(std::vector<std::vector<QString>> rows);
    // Sorts rows [first, last] (inclusive) with a strict weak ordering over whole rows.
    void sortRows(int first, int last,
                  const std::function<bool(const std::vector<QString> &, const std::vector<QString> &)> &less,
                  bool stable = true);
    // Puts rows [first, first + order.size()) in the given order: the row at position i
    // becomes the one that was at first + order[i]. `order` must be a permutation of
    // 0..order.size()-1; anything else is ignored. Rows move whole, in one pass.
    void permuteRows(int first, const std::vector<int> &order);
    // Empties every cell of column c.
    void clearColumn(int c);

    // Model interface for views.
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    // The fixed title row's cells as column headers, the fixed column's as row headers.
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Shares buffers of short repeated texts.
    static QString intern(const QString &text);
    static QString intern(const QChar *chars, qsizetype n);
    // As above; *shared tells whether the text was already in the table (a buffer shared).
    static QString intern(const QChar *chars, qsizetype n, bool *shared);

signals:
    void colWidthChanged(int col);
    void fixedChanged();
    void rowSelected(int row);
    void defaultSizesChanged();
    // permuteRows moved rows [first, first + order.size()): the row now at first + i was at
    // first + order[i]. Sent after the rows moved and before layoutChanged, so that a
    // follower can move what it keeps per row instead of reading the whole grid again.
    void rowsPermuted(int first, const std::vector<int> &order);

private:
    void normaliseRow(std::vector<QString> &row) const;

    int m_cols = 0;
    int m_rows = 0;
    int m_fixedRows = 1;
    int m_fixedCols = 1;
    int m_row = 1;
    int m_selectionHolds = 0;
    bool m_selectionHeld = false; // a row was selected while held
    int m_defaultColWidth = 64;
    int m_defaultRowHeight = 24;
    std::vector<int> m_widths;
    std::vector<std::vector<QString>> m_cells;
};

} // namespace zvk
