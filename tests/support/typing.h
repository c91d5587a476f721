#pragma once
// Types text into a widget key by key, as the operator does; unlike QTest::keyClicks it
// also types letters outside ASCII (ñ, ó).
#include <QApplication>
#include <QKeyEvent>
#include <QString>
#include <QWidget>

namespace zvktest {

inline void typeText(QWidget *w, const QString &text)
{
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &release);
    }
}

} // namespace zvktest
