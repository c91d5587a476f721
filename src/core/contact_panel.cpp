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
    if (in.rowLocator.isEmpty())
        panel.locator = d.locator;
    panel.dxcc = d.dxcc;
    if (!d.huso.isEmpty()) {
        if (const auto t = damehoralocal(d.huso, in.utcNow))
            panel.localTime = *t;
    }

    // Nothing found (a call still being typed): bearings and distance stay. A CB division
    // always answers; without a usable locator of its own it is measured to the selected
    // row's locator, and shows "--" when that names no position either.
    const bool division = in.banda == QLatin1String("11M");
    if (!division && (!toReal(d.lati) || !toReal(d.longi)))
        return;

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

    const QString &distLocator =
        (in.rowLocator.size() == 4 || in.rowLocator.size() == 6) ? in.rowLocator : panel.locator;
    if (const auto km = distanciakm(distLocator, in.stationLatitud, in.stationLongitud))
        panel.distance = *km;
}

} // namespace zvk
