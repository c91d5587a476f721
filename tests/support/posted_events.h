#pragma once
// Proves a quiet period without a clock: waits until every event posted to an object so
// far (queued signals, queued calls) has been delivered, since a call queued on it now
// runs after all of them. What would have happened by then has happened.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QObject>
#include <memory>

namespace zvktest {

inline bool postedDelivered(QObject *receiver, int ms = 30000)
{
    auto reached = std::make_shared<bool>(false);
    QMetaObject::invokeMethod(receiver, [reached] { *reached = true; }, Qt::QueuedConnection);
    QDeadlineTimer deadline(ms);
    while (!*reached && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return *reached;
}

} // namespace zvktest
