#pragma once
// What the main window's contact panel shows for a call: entity (or CB division), zones,
// continent, locator, distance, the three bearings and the local time.
#include "core/geodesy.h"
#include "core/reference_tables.h"

#include <QDateTime>
#include <QString>

namespace zvk {

// The panel's texts (the window shows each in a label of its own). Every text is "--"
// until it is first written; a look-up leaves the texts it does not write as they were.
struct ContactPanelTexts
{
    QString prefix = QStringLiteral("--");         // "Prefijo:"
    QString entityName = QStringLiteral("--");     // "Nombre:"
    QString ituZone = QStringLiteral("--");        // "Zona ITU:"
    QString cqZone = QStringLiteral("--");         // "Zona CQ:"
    QString continent = QStringLiteral("--");      // "Continente:"
    QString locator = QStringLiteral("--");        // "Locator:"
    QString distance = QStringLiteral("--");       // "Distancia:"
    QString initialBearing = QStringLiteral("--"); // "Or. Inicial:"
    QString finalBearing = QStringLiteral("--");   // "Or. Final:"
    QString meanBearing = QStringLiteral("--");    // "Or. Media:"
    QString dxcc = QStringLiteral("--");           // "DXCC:"
    QString localTime = QStringLiteral("--");      // "Hora Local:"
    bool operator==(const ContactPanelTexts &) const = default;
};

// What the look-up reads besides the call.
struct ContactPanelInputs
{
    QString indi;            // the call
    QString banda;           // its band; "11M" looks the CB division up
    QString rowLocator;      // locator cell (column 24) of the contact shown: the log grid's
                             // selected row when its call is the one shown, else empty
    QString configLatitud;   // settings Latitud and Longitud: the own position for bearings
    QString configLongitud;
    QString stationLocator;  // the station window's locator field
    QString stationLatitud;  // the station window's latitude and longitude fields: the
    QString stationLongitud; // own position for the distance
    QDateTime utcNow;
};

// The own position for bearings from the settings: (0, 0) while Longitud is empty;
// 43.021, -5.958 when either text is not a number.
LatLong ownPositionFromSettings(const QString &latitud, const QString &longitud);

// Shows `in.indi` in `panel` (the main window's damedatos):
// - prefix, name, zones, continent and DXCC number from the look-up; the local time when
//   the entity has a UTC offset;
// - locator, bearings and distance always of one station: the contact's own locator
//   (`rowLocator`, given only when the call shown is the selected row's) when it has one,
//   else the looked-up one; when nothing was found and there is no own locator, the three
//   keep their texts together; a CB division always goes on, even without a locator;
// - bearings from the own position to that locator ("--" when the row's locator is the
//   station's own, or when the locator names no position); the middle bearing is the
//   mean of the two rounded bearings ("90.5º");
// - the distance to that locator from the station window's position ("--" when the
//   locator names no position or that position is not a number).
void damedatos(const ReferenceTables &tables, const ContactPanelInputs &in,
               ContactPanelTexts &panel);

// The three bearing texts from `own` to `target`.
struct BearingTexts
{
    QString initial, final, mean;
};
BearingTexts bearingTexts(const LatLong &own, const LatLong &target);

} // namespace zvk
