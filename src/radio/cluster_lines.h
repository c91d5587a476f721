#pragma once
// Cuts a cluster node's byte stream into lines.
//
// A node sends text lines ended by CR, LF or CR LF (a CR LF split over two receipts is one
// line end), several lines in one receipt or one line over several. Its log-in prompts
// ("login:", "Please enter your call:", "password:") come without a line end: a pending
// text that ends in one of them is given out as a line of its own. The bytes are the
// system's 8-bit code page. A node's lines are short (a spot line is under 100
// characters): a line longer than kMaxLine is given out cut to kMaxLine and the rest of it,
// up to its line end, is dropped, so a peer that never ends a line neither grows the buffer
// nor floods the window with pieces. Telnet option negotiation (IAC sequences) is dropped
// from the text; IAC IAC stands for the byte 0xFF.
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace zvk {

class ClusterLineSplitter
{
public:
    static constexpr qsizetype kMaxLine = 1024;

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
    bool m_cutting = false; // the rest of an overlong line is being dropped
    Telnet m_telnet = Telnet::Text;
};

} // namespace zvk
