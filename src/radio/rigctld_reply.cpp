/*
 * Splits the daemon's byte stream into replies and reads values out of them. ReplyReader keeps
 * unread bytes in m_buffer from m_start onward. expect() must be called before each request, so
 * the next line is taken as that request's echo; next() returns a reply at each RPRT line. The
 * free functions each parse one Reply, giving nothing for a non-zero code or a value out of range.
 */
#include "radio/rigctld_reply.h"

#include "platform/numbers.h"

#include <climits>
#include <cmath>

namespace zvk::rigctld {

void ReplyReader::expect()
{
    m_expecting = true;
    m_echoSeen = false;
    m_lines.clear();
    m_linesBytes = 0;
}

void ReplyReader::append(QByteArrayView bytes)
{
    // When everything has been read, the buffer is dropped instead of compacted.
    if (m_start > 0 && m_start == m_buffer.size()) {
        m_buffer.clear();
        m_start = 0;
    }
    m_buffer.append(bytes);
}

std::optional<Reply> ReplyReader::next()
{
    for (;;) {
        const qsizetype nl = m_buffer.indexOf('\n', m_start);
        if (nl < 0) {
            if (m_start > 0) {
                // Compaction happens only when no whole line remains, so consuming a run of lines
                // just advances m_start.
                m_buffer.remove(0, m_start);
                m_start = 0;
            }
            return std::nullopt;
        }
        QByteArrayView line(m_buffer.constData() + m_start, nl - m_start);
        m_start = nl + 1;
        if (line.endsWith('\r'))
            line.chop(1);
        // Lines that arrive while no request waits are consumed and discarded.
        if (!m_expecting)
            continue; // nothing asked: not ours
        // An RPRT line ends the reply even before an echo. "RPRT -11" gives code -11, and "RPRT x"
        // gives -1.
        if (line.startsWith("RPRT ")) {
            Reply reply;
            bool ok = false;
            reply.code = line.sliced(5).toByteArray().trimmed().toInt(&ok);
            if (!ok)
                reply.code = -1;
            reply.lines = std::move(m_lines);
            m_lines.clear();
            m_linesBytes = 0;
            m_expecting = false;
            return reply;
        }
        // The first other line after expect is the echo, which is dropped.
        if (!m_echoSeen) {
            m_echoSeen = true;
            continue;
        }
        m_lines << QString::fromLatin1(line);
        m_linesBytes += line.size() + 1;
    }
}

bool ReplyReader::overflowed() const
{
    // Counts the bytes not yet split into lines plus the lines held for the unfinished reply.
    return m_buffer.size() - m_start + m_linesBytes > kMaxReplyBytes;
}

void ReplyReader::clear()
{
    m_buffer.clear();
    m_start = 0;
    m_expecting = false;
    m_echoSeen = false;
    m_lines.clear();
    m_linesBytes = 0;
}

QString value(const Reply &reply, QLatin1String key)
{
    for (const QString &l : reply.lines) {
        // The key must be followed directly by ':', and the first match wins: with key "Mode",
        // "Mode: USB" gives "USB" but "Modes: x" is skipped.
        if (l.startsWith(key) && l.size() > key.size() && l[key.size()] == QLatin1Char(':'))
            return l.mid(key.size() + 1).trimmed();
    }
    return {};
}

std::optional<int> protocolVersion(const Reply &reply)
{
    if (reply.code != 0 || reply.lines.isEmpty())
        return std::nullopt;
    const auto version = toWholeNumber(reply.lines.first().trimmed());
    // The range is checked before narrowing to int.
    if (!version || *version < INT_MIN || *version > INT_MAX)
        return std::nullopt;
    return int(*version);
}

bool tunable(qint64 hz)
{
    return hz > 0 && hz <= kMaxTunableHz;
}

std::optional<QByteArray> setFrequencyRequest(qint64 hz)
{
    if (!tunable(hz))
        return std::nullopt;
    return "+F " + QByteArray::number(hz) + '\n';
}

std::optional<qint64> frequencyHz(const Reply &reply)
{
    if (reply.code != 0)
        return std::nullopt;
    const auto hz = toReal(value(reply, QLatin1String("Frequency")));
    // Values of 1e12 and above are rejected before rounding; 14074000.5 rounds to 14074000 and
    // 14074001.5 to 14074002.
    if (!hz || !std::isfinite(*hz) || *hz < 0 || *hz >= 1e12)
        return std::nullopt;
    const qint64 whole = roundHalfEven(*hz);
    // Rounding can still reach 10^12: 999999999999.5 rounds to even 1000000000000, which is
    // rejected here. Zero is accepted even though tunable refuses it.
    if (whole < 0 || whole > kMaxTunableHz)
        return std::nullopt;
    return whole;
}

std::optional<bool> ptt(const Reply &reply)
{
    if (reply.code != 0)
        return std::nullopt;
    const auto on = toWholeNumber(value(reply, QLatin1String("PTT")));
    // Once RPRT is 0, a missing or unreadable PTT value gives false, not nothing.
    return on && *on != 0;
}

} // namespace zvk::rigctld
