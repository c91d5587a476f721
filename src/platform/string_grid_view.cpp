/*
 * Shows a StringGrid in a QTableView, presenting the grid's fixed title row as the column headers
 * and its fixed column as the row headers. Column widths and the selected row flow both ways
 * between grid and view, and the m_syncing flag keeps a change from one side from being applied
 * back to it. Optionally, columns grow to their widest text, or fit it exactly while the font
 * shrinks in half-point steps until the columns fit the viewport. Clicks, row-header clicks and
 * the menu key become cellClicked, cellDoubleClicked and menuRequested.
 */
#include "platform/string_grid_view.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHeaderView>
#include <QStyleOptionHeader>
#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QItemSelectionModel>
#include <QStyledItemDelegate>
#include <QPainter>

namespace zvk {
namespace {

// Paints fixed rows and columns like header cells.
class FixedCellDelegate : public QStyledItemDelegate
{
public:
    // cellMargin points at the view's member, so a margin set later applies at the next paint
    // without a new delegate.
    FixedCellDelegate(StringGrid *grid, const int *cellMargin, QObject *parent)
        : QStyledItemDelegate(parent), m_grid(grid), m_cellMargin(cellMargin)
    {
    }
    void paint(QPainter *p, const QStyleOptionViewItem &opt, const QModelIndex &idx) const override
    {
        // Title cells are filled with the button colour and drawn 3 pixels in from each side, with
        // no selection shown.
        if (idx.row() < m_grid->fixedRows() || idx.column() < m_grid->fixedCols()) {
            p->fillRect(opt.rect, opt.palette.button());
            p->setPen(opt.palette.buttonText().color());
            p->drawText(opt.rect.adjusted(3, 0, -3, 0), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                        idx.data().toString());
            return;
        }
        // A negative margin leaves the whole cell to the style.
        if (*m_cellMargin < 0) {
            QStyledItemDelegate::paint(p, opt, idx);
            return;
        }
        // The cell as the style draws it (background, selection, focus), the text at the
        // view's own margin.
        QStyleOptionViewItem o(opt);
        initStyleOption(&o, idx);
        const QString text = o.text;
        // The text is cleared before the style draws, so only the margin-placed text below
        // appears.
        o.text.clear();
        const QWidget *w = o.widget;
        (w ? w->style() : QApplication::style())->drawControl(QStyle::CE_ItemViewItem, &o, p, w);
        p->save();
        p->setFont(o.font);
        p->setPen(o.palette.color(o.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled,
                                  o.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
        p->drawText(o.rect.adjusted(*m_cellMargin, 0, -*m_cellMargin, 0), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                    text);
        p->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem &opt, const QModelIndex &idx) const override
    {
        const QSize style = QStyledItemDelegate::sizeHint(opt, idx);
        // Fixed cells and the style-margin case keep the style's size; otherwise the width is the
        // text plus the margin on both sides, e.g. 40-pixel text with margin 4 gives 48.
        if (*m_cellMargin < 0 || idx.row() < m_grid->fixedRows() || idx.column() < m_grid->fixedCols())
            return style;
        // The text at the margin each side.
        return QSize(QFontMetrics(opt.font).horizontalAdvance(idx.data().toString()) + 2 * *m_cellMargin, style.height());
    }

private:
    StringGrid *m_grid;
    const int *m_cellMargin;
};

// The corner over the row numbers shows the title row's fixed cell (the first column's title).
class CornerTitle : public QObject
{
public:
    CornerTitle(StringGrid *grid, QObject *parent) : QObject(parent), m_grid(grid) {}
    bool eventFilter(QObject *o, QEvent *e) override
    {
        // Only paint events are taken, and only when there are both a fixed row and a fixed
        // column; otherwise the corner draws itself.
        if (e->type() != QEvent::Paint || m_grid->fixedRows() < 1 || m_grid->fixedCols() < 1 || !o->isWidgetType())
            return false;
        auto *w = static_cast<QWidget *>(o);
        QPainter p(w);
        QStyleOptionHeader opt;
        opt.initFrom(w);
        opt.rect = w->rect();
        opt.text = m_grid->cell(0, 0);
        opt.textAlignment = Qt::AlignLeft | Qt::AlignVCenter;
        opt.position = QStyleOptionHeader::OnlyOneSection;
        w->style()->drawControl(QStyle::CE_Header, &opt, &p, w);
        // True stops the corner button's own painting over the title.
        return true;
    }

private:
    StringGrid *m_grid;
};

} // namespace

StringGridView::StringGridView(StringGrid *grid, QWidget *parent) : QTableView(parent), m_grid(grid)
{
    setModel(grid);
    setItemDelegate(new FixedCellDelegate(grid, &m_cellMargin, this));
    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setHighlightSections(false);
    verticalHeader()->setHighlightSections(false);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setWordWrap(false);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(grid->defaultRowHeight());
    // A minimum of 0 lets a column take any width the grid holds, down to 0.
    horizontalHeader()->setMinimumSectionSize(0);
    applyWidths();
    // The table's corner button is its direct QAbstractButton child; it is repainted on every data
    // change so its title follows cell (0, 0).
    if (auto *corner = findChild<QAbstractButton *>(QString(), Qt::FindDirectChildrenOnly)) {
        corner->installEventFilter(new CornerTitle(grid, this));
        connect(grid, &QAbstractItemModel::dataChanged, corner, [corner] { corner->update(); });
    }

    connect(grid, &StringGrid::colWidthChanged, this, &StringGridView::applyWidth);
    connect(grid, &QAbstractItemModel::modelReset, this, &StringGridView::applyWidths);
    connect(grid, &StringGrid::fixedChanged, this, &StringGridView::applyWidths);
    // Row counts change which rows are hidden as titles, so insertions and removals apply the
    // fixed rows again.
    connect(grid, &QAbstractItemModel::rowsInserted, this, &StringGridView::applyFixed);
    connect(grid, &QAbstractItemModel::rowsRemoved, this, &StringGridView::applyFixed);
    // A click on a row's fixed cell (its row header) selects the row as a click on the row.
    connect(verticalHeader(), &QHeaderView::sectionClicked, this, [this](int r) {
        m_grid->setRow(r);
        emit cellClicked(0, r);
    });
    connect(grid, &StringGrid::defaultSizesChanged, this, [this] {
        verticalHeader()->setDefaultSectionSize(m_grid->defaultRowHeight());
        applyWidths();
    });
    connect(grid, &StringGrid::rowSelected, this, &StringGridView::syncSelection);
    // The row headers are the grid's fixed column: a right click there asks for the row's
    // menu as over its cells.
    verticalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(verticalHeader(), &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        const int r = verticalHeader()->logicalIndexAt(at);
        if (r >= 0)
            emit menuRequested(0, r, verticalHeader()->mapToGlobal(at));
    });
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int c, int, int w) {
        // Widths set by applyWidth also emit sectionResized; the flag drops them so only user
        // resizes reach the grid and headerColumnResized, and it keeps applyWidth from applying
        // this width back.
        if (m_syncing)
            return;
        m_syncing = true;
        m_grid->setColWidth(c, w);
        m_syncing = false;
        emit headerColumnResized(c, w);
    });
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &cur) {
                // Row changes made by syncSelection are ignored here, so grid and view do not
                // bounce the same selection between them.
                if (m_syncing || !cur.isValid())
                    return;
                m_syncing = true;
                m_grid->setRow(cur.row());
                m_syncing = false;
            });
    connect(this, &QTableView::clicked, this, [this](const QModelIndex &i) { emit cellClicked(i.column(), i.row()); });
    connect(this, &QTableView::doubleClicked, this,
            [this](const QModelIndex &i) { emit cellDoubleClicked(i.column(), i.row()); });
}

