/*
 * Runs each received byte through two stages whose state carries across feed calls. A telnet state
 * machine (m_telnet) drops negotiation first, then the remaining bytes are assembled into lines in
 * m_pending, guided by m_lastWasCr and m_cutting. Each line is decoded from the code page as it
 * ends. After the loop, a pending text that ends in a log-in prompt is given out too. clear resets
 * all four fields, so a new connection starts in the Text state with an empty buffer.
 */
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
    // Trimming lets a prompt end in spaces. Text over 80 characters counts as ordinary text even
    // when it ends in "password:".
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
    for (const char ch : bytes) {
        const auto b = quint8(ch);
        switch (m_telnet) {
        case Telnet::Text:
            // 0xFF is the telnet IAC byte that opens a command.
            if (b == 0xFF) {
                m_telnet = Telnet::Iac;
                continue;
            }
            break;
        case Telnet::Iac:
            if (b == 0xFF) { // an escaped 0xFF is text
                m_telnet = Telnet::Text;
                break;
            }
            // After IAC, bytes 251 to 254 (WILL, WONT, DO, DONT) take one option byte, and 250
            // (SB) opens a subnegotiation; any other command byte is dropped on its own.
            m_telnet = b >= 251 ? Telnet::Option : b == 250 ? Telnet::Sub : Telnet::Text;
            continue;
        case Telnet::Option:
            m_telnet = Telnet::Text;
            continue;
        case Telnet::Sub:
            if (b == 0xFF)
                m_telnet = Telnet::SubIac;
            continue;
        case Telnet::SubIac:
            // A subnegotiation ends only at IAC SE (240); an IAC followed by any other byte stays
            // inside it.
            m_telnet = b == 240 ? Telnet::Text : Telnet::Sub;
            continue;
        }
        const char c = ch;
        if (m_cutting && c != '\n' && c != '\r')
            continue;
        if (m_cutting) {
            // The end of the overlong line given out already.
            m_cutting = false;
            // A cut line that ended in CR is remembered, so that the LF of its CR LF does not give
            // an empty line.
            m_lastWasCr = c == '\r';
            continue;
        }
        if (c == '\n') {
            // An LF straight after a CR is the second half of CR LF, even across two receipts, so
            // no empty line is added.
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
        // Example: at the 1024th byte without a line end, those 1024 bytes go out as a line and
        // the following bytes are dropped until CR or LF.
        if (m_pending.size() >= kMaxLine) {
            lines << cp1252::decode(m_pending);
            m_pending.clear();
            m_cutting = true;
        }
    }
    if (!m_pending.isEmpty()) {
        const QString rest = cp1252::decode(m_pending);
        // A prompt arrives without a line end, so it is given out now for the session to answer
        // it; any other partial text waits for more bytes.
        if (promptOf(rest) != Prompt::None) {
            lines << rest;
            m_pending.clear();
        }
    }
    return lines;
}

QString ClusterLineSplitter::flush()
{
    // The remainder is decoded before clear empties the buffer.
    const QString rest = cp1252::decode(m_pending);
    clear();
    return rest;
}

void ClusterLineSplitter::clear()
{
    m_pending.clear();
    m_lastWasCr = false;
    m_cutting = false;
    m_telnet = Telnet::Text;
}

} // namespace zvk
