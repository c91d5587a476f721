#include "radio/cluster_lines.h"

#include "platform/codepage.h"

namespace zvk {

namespace {

bool endsWithNoCase(const QString &text, QLatin1String tail)
{
    return text.endsWith(tail, Qt::CaseInsensitive);
}

} // namespace

ClusterLineSplitter::Prompt ClusterLineSplitter::promptOf(const QString &text)
{
    const QString t = text.trimmed();
    if (t.size() > 80)
        return Prompt::None;
    if (endsWithNoCase(t, QLatin1String("login:"))
        || endsWithNoCase(t, QLatin1String("please enter your call:")))
        return Prompt::Call;
    if (endsWithNoCase(t, QLatin1String("password:")))
        return Prompt::Password;
    return Prompt::None;
}

QStringList ClusterLineSplitter::feed(QByteArrayView bytes)
{
    QStringList lines;
    for (const char c : bytes) {
        if (c == '\n') {
            if (!m_lastWasCr)
                lines << cp1252::decode(m_pending);
            m_pending.clear();
            m_lastWasCr = false;
            continue;
        }
        if (c == '\r') {
            lines << cp1252::decode(m_pending);
            m_pending.clear();
            m_lastWasCr = true;
            continue;
        }
        m_lastWasCr = false;
        m_pending += c;
        if (m_pending.size() >= kMaxLine) {
            lines << cp1252::decode(m_pending);
            m_pending.clear();
        }
    }
    if (!m_pending.isEmpty()) {
        const QString rest = cp1252::decode(m_pending);
        if (promptOf(rest) != Prompt::None) {
            lines << rest;
            m_pending.clear();
        }
    }
    return lines;
}

QString ClusterLineSplitter::flush()
{
    const QString rest = cp1252::decode(m_pending);
    clear();
    return rest;
}

void ClusterLineSplitter::clear()
{
    m_pending.clear();
    m_lastWasCr = false;
}

} // namespace zvk
