// Locators, Vincenty distances and bearings, checked against Vincenty's own published
// lines and against GeographicLib as the outside oracle.
#include "core/geodesy.h"
#include "platform/numbers.h"

#include <GeographicLib/Geodesic.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <array>
#include <limits>
#include <optional>

using namespace zvk;

namespace {

// The sign applies to the sum, since a minus on d alone would not carry to m and s; dms(33, 26, 0,
// true) is -(33 + 26/60) = -33.4333.
double dms(int d, int m, double s, bool negative = false)
{
    const double v = d + m / 60.0 + s / 3600.0;
    return negative ? -v : v;
}

// kRad turns degrees into radians; kArcsec is one arcsecond in radians, the unit of the azimuth
// tolerances.
constexpr double kRad = M_PI / 180.0;
constexpr double kArcsec = kRad / 3600.0;

// Brings an angle difference into [-π, π] by whole turns, so azimuths of 359.9° and -0.1° compare
// as equal.
double wrapRad(double x)
{
    while (x > M_PI)
        x -= 2 * M_PI;
    while (x < -M_PI)
        x += 2 * M_PI;
    return x;
}

} // namespace

// --- Locators -------------------------------------------------------------------

TEST(Locator, ConvertsToTheSubSquareCentre)
{
    // Worked case IN73: latitude -90 + 13·10 (N) + 3 + 1/48 = 43.0208333, longitude -180 + 8·20
    // (I) + 7·2 + 1/24 = -5.9583333.
    struct Case { const char *loc; double lat; double lon; };
    const Case cases[] = {
        {"IN73", 43.0208333, -5.9583333},   // 4 characters: the "aa" sub-square's centre
        {"IN73aa", 43.0208333, -5.9583333},
        {"in73AA", 43.0208333, -5.9583333}, // letter case does not matter
        {"JN11ck", 41.4375, 2.2083333},
        {"AA00aa", -89.9791667, -179.9583333},
        {"RR99xx", 89.9791667, 179.9583333},
    };
    for (const Case &c : cases) {
        const auto p = maidenhead_to_latlong(QString::fromLatin1(c.loc));
        ASSERT_TRUE(p) << c.loc;
        EXPECT_NEAR(p->lat, c.lat, 1e-7) << c.loc;
        EXPECT_NEAR(p->lon, c.lon, 1e-7) << c.loc;
    }
}

// Embedded and trailing spaces are refused rather than trimmed, and "IN73ya" and "IN73ay" show the
// sub-square letters stop at x.
TEST(Locator, TextThatIsNoLocatorGivesNoPosition)
{
    // Wrong length, letters out of A..R / a..x, non-digits: no position, never (0, 0)
    // or a point somewhere else.
    for (const char *bad : {"", "I", "IN", "IN7", "IN73a", "IN73aaa", "SN73", "IZ73", "INA3",
                            "IN7X", "IN73ya", "IN73ay", "IN73a1", "1N73", "IN 73", "IN73  "})
        EXPECT_FALSE(maidenhead_to_latlong(QString::fromLatin1(bad))) << '"' << bad << '"';
}

TEST(Locator, PositionToLocatorRoundTrips)
{
    // The locator comes back with upper-case field letters and lower-case sub-square letters.
    EXPECT_EQ(latlong_to_maidenhead(43.0208333, -5.9583333), "IN73aa");
    EXPECT_EQ(latlong_to_maidenhead(41.4375, 2.2083333), "JN11ck");
    EXPECT_EQ(latlong_to_maidenhead(-34.9, 138.6), "PF95hc");
    // Every sub-square centre converts back to its own locator.
    std::mt19937 rng(7);
    // The ranges give A..R, 0..9 and a..x, so every generated text is a valid locator; the fixed
    // seed makes the 2000 cases the same on each run.
    std::uniform_int_distribution<int> field(0, 17), digit(0, 9), sub(0, 23);
    for (int i = 0; i < 2000; ++i) {
        QString loc;
        loc += QChar(char16_t(u'A' + field(rng)));
        loc += QChar(char16_t(u'A' + field(rng)));
        loc += QChar(char16_t(u'0' + digit(rng)));
        loc += QChar(char16_t(u'0' + digit(rng)));
        loc += QChar(char16_t(u'a' + sub(rng)));
        loc += QChar(char16_t(u'a' + sub(rng)));
        const auto p = maidenhead_to_latlong(loc);
        ASSERT_TRUE(p);
        // Centres lie inside their sub-square, away from the boundaries where rounding could tip a
        // point into a neighbour.
        EXPECT_EQ(latlong_to_maidenhead(p->lat, p->lon), loc);
    }
}

