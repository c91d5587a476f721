#pragma once
// Where the QSL card tools meet the log and the settings: the own call, the mail
// settings from the configuration keys, the marks of a mailed card, and a contact's row.
#include "printing/qsl/qsl_mail.h"
#include "platform/string_grid.h"

#include <QString>
#include <functional>
#include <optional>

namespace zvk {
class LogBook;
}

namespace zvk::qsl {

// The settings file in the program's folder.
inline constexpr const char *kSettingsFile = "printqsl.prt";

// The own call printed on the card: the operator field when it is not empty, else the
// configured station call.
QString ownCall(const QString &operatorField, const QString &configuredCall);

// The mail settings read through a key reader (leekey).
MailSettings mailSettings(const std::function<QString(const QString &)> &leekey);

// Marks a contact's paper QSL as sent by mail (column 14 "Y", column 16 "Email") through
// the log book, which announces it; false when `row` is not a contact row.
bool markMailed(LogBook &book, int row);
// The same on a grid that is not the open log (a log book on disk).
void markMailed(StringGrid &grid, int row);

// The contact row (1 .. rows-2) whose number reads as `number`, or nullopt.
std::optional<int> findContactRow(const StringGrid &grid, qint64 number);

} // namespace zvk::qsl
