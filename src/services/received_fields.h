#pragma once
// What the external-program interface and the station link do alike with the fields of a
// received record, before a contact is made of them:
//
// - Some programs wrap the record as a command: "<COMMAND:3>Log <PARAMETERS:n>...<EOR>"
//   (JTDX over TCP, N1MM's log data, the station link itself). The contact's fields are
//   the run inside PARAMETERS, up to and including its <EOR>. The length is not trusted to
//   end exactly there (some senders count the blank after the <EOR>, others characters
//   where the text holds bytes): it must be a number that runs at most one character
//   past that <EOR>.
// - The rules of every way into the log (exchange/field_text.h): a call holds call-sign
//   characters only (once its blanks are gone), anything else refuses the record; control
//   characters in any other field become blanks.
#include "exchange/field_text.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <optional>

namespace zvk::services {

// The record's fields as a plain record: the PARAMETERS run when a COMMAND wraps the
// record, else the record itself. nullopt with `error` when a COMMAND or PARAMETERS length is not
// a number.
std::optional<QByteArray> unwrappedRecord(const QByteArray &record, QString *error = nullptr);

using fieldtext::blankedControls;
using fieldtext::isCallSignText;

// A received field as the log keeps it: controls blanked, trimmed, in capitals (those of the
// code page: a field read off the wire is written back to it the same).
QString receivedField(const QHash<QString, QString> &fields, const char *tag);

// The record's CALL without blanks, in capitals; nullopt with `error` when it is missing
// or holds a character no call has.
std::optional<QString> receivedCall(const QHash<QString, QString> &fields, QString *error);

} // namespace zvk::services
