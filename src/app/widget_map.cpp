#include "app/widget_map.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QSaveFile>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>
#include <QWidget>

namespace zvk {

namespace {

QString rectText(const QRect &r)
{
    return QStringLiteral("%1,%2,%3,%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

QString oneLine(QString t)
{
    t.replace(u'\t', u' ').replace(u'\n', u' ').replace(u'\r', u' ');
    return t;
}

QString widgetText(const QWidget *w)
{
    if (const auto *b = qobject_cast<const QAbstractButton *>(w))
        return b->text();
    if (const auto *l = qobject_cast<const QLabel *>(w))
        return l->text();
    if (const auto *g = qobject_cast<const QGroupBox *>(w))
        return g->title();
    if (const auto *l = qobject_cast<const QListWidget *>(w)) // the chosen entry
        return l->currentItem() && l->currentItem()->isSelected() ? l->currentItem()->text() : QString();
    return QString();
}

// The part of a widget its parents let show (its window's edges included), in screen
// coordinates: smaller than the widget where a scroll area or a narrow parent clips it.
QRect visibleRect(const QWidget *w, const QWidget *top)
{
    QRect r = w->rect();
    for (const QWidget *child = w; child != top && child->parentWidget(); child = child->parentWidget())
        r = r.translated(child->pos()) & child->parentWidget()->rect();
    return r.translated(top->mapToGlobal(QPoint(0, 0)));
}

// What a scroll area or an item view shows of its content: "scrolls" where some of it is
// out of sight (a scroll bar has a range, shown or not), "hbar"/"vbar" for the bars shown,
// "left=N" for content scrolled sideways by N,
// "cut" where a shown item's text is wider than its cell, "rows=N" for a view's rows. A
// table with its title row shown tells how it draws it: "header=H" (the title row's height
// in pixels), "headerfont=P" and "font=P" (the point sizes of the titles' and the cells'
// fonts) and "rowheight=N" (the height of the first row in sight).
QString viewFlags(const QWidget *w)
{
    const auto *area = qobject_cast<const QAbstractScrollArea *>(w);
    if (!area)
        return QString();
    QStringList f;
    if (area->horizontalScrollBar()->maximum() > 0 || area->verticalScrollBar()->maximum() > 0)
        f << QStringLiteral("scrolls");
    if (area->horizontalScrollBar()->isVisible())
        f << QStringLiteral("hbar");
    if (area->verticalScrollBar()->isVisible())
        f << QStringLiteral("vbar");
    if (const int left = area->horizontalScrollBar()->value(); left > 0)
        f << QStringLiteral("left=%1").arg(left);
    if (const auto *view = qobject_cast<const QAbstractItemView *>(w); view && view->model()) {
        const QAbstractItemModel *m = view->model();
        const auto *table = qobject_cast<const QTableView *>(w);
        const QRect shown = view->viewport()->rect();
        // The cells in sight only: a long log costs no more than a screenful.
        const int firstRow = std::max(0, table ? table->rowAt(0) : view->indexAt(QPoint(1, 1)).row());
        const int firstCol = table ? std::max(0, table->columnAt(0)) : 0;
        const int lastCol = table ? (table->columnAt(shown.width() - 1) < 0 ? m->columnCount() - 1 : table->columnAt(shown.width() - 1)) : 0;
        bool cut = false;
        for (int r = firstRow; r < m->rowCount() && !cut; ++r) {
            if (table && table->isRowHidden(r))
                continue;
            if (view->visualRect(m->index(r, firstCol)).top() > shown.bottom())
                break;
            for (int c = firstCol; c <= lastCol && !cut; ++c) {
                if (table && table->isColumnHidden(c))
                    continue;
                const QModelIndex i = m->index(r, c);
                const QRect cell = view->visualRect(i);
                cut = !cell.isEmpty() && !m->data(i).toString().isEmpty() && view->sizeHintForIndex(i).width() > cell.width();
            }
        }
        if (cut)
            f << QStringLiteral("cut");
        f << QStringLiteral("rows=%1").arg(m->rowCount());
        if (const QHeaderView *titles = table ? table->horizontalHeader() : nullptr; titles && titles->isVisible()) {
            f << QStringLiteral("header=%1").arg(titles->height())
              << QStringLiteral("headerfont=%1").arg(titles->font().pointSizeF())
              << QStringLiteral("font=%1").arg(table->font().pointSizeF());
            if (const int first = table->rowAt(0); first >= 0)
                f << QStringLiteral("rowheight=%1").arg(table->rowHeight(first));
        }
    }
    return f.join(u' ');
}

// window<TAB>x-id<TAB>objectName<TAB>title<TAB>frame rect<TAB>client rect<TAB>min size<TAB>flags
// widget<TAB>x-id of its window<TAB>objectName<TAB>rect<TAB>text<TAB>visible rect<TAB>view flags
// action<TAB>x-id of its menu<TAB>objectName<TAB>rect<TAB>text<TAB>enabled
QByteArray describe()
{
    QString out;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (!top->isVisible())
            continue;
        const QString id = QString::number(top->winId());
        out += QStringLiteral("window\t%1\t%2\t%3\t%4\t%5\t%6x%7\t%8\n")
                   .arg(id, top->objectName(), oneLine(top->windowTitle()), rectText(top->frameGeometry()),
                        rectText(top->geometry()))
                   .arg(top->minimumSizeHint().expandedTo(top->minimumSize()).width())
                   .arg(top->minimumSizeHint().expandedTo(top->minimumSize()).height())
                   .arg((top->windowFlags() & Qt::WindowStaysOnTopHint) ? QStringLiteral("ontop")
                                                                        : QStringLiteral("-"));
        const auto actionLines = [&](QWidget *holder, const QList<QAction *> &actions, auto geometryOf) {
            for (QAction *a : actions) {
                if (!a->isVisible() || a->isSeparator())
                    continue;
                const QRect r = geometryOf(a);
                if (r.isEmpty())
                    continue;
                out += QStringLiteral("action\t%1\t%2\t%3\t%4\t%5\n")
                           .arg(id, a->objectName(),
                                rectText(QRect(holder->mapToGlobal(r.topLeft()), r.size())), oneLine(a->text()),
                                a->isEnabled() ? QStringLiteral("1") : QStringLiteral("0"));
            }
        };
        if (auto *menu = qobject_cast<QMenu *>(top))
            actionLines(menu, menu->actions(), [menu](QAction *a) { return menu->actionGeometry(a); });
        for (QWidget *w : top->findChildren<QWidget *>()) {
            if (auto *bar = qobject_cast<QMenuBar *>(w); bar && bar->isVisible())
                actionLines(bar, bar->actions(), [bar](QAction *a) { return bar->actionGeometry(a); });
            if (w->objectName().isEmpty() || !w->isVisible() || w->objectName().startsWith(u"qt_"))
                continue;
            out += QStringLiteral("widget\t%1\t%2\t%3\t%4\t%5\t%6\n")
                       .arg(id, w->objectName(), rectText(QRect(w->mapToGlobal(QPoint(0, 0)), w->size())),
                            oneLine(widgetText(w)), rectText(visibleRect(w, top)), viewFlags(w));
        }
    }
    return out.toUtf8();
}

} // namespace

void startWidgetMap(QObject *owner)
{
    const QString file = qEnvironmentVariable("ZVK_WIDGET_MAP");
    if (file.isEmpty())
        return;
    auto *timer = new QTimer(owner);
    timer->setInterval(150);
    QObject::connect(timer, &QTimer::timeout, owner, [file] {
        QSaveFile out(file);
        if (out.open(QIODevice::WriteOnly)) {
            out.write(describe());
            out.commit();
        }
    });
    timer->start();
}

} // namespace zvk