// Both directions follow one range rule: every position of the globe, its edges included,
// gives a locator that reads back to a position nearby; anything else gives none.
TEST(Locator, EdgesOfTheMapFollowOneRangeRule)
{
    struct Case
    {
        double lat, lon;
        const char *locator;
    };
    // Edges fall into the first or last square rather than a nineteenth field, so (90, 180) gives
    // RR99xx; a step beyond the range, NaN or infinity gives an empty text.
    const Case cases[] = {
        {90, 180, "RR99xx"},   {-90, -180, "AA00aa"}, {90, -180, "AR09ax"},
        {-90, 180, "RA90xa"},  {0, 180, "RJ90xa"},    {89.99, 179.99, "RR99xx"},
        {90.0001, 0, ""},      {-90.5, 0, ""},        {0, 180.0001, ""},
        {0, -181, ""},         {std::nan(""), 0, ""}, {0, INFINITY, ""},
    };
    for (const Case &c : cases) {
        const QString loc = latlong_to_maidenhead(c.lat, c.lon);
        EXPECT_EQ(loc, QString::fromLatin1(c.locator)) << c.lat << ", " << c.lon;
        if (loc.isEmpty())
            continue;
        const auto back = maidenhead_to_latlong(loc);
        ASSERT_TRUE(back) << loc.toStdString();
        // The tolerances are one sub-square's height and width, 1/24° of latitude and 1/12° of
        // longitude, the furthest an edge point can lie from its centre.
        EXPECT_NEAR(back->lat, c.lat, 1.0 / 24) << loc.toStdString();
        EXPECT_NEAR(back->lon, c.lon, 1.0 / 12) << loc.toStdString();
    }
}

// --- Vincenty's inverse formula -------------------------------------------------

// The test lines of Vincenty's 1975 paper, each on its own ellipsoid.
TEST(Vincenty, ReproducesThePublishedTestLines)
{
    const double bessel_a = 6377397.155, bessel_f = 1 / 299.1528128;
    const double intl_a = 6378388.0, intl_f = 1 / 297.0;
    struct Line {
        const char *name; double a, f;
        double lat1, lat2, L, s, alpha1, alpha2;
        // Default tolerance for both azimuths, in arcseconds; line d widens it.
        double azTol = 1e-4; // arcseconds
    };
    const Line lines[] = {
        {"a", bessel_a, bessel_f, dms(55, 45, 0), dms(33, 26, 0, true), dms(108, 13, 0),
         14110526.170, dms(96, 36, 8.79960), dms(137, 52, 22.01454)},
        {"b", intl_a, intl_f, dms(37, 19, 54.95367), dms(26, 7, 42.83946), dms(41, 28, 35.50729),
         4085966.703, dms(95, 27, 59.63089), dms(118, 5, 58.96161)},
        {"c", intl_a, intl_f, dms(35, 16, 11.24862), dms(67, 22, 14.77638), dms(137, 47, 28.31435),
         8084823.839, dms(15, 44, 23.74850), dms(144, 55, 39.92147)},
        {"d", intl_a, intl_f, dms(1, 0, 0), dms(0, 59, 53.83076, true), dms(179, 17, 48.02997),
         19960000.000, dms(89, 0, 0), dms(91, 0, 6.11733),
         2e-3}, // nearly antipodal: the 1e-12 stop leaves a thousandth of a second
        {"e", intl_a, intl_f, dms(1, 0, 0), dms(1, 1, 15.18952), dms(179, 46, 17.84244),
         19780006.558, dms(4, 59, 59.99995), dms(174, 59, 59.88481)},
    };
    for (const Line &l : lines) {
        // b is derived as a(1 - f); each line starts at longitude 0, so L serves as the second
        // point's longitude.
        const Ellipsoid e{l.a, l.a * (1 - l.f), l.f};
        const auto r = vincentyInverse(e, l.lat1, 0, l.lat2, l.L);
        ASSERT_TRUE(r) << "line " << l.name;
        EXPECT_NEAR(r->metres, l.s, 1e-3) << "line " << l.name;
        EXPECT_NEAR(r->azimuth1, l.alpha1 * kRad, l.azTol * kArcsec) << "line " << l.name;
        EXPECT_NEAR(r->azimuth2, l.alpha2 * kRad, l.azTol * kArcsec) << "line " << l.name;
    }
}

