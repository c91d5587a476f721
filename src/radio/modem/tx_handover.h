#pragma once
// The hand-over of transmit text between the modem layer and an engine, the same for
// every engine: the text queued so far, at most one request for more outstanding, and
// the rule for ending a transmission that was asked to return to receive: the last
// request was answered with nothing and none is outstanding. Asking to return makes the
// engine ask once more, since text may have been added to the window meanwhile.
#include <QString>
#include <optional>

namespace zvk::modem {

class TxHandover
{
public:
    // A new transmission (text already queued is kept).
    void start()
    {
        m_returnRequested = false;
        m_answeredEmpty = false;
    }
    // The transmission is over: nothing queued, nothing asked.
    void stop()
    {
        m_queue.clear();
        m_returnRequested = m_outstanding = m_answeredEmpty = false;
    }
    void add(const QString &text)
    {
        m_queue += text;
        if (!text.isEmpty())
            m_answeredEmpty = false;
    }
    // Marks the return to receive; false when it was marked already.
    bool requestReturn()
    {
        if (m_returnRequested)
            return false;
        m_returnRequested = true;
        m_answeredEmpty = false;
        return true;
    }
    void cancelReturn() { m_returnRequested = false; }
    bool returnRequested() const { return m_returnRequested; }
    // True when a request should go out now (none is outstanding); it then is.
    bool ask()
    {
        if (m_outstanding)
            return false;
        m_outstanding = true;
        return true;
    }
    bool outstanding() const { return m_outstanding; }
    void answered()
    {
        m_outstanding = false;
        m_answeredEmpty = m_queue.isEmpty();
    }
    bool empty() const { return m_queue.isEmpty(); }
    std::optional<QChar> take()
    {
        if (m_queue.isEmpty())
            return std::nullopt;
        const QChar c = m_queue.front();
        m_queue.remove(0, 1);
        return c;
    }
    bool finished() const { return !m_outstanding && m_returnRequested && m_answeredEmpty; }

private:
    QString m_queue;
    bool m_returnRequested = false;
    bool m_outstanding = false;
    bool m_answeredEmpty = false;
};

} // namespace zvk::modem
