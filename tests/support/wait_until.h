#pragma once
// Runs the event loop (no windows needed) until a condition holds or a deadline passes.
#include <QCoreApplication>
#include <QDeadlineTimer>

namespace zvktest {

template <typename F>
bool waitUntil(F done, int ms = 30000)
{
    QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return done();
}

} // namespace zvktest
