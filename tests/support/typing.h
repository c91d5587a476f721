#pragma once
// Typing into windows and waiting for them, through the window system's own events.
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace zvktest {

// Types text into a widget key by key (each key pressed and released), as the operator
// does.
inline void typeText(QWidget *w, const QString &text)
{
    QTest::keyClicks(w, text);
}

// Gives a widget the focus, then types into it.
inline void typeInto(QWidget *w, const QString &text)
{
    w->setFocus();
    QTest::keyClicks(w, text);
}

// Presses Enter in a widget.
inline void pressEnter(QWidget *w)
{
    QTest::keyClick(w, Qt::Key_Return);
}

// Runs the event loop until done() holds or `ms` have passed.
inline void waitFor(const std::function<bool()> &done, int ms = 3000)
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

} // namespace zvktest
