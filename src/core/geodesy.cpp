/*
 * Converts Maidenhead locators to positions and back, and measures distances and bearings on the
 * WGS-84 ellipsoid. vincentyInverse runs the iteration in double precision. distVincenty wraps it
 * and, when it gives nullopt, asks GeographicLib's inverse solver through solveGeodesic instead.
 * TBearing repeats the iteration in long double, keeping every term in its members, with the same
 * GeographicLib fallback. distanciakm chains number parsing, locator decoding, roundCoord and
 * distVincenty, and kilometresText turns the metres into the shown text.
 */
#include "core/geodesy.h"

#include "platform/numbers.h"

#include <GeographicLib/Geodesic.hpp>

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace zvk {

namespace {

bool inRange(char16_t c, char16_t lo, char16_t hi)
{
    return c >= lo && c <= hi;
}

// Only the ASCII letters a..z change, so any other unit keeps its value and is then refused by the
// inRange checks.
char16_t upperAscii(char16_t c)
{
    return (c >= u'a' && c <= u'z') ? char16_t(c - 32) : c;
}

char16_t lowerAscii(char16_t c)
{
    return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c;
}

// The true geodesic on WGS-84, for the pairs where Vincenty's iteration fails.
struct Geodesic
{
    double metres;
    double azi1; // degrees, -180..180
    double azi2;
};

// GeographicLib returns both azimuths in degrees; distVincenty converts the first to radians, and
// TBearing normalises both to 0..360.
Geodesic solveGeodesic(double lat1, double lon1, double lat2, double lon2)
{
    Geodesic g{};
    GeographicLib::Geodesic::WGS84().Inverse(lat1, lon1, lat2, lon2, g.metres, g.azi1, g.azi2);
    return g;
}

// fmod keeps the sign of its argument, so -30 comes back as -30 and is lifted to 330. The second
// test catches a tiny negative input, such as -1e-20, whose sum with 360 rounds to exactly 360.
// The result therefore always lies in [0, 360).
long double normaliseDegrees(long double deg)
{
    long double y = std::fmod(deg, 360.0L);
    if (y < 0)
        y += 360.0L;
    if (y >= 360.0L)
        y = 0;
    return y;
}

bool finitePair(double a, double b)
{
    return std::isfinite(a) && std::isfinite(b);
}

} // namespace

Ellipsoid Ellipsoid::wgs84()
{
    return Ellipsoid{6378137.0, 6356752.3142, 1.0 / 298.257223563};
}

std::optional<VincentyResult> vincentyInverse(const Ellipsoid &e, double lat1, double lon1,
                                              double lat2, double lon2)
{
    const double a = e.a, b = e.b, f = e.f;
    constexpr double rad = M_PI / 180.0;

    if (!finitePair(lat1, lon1) || !finitePair(lat2, lon2))
        return std::nullopt;
    // L is the longitude difference in radians; U1 and U2 are the reduced latitudes on the
    // ellipsoid.
    const double L = (lon2 - lon1) * rad;
    const double U1 = std::atan((1 - f) * std::tan(lat1 * rad));
    const double U2 = std::atan((1 - f) * std::tan(lat2 * rad));
    const double sinU1 = std::sin(U1), cosU1 = std::cos(U1);
    const double sinU2 = std::sin(U2), cosU2 = std::cos(U2);

    // lambdaP starts far from lambda, so the loop always runs at least once; counter caps it at
    // 100 rounds.
    double lambda = L, lambdaP = 100;
    int counter = 100;
    double sinLambda = 0, cosLambda = 0, sinSigma = 0, cosSigma = 0, sigma = 0;
    double cosSqAlpha = 0, cos2SigmaM = 0;
    while (std::fabs(lambda - lambdaP) > 1e-12 && counter > 0) {
        sinLambda = std::sin(lambda);
        cosLambda = std::cos(lambda);
        const double t1 = cosU1 * sinU2 - sinU1 * cosU2 * cosLambda;
        const double t2 = cosU2 * sinLambda;
        sinSigma = std::sqrt(t1 * t1 + t2 * t2);
        cosSigma = sinU1 * sinU2 + cosU1 * cosU2 * cosLambda;
        // A zero sinSigma means the points coincide or are antipodal, and the sign of cosSigma
        // tells which; the division by sinSigma below needs this guard.
        if (sinSigma == 0) {
            if (cosSigma > 0)
                return VincentyResult{}; // coinciding points
            return std::nullopt;         // exactly antipodal: no line defined here
        }
        sigma = std::atan2(sinSigma, cosSigma);
        const double sinAlpha = cosU1 * cosU2 * sinLambda / sinSigma;
        cosSqAlpha = 1 - sinAlpha * sinAlpha;
        // When either reduced latitude is zero the subtracted term is zero anyway. When cosSqAlpha
        // is zero it would divide by zero, so cosSigma alone is used in both cases.
        if (sinU1 != 0 && sinU2 != 0 && cosSqAlpha != 0)
            cos2SigmaM = cosSigma - 2 * sinU1 * sinU2 / cosSqAlpha;
        else
            cos2SigmaM = cosSigma;
        const double C = f / 16 * cosSqAlpha * (4 + f * (4 - 3 * cosSqAlpha));
        lambdaP = lambda;
        lambda = L + (1 - C) * f * sinAlpha
                         * (sigma + C * sinSigma
                                        * (cos2SigmaM + C * cosSigma * (2 * cos2SigmaM * cos2SigmaM - 1)));
        --counter;
    }
    // counter reaches 0 only after 100 rounds without two lambdas within 1e-12; the caller then
    // falls back to GeographicLib.
    if (counter == 0 || !std::isfinite(lambda))
        return std::nullopt;

    // uSq is cos²α times the second eccentricity squared, (a²-b²)/b²; A and B are the series in it
    // that Vincenty's distance needs.
    const double uSq = cosSqAlpha * (a * a - b * b) / (b * b);
    const double A = 1 + uSq / 16384 * (4096 + uSq * (-768 + uSq * (320 - 175 * uSq)));
    const double B = uSq / 1024 * (256 + uSq * (-128 + uSq * (74 - 47 * uSq)));
    const double deltaSigma =
        B * sinSigma
        * (cos2SigmaM
           + B / 4
                 * (cosSigma * (2 * cos2SigmaM * cos2SigmaM - 1)
                    - B / 6 * cos2SigmaM * (4 * sinSigma * sinSigma - 3)
                          * (4 * cos2SigmaM * cos2SigmaM - 3)));
    VincentyResult r;
    r.metres = b * A * (sigma - deltaSigma);
    // sinLambda and cosLambda come from the loop's last round, so they lag the final lambda by at
    // most 1e-12. atan2 keeps both azimuths within -pi..pi.
    r.azimuth1 = std::atan2(cosU2 * sinLambda, cosU1 * sinU2 - sinU1 * cosU2 * cosLambda);
    r.azimuth2 = std::atan2(cosU1 * sinLambda, cosU1 * sinU2 * cosLambda - sinU1 * cosU2);
    if (!std::isfinite(r.metres) || !std::isfinite(r.azimuth1) || !std::isfinite(r.azimuth2))
        return std::nullopt;
    return r;
}

std::optional<LatLong> maidenhead_to_latlong(QStringView mh)
{
    const qsizetype n = mh.size();
    if (n != 4 && n != 6)
        return std::nullopt;
    const char16_t c1 = upperAscii(mh[0].unicode());
    const char16_t c2 = upperAscii(mh[1].unicode());
    const char16_t c3 = mh[2].unicode();
    const char16_t c4 = mh[3].unicode();
    if (!inRange(c1, u'A', u'R') || !inRange(c2, u'A', u'R') || !inRange(c3, u'0', u'9')
        || !inRange(c4, u'0', u'9'))
        return std::nullopt;
    // Without sub-square letters, s and t are the half-widths of one sub-square (2.5' = 1/48
    // degree of latitude, 5' = 1/24 degree of longitude), so a 4-character locator lands on the
    // centre of its "aa".
    double s = 1.0 / 48.0;
    double t = 1.0 / 24.0;
    if (n == 6) {
        const char16_t c5 = lowerAscii(mh[4].unicode());
        const char16_t c6 = lowerAscii(mh[5].unicode());
        if (!inRange(c5, u'a', u'x') || !inRange(c6, u'a', u'x'))
            return std::nullopt;
        s = double(c6 - u'a') / 24.0 + 1.0 / 48.0;
        t = double(c5 - u'a') / 12.0 + 1.0 / 24.0;
    }
    LatLong p;
    // For "IO91wm": lat = 14*10 + 1 + 12/24 + 1/48 - 90 = 51.5208, lon = 8*20 + 2*9 + 22/12 + 1/24
    // - 180 = -0.125.
    p.lat = double(c2 - u'A') * 10 + double(c4 - u'0') + s - 90;
    p.lon = double(c1 - u'A') * 20 + 2 * double(c3 - u'0') + t - 180;
    return p;
}

bool onEarth(double lat, double lon)
{
    return finitePair(lat, lon) && std::fabs(lat) <= 90 && std::fabs(lon) <= 180;
}

QString latlong_to_maidenhead(double lat, double lon)
{
    if (!onEarth(lat, lon))
        return QString();
    // The north pole and the eastern edge of the map belong to the last field, square and
    // sub-square ("R", "9", "x"): the letter after them names no locator.
    const long double la = std::min((long double)lat + 90.0L, std::nextafter(180.0L, 0.0L));
    const long double lo = std::min((long double)lon + 180.0L, std::nextafter(360.0L, 0.0L));
    const long double twelfth = 1.0L / 12.0L;
    const long double twentyFourth = 1.0L / 24.0L;
    // la and lo are never negative here, so truncation acts as floor.
    const auto tr = [](long double v) { return (long long)std::trunc(v); };
    QString r(6, QChar(u' '));
    r[0] = QChar(char16_t(u'A' + tr(lo / 20)));
    r[1] = QChar(char16_t(u'A' + tr(la / 10)));
    // Traced back for lat 51.5208, lon -0.125: lo = 179.875 gives field I (8.99), square 9 (179 %
    // 20 = 19, halved to 9.5), sub-square w ((179.875 - 178) * 12 = 22.5). la = 141.5208 gives O,
    // 1 and m (0.5208 * 24 = 12.5), so the text is "IO91wm".
    r[2] = QChar(char16_t(u'0' + tr((long double)(tr(lo) % 20) / 2)));
    r[3] = QChar(char16_t(u'0' + tr(la) % 10));
    r[4] = QChar(char16_t(u'a' + tr((lo - 2 * tr(lo / 2)) / twelfth)));
    r[5] = QChar(char16_t(u'a' + tr((la - tr(la)) / twentyFourth)));
    return r;
}

double distVincenty(double lat1, double lon1, double lat2, double lon2, double *azim)
{
    // azim is cleared first, so every early return leaves it at 0.
    if (azim)
        *azim = 0;
    if (!finitePair(lat1, lon1) || !finitePair(lat2, lon2))
        return 0;
    double d = 0, az = 0;
    if (const auto v = vincentyInverse(Ellipsoid::wgs84(), lat1, lon1, lat2, lon2)) {
        d = v->metres;
        az = v->azimuth1;
    } else {
        // Nearly antipodal points: the true geodesic instead of a made-up 0. Where that has
        // no result either (a latitude beyond the pole), the non-convergent case: 0 and 0.
        const Geodesic g = solveGeodesic(lat1, lon1, lat2, lon2);
        if (!std::isfinite(g.metres) || !std::isfinite(g.azi1))
            return 0;
        d = g.metres;
        // Converted to radians so that both branches give azim in the same unit.
        az = g.azi1 * M_PI / 180.0;
    }
    if (azim)
        *azim = az;
    return d;
}

void TBearing::Calculate(const TLaLoDegPoint &p1, const TLaLoDegPoint &p2)
{
    // e2 is the second eccentricity squared. It multiplies cos²α to give uSqr, in place of the
    // (a²-b²)/b² that vincentyInverse computes.
    constexpr long double b = 6356752.3142L;
    constexpr long double f = 0.00335281066474L;
    constexpr long double e2 = 0.00673949674227L;
    constexpr long double degToRad = 0.017453292519943295769L;
    constexpr long double radToDeg = 57.295779513082320877L;
    constexpr long double twoPi = 6.283185307179586476925286766559L;

    m_fallback = false;
    Lat1 = p1.Latitude * degToRad;
    Lat2 = p2.Latitude * degToRad;
    dLon = (p2.Longitude - p1.Longitude) * degToRad;
    Beta1 = std::atan((1 - f) * std::tan(Lat1));
    Beta2 = std::atan((1 - f) * std::tan(Lat2));
    Lambda = dLon;
    Iter = 0;
    CosBeta1 = std::cos(Beta1) + 1e-15L;
    SinBeta1 = std::sin(Beta1) + 1e-15L;
    CosBeta2 = std::cos(Beta2);
    SinBeta2 = std::sin(Beta2);
    // Runs at least one round and stops after 100 rounds or once lambda moves by 1e-12 or less.
    do {
        ++Iter;
        Lambda0 = Lambda;
        CosLambda0 = std::cos(Lambda0);
        SinLambda0 = std::sin(Lambda0);
        const long double t1 = CosBeta1 * SinBeta2 - SinBeta1 * CosBeta2 * CosLambda0;
        const long double t2 = CosBeta2 * SinLambda0;
        SinSigma = std::sqrt(t1 * t1 + t2 * t2);
        CosSigma = SinBeta1 * SinBeta2 + CosBeta1 * CosBeta2 * CosLambda0;
        Sigma = std::atan2(SinSigma, CosSigma);
        SinAlpha = CosBeta1 * CosBeta2 * SinLambda0 / SinSigma;
        // (1+s)(1-s) is 1-s². When it is near zero the point is treated as lying on the equatorial
        // line, and Cos2Sigmam is set to 0 instead of dividing.
        CosSqrAlpha = (1 + SinAlpha) * (1 - SinAlpha);
        if (std::fabs(CosSqrAlpha) < 1e-50L)
            Cos2Sigmam = 0;
        else
            Cos2Sigmam = CosSigma - 2 * SinBeta1 * SinBeta2 / CosSqrAlpha;
        C1 = f / 16 * CosSqrAlpha * (4 + f * (4 - 3 * CosSqrAlpha));
        CosSqr2Sigmam = Cos2Sigmam * Cos2Sigmam;
        Lambda = dLon + (1 - C1) * f * SinAlpha
                            * (Sigma + C1 * SinSigma * (Cos2Sigmam + C1 * CosSigma * (2 * CosSqr2Sigmam - 1)));
    } while (!(Iter >= 100 || std::fabs(Lambda - Lambda0) <= 1e-12L));

    // Tested again here because the loop can also end on the 100-round cap.
    const bool converged = std::fabs(Lambda - Lambda0) <= 1e-12L;
    uSqr = CosSqrAlpha * e2;
    A1 = 1 + uSqr / 16384 * (4096 + uSqr * (-768 + uSqr * (320 - 175 * uSqr)));
    B1 = uSqr / 1024 * (256 + uSqr * (-128 + uSqr * (74 - 47 * uSqr)));
    dSigma = B1 * SinSigma
             * (Cos2Sigmam
                + B1 / 4
                      * (CosSigma * (2 * CosSqr2Sigmam - 1)
                         - B1 / 6 * Cos2Sigmam * (4 * SinSigma * SinSigma - 3) * (4 * CosSqr2Sigmam - 3)));
    const long double dist = b * A1 * (Sigma - dSigma);
    SinLambda = std::sin(Lambda);
    CosLambda = std::cos(Lambda);
    const long double ib = std::atan2(CosBeta2 * SinLambda, CosBeta1 * SinBeta2 - SinBeta1 * CosBeta2 * CosLambda);
    const long double fb = std::atan2(CosBeta1 * SinLambda, CosBeta1 * SinBeta2 * CosLambda - SinBeta1 * CosBeta2);
    // Adding 2π and removing whole turns maps atan2's -π..π into 0..2π before conversion; for
    // example -π/2 becomes 3π/2, or 270 degrees.
    const auto norm = [&](long double x) {
        long double y = x + twoPi;
        y = y - std::trunc(y / twoPi) * twoPi;
        return y * radToDeg;
    };
    const long double nib = norm(ib), nfb = norm(fb);

    if (converged && std::isfinite(dist) && std::isfinite(nib) && std::isfinite(nfb)) {
        FDistance = dist;
        FInitialBearing = nib;
        FFinalBearing = nfb;
        return;
    }
    // Nearly antipodal points (or a term that came out undefined): the true geodesic.
    const double la1 = double(p1.Latitude), lo1 = double(p1.Longitude);
    const double la2 = double(p2.Latitude), lo2 = double(p2.Longitude);
    if (!finitePair(la1, lo1) || !finitePair(la2, lo2))
        return; // nothing computable: the results keep their earlier values
    const Geodesic g = solveGeodesic(la1, lo1, la2, lo2);
    if (!std::isfinite(g.metres) || !std::isfinite(g.azi1) || !std::isfinite(g.azi2))
        return; // a latitude beyond the pole has no geodesic: as a fault, nothing assigned
    // Set only once GeographicLib has given finite values, so a return above leaves it false.
    m_fallback = true;
    FDistance = g.metres;
    FInitialBearing = normaliseDegrees(g.azi1);
    FFinalBearing = normaliseDegrees(g.azi2);
}

double roundCoord(double value)
{
    if (!std::isfinite(value))
        return value;
    const double m = std::fabs(value);
    int intDigits = 0;
    if (m >= 1)
        intDigits = int(std::floor(std::log10(m))) + 1;
    char buf[64];
    if (intDigits > 5) {
        std::snprintf(buf, sizeof buf, "%.4e", value);
    } else {
        const int decimals = std::min(3, 5 - intDigits);
        std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
    }
    double r = std::strtod(buf, nullptr);
    // A small negative value such as -0.0004 prints as "-0.000" and reads back as -0.0; assigning
    // 0 makes it positive zero.
    if (r == 0)
        r = 0; // no negative zero
    return r;
}

QString formatCoordFixed3(double value)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.3f", roundCoord(value));
    return QString::fromLatin1(buf);
}