// Seeded random pairs on WGS-84: Vincenty agrees with GeographicLib to 1 mm wherever it
// converges, and distVincenty gives GeographicLib's line wherever it does not.
TEST(Vincenty, AgreesWithGeographicLibOnRandomPairs)
{
    const GeographicLib::Geodesic &oracle = GeographicLib::Geodesic::WGS84();
    std::mt19937_64 rng(20261212);
    std::uniform_real_distribution<double> lat(-90, 90), lon(-180, 180);
    int converged = 0;
    for (int i = 0; i < 20000; ++i) {
        const double la1 = lat(rng), lo1 = lon(rng), la2 = lat(rng), lo2 = lon(rng);
        double s12 = 0, azi1 = 0, azi2 = 0;
        oracle.Inverse(la1, lo1, la2, lo2, s12, azi1, azi2);
        const auto v = vincentyInverse(Ellipsoid::wgs84(), la1, lo1, la2, lo2);
        // Where vincentyInverse gives no value, only distVincenty is compared with the oracle
        // below, and it must still match it to a millimetre.
        if (v) {
            ++converged;
            ASSERT_NEAR(v->metres, s12, 1e-3) << la1 << ' ' << lo1 << ' ' << la2 << ' ' << lo2;
            // The oracle's azimuths are degrees and vincentyInverse's radians; wrapping removes
            // whole turns, so 350° and -10° agree.
            ASSERT_NEAR(wrapRad(v->azimuth1 - azi1 * kRad), 0, 1e-8);
            ASSERT_NEAR(wrapRad(v->azimuth2 - azi2 * kRad), 0, 1e-8);
        }
        double az = 0;
        ASSERT_NEAR(distVincenty(la1, lo1, la2, lo2, &az), s12, 1e-3);
        ASSERT_NEAR(wrapRad(az - azi1 * kRad), 0, 1e-8);
    }
    // At least 19,901 of the 20,000 pairs must converge.
    EXPECT_GT(converged, 19900);
}

TEST(Vincenty, NearlyAntipodalPointsGetTheTrueGeodesic)
{
    // Vincenty's iteration fails here; the distance must not come out as 0.
    const double la1 = 0, lo1 = 0, la2 = 0.5, lo2 = 179.7;
    // The end point, 0.5° N and 179.7° E from a start on the equator at longitude 0, lies close to
    // the antipode (0, 180).
    ASSERT_FALSE(vincentyInverse(Ellipsoid::wgs84(), la1, lo1, la2, lo2));
    double s12 = 0, azi1 = 0, azi2 = 0;
    GeographicLib::Geodesic::WGS84().Inverse(la1, lo1, la2, lo2, s12, azi1, azi2);
    double az = 0;
    EXPECT_NEAR(distVincenty(la1, lo1, la2, lo2, &az), s12, 1e-6);
    EXPECT_NEAR(az, azi1 * kRad, 1e-12);
    EXPECT_GT(s12, 19.9e6);

    // TBearing reports the same case through usedFallback; its bearings are degrees in [0, 360),
    // so 360 is added to the oracle's negative azimuths before comparing.
    TBearing b;
    b.Calculate({la1, lo1}, {la2, lo2});
    EXPECT_TRUE(b.usedFallback());
    EXPECT_NEAR(double(b.Distance()), s12, 1e-6);
    EXPECT_NEAR(double(b.InitialBearing()), azi1 < 0 ? azi1 + 360 : azi1, 1e-9);
    EXPECT_NEAR(double(b.FinalBearing()), azi2 < 0 ? azi2 + 360 : azi2, 1e-9);
}

