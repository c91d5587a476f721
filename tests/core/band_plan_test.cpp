#include "support/qt_printers.h"
#include "core/band_plan.h"

#include <gtest/gtest.h>


using namespace zvk::bandplan;

TEST(BandPlan, FieldTextGivesBandOrKeepsIt)
{
    struct Case { const char *text; const char *band; }; // "" = band unchanged
    const Case cases[] = {
        {"1900", "160M"}, {"1800", ""},      {"2000", "160M"},  {"1810", "160M"},
        {"14.200", "20M"}, {"14200,5", "20M"}, {"7.042", "40M"}, {"7042,5", "40M"},
        {"7042.5", "4M"},  {"", ""},          {"ABC", ""},       {"27165", "11M"},
        {"47200000", "6MM"}, {"24000000", "1.5CM"}, {"29701", ""}, {"1296000", "23CM"},
    };
    for (const Case &c : cases) {
        const auto band = bandForFieldText(QString::fromLatin1(c.text));
        if (*c.band)
            EXPECT_EQ(band.value_or(QStringLiteral("<none>")), QLatin1String(c.band)) << c.text;
        else
            EXPECT_FALSE(band.has_value()) << c.text;
    }
}

// The frequency column holds kHz: a text typed in MHz that chose its band as kHz is stored
// as those kHz, so the log (and every export of it) agrees with the band.
TEST(BandPlan, FrequencyColumnHoldsTheKilohertzTheBandWasChosenBy)
{
    struct Case { const char *typed, *stored; };
    const Case cases[] = {
        {"14.250", "14250"},   {"7.042", "7042"},       {"144.300", "144300"}, {"1.296.000", "1296000"},
        {"14250", "14250"},    {"14070,5", "140705"},   {"145500000", "14550000"},
        {"14.2", "14.2"},      // read as 142 kHz: no band, kept as typed
        {"", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(logFrequencyText(QString::fromLatin1(c.typed)), QLatin1String(c.stored)) << c.typed;
}

TEST(BandPlan, DefaultFrequencies)
{
    EXPECT_EQ(defaultFrequency("2M").value(), "145500");
    EXPECT_EQ(defaultFrequency("160M").value(), "1870");
    EXPECT_EQ(defaultFrequency("13CM").value(), "2320000");
    for (const char *b : {"6CM", "3CM", "1.5CM", "6MM", "XX"})
        EXPECT_FALSE(defaultFrequency(QString::fromLatin1(b)).has_value()) << b;
    // Every default frequency but 60M's (5868) lies in its own band.
    for (const char *b : {"160M", "80M", "40M", "30M", "20M", "17M", "15M", "12M", "11M",
                          "10M", "6M", "4M", "2M", "70CM", "23CM", "13CM"}) {
        const QString band = QString::fromLatin1(b);
        EXPECT_EQ(bandForKhz(defaultFrequency(band)->toLongLong()), band) << b;
    }
}

TEST(BandPlan, FrequencyKeyFilter)
{
    for (QChar c : QStringLiteral("0123456789.,\b\t\r\x1b"))
        EXPECT_TRUE(frequencyKeyAccepted(c)) << int(c.unicode());
    for (QChar c : QStringLiteral("aZ -+k"))
        EXPECT_FALSE(frequencyKeyAccepted(c)) << int(c.unicode());
}

TEST(BandPlan, ReportsByMode)
{
    const Reports r59{"59", "59"}, r599{"599", "599"}, rft{"+00", "+00"};
    auto eq = [](const Reports &a, const Reports &b) {
        return a.received == b.received && a.sent == b.sent;
    };
    EXPECT_TRUE(eq(reportsOnCreate("CW"), r599));
    EXPECT_TRUE(eq(reportsOnCreate("SSB"), r59));
    EXPECT_TRUE(eq(reportsOnCreate("FT8"), rft));
    EXPECT_TRUE(eq(reportsOnModeChange("CW", 1), r599));
    EXPECT_TRUE(eq(reportsOnModeChange("PSK", 5), r599));
    EXPECT_TRUE(eq(reportsOnModeChange("FT4", 8), rft));
    EXPECT_TRUE(eq(reportsOnModeChange("SSTV", 7), r59));
    // Mode CW chosen, then the call field entered: both stay 599.
    EXPECT_TRUE(eq(reportsOnCallEnter("CW", 1, r599), r599));
    // SSB with 599 in either report gives 59.
    EXPECT_TRUE(eq(reportsOnCallEnter("SSB", 0, {"599", "57"}), r59));
    // SSB with other reports keeps them.
    EXPECT_TRUE(eq(reportsOnCallEnter("SSB", 0, {"57", "55"}), (Reports{"57", "55"})));
    EXPECT_TRUE(eq(reportsOnCallEnter("FT8", 9, r59), rft));
    // A typed mode outside the list has no position: 599 stays.
    EXPECT_TRUE(eq(reportsOnCallEnter("XYZ", -1, r599), r599));
}
