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
    EXPECT_EQ(panel.Label1, "JA");
    EXPECT_EQ(panel.Label2, "Japan");
    EXPECT_EQ(panel.Label3, "45");
    EXPECT_EQ(panel.Label4, "25");
    EXPECT_EQ(panel.Label5, "AS");
    EXPECT_EQ(panel.Label22, "JA");
    EXPECT_EQ(panel.Label6, latlong_to_maidenhead(36.40, 138.38));
    EXPECT_EQ(panel.Label28, "08:30"); // 23:30 UTC + 9 h
    QString ib, fb, km;
    expected(panel.Label6, ib, fb, km);
    EXPECT_EQ(panel.Label8, ib);
    EXPECT_EQ(panel.Label24, fb);
    EXPECT_EQ(panel.Label7, km);
    const qint64 mean2 = ib.chopped(1).toLongLong() + fb.chopped(1).toLongLong();
    EXPECT_EQ(panel.Label26, (mean2 % 2 ? QString::number(mean2 / 2) + QStringLiteral(".5")
                                         : QString::number(mean2 / 2)) + kDeg);
}

TEST_F(PanelFixture, SelectedRowLocatorIsKeptAndMeasured)
{
    // The grid click showed the row's locator: the look-up keeps it and the bearings and
    // distance go to it, also for a CB division that has no locator of its own.
    struct Case
    {
        const char *band, *call, *name;
    };
    for (const Case c : {Case{"20M", "EA4ABC", "Spain"}, Case{"11M", "99AT1", "Atlantis"}}) {
        ContactPanelTexts p;
        in.banda = QString::fromLatin1(c.band);
        in.indi = QString::fromLatin1(c.call);
        in.rowLocator = QStringLiteral("JN11ck");
        p.Label6 = QStringLiteral("JN11ck");
        damedatos(tables, in, p);
        EXPECT_EQ(p.Label2, QString::fromLatin1(c.name)) << c.call;
        EXPECT_EQ(p.Label6, "JN11ck") << c.call;
        QString ib, fb, km;
        expected(QStringLiteral("JN11ck"), ib, fb, km);
        EXPECT_EQ(p.Label7, "696 Km") << c.call;
        EXPECT_EQ(p.Label8, ib) << c.call;
        EXPECT_EQ(p.Label24, fb) << c.call;
    }
}

TEST_F(PanelFixture, OwnLocatorOnTheRowShowsNoBearings)
{
    in.indi = QStringLiteral("EA4ABC");
    in.rowLocator = QStringLiteral("IN73aa");
    panel.Label6 = QStringLiteral("IN73aa");
    damedatos(tables, in, panel);
    EXPECT_EQ(panel.Label8, "--");
    EXPECT_EQ(panel.Label24, "--");
    EXPECT_EQ(panel.Label26, "--");
    EXPECT_EQ(panel.Label7, "0 Km");
}

TEST_F(PanelFixture, PositionsOffTheGlobeShowTheNonConvergentCase)
{
    // A latitude of 180 in hand-edited settings: the geodesic to a point of the equator on
    // the other side is no number; it shows as a geodesic that did not converge, never as
    // a number made from NaN.
    in.indi = QStringLiteral("JA1XYZ");
    in.rowLocator = QStringLiteral("RJ90xa");
    panel.Label6 = QStringLiteral("RJ90xa");
    in.configLatitud = QStringLiteral("180");
    in.configLongitud = QStringLiteral("0.01");
    in.stationLatitud = QStringLiteral("180");
    in.stationLongitud = QStringLiteral("0.01");
    damedatos(tables, in, panel);
    EXPECT_EQ(panel.Label8, QString::fromUtf8("0º"));
    EXPECT_EQ(panel.Label24, QString::fromUtf8("0º"));
    EXPECT_EQ(panel.Label26, QString::fromUtf8("0º"));
    EXPECT_EQ(panel.Label7, "0 Km");
}

TEST_F(PanelFixture, UnknownCallKeepsBearingsAndDistance)
{
    in.indi = QStringLiteral("JA1");
    damedatos(tables, in, panel);
    const ContactPanelTexts before = panel;
    in.indi = QStringLiteral("Q");
    damedatos(tables, in, panel);
    EXPECT_EQ(panel.Label1, "");
    EXPECT_EQ(panel.Label2, "");
    EXPECT_EQ(panel.Label6, "");
    EXPECT_EQ(panel.Label7, before.Label7);
    EXPECT_EQ(panel.Label8, before.Label8);
    EXPECT_EQ(panel.Label28, before.Label28);
}

TEST_F(PanelFixture, LocatorWithoutPositionShowsDashes)
{
    // A row locator that is no locator: no bearings, no distance, not a point at (0, 0).
    in.indi = QStringLiteral("EA4ABC");
    in.rowLocator = QStringLiteral("IN7Z");
    panel.Label6 = QStringLiteral("IN7Z");
    damedatos(tables, in, panel);
    EXPECT_EQ(panel.Label8, "--");
    EXPECT_EQ(panel.Label7, "--");

    // A CB division without a locator.
    ContactPanelTexts p2;
    in.rowLocator.clear();
    in.banda = QStringLiteral("11M");
    in.indi = QStringLiteral("99AT1");
    damedatos(tables, in, p2);
    EXPECT_EQ(p2.Label1, "99");
    EXPECT_EQ(p2.Label2, "Atlantis");
    EXPECT_EQ(p2.Label3, "N/A");
    EXPECT_EQ(p2.Label6, "");
    EXPECT_EQ(p2.Label7, "--");
    EXPECT_EQ(p2.Label8, "--");
    EXPECT_EQ(p2.Label28, "--"); // no offset: the local time stays as it was
}

TEST_F(PanelFixture, CbDivisionIsMeasuredFromItsLocator)
{
    in.banda = QStringLiteral("11M");
    in.indi = QStringLiteral("30AT100");
    damedatos(tables, in, panel);
    EXPECT_EQ(panel.Label1, "30");
    EXPECT_EQ(panel.Label2, "Spain");
    EXPECT_EQ(panel.Label4, "14");
    EXPECT_EQ(panel.Label6, "IN80dk");
    EXPECT_EQ(panel.Label28, "00:30");
    QString ib, fb, km;
    expected(QStringLiteral("IN80dk"), ib, fb, km);
    EXPECT_EQ(panel.Label7, km);
    EXPECT_EQ(panel.Label8, ib);
}

TEST_F(PanelFixture, StationPositionThatIsNoNumberKeepsTheDistance)
{
    in.indi = QStringLiteral("JA1XYZ");
    in.stationLatitud = QStringLiteral("abc");
    panel.Label7 = QStringLiteral("123 Km");
    damedatos(tables, in, panel);
    EXPECT_EQ(panel.Label7, "123 Km");
    EXPECT_NE(panel.Label8, "--");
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
        for (const QString *t : {&panel.Label7, &panel.Label8, &panel.Label24, &panel.Label26}) {
            EXPECT_FALSE(t->contains(QLatin1String("nan"), Qt::CaseInsensitive)) << t->toStdString();
            EXPECT_FALSE(t->contains(QLatin1String("inf"), Qt::CaseInsensitive)) << t->toStdString();
            EXPECT_FALSE(t->contains(QLatin1String("922337"))) << t->toStdString();
        }
    }
}