void StringGridView::applyWidth(int c)
{
    if (m_syncing)
        return;
    m_syncing = true;
    const int w = m_grid->colWidth(c);
    // A fixed column is shown as the row headers, at its own width.
    const bool fixed = c < m_grid->fixedCols();
    // Fixed columns are hidden among the cells because they appear as the row headers; -1 hides
    // any column.
    setColumnHidden(c, w < 0 || fixed);
    if (w >= 0 && !fixed)
        setColumnWidth(c, w);
    // Column 0 decides the row headers: they are shown at its width when there is a fixed column
    // and it is not hidden.
    if (c == 0) {
        const bool headers = m_grid->fixedCols() > 0 && w >= 0;
        verticalHeader()->setVisible(headers);
        if (headers)
            verticalHeader()->setFixedWidth(w);
    }
    m_syncing = false;
}

void StringGridView::applyFixed()
{
    const int fixedRows = m_grid->fixedRows();
    // Only rows 0 to fixedRows are touched: with one fixed row, row 0 is hidden and row 1 shown
    // again in case it was a title before.
    horizontalHeader()->setVisible(fixedRows > 0);
    // The title row is the column headers: hidden among the cells so it never scrolls.
    for (int r = 0; r < m_grid->rowCount() && r <= fixedRows; ++r)
        setRowHidden(r, r < fixedRows);
}

