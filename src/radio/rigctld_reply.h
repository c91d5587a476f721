#pragma once
// Reading rigctld's replies (its "extended response" form): the echoed command name ending
// in ':', zero or more value lines ("Key: value", or bare values for dump_state), and the
// line "RPRT <n>" (0 success, a negative Hamlib error code otherwise). Lines end in '\n'
// (a '\r' before it is dropped). Replies come in request order, one request in flight.
#include <QByteArray>
#include <QByteArrayView>
#include <QLatin1String>
#include <QStringList>
#include <optional>

namespace zvk::rigctld {

// A line this long, or this much text without a reply's end, is no rigctld.
inline constexpr qsizetype kMaxReplyBytes = 1 << 20;

struct Reply
{
    QStringList lines; // without the echo and the RPRT line
    int code = 0;      // a RPRT that is not a number reads as -1
};

// Splits the daemon's bytes into the replies of the requests sent.
class ReplyReader
{
public:
    // A request went out: the next line is its echo.
    void expect();
    void append(QByteArrayView bytes);
    // The next whole reply in what has arrived; lines that come while no request waits are
    // not ours and are dropped.
    std::optional<Reply> next();
    // More than kMaxReplyBytes wait without a line end or a reply's end.
    bool overflowed() const;
    void clear();

private:
    QByteArray m_buffer;
    qsizetype m_start = 0;
    bool m_expecting = false;
    bool m_echoSeen = false;
    QStringList m_lines;
    qsizetype m_linesBytes = 0;
};

// The value of the line "key: value" (trimmed), or empty.
QString value(const Reply &reply, QLatin1String key);
// dump_state's first value: the daemon's protocol version.
std::optional<int> protocolVersion(const Reply &reply);
// The frequencies a rig can be tuned to: 0 < f < 10^12 Hz (no rig reaches a terahertz).
inline constexpr qint64 kMaxTunableHz = 999'999'999'999;
bool tunable(qint64 hz);
// set_freq's request line ("+F <hz>\n"); nothing for a frequency no rig has, which is
// never sent.
std::optional<QByteArray> setFrequencyRequest(qint64 hz);
// get_freq's frequency in whole hertz: a finite number from 0 to kMaxTunableHz, rounded
// half to even; nothing for anything else, even when the reply says RPRT 0.
std::optional<qint64> frequencyHz(const Reply &reply);
// get_ptt: whether the rig transmits.
std::optional<bool> ptt(const Reply &reply);

} // namespace zvk::rigctld
