#pragma once
// A periodic timer that a second start does not restart: starting a running timer keeps
// its count, so "hide after 5 s" counts from the first start (QTimer::start restarts).
#include <QObject>
#include <QTimer>

namespace zvk {

class Timer : public QObject
{
    Q_OBJECT
public:
    explicit Timer(int intervalMs, QObject *parent = nullptr);
    void start();
    void stop();
    bool isActive() const { return m_timer.isActive(); }
    void setEnabled(bool on) { on ? start() : stop(); }
    int interval() const { return m_timer.interval(); }
    void setInterval(int ms);

signals:
    void timeout();

private:
    QTimer m_timer;
};

} // namespace zvk