void StringGridView::applyWidths()
{
    for (int c = 0; c < m_grid->colCount(); ++c)
        applyWidth(c);
    applyFixed();
}

void StringGridView::syncSelection(int r)
{
    if (m_syncing)
        return;
    m_syncing = true;
    if (r >= 0 && r < m_grid->rowCount()) {
        // Keeps the current column, or else uses the first ordinary one: with no current cell, 1
        // fixed column and 5 columns, column 1.
        const int col = std::max(0, std::min(currentIndex().isValid() ? currentIndex().column() : m_grid->fixedCols(),
                                              m_grid->colCount() - 1));
        setCurrentIndex(m_grid->index(r, col));
    }
    m_syncing = false;
}

void StringGridView::setFontSize(int points)
{
    QFont f = font();
    f.setPointSize(points);
    setFont(f);
    // The headers take it too: set before the grid is first shown, the title row would keep
    // the font the window system gives headers.
    for (QHeaderView *h : {horizontalHeader(), verticalHeader()})
        h->setFont(f);
    // Remembered as the full size that font fitting starts from and shrinks down from.
    m_ownPoints = f.pointSizeF();
    // In fit mode the columns are fitted again to the new font.
    if (m_fitEmptyWidth >= 0)
        growColumns(0, m_grid->rowCount() - 1);
}

void StringGridView::setRowHeight(int pixels)
{
    m_grid->setDefaultRowHeight(pixels);
}

void StringGridView::setColumnsGrowToText(bool on)
{
    // Earlier growth connections are dropped first so repeated calls never connect twice; fitting
    // is switched off too.
    for (const QMetaObject::Connection &c : m_growing)
        disconnect(c);
    m_growing.clear();
    m_fitEmptyWidth = -1;
    if (!on)
        return;
    m_growing << connect(m_grid, &QAbstractItemModel::dataChanged, this,
                         [this](const QModelIndex &from, const QModelIndex &to) { growColumns(from.row(), to.row()); })
              << connect(m_grid, &QAbstractItemModel::rowsInserted, this,
                         [this](const QModelIndex &, int first, int last) { growColumns(first, last); })
              << connect(m_grid, &QAbstractItemModel::modelReset, this,
                         [this] { growColumns(0, m_grid->rowCount() - 1); });
    growColumns(0, m_grid->rowCount() - 1);
}

void StringGridView::setColumnsFitText(int emptyWidth)
{
    setColumnsGrowToText(true);
    // Set after the connections exist so the growColumns below runs in fit mode; the one inside
    // setColumnsGrowToText ran without fitting.
    m_fitEmptyWidth = std::max(0, emptyWidth);
    growColumns(0, m_grid->rowCount() - 1);
}

void StringGridView::setCellMargin(int pixels)
{
    m_cellMargin = std::max(0, pixels);
    growColumns(0, m_grid->rowCount() - 1);
    viewport()->update();
}

void StringGridView::setFontShrinksToFit(qreal minPoints)
{
    m_fitMinPoints = minPoints;
    // With no font size remembered yet, the current font is the size to shrink from.
    if (m_ownPoints <= 0)
        m_ownPoints = font().pointSizeF();
    growColumns(0, m_grid->rowCount() - 1);
}

int StringGridView::textWidthNeeded(int c, int r) const
{
    return widthNeeded(c, r, font());
}

