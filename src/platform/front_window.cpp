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
                w->setProperty("zvkFrontPos", w->geometry().topLeft());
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

// A window shown again goes back to where it was. Its client area is kept and given back
// (the frame's place is known only once the window manager has framed the window: a frame
// place taken before that is the client's, and given back as the frame's it would put the
// window a title bar lower at each show).
void restorePlace(QWidget *w)
{
    const QVariant at = w->property("zvkFrontPos");
    if (!w->isVisible() && at.isValid())
        w->setGeometry(QRect(at.toPoint(), w->size()));
}

// The program's windows in the order they last had the focus, the latest first.
class FocusHistory : public QObject
{
public:
    static FocusHistory &instance()
    {
        static FocusHistory *h = [] {
            auto *created = new FocusHistory(qApp);
            QObject::connect(qApp, &QGuiApplication::focusWindowChanged, created, &FocusHistory::focused);
            created->focused(QGuiApplication::focusWindow());
            return created;
        }();
        return *h;
    }
    QList<QWindow *> latestFirst() const
    {
        QList<QWindow *> out;
        for (const QPointer<QWindow> &w : m_order)
            if (w)
                out << w;
        return out;
    }

private:
    using QObject::QObject;
    void focused(QWindow *w)
    {
        m_order.removeIf([w](const QPointer<QWindow> &p) { return !p || p == w; });
        if (w)
            m_order.prepend(w);
        while (m_order.size() > 64)
            m_order.removeLast();
    }
    QList<QPointer<QWindow>> m_order;
};

QWidget *widgetOf(const QWindow *win)
{
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top->windowHandle() == win)
            return top;
    return nullptr;
}

// True when `win` is `w`'s window or belongs to it, directly or through other windows.
bool belongsTo(const QWindow *win, const QWindow *w)
{
    for (int depth = 0; win && depth < 64; ++depth, win = win->transientParent())
        if (win == w)
            return true;
    return false;
}

// The window a window about to be shown belongs to for the window manager, which keeps it
// above that one: the stay-on-top window of the program that had the focus last and is
// still shown (the digital-modes window the operator typed in before going back to the
// main window's menu), else its own parent's window. The windows kept open beside the main
// window belong to their parent alone, so a click puts any of them above the others. A window that belongs to the main
// window alone would open under a stay-on-top window clicked later: the window manager
// raises a modal dialog together with the window it belongs to, and the main window lies
// below every stay-on-top window.
QWindow *ownerFor(QWidget *w)
{
    QWidget *parent = w->parentWidget();
    QWindow *own = parent ? parent->window()->windowHandle() : nullptr;
    if (w->property("zvkBeside").toBool())
        return own;
    for (QWindow *win : FocusHistory::instance().latestFirst()) {
        QWidget *top = widgetOf(win);
        if (!top || top == w || !top->isVisible() || top->isMinimized() || !(top->windowFlags() & Qt::WindowStaysOnTopHint)
            || (top->windowFlags() & Qt::WindowType_Mask) == Qt::Popup || (top->windowFlags() & Qt::WindowType_Mask) == Qt::ToolTip
            || belongsTo(win, w->windowHandle()))
            continue;
        return win;
    }
    return own;
}

void chooseOwner(QWidget *w)
{
    if (w->isVisible() || qobject_cast<QMainWindow *>(w))
        return;
    w->winId();
    QWindow *own = w->windowHandle();
    if (!own)
        return;
    if (QWindow *owner = ownerFor(w); own->transientParent() != owner)
        own->setTransientParent(owner);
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
    chooseOwner(w);
}

void keepBeside(QWidget *w)
{
    if (w)
        w->setProperty("zvkBeside", true);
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
