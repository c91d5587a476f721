#pragma once
// Geographic arithmetic: Maidenhead locators, distances and bearings on the WGS-84
// ellipsoid.
//
// Positions are degrees, latitude positive north, longitude positive east.
//
// Locators: 4 or 6 characters, field letters A..R (longitude 20 degrees, latitude
// 10 degrees), square digits 0..9 (2 degrees, 1 degree), sub-square letters a..x (5', 2.5'),
// letters in either case. A 6-character locator names the centre of its sub-square; a
// 4-character locator names the centre of its south-west sub-square "aa" (the square's
// south-west corner plus 1/48 degree of latitude and 1/24 degree of longitude). Any other
// text names no position.
//
// Distances: Vincenty's inverse formula. Where its iteration does not converge (nearly
// antipodal points) the geodesic is solved with GeographicLib instead, so every pair of
// points has its true distance and bearings.
#include <QString>
#include <QStringView>
#include <optional>

namespace zvk {

struct LatLong
{
    double lat = 0;
    double lon = 0;
};

// Locator to position; nullopt for a text that is not a 4- or 6-character locator.
std::optional<LatLong> maidenhead_to_latlong(QStringView mh);

// True for a position on the globe: finite, latitude within -90..90, longitude within
// -180..180.
bool onEarth(double lat, double lon);

// Position to a 6-character locator (field letters in capitals, sub-square letters in
// lower case), by the same range rule maidenhead_to_latlong reads: latitude 90 and
// longitude 180 fall in the last field, square and sub-square ("RR99xx" for the north
// pole at 180 degrees). A position that is not on the globe gives the empty text.
QString latlong_to_maidenhead(double lat, double lon);

// Vincenty's inverse formula on WGS-84 in double precision: the distance in metres from
// point 1 to point 2; `azim` (when given) receives the initial bearing at point 1 in
// radians, -pi..pi. Coinciding points give 0 and 0. A position that is not finite, or a
// pair without any geodesic (a latitude beyond the pole), gives 0 and 0.
double distVincenty(double lat1, double lon1, double lat2, double lon2, double *azim = nullptr);

// An ellipsoid: semi-major axis a and semi-minor axis b in metres, flattening f.
struct Ellipsoid
{
    double a;
    double b;
    double f;
    // a = 6378137, b = 6356752.3142, f = 1/298.257223563.
    static Ellipsoid wgs84();
};

struct VincentyResult
{
    double metres = 0;
    double azimuth1 = 0; // initial bearing at point 1, radians, -pi..pi
    double azimuth2 = 0; // forward bearing at point 2, radians, -pi..pi
};

// Vincenty's inverse formula on any ellipsoid (iteration to 1e-12, at most 100 rounds).
// nullopt when it does not converge (nearly antipodal points). Coinciding points give
// all zeros.
std::optional<VincentyResult> vincentyInverse(const Ellipsoid &e, double lat1, double lon1,
                                              double lat2, double lon2);

struct TLaLoDegPoint
{
    long double Latitude = 0;
    long double Longitude = 0;
};

// The inverse formula in extended precision, keeping its intermediate terms. Create,
// call Calculate once, read Distance (metres), InitialBearing and FinalBearing (degrees,
// 0 up to but not including 360).
//
// Point 1 carries offsets of 1e-15 in the sine and cosine of its reduced latitude, so two
// identical points give a distance below a micrometre and bearings of 180 (or 0 above
// about 45.1 degrees of latitude) rather than a division by zero.
class TBearing
{
public:
    void Calculate(const TLaLoDegPoint &p1, const TLaLoDegPoint &p2);

    long double Distance() const { return FDistance; }
    long double InitialBearing() const { return FInitialBearing; }
    long double FinalBearing() const { return FFinalBearing; }
    int iterations() const { return Iter; }
    // True when the last Calculate had to solve the geodesic with GeographicLib.
    bool usedFallback() const { return m_fallback; }

private:
    long double FDistance = 0, FInitialBearing = 0, FFinalBearing = 0;
    long double Lat1 = 0, Lat2 = 0, dLon = 0, Beta1 = 0, Beta2 = 0, Lambda = 0,
                CosSqrAlpha = 0, Lambda0 = 0, SinSigma = 0, Cos2Sigmam = 0,
                CosSqr2Sigmam = 0, CosSigma = 0, Sigma = 0, SinBeta1 = 0, SinBeta2 = 0,
                CosBeta1 = 0, CosBeta2 = 0, CosLambda0 = 0, SinLambda0 = 0, SinAlpha = 0,
                SinLambda = 0, CosLambda = 0, uSqr = 0, dSigma = 0, A1 = 0, B1 = 0, C1 = 0;
    int Iter = 0;
    bool m_fallback = false;
};

// A coordinate rounded to 5 significant digits and at most 3 decimals, written with
// exactly 3 decimals ("43.021", "-5.958", "-122.460").
QString formatCoordFixed3(double value);
// The same rounding, trailing zeros dropped ("43.021", "41.438", "2.208", "0").
QString formatCoordShort(double value);
// The value of that rounding.
double roundCoord(double value);

// Distance from a locator to a position given as decimal texts ('.' separator), as whole
// kilometres (halves to even) followed by " Km". The locator's point is first rounded as
// formatCoordFixed3 does. A locator that names no position, or a position off the globe,
// gives "--". nullopt when
// `latitud` or `longitud` is not a number.
std::optional<QString> distanciakm(QStringView locator, QStringView latitud,
                                   QStringView longitud);

// Whole kilometres text of a distance in metres: "0 Km", "2 Km" (halves to even); a
// distance that is not finite is the non-convergent case, "0 Km".
QString kilometresText(double metres);

} // namespace zvk
