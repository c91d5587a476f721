#pragma once
// Checks that texts show whole on screen: a grid cell whose text needs more than its
// column's width, a label narrower than its text. Each returns what is cut, readably, so
// an assertion on "nothing" names the texts.
#include "platform/string_grid_view.h"

#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QStringList>

namespace zvktest {

// The cells of visible columns whose text is wider than the column shows. A cell is drawn
// by the view's delegate in the room the view gives it (its column less the grid's line),
// as measured by the view itself; fixed cells are drawn as headers at the grid's widths.
inline QStringList cutCells(const zvk::StringGridView *view)
{
    QStringList cut;
    const zvk::StringGrid *g = view->grid();
    for (int c = 0; c < g->colCount(); ++c) {
        if (g->colWidth(c) < 0)
            continue;
        for (int r = 0; r < g->rowCount(); ++r) {
            if (g->cell(c, r).isEmpty())
                continue;
            const bool fixed = c < g->fixedCols() || r < g->fixedRows();
            const QModelIndex i = g->index(r, c);
            // (a fixed column is drawn as the row headers, at the grid's width for it)
            const int needs = fixed ? view->textWidthNeeded(c, r) : view->sizeHintForIndex(i).width();
            const int shown = fixed ? (c < g->fixedCols() ? g->colWidth(c) : view->columnWidth(c)) : view->visualRect(i).width();
            if (needs > shown)
                cut << QStringLiteral("(%1,%2) \"%3\" needs %4 in %5").arg(c).arg(r).arg(g->cell(c, r)).arg(needs).arg(shown);
        }
    }
    return cut;
}

// Labels (of one line) narrower than their text.
inline QStringList cutLabels(const QList<const QLabel *> &labels)
{
    QStringList cut;
    for (const QLabel *l : labels) {
        const int need = l->fontMetrics().horizontalAdvance(l->text());
        const int room = l->contentsRect().width() - 2 * l->margin();
        if (!l->text().isEmpty() && l->isVisible() && room < need)
            cut << QStringLiteral("%1 \"%2\" needs %3 in %4").arg(l->objectName(), l->text()).arg(need).arg(room);
    }
    return cut;
}

// Line edits whose placeholder the field shows cut: it draws it inside its frame, its text
// margins and 2 pixels each side, eliding what does not fit.
inline QStringList cutPlaceholders(const QList<const QLineEdit *> &edits)
{
    QStringList cut;
    for (const QLineEdit *e : edits) {
        const int frame = e->hasFrame() ? e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, e) : 0;
        const QMargins tm = e->textMargins();
        const int room = e->width() - 2 * frame - tm.left() - tm.right() - 2 * 2;
        const QString text = e->placeholderText();
        if (e->fontMetrics().elidedText(text, Qt::ElideRight, room) != text)
            cut << QStringLiteral("%1 \"%2\" needs %3 in %4")
                       .arg(e->objectName(), text)
                       .arg(e->fontMetrics().horizontalAdvance(text))
                       .arg(room);
    }
    return cut;
}

} // namespace zvktest
