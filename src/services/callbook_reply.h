#pragma once
// Reading the callbooks' XML replies and turning them into a contact's column values.
//
// HamQTH answers <HamQTH><session><session_id>|<error></session></HamQTH> to a log-in and
// <HamQTH><search><nick>, <adr_street1>, <adr_city>, <adr_zip>, <adr_country>, <grid>,
// <email>, <lotw>, <qsl>, <qsldirect>, <eqsl>...</search></HamQTH> to a look-up.
// QRZ answers <QRZDatabase><Session><Key>|<Error></Session></QRZDatabase> to a log-in and
// <QRZDatabase><Callsign><fname>, <name>, <addr1>, <addr2>, <state>, <zip>, <country>,
// <grid>, <email>, <qslmgr>...</Callsign><Session>...</Session></QRZDatabase> to a look-up.
//
// A reply is read as XML (entities decoded, attributes and namespaces allowed); anything
// that is not the service's XML document (an HTML error page, a cut reply) is a failure,
// never data.
#include "core/contact.h"
#include "core/follow_on_services.h"
#include "services/callbook_settings.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <vector>

namespace zvk {
class StringGrid;
}

namespace zvk::callbook {

struct Reply
{
    enum Kind {
        Data,           // the call's record
        Session,        // a log-in's session (session_id / Key), no record
        NotFound,       // the service does not know the call
        SessionExpired, // the session must be renewed
        Refused,        // any other error of the service (bad account...)
        Failed          // no reply, a time-out, or not the service's XML
    };
    Kind kind = Failed;
    QHash<QString, QString> fields; // element (local name) -> its text, first occurrence
    QString session;                // session_id (HamQTH) or Key (QRZ)
    QString error;                  // the service's error text

    QString value(const QString &element) const { return fields.value(element); }
};

// Reads a reply body of the service; never throws.
Reply parseReply(Service service, const QByteArray &body);

// A text from a reply made fit for a log cell: no line break, tab or other control
// character (each becomes a blank, blanks are collapsed and trimmed), cut to kMaxValue.
constexpr int kMaxValue = 100;
QString sanitise(const QString &text);

// The QSL route from HamQTH's flags: "LoTW", "Bureau", "Directa", "eQSL" for each flag
// "Y", joined by "+" (LoTW+Bureau+eQSL); empty when none is set.
QString qslRoute(const Reply &reply);

// How a look-up fills a contact's columns.
enum class Road {
    HamQth,        // the HamQTH look-up: only empty cells, locator and QSL info replaced
    QrzThenHamQth, // QRZ into empty cells, then HamQTH with the postcode replaced too
    QrzOnly,       // QRZ into empty cells (name, both addresses, country)
    MassDownload,  // QRZ replaces, then HamQTH into empty cells
    Editor         // the contact editor's fetch: as the HamQTH look-up, QRZ first
};

// The values one reply brings on a road, in the order they are applied: only non-empty
// values, each sanitised and (but for the QSL info) upper-cased. `afterQrz` selects the
// HamQTH step of QrzThenHamQth.
CallbookValues valuesFor(Service service, Road road, const Reply &reply);

// Applies values to a contact row of the log grid; returns the columns written.
std::vector<int> applyValues(StringGrid &grid, int row, const CallbookValues &values);
// The same rules over a contact: the columns whose fields were written.
std::vector<int> applyValues(Contact &contact, const CallbookValues &values);

} // namespace zvk::callbook
