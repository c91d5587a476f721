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

// window<TAB>x-id<TAB>objectName<TAB>title<TAB>frame rect<TAB>client rect<TAB>min size<TAB>flags
// widget<TAB>x-id of its window<TAB>objectName<TAB>rect<TAB>text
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
            out += QStringLiteral("widget\t%1\t%2\t%3\t%4\n")
                       .arg(id, w->objectName(), rectText(QRect(w->mapToGlobal(QPoint(0, 0)), w->size())),
                            oneLine(widgetText(w)));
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
