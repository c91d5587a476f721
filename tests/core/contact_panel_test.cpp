// What the contact panel shows for a typed call.
#include "core/contact_panel.h"

#include "core/geodesy.h"

#include <GeographicLib/Geodesic.hpp>
#include <gtest/gtest.h>

#include <cmath>

using namespace zvk;

namespace {

const QString kDeg = QString(QChar(0x00BA));

struct PanelFixture : ::testing::Test
{
    ReferenceTables tables;
    ContactPanelInputs in;
    ContactPanelTexts panel;

    void SetUp() override
    {
        tables.setPrefixLines({QStringLiteral("Spain:14:37:EU:40.37:4.88:-1.0:EA:EA;"),
                               QStringLiteral("Japan:25:45:AS:36.40:-138.38:-9.0:JA:JA;")});
        tables.setDivisionLines({QStringLiteral("30,Spain,EU,IN80dk"),
                                 QStringLiteral("99,Atlantis,AF,")});
        in.banda = QStringLiteral("20M");
        in.configLatitud = QStringLiteral("43.021");
        in.configLongitud = QStringLiteral("-5.958");
        in.stationLocator = QStringLiteral("IN73aa");
        in.stationLatitud = QStringLiteral("43.021");
        in.stationLongitud = QStringLiteral("-5.958");
        in.utcNow = QDateTime::fromString(QStringLiteral("2026-03-01T23:30:00Z"), Qt::ISODate);
    }

    // Bearings and kilometres the oracle gives from the own position to a locator.
    static void expected(const QString &loc, QString &ib, QString &fb, QString &km)
    {
        const auto p = maidenhead_to_latlong(loc);
        const double la = roundCoord(p->lat), lo = roundCoord(p->lon);
        double s12 = 0, a1 = 0, a2 = 0;
        GeographicLib::Geodesic::WGS84().Inverse(43.021, -5.958, la, lo, s12, a1, a2);
        ib = QString::number(std::lround(a1 < 0 ? a1 + 360 : a1)) + kDeg;
        fb = QString::number(std::lround(a2 < 0 ? a2 + 360 : a2)) + kDeg;
        km = QString::number(std::lround(s12 / 1000)) + QStringLiteral(" Km");
    }
};

} // namespace

TEST_F(PanelFixture, TypedCallFillsThePanel)
{
    in.indi = QStringLiteral("JA1XYZ");
    damedatos(tables, in, panel);
    EXPECT_EQ(panel.prefix, "JA");
    EXPECT_EQ(panel.entityName, "Japan");
    EXPECT_EQ(panel.ituZone, "45");
    EXPECT_EQ(panel.cqZone, "25");
    EXPECT_EQ(panel.continent, "AS");
    EXPECT_EQ(panel.dxcc, "JA");
    EXPECT_EQ(panel.locator, latlong_to_maidenhead(36.40, 138.38));
    EXPECT_EQ(panel.localTime, "08:30"); // 23:30 UTC + 9 h
    QString ib, fb, km;
    expected(panel.locator, ib, fb, km);
    EXPECT_EQ(panel.initialBearing, ib);
    EXPECT_EQ(panel.finalBearing, fb);
    EXPECT_EQ(panel.distance, km);
    const qint64 mean2 = ib.chopped(1).toLongLong() + fb.chopped(1).toLongLong();
    EXPECT_EQ(panel.meanBearing, (mean2 % 2 ? QString::number(mean2 / 2) + QStringLiteral(".5")
                                         : QString::number(mean2 / 2)) + kDeg);
}

TEST_F(PanelFixture, ContactsOwnLocatorIsShownAndMeasured)
{
    // A contact with a locator of its own shows it, and the bearings and distance go to
    // it, also for a CB division that has no locator of its own; whatever the panel
    // showed before (another station's locator) is replaced.
    struct Case
    {
        const char *band, *call, *name;
    };
    for (const Case c : {Case{"20M", "EA4ABC", "Spain"}, Case{"11M", "99AT1", "Atlantis"}}) {
        ContactPanelTexts p;
        p.locator = QStringLiteral("PM95");
        in.banda = QString::fromLatin1(c.band);
        in.indi = QString::fromLatin1(c.call);
        in.rowLocator = QStringLiteral("JN11ck");
        damedatos(tables, in, p);
        EXPECT_EQ(p.entityName, QString::fromLatin1(c.name)) << c.call;
        EXPECT_EQ(p.locator, "JN11ck") << c.call;
        QString ib, fb, km;
        expected(QStringLiteral("JN11ck"), ib, fb, km);
        EXPECT_EQ(p.distance, "696 Km") << c.call;
        EXPECT_EQ(p.initialBearing, ib) << c.call;
        EXPECT_EQ(p.finalBearing, fb) << c.call;
    }
}