int StringGridView::widthNeeded(int c, int r, const QFont &f) const
{
    const QModelIndex i = m_grid->index(r, c);
    // Empty cells and cells outside the grid need no width.
    if (!i.isValid() || m_grid->cell(c, r).isEmpty())
        return 0;
    const QFontMetrics metrics(f);
    if (c < m_grid->fixedCols() || r < m_grid->fixedRows()) // drawn by the fixed-cell painter: 3 pixels each side
        return metrics.horizontalAdvance(m_grid->cell(c, r)) + 6 + 2;
    QStyleOptionViewItem opt;
    // Measured with the view's own item options in font f, through the same delegate that paints
    // the cell.
    initViewItemOption(&opt);
    opt.font = f;
    opt.fontMetrics = metrics;
    opt.index = i;
    // The cell is drawn in its column less the grid's line at its right.
    return itemDelegateForIndex(i)->sizeHint(opt, i).width() + (showGrid() ? 1 : 0);
}

// A fitted column's width for the font f: its widest text, or the empty width.
int StringGridView::fittedWidth(int c, const QFont &f) const
{
    // Starts from the empty width, so a column with only empty cells keeps that width.
    int need = m_fitEmptyWidth;
    for (int r = 0; r < m_grid->rowCount(); ++r)
        need = std::max(need, widthNeeded(c, r, f));
    return need;
}

void StringGridView::fitFont()
{
    // Needs a minimum size, fit mode and a starting size; otherwise the font is left as it is.
    if (m_fitMinPoints <= 0 || m_fitEmptyWidth < 0 || m_ownPoints <= 0)
        return;
    const int room = maximumViewportSize().width();
    QFont f = font();
    // Shrinks by half points from the full size: with 10 and a minimum of 8 it tries 10, 9.5, 9,
    // 8.5 and 8, stopping at the first size whose fitted columns fit the viewport width.
    for (qreal points = m_ownPoints;; points -= 0.5) {
        f.setPointSizeF(points);
        int total = 0;
        for (int c = 0; c < m_grid->colCount(); ++c)
            if (m_grid->colWidth(c) >= 0 && c >= m_grid->fixedCols())
                total += fittedWidth(c, f);
        if (total <= room || points - 0.5 < m_fitMinPoints)
            break;
    }
    // Set only when different, so an unchanged size causes no font change.
    if (f.pointSizeF() != font().pointSizeF())
        setFont(f);
}

void StringGridView::growColumns(int firstRow, int lastRow)
{
    const bool fit = m_fitEmptyWidth >= 0;
    if (fit)
        fitFont(); // the columns below are measured in the font that fits
    firstRow = std::max(0, firstRow);
    lastRow = std::min(lastRow, m_grid->rowCount() - 1);
    for (int c = 0; c < m_grid->colCount(); ++c) {
        const int width = m_grid->colWidth(c);
        if (width < 0)
            continue;
        // Fitted columns may narrow: a column's width then depends on all its rows.
        int need = fit ? fittedWidth(c, font()) : width;
        // Growing mode only widens: a column keeps its width unless a row in the range needs more.
        for (int r = firstRow; r <= lastRow && !fit; ++r)
            need = std::max(need, textWidthNeeded(c, r));
        // setColWidth emits colWidthChanged, which applyWidth turns into the shown column width.
        if (need != width)
            m_grid->setColWidth(c, need);
    }
}

void StringGridView::resizeEvent(QResizeEvent *e)
{
    QTableView::resizeEvent(e);
    // The viewport width is the room fitFont shrinks to, so a resize fits the columns again.
    if (m_fitMinPoints > 0)
        growColumns(0, m_grid->rowCount() - 1);
}

void StringGridView::mousePressEvent(QMouseEvent *e)
{
    QTableView::mousePressEvent(e);
    if (e->button() == Qt::RightButton) {
        const QModelIndex i = indexAt(e->position().toPoint());
        if (i.isValid())
            emit menuRequested(i.column(), i.row(), e->globalPosition().toPoint());
    }
}

void StringGridView::contextMenuEvent(QContextMenuEvent *e)
{
    // The mouse's request came with the press; the menu key's is for the current cell.
    e->accept();
    if (e->reason() == QContextMenuEvent::Mouse)
        return;
    const QModelIndex i = currentIndex();
    if (i.isValid())
        emit menuRequested(i.column(), i.row(), viewport()->mapToGlobal(visualRect(i).center()));
}

} // namespace zvk
