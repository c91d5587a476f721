#pragma once
// The ADIF writer: fields, records, and the records of a contact that other programs are
// sent as it is added (the station link's "Log" command and the UDP datagram).
//
// A field is "<" NAME ":" length ">" data " ", the length counting the data's characters;
// a record is its fields followed by "<EOR>".
#include "core/follow_on_services.h"

#include <QList>
#include <QString>
#include <QStringView>

namespace zvk::adif {

// One field to write (the scanner's Field is a view into the text read).
struct OutField
{
    QString name;
    QString data;
};

// Builds ADIF text: fields written into one buffer, with room made once per record, so
// that a whole log is written without a check per character.
class Writer
{
public:
    explicit Writer(qsizetype expected = 256);
    // Room for `chars` more characters (fields need their name, data and 16 more).
    void room(qsizetype chars);
    // Text as it stands ("<EOR>", line ends, header lines).
    void text(QStringView t);
    // "<" + name + ":" + length + ">" + data + " ", every `drop` character left out of the
    // data and its length (none when `drop` is 0).
    void field(QLatin1StringView name, QStringView data, char16_t drop = 0);
    void field(QStringView name, QStringView data, char16_t drop = 0);
    // The text written; the writer is empty afterwards.
    QString take();

private:
    void head(QStringView name, qsizetype length);
    void data(QStringView data, char16_t drop, qsizetype dropped);
    QString m_s;
    char16_t *m_p = nullptr;
    qsizetype m_len = 0;
};

// One field: "<" + name + ":" + length of data + ">" + data + " ".
QString field(const QString &name, const QString &data);
// The fields in order, then "<EOR>".
QString record(const QList<OutField> &fields);

// The station link's record of an added contact: BAND, CALL, FREQ, MODE, QSO_DATE and
// TIME_ON as the entry fields show them, RST_SENT, RST_RCVD, OPERATOR.
QString stationLinkRecord(const TimedContact &c);
// The station link's command carrying it: "<COMMAND:3>Log " + the record as the field
// "parameters".
QString stationLinkCommand(const TimedContact &c);
// The UDP datagram of an added contact: BAND, CALL, FREQ, MODE, QSO_DATE (yyyyMMdd),
// TIME_ON (hhmmss), RST_SENT, RST_RCVD, STATION_CALLSIGN (the operator), COMMENT.
QString udpDatagram(const TimedContact &c);

} // namespace zvk::adif
