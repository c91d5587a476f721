// Locators and geodesy from outside texts (a station's locator and position, a reference
// table's position, a contact's locator): the input's lines are two locators and two
// positions as decimal texts; its first 32 bytes are also read as four raw numbers. A
// locator names a position on the globe and the locator of that position is itself; every
// distance is a whole number of kilometres or "--"; every bearing is a whole number of
// degrees from 0 to 360 whatever the positions, never a text made from an undefined number.
#include "core/contact_panel.h"
#include "core/geodesy.h"
#include "fuzz/fuzz_support.h"
#include "platform/numbers.h"

#include <QRegularExpression>
#include <cmath>
#include <cstring>

using namespace zvk;

namespace {

void checkLocator(const QString &loc)
{
    const auto p = maidenhead_to_latlong(loc);
    if (!p)
        return;
    FUZZ_CHECK(loc.size() == 4 || loc.size() == 6);
    FUZZ_CHECK(std::isfinite(p->lat) && std::isfinite(p->lon));
    FUZZ_CHECK_MSG(p->lat > -90 && p->lat < 90 && p->lon > -180 && p->lon < 180,
                   QStringLiteral("%1 -> %2, %3").arg(loc).arg(p->lat).arg(p->lon));
    const QString back = latlong_to_maidenhead(p->lat, p->lon);
    if (loc.size() == 6)
        FUZZ_CHECK_MSG(back.compare(loc, Qt::CaseInsensitive) == 0, loc + QStringLiteral(" -> ") + back);
    else
        FUZZ_CHECK_MSG(back.left(4).compare(loc, Qt::CaseInsensitive) == 0 && back.mid(4) == QLatin1String("aa"),
                       loc + QStringLiteral(" -> ") + back);
}

// `onGlobe`: both positions are on the globe, so the distance is a number below 20,100 km.
void checkDistanceText(const QString &text, bool onGlobe)
{
    static const QRegularExpression globe(QStringLiteral("^(0|[1-9][0-9]{0,4}) Km$"));
    static const QRegularExpression any(QStringLiteral("^(0|[1-9][0-9]*) Km$"));
    if (onGlobe)
        FUZZ_CHECK_MSG(globe.match(text).hasMatch() && text.size() <= 8 && text.left(text.size() - 3).toInt() <= 20100, text);
    else
        FUZZ_CHECK_MSG(text == QLatin1String("--") || any.match(text).hasMatch(), text);
}

bool onGlobe(double lat, double lon)
{
    return std::isfinite(lat) && std::isfinite(lon) && std::fabs(lat) <= 90;
}

void checkBearings(const BearingTexts &t)
{
    if (t.initial == QLatin1String("--") && t.final == QLatin1String("--") && t.mean == QLatin1String("--"))
        return; // no bearing between these positions
    static const QRegularExpression whole(QStringLiteral("^([0-9]{1,3})\u00BA$"));
    static const QRegularExpression mean(QStringLiteral("^([0-9]{1,3})(\\.5)?\u00BA$"));
    for (const QString *s : {&t.initial, &t.final}) {
        const auto m = whole.match(*s);
        FUZZ_CHECK_MSG(m.hasMatch() && m.captured(1).toInt() <= 360, *s);
    }
    FUZZ_CHECK_MSG(mean.match(t.mean).hasMatch(), t.mean);
}

void checkPair(double lat1, double lon1, double lat2, double lon2)
{
    checkBearings(bearingTexts(LatLong{lat1, lon1}, LatLong{lat2, lon2}));
    double az = 0;
    const double d = distVincenty(lat1, lon1, lat2, lon2, &az);
    const bool globe = onGlobe(lat1, lon1) && onGlobe(lat2, lon2);
    if (globe)
        FUZZ_CHECK_MSG(std::isfinite(d) && d >= 0 && std::isfinite(az),
                       QStringLiteral("%1,%2 %3,%4: %5 m").arg(lat1).arg(lon1).arg(lat2).arg(lon2).arg(d));
    checkDistanceText(kilometresText(d), globe);
    const QString loc = latlong_to_maidenhead(lat1, lon1);
    FUZZ_CHECK(loc.isEmpty() || loc.size() == 6);
    (void)formatCoordFixed3(lat1);
    (void)formatCoordShort(lon1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QStringList f = cp1252::decode(fuzz::bytesOf(data, size)).split(u'\n');
    const QString loc1 = f.value(0), loc2 = f.value(1);
    const QString lat = f.value(2), lon = f.value(3), lat2 = f.value(4), lon2 = f.value(5);

    checkLocator(loc1);
    checkLocator(loc2);

    // The distance from a locator to a position given as texts (the station's position).
    if (const auto km = distanciakm(loc1, lat, lon)) {
        const auto la = toReal(lat), lo = toReal(lon);
        if (maidenhead_to_latlong(loc1))
            checkDistanceText(*km, la && lo && onGlobe(*la, *lo));
        else
            FUZZ_CHECK(*km == QLatin1String("--"));
    }

    // Bearings from the own position of the settings to a locator, as the contact panel.
    const LatLong own = ownPositionFromSettings(lat2, lon2);
    if (const auto target = maidenhead_to_latlong(loc2))
        checkBearings(bearingTexts(own, LatLong{roundCoord(target->lat), roundCoord(target->lon)}));

    // Any positions at all, as texts and as raw numbers.
    const auto a = toReal(lat), b = toReal(lon), c = toReal(lat2), d = toReal(lon2);
    if (a && b && c && d)
        checkPair(*a, *b, *c, *d);
    if (size >= 32) {
        double v[4];
        std::memcpy(v, data, sizeof v);
        checkPair(v[0], v[1], v[2], v[3]);
    }
    return 0;
}