TEST(Vincenty, CoincidingPointsGiveZero)
{
    double az = 1;
    // az arrives as 1 and must be set to 0; a NaN latitude also gives distance 0.
    EXPECT_EQ(distVincenty(43.021, -5.958, 43.021, -5.958, &az), 0);
    EXPECT_EQ(az, 0);
    EXPECT_EQ(distVincenty(std::nan(""), 0, 1, 1, &az), 0);
}

// Points off the globe (a latitude beyond the pole) may have no geodesic at all: where the
// iteration fails the result is the non-convergent case, never a value made of NaN.
TEST(Vincenty, PointsWithoutAGeodesicGiveTheNonConvergentCase)
{
    double az = 1;
    // Latitude 180 lies beyond the pole: distance 0 and azimuth 0, the non-convergent values.
    EXPECT_EQ(distVincenty(0, 0, 180, 180, &az), 0);
    EXPECT_EQ(az, 0);
    const std::array<std::array<double, 4>, 4> pairs = {
        {{0, 0, 180, 180}, {180, 180, 0, 0}, {95, 10, -95, 190}, {0, 0, 1e300, 0}}};
    for (const auto &p : pairs) {
        EXPECT_TRUE(std::isfinite(distVincenty(p[0], p[1], p[2], p[3], &az))) << p[0] << ' ' << p[2];
        EXPECT_TRUE(std::isfinite(az)) << p[0] << ' ' << p[2];
        TBearing b;
        b.Calculate({p[0], p[1]}, {p[2], p[3]});
        EXPECT_TRUE(std::isfinite(double(b.Distance()))) << p[2];
        EXPECT_TRUE(std::isfinite(double(b.InitialBearing()))) << p[2];
        EXPECT_TRUE(std::isfinite(double(b.FinalBearing()))) << p[2];
    }
}

// --- Extended-precision bearings ---------------------------------------------------

TEST(Bearing, QuarterOfTheEquator)
{
    TBearing b;
    b.Calculate({0, 0}, {0, 90});
    // A quarter of WGS-84's equator: 2π · 6378137 / 4 = 10018754.17 m, heading due east at both
    // ends.
    EXPECT_NEAR(double(b.Distance()), 10018754.17, 0.01);
    EXPECT_NEAR(double(b.InitialBearing()), 90, 1e-9);
    EXPECT_NEAR(double(b.FinalBearing()), 90, 1e-9);
    EXPECT_FALSE(b.usedFallback());
}

TEST(Bearing, IdenticalPointsRaiseNoFault)
{
    struct Case { double lat; double bearing; };
    // The test pins the bearing given for a zero-length line at each latitude: 180 at 40° and
    // -30°, 0 at 50°.
    for (const Case c : {Case{40, 180}, Case{-30, 180}, Case{50, 0}}) {
        TBearing b;
        b.Calculate({c.lat, 10}, {c.lat, 10});
        EXPECT_LT(double(b.Distance()), 1e-6) << c.lat;
        EXPECT_NEAR(double(b.InitialBearing()), c.bearing, 1e-6) << c.lat;
        EXPECT_NEAR(double(b.FinalBearing()), c.bearing, 1e-6) << c.lat;
    }
}

TEST(Bearing, AgreesWithGeographicLib)
{
    const GeographicLib::Geodesic &oracle = GeographicLib::Geodesic::WGS84();
    std::mt19937_64 rng(1975);
    // Latitudes stop at ±89; the initial bearing must lie in [0, 360).
    std::uniform_real_distribution<double> lat(-89, 89), lon(-180, 180);
    for (int i = 0; i < 2000; ++i) {
        const double la1 = lat(rng), lo1 = lon(rng), la2 = lat(rng), lo2 = lon(rng);
        double s12 = 0, azi1 = 0, azi2 = 0;
        oracle.Inverse(la1, lo1, la2, lo2, s12, azi1, azi2);
        TBearing b;
        b.Calculate({la1, lo1}, {la2, lo2});
        ASSERT_NEAR(double(b.Distance()), s12, 1e-3);
        const double ib = double(b.InitialBearing()), fb = double(b.FinalBearing());
        ASSERT_GE(ib, 0);
        ASSERT_LT(ib, 360);
        // The degree difference is turned into radians before wrapping, so the oracle's -10
        // matches 350.
        ASSERT_NEAR(wrapRad((ib - azi1) * kRad), 0, 1e-7);
        ASSERT_NEAR(wrapRad((fb - azi2) * kRad), 0, 1e-7);
    }
}