// One contact without a locator, then one with a locator: the panel's locator, bearings
// and distance are all of the second station, never the first's locator and bearings
// beside the second's distance.
TEST_F(PanelFixture, LocatorBearingsAndDistanceAreOfOneStation)
{
    in.indi = QStringLiteral("JA1XYZ");
    damedatos(tables, in, panel);
    const QString japan = panel.locator;
    ASSERT_EQ(japan, latlong_to_maidenhead(36.40, 138.38));

    in.indi = QStringLiteral("EA4ABC");
    in.rowLocator = QStringLiteral("IN80dk");
    damedatos(tables, in, panel);
    QString ib, fb, km;
    expected(QStringLiteral("IN80dk"), ib, fb, km);
    EXPECT_EQ(panel.locator, "IN80dk");
    EXPECT_EQ(panel.initialBearing, ib);
    EXPECT_EQ(panel.finalBearing, fb);
    EXPECT_EQ(panel.distance, km);

    // And back to a station without a locator of its own: its entity's.
    in.indi = QStringLiteral("JA1XYZ");
    in.rowLocator.clear();
    damedatos(tables, in, panel);
    expected(japan, ib, fb, km);
    EXPECT_EQ(panel.locator, japan);
    EXPECT_EQ(panel.initialBearing, ib);
    EXPECT_EQ(panel.distance, km);
}

TEST_F(PanelFixture, OwnLocatorOnTheRowShowsNoBearings)
{
    in.indi = QStringLiteral("EA4ABC");
    in.rowLocator = QStringLiteral("IN73aa");
    panel.locator = QStringLiteral("IN73aa");
    damedatos(tables, in, panel);
    EXPECT_EQ(panel.initialBearing, "--");
    EXPECT_EQ(panel.finalBearing, "--");
    EXPECT_EQ(panel.meanBearing, "--");
    EXPECT_EQ(panel.distance, "0 Km");
}

TEST_F(PanelFixture, PositionsOffTheGlobeShowTheNonConvergentCase)
{
    // A latitude of 180 in hand-edited settings: the geodesic to a point of the equator on
    // the other side is no number; it shows as a geodesic that did not converge, never as
    // a number made from NaN.
    in.indi = QStringLiteral("JA1XYZ");
    in.rowLocator = QStringLiteral("RJ90xa");
    panel.locator = QStringLiteral("RJ90xa");
    in.configLatitud = QStringLiteral("180");
    in.configLongitud = QStringLiteral("0.01");
    in.stationLatitud = QStringLiteral("180");
    in.stationLongitud = QStringLiteral("0.01");
    damedatos(tables, in, panel);
    EXPECT_EQ(panel.initialBearing, QString::fromUtf8("0º"));
    EXPECT_EQ(panel.finalBearing, QString::fromUtf8("0º"));
    EXPECT_EQ(panel.meanBearing, QString::fromUtf8("0º"));
    EXPECT_EQ(panel.distance, "0 Km");
}

TEST_F(PanelFixture, UnknownCallKeepsLocatorBearingsAndDistanceTogether)
{
    in.indi = QStringLiteral("JA1");
    damedatos(tables, in, panel);
    const ContactPanelTexts before = panel;
    in.indi = QStringLiteral("Q");
    damedatos(tables, in, panel);
    EXPECT_EQ(panel.prefix, "");
    EXPECT_EQ(panel.entityName, "");
    EXPECT_EQ(panel.locator, before.locator);
    EXPECT_EQ(panel.distance, before.distance);
    EXPECT_EQ(panel.initialBearing, before.initialBearing);
    EXPECT_EQ(panel.localTime, before.localTime);
}

