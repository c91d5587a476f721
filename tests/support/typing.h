#pragma once
// Typing into windows and waiting for them, through the window system's own events.
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <functional>
#include <memory>

namespace zvktest {

// Types text into a widget key by key (each key pressed and released), as the operator
// does. Letters outside ASCII (ñ, ó), which QTest::keyClicks cannot type, go as key
// events carrying their text.
inline void typeText(QWidget *w, const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x80) {
            QTest::keyClick(w, char(c.unicode()));
        } else {
            QTest::sendKeyEvent(QTest::KeyAction::Press, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
            QTest::sendKeyEvent(QTest::KeyAction::Release, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
    }
}

// Gives a widget the focus, then types into it.
inline void typeInto(QWidget *w, const QString &text)
{
    w->setFocus();
    typeText(w, text);
}

// Clicks a widget the way the window system delivers a click: to its window, at the
// widget's place. A window blocked by a modal window elsewhere gets nothing, as on a real
// desktop (a click sent straight to the widget would reach it regardless). A right click
// also brings the window system's request for a context menu, with its press.
inline void clickThroughWindowSystem(QWidget *w, QPoint at = QPoint(-1, -1), Qt::MouseButton button = Qt::LeftButton)
{
    if (at == QPoint(-1, -1))
        at = w->rect().center();
    QWidget *top = w->window();
    QTest::mouseClick(top->windowHandle(), button, {}, w->mapTo(top, at));
}

// Drags with the left button from one place of a widget to another, through its window.
inline void dragThroughWindowSystem(QWidget *w, QPoint from, QPoint to)
{
    QWidget *top = w->window();
    QWindow *win = top->windowHandle();
    QTest::mousePress(win, Qt::LeftButton, {}, w->mapTo(top, from));
    const QPoint step = (to - from) / 4;
    for (int i = 1; i <= 4; ++i)
        QTest::mouseMove(win, w->mapTo(top, i == 4 ? to : from + step * i));
    QTest::mouseRelease(win, Qt::LeftButton, {}, w->mapTo(top, to));
}

// Presses Enter in a widget.
inline void pressEnter(QWidget *w)
{
    QTest::keyClick(w, Qt::Key_Return);
}

// Runs the event loop until done() holds or `ms` have passed (a margin wide enough for a
// loaded machine: a wait that succeeds returns as soon as it holds).
inline void waitFor(const std::function<bool()> &done, int ms = 15000)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
}

// Runs the event loop for `ms`.
inline void waitMs(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Pops a menu up at `globalPos` and clicks one of its entries with the mouse.
inline void chooseFromMenu(QMenu *menu, QAction *action, const QPoint &globalPos)
{
    menu->popup(globalPos);
    if (!QTest::qWaitForWindowExposed(menu))
        return;
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
}

// Runs `act` once `window` shows (a modal window shown by what the test presses next),
// checking every 20 ms; after 30 s it runs anyway, so a window that never shows fails the
// test instead of hanging it.
inline void whenShown(QWidget *window, std::function<void()> act)
{
    auto *poll = new QTimer(window);
    auto waited = std::make_shared<int>(0);
    QObject::connect(poll, &QTimer::timeout, window, [=] {
        if (!window->isVisible() && ++*waited < 1500)
            return;
        poll->stop();
        poll->deleteLater();
        act();
    });
    poll->start(20);
}

} // namespace zvktest
