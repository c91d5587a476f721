#pragma once
// Cuts a cluster node's byte stream into lines.
//
// A node sends text lines ended by CR, LF or CR LF (a CR LF split over two receipts is one
// line end), several lines in one receipt or one line over several. Its log-in prompts
// ("login:", "Please enter your call:", "password:") come without a line end: a pending
// text that ends in one of them is given out as a line of its own. The bytes are the
// system's 8-bit code page. A peer that never ends a line cannot grow the buffer without
// limit: 64 KiB without a line end are given out as a line. Telnet option negotiation
// (IAC sequences) is dropped from the text; IAC IAC stands for the byte 0xFF.
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace zvk {

class ClusterLineSplitter
{
public:
    static constexpr qsizetype kMaxLine = 64 * 1024;

    // The complete lines the bytes finish, in order, without their line ends.
    QStringList feed(QByteArrayView bytes);
    // What is left without a line end (the node closed mid-line); empties the buffer.
    QString flush();
    void clear();

    // The prompt a text ends with, if any.
    enum class Prompt { None, Call, Password };
    static Prompt promptOf(const QString &text);

private:
    enum class Telnet { Text, Iac, Option, Sub, SubIac };

    QByteArray m_pending;
    bool m_lastWasCr = false;
    Telnet m_telnet = Telnet::Text;
};

} // namespace zvk