TEST_F(PanelFixture, LocatorWithoutPositionShowsDashes)
{
    // A row locator that is no locator: no bearings, no distance, not a point at (0, 0).
    in.indi = QStringLiteral("EA4ABC");
    in.rowLocator = QStringLiteral("IN7Z");
    panel.locator = QStringLiteral("IN7Z");
    damedatos(tables, in, panel);
    EXPECT_EQ(panel.initialBearing, "--");
    EXPECT_EQ(panel.distance, "--");

    // A CB division without a locator.
    ContactPanelTexts p2;
    in.rowLocator.clear();
    in.banda = QStringLiteral("11M");
    in.indi = QStringLiteral("99AT1");
    damedatos(tables, in, p2);
    EXPECT_EQ(p2.prefix, "99");
    EXPECT_EQ(p2.entityName, "Atlantis");
    EXPECT_EQ(p2.ituZone, "N/A");
    EXPECT_EQ(p2.locator, "");
    EXPECT_EQ(p2.distance, "--");
    EXPECT_EQ(p2.initialBearing, "--");
    EXPECT_EQ(p2.localTime, "--"); // no offset: the local time stays as it was
}

TEST_F(PanelFixture, CbDivisionIsMeasuredFromItsLocator)
{
    in.banda = QStringLiteral("11M");
    in.indi = QStringLiteral("30AT100");
    damedatos(tables, in, panel);
    EXPECT_EQ(panel.prefix, "30");
    EXPECT_EQ(panel.entityName, "Spain");
    EXPECT_EQ(panel.cqZone, "14");
    EXPECT_EQ(panel.locator, "IN80dk");
    EXPECT_EQ(panel.localTime, "00:30");
    QString ib, fb, km;
    expected(QStringLiteral("IN80dk"), ib, fb, km);
    EXPECT_EQ(panel.distance, km);
    EXPECT_EQ(panel.initialBearing, ib);
}

TEST_F(PanelFixture, StationPositionThatIsNoNumberShowsNoDistance)
{
    // A distance kept from an earlier station would stand beside this one's locator.
    in.indi = QStringLiteral("JA1XYZ");
    in.stationLatitud = QStringLiteral("abc");
    panel.distance = QStringLiteral("123 Km");
    damedatos(tables, in, panel);
    EXPECT_EQ(panel.distance, "--");
    EXPECT_NE(panel.initialBearing, "--");
}

TEST(OwnPosition, FromTheSettings)
{
    struct Case { const char *lat, *lon; double la, lo; };
    for (const Case c : {Case{"41.5", "2.25", 41.5, 2.25}, Case{"41.5", "", 0, 0},
                         Case{"", "", 0, 0}, Case{"x", "2", 43.021, -5.958}}) {
        const LatLong p = ownPositionFromSettings(QString::fromLatin1(c.lat), QString::fromLatin1(c.lon));
        EXPECT_EQ(p.lat, c.la) << c.lat << ',' << c.lon;
        EXPECT_EQ(p.lon, c.lo) << c.lat << ',' << c.lon;
    }
}

// A position off the globe (a hand-edited setting, a damaged table row) has no geodesic:
// the panel shows the non-convergent case, never a NaN or a wrapped integer.
TEST_F(PanelFixture, PositionsOffTheGlobeShowNoGarbage)
{
    struct Case
    {
        const char *ownLat, *ownLon, *stationLat, *stationLon;
    };
    const Case cases[] = {
        {"180", "180", "43.021", "-5.958"},
        {"43.021", "-5.958", "180", "180"},
        {"1e300", "0", "-1e300", "0"},
    };
    for (const Case &c : cases) {
        in.indi = QStringLiteral("JA1XYZ");
        in.configLatitud = QString::fromLatin1(c.ownLat);
        in.configLongitud = QString::fromLatin1(c.ownLon);
        in.stationLatitud = QString::fromLatin1(c.stationLat);
        in.stationLongitud = QString::fromLatin1(c.stationLon);
        panel = ContactPanelTexts{};
        damedatos(tables, in, panel);
        for (const QString *t : {&panel.distance, &panel.initialBearing, &panel.finalBearing, &panel.meanBearing}) {
            EXPECT_FALSE(t->contains(QLatin1String("nan"), Qt::CaseInsensitive)) << t->toStdString();
            EXPECT_FALSE(t->contains(QLatin1String("inf"), Qt::CaseInsensitive)) << t->toStdString();
            EXPECT_FALSE(t->contains(QLatin1String("922337"))) << t->toStdString();
        }
    }
}
