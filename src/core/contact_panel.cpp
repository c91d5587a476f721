#include "core/contact_panel.h"

#include "core/geodesy.h"
#include "platform/numbers.h"

#include <cmath>

namespace zvk {

namespace {
const QString kDegree = QString(QChar(0x00BA)); // "º"
const QString kNone = QStringLiteral("--");
} // namespace

LatLong ownPositionFromSettings(const QString &latitud, const QString &longitud)
{
    if (longitud.isEmpty())
        return LatLong{0, 0};
    const auto la = toReal(latitud);
    const auto lo = toReal(longitud);
    if (!la || !lo)
        return LatLong{43.021, -5.958};
    return LatLong{*la, *lo};
}

BearingTexts bearingTexts(const LatLong &own, const LatLong &target)
{
    TBearing b;
    b.Calculate(TLaLoDegPoint{own.lat, own.lon}, TLaLoDegPoint{target.lat, target.lon});
    // A geodesic without a result is shown as the non-convergent case: 0.
    const qint64 ri = roundHalfEven(double(b.InitialBearing()));
    const qint64 rf = roundHalfEven(double(b.FinalBearing()));
    BearingTexts t;
    t.initial = QString::number(ri) + kDegree;
    t.final = QString::number(rf) + kDegree;
    t.mean = formatGeneral(double(ri + rf) / 2.0) + kDegree;
    return t;
}

void damedatos(const ReferenceTables &tables, const ContactPanelInputs &in, ContactPanelTexts &panel)
{
    const LatLong own = ownPositionFromSettings(in.configLatitud, in.configLongitud);
    const datosindi d = in.banda == QLatin1String("11M") ? tables.datosdivision(in.indi)
                                                           : tables.damedatosindi(in.indi);
    panel.prefix = d.prefijo;
    panel.entityName = d.nombre;
    panel.ituZone = d.itu;
    panel.cqZone = d.cq;
    panel.continent = d.conti;
    panel.dxcc = d.dxcc;
    if (!d.huso.isEmpty()) {
        if (const auto t = damehoralocal(d.huso, in.utcNow))
            panel.localTime = *t;
    }

    // Locator, bearings and distance describe one station: the contact's own locator when
    // it has one, else its entity's (or CB division's). Nothing found and no locator of
    // its own (a call still being typed): the three stay as they were, together.
    const bool division = in.banda == QLatin1String("11M");
    if (in.rowLocator.isEmpty() && !division && (!toReal(d.lati) || !toReal(d.longi)))
        return;
    panel.locator = in.rowLocator.isEmpty() ? d.locator : in.rowLocator;

    // Bearings to the shown locator, its position rounded as the panel shows positions.
    const auto target = maidenhead_to_latlong(panel.locator);
    if (!target) {
        panel.initialBearing = panel.finalBearing = panel.meanBearing = kNone;
    } else if (in.rowLocator != in.stationLocator) {
        const BearingTexts t =
            bearingTexts(own, LatLong{roundCoord(target->lat), roundCoord(target->lon)});
        panel.initialBearing = t.initial;
        panel.finalBearing = t.final;
        panel.meanBearing = t.mean;
    } else {
        panel.initialBearing = panel.finalBearing = panel.meanBearing = kNone;
    }

    // The distance to the same locator; none while the station's own position is unknown.
    panel.distance = distanciakm(panel.locator, in.stationLatitud, in.stationLongitud).value_or(kNone);
}

} // namespace zvk
