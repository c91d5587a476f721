#include "platform/timer.h"

namespace zvk {

Timer::Timer(int intervalMs, QObject *parent) : QObject(parent)
{
    m_timer.setInterval(intervalMs);
    connect(&m_timer, &QTimer::timeout, this, &Timer::timeout);
}

void Timer::start()
{
    if (!m_timer.isActive())
        m_timer.start();
}

void Timer::stop()
{
    m_timer.stop();
}

void Timer::setInterval(int ms)
{
    // Changing the interval of a running timer restarts its count, as the platform does.
    const bool running = m_timer.isActive();
    m_timer.setInterval(ms);
    if (running)
        m_timer.start();
}

} // namespace zvk