// --- Distance texts ------------------------------------------------------------

TEST(DistanceText, RoundsCoordinatesAndKilometres)
{
    EXPECT_EQ(formatCoordFixed3(43.0208333), "43.021");
    EXPECT_EQ(formatCoordFixed3(-5.9583333), "-5.958");
    // formatCoordFixed3 keeps three decimals and writes -0.0001 as "0.000" without a minus;
    // formatCoordShort drops trailing zeros, giving "-122.46".
    EXPECT_EQ(formatCoordFixed3(-122.4583333), "-122.460");
    EXPECT_EQ(formatCoordFixed3(0), "0.000");
    EXPECT_EQ(formatCoordFixed3(-0.0001), "0.000");
    EXPECT_EQ(formatCoordShort(43.0208333), "43.021");
    EXPECT_EQ(formatCoordShort(2.0416667), "2.042");
    EXPECT_EQ(formatCoordShort(-122.4583333), "-122.46");

    // Metres are turned into kilometres before rounding: 2500 is 2.5 km, giving 2, and 1234567.8
    // is 1234.5678 km, giving 1235.
    EXPECT_EQ(kilometresText(2500), "2 Km"); // halves to the even neighbour
    EXPECT_EQ(kilometresText(3500), "4 Km");
    EXPECT_EQ(kilometresText(0), "0 Km");
    EXPECT_EQ(kilometresText(1234567.8), "1235 Km");
    for (const double bad : {std::nan(""), double(INFINITY), -double(INFINITY)})
        EXPECT_EQ(kilometresText(bad), "0 Km") << bad;
}

TEST(Rounding, HalfToEvenWithoutConvertingWhatHasNoWholeNumber)
{
    struct Case
    {
        double in;
        qint64 out;
    };
    // -9223372036854775808.0 is exactly -2^63, the type's minimum; 9223372036854775808.0 is 2^63,
    // one past the maximum, so it saturates.
    constexpr qint64 kMin = std::numeric_limits<qint64>::min(), kMax = std::numeric_limits<qint64>::max();
    const Case cases[] = {
        {2.5, 2},
        {3.5, 4},
        {-2.5, -2},
        {-9223372036854775808.0, kMin},
        {9223372036854775808.0, kMax}, // beyond the range: its end
        {-1e19, kMin},
        {std::nan(""), 0},             // no number: the non-convergent case
        {INFINITY, 0},
        {-INFINITY, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(roundHalfEven(c.in), c.out) << c.in;
}

TEST(DistanceText, FromLocatorToPosition)
{
    // An empty optional means the position text is not a number; "--" means the locator gives no
    // position.
    struct Case { const char *loc, *lat, *lon; std::optional<QString> expected; };
    const Case cases[] = {
        {"IN73", "43.021", "-5.958", QStringLiteral("0 Km")}, // rounded centre == position
        {"IN73aa", "43.021", "-5.958", QStringLiteral("0 Km")},
        {"JN11ck", "43.021", "-5.958", QStringLiteral("696 Km")},
        {"IN7", "43.021", "-5.958", QStringLiteral("--")}, // no position, not (0, 0)
        {"ZZ99", "43.021", "-5.958", QStringLiteral("--")},
        {"IN73", "abc", "-5.958", std::nullopt},           // position not a number
        {"IN73", "43.021", "", std::nullopt},
        {"RJ90xa", "180", "0.01", QStringLiteral("0 Km")},    // off the globe: no geodesic
    };
    for (const Case &c : cases) {
        const auto got = distanciakm(QString::fromLatin1(c.loc), QString::fromLatin1(c.lat),
                                     QString::fromLatin1(c.lon));
        EXPECT_EQ(got, c.expected) << c.loc << ' ' << c.lat << ' ' << c.lon;
    }
    // Nearly antipodal: the true distance, never "0 Km".
    EXPECT_EQ(distanciakm(u"JJ00aa", u"0.5", u"179.7"), QStringLiteral("19941 Km"));
}