QString formatCoordShort(double value)
{
    return formatGeneral(roundCoord(value));
}

QString kilometresText(double metres)
{
    // A distance that is no number, or beyond any on the globe (positions off the globe
    // read from hand-edited settings), is the non-convergent case.
    if (!std::isfinite(metres) || std::fabs(metres) >= 9.0e21)
        return QStringLiteral("0 Km");
    // 1500 m gives 1.5 km and is shown as "2 Km"; 2500 m gives 2.5 km and is also shown as "2 Km".
    return QString::number(roundHalfEven(metres / 1000.0)) + QStringLiteral(" Km");
}

std::optional<QString> distanciakm(QStringView locator, QStringView latitud, QStringView longitud)
{
    const std::optional<double> la = toReal(latitud);
    const std::optional<double> lo = toReal(longitud);
    if (!la || !lo)
        return std::nullopt;
    // A bad coordinate text gives nullopt, but a bad locator gives the text "--", so callers can
    // tell the two apart.
    const std::optional<LatLong> p = maidenhead_to_latlong(locator);
    if (!p)
        return QStringLiteral("--");
    // The locator's point is rounded first, so the distance is measured from the coordinates that
    // formatCoordFixed3 would show.
    const double d = distVincenty(roundCoord(p->lat), roundCoord(p->lon), *la, *lo);
    return kilometresText(d);
}

} // namespace zvk
