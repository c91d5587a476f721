#pragma once
// The ADIF writer: fields, records, and the records of a contact that other programs are
// sent as it is added (the station link's "Log" command and the UDP datagram).
//
// A field is "<" NAME ":" length ">" data " ", the length counting the data's characters;
// a record is its fields followed by "<EOR>".
#include "core/follow_on_services.h"

#include <QList>
#include <QString>

namespace zvk::adif {

struct Field
{
    QString name;
    QString data;
};

// One field: "<" + name + ":" + length of data + ">" + data + " ".
QString field(const QString &name, const QString &data);
// The fields in order, then "<EOR>".
QString record(const QList<Field> &fields);

// The station link's record of an added contact: BAND, CALL, FREQ, MODE, QSO_DATE and
// TIME_ON as the entry fields show them, RST_SENT, RST_RCVD, OPERATOR.
QString stationLinkRecord(const AddedContact &c);
// The station link's command carrying it: "<COMMAND:3>Log " + the record as the field
// "parameters".
QString stationLinkCommand(const AddedContact &c);
// The UDP datagram of an added contact: BAND, CALL, FREQ, MODE, QSO_DATE (yyyyMMdd),
// TIME_ON (hhmmss), RST_SENT, RST_RCVD, STATION_CALLSIGN (the operator), COMMENT.
QString udpDatagram(const AddedContact &c);

} // namespace zvk::adif
