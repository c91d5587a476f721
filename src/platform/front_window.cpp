#include "platform/front_window.h"

#include <QApplication>
#include <QEvent>
#include <QWindow>
#include <QGuiApplication>
#include <QMainWindow>
#include <QPointer>
#include <QScreen>
#include <QTimer>

namespace zvk::front {

namespace {

void bringForward(QWidget *w)
{
    w->raise();
    w->activateWindow();
}

// Raises and activates a marked window each time it is shown: once at once and once
// more when the window system has mapped it.
class Raiser : public QObject
{
public:
    using QObject::QObject;
    bool eventFilter(QObject *o, QEvent *e) override
    {
        // The frame's place when it goes, so the next show puts it back there (restoring a
        // client place as a frame place would move it down by the title bar each time).
        if (e->type() == QEvent::Hide && !e->spontaneous() && o->isWidgetType()) {
            auto *w = static_cast<QWidget *>(o);
            if (w->isWindow() && w->testAttribute(Qt::WA_WState_Created))
                w->setProperty("zvkFrontPos", w->pos());
        }
        if (e->type() == QEvent::Show && o->isWidgetType()) {
            auto *w = static_cast<QWidget *>(o);
            if (w->isWindow()) {
                bringForward(w);
                QTimer::singleShot(0, w, [p = QPointer<QWidget>(w)] {
                    if (p && p->isVisible())
                        bringForward(p);
                });
            }
        }
        return false;
    }
};

// A window larger than the screen is made as small as the screen allows (a window whose
// content scrolls fits; the frame keeps room for the title bar).
void fitScreen(QWidget *w)
{
    const QScreen *s = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    if (!s || w->isVisible())
        return;
    const QSize room = s->availableGeometry().size() - QSize(8, 40);
    if (w->width() > room.width() || w->height() > room.height())
        w->resize(w->size().boundedTo(room).expandedTo(w->minimumSize()));
}

// A window shown again goes back to where its frame was.
void restorePlace(QWidget *w)
{
    const QVariant at = w->property("zvkFrontPos");
    if (!w->isVisible() && at.isValid())
        w->move(at.toPoint());
}

// Opened from another stay-on-top window (a click in the digital-modes window), it
// belongs to that window for the window manager, which then keeps it above it: a click
// there raises the clicked window after this one has been raised.
void belongToActive(QWidget *w)
{
    QWidget *from = QApplication::activeWindow();
    if (!from || from == w || w->isVisible() || !(from->windowFlags() & Qt::WindowStaysOnTopHint)
        || qobject_cast<QMainWindow *>(w))
        return;
    w->winId();
    if (w->windowHandle() && from->windowHandle() && w->windowHandle()->transientParent() != from->windowHandle())
        w->windowHandle()->setTransientParent(from->windowHandle());
}

} // namespace

void prepare(QWidget *w)
{
    if (!w)
        return;
    restorePlace(w);
    fitScreen(w);
    // The main window stays below the program's other windows: it is only brought forward.
    if (!w->property("zvkFront").toBool() && !qobject_cast<QMainWindow *>(w)) {
        // (Changing a window's flags gives it its parent's window as its owner again, so
        // the owner is chosen after the mark.)
        if (!w->isVisible() && !(w->windowFlags() & Qt::WindowStaysOnTopHint))
            w->setWindowFlag(Qt::WindowStaysOnTopHint, true);
        if (w->windowFlags() & Qt::WindowStaysOnTopHint) { // else marked the next time it is shown
            w->installEventFilter(new Raiser(w));
            w->setProperty("zvkFront", true);
        }
    }
    belongToActive(w);
}

void show(QWidget *w)
{
    if (!w)
        return;
    prepare(w);
    if (w->isMinimized())
        w->showNormal();
    else
        w->show();
    bringForward(w);
}

void open(QDialog *d)
{
    if (!d)
        return;
    prepare(d);
    d->open();
    bringForward(d);
}

int exec(QDialog *d)
{
    if (!d)
        return QDialog::Rejected;
    prepare(d);
    return d->exec();
}

} // namespace zvk::front
