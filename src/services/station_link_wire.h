#pragma once
// The station link's messages (the link itself is StationLink, station_link.h).
//
// The wire: every message is text in the Windows-1252 code page, sent as it is, with no
// end mark and no length. TCP is a stream that may merge or split what was sent, so each
// connection's bytes are cut into messages by what they are: a record ends right after
// its <EOR> (any case), the name exchange after its value, "ZVDesktop" after its nine
// characters; any other text (the log-book texts) ends when the connection has been
// quiet for kLinkReceiptGapMs or closes. A NUL byte also ends a message (tolerated from
// peers that mark their ends with one). Each connection has its own buffer: a peer that
// sends half a message and stalls holds nothing else up. A message longer than the
// connection's limit closes that connection (64 KiB; 16 MiB for the log-book texts that
// a master sends to its slaves).
#include "core/follow_on_services.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QMetaType>
#include <QString>
#include <optional>

namespace zvk::services {

inline constexpr qsizetype kMaxLinkMessageBytes = 64 * 1024;
inline constexpr qsizetype kMaxLinkLogTextBytes = 16 * 1024 * 1024;
inline constexpr char kLinkMessageEnd = '\0';
// A plain text is whole when no byte has followed it for this long.
inline constexpr int kLinkReceiptGapMs = 250;

// Splits the bytes of one connection into messages.
class LinkMessageReader
{
public:
    // `maxTagged`: limit of a message that begins with a tag ('<', records and the name
    // exchange); `maxPlain`: limit of any other message (the log-book texts).
    explicit LinkMessageReader(qsizetype maxTagged = kMaxLinkMessageBytes,
                               qsizetype maxPlain = kMaxLinkMessageBytes);
    // Adds received bytes. False once a message ran past its limit: the connection is to
    // be closed, and nothing more is read from it.
    bool append(QByteArrayView bytes);
    // The next complete message, without its end; blank messages are skipped. False when
    // no message is complete (or the reader overflowed).
    bool next(QByteArray *message);
    // True when what is pending is a text that only quiet or a close can end.
    bool waitsForQuiet() const;
    // What is pending, as one message (the connection went quiet or closed); false when
    // nothing but blanks is pending.
    bool flush(QByteArray *message);
    bool overflowed() const { return m_overflow; }
    qsizetype pending() const { return m_buffer.size(); }

private:
    qsizetype limitOfPending() const;
    void dropLeadingBlanks();
    enum class Pending { Nothing, Record, Name, NameBroken, GridRequest, Undecided, Plain };
    Pending pendingKind(qsizetype *nameEnd = nullptr) const;
    QByteArray m_buffer;
    qsizetype m_scanned = 0; // bytes of m_buffer already searched for an end
    qsizetype m_maxTagged;
    qsizetype m_maxPlain;
    bool m_overflow = false;
};

// A contact received over the link is a TimedContact (core/contact.h; its row unused),
// in the log's forms: call, band, mode and reports
// upper-cased as the record carries them, date "yyyy/mm/dd", time "hh:mm" (read from the
// date and time fields' texts or from ADIF's "yyyymmdd" and "hhmm[ss]"), frequency the
// sender's log column (kHz) without thousands commas. A date or time out of range (month
// 13, 25:61) is kept as it came for the log's date and time cells, so that the operator
// can correct it; `moment` is then the nearest one: a year above 2199 becomes this year,
// a month above 12 becomes 12, a day above 31 becomes 31, an hour above 23 becomes 23, a
// minute above 59 becomes 59, and a date that still names no day (a month or day of 0,
// 31 April) becomes now. An empty operator (operatorCall) is the receiving station's.

// What one message is.
enum class LinkMessageKind {
    LogRecord,     // "<COMMAND:3>Log <parameters:n>...<EOR>"
    OtherCommand,  // a "<COMMAND:n>" other than Log: ignored
    NameExchange,  // "<NOMBRE:n>..." (the request at a master, the answer at a slave)
    GridRequest,   // plain text holding "ZVDesktop"
    Plain          // any other text (the log-book texts a master sends)
};
LinkMessageKind linkMessageKind(const QByteArray &message);

// The record of a Log command. nullopt with `error` set when the message is no Log
// command, has no call or one with other than call-sign characters, a broken field, a
// date or time whose parts are not numbers, or a frequency that is not a number. Control
// characters in other fields become blanks.
std::optional<TimedContact> readLinkRecord(const QByteArray &message, QString *error = nullptr);

// The name exchange: the request, the answer for a log name, and the name an answer
// carries (nullopt when it is no answer or the name could not be a log book's name, so a
// peer never chooses a path).
QByteArray logBookNameRequest();
QByteArray logBookNameAnswer(const QString &name);
std::optional<QString> readLogBookName(const QByteArray &message, QString *error = nullptr);

// The bytes of the record sent for an added contact (Windows-1252, a character it cannot
// hold as '?'), with the contact's own date and time.
QByteArray linkRecord(const TimedContact &contact);

} // namespace zvk::services

