#include "support/qt_printers.h"
#include "core/band_plan.h"

#include <gtest/gtest.h>


using namespace zvk::bandplan;

TEST(BandPlan, FieldTextGivesBandOrKeepsIt)
{
    struct Case { const char *text; const char *band; }; // "" = band unchanged
    const Case cases[] = {
        {"1900", "160M"},    {"1799", ""},        {"1800", "160M"},    {"2000", "160M"},
        {"14.200", "20M"},   {"14200,5", "20M"},  {"7.042", "40M"},    {"7042,5", "40M"},
        // kHz with decimals, as the rig's poll writes them, stay kHz.
        {"7023.5", "40M"},   {"1812.5", "160M"},  {"7042.5", "40M"},   {"27999.999", "11M"},
        {"14.2", "20M"},     {"145.5", "2M"},     {"1.296.000", "23CM"}, {"7,042", "40M"},
        {"1,812.5", "160M"}, {"", ""},            {"ABC", ""},         {"27165", "11M"},
        {"47200000", "6MM"}, {"24000000", "1.5CM"}, {"29701", ""},     {"1296000", "23CM"},
        {"00000", ""},       {"3.5", "80M"},      {"3.2", ""},
    };
    for (const Case &c : cases) {
        const auto band = bandForFieldText(QString::fromLatin1(c.text));
        if (*c.band)
            EXPECT_EQ(band.value_or(QStringLiteral("<none>")), QLatin1String(c.band)) << c.text;
        else
            EXPECT_FALSE(band.has_value()) << c.text;
    }
}

// Every band of the log's list spans the widest allocation of the three ITU regions; the
// 27 MHz band takes the CB channels below 26.5 MHz too. Only a frequency in no band has none.
TEST(BandPlan, EveryRegionsAllocationHasItsBand)
{
    struct Case { qint64 hz; const char *band; };
    const Case cases[] = {
        {1800000, "160M"},    {1999999, "160M"},   {2000001, ""},        {3850000, "80M"},
        {4000000, "80M"},     {5357000, "60M"},    {7250000, "40M"},     {7300000, "40M"},
        {7300001, ""},        {10136000, "30M"},   {14349999, "20M"},    {18100000, "17M"},
        {21450000, "15M"},    {24940000, "12M"},   {26100000, "11M"},    {26965000, "11M"},
        {27555000, "11M"},    {27999999, "11M"},   {28000000, "10M"},    {29700000, "10M"},
        {50000000, "6M"},     {53990000, "6M"},    {70200000, "4M"},     {146520000, "2M"},
        {148000000, "2M"},    {223500000, ""},     {420000000, "70CM"},  {446000000, "70CM"},
        {1296200000, "23CM"}, {2400000000, "13CM"}, {5760000000, "6CM"}, {10368000000, "3CM"},
        {24048000000, "1.5CM"}, {47088000000, "6MM"}, {0, ""},           {5000000, ""},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(bandForHz(c.hz), QLatin1String(c.band)) << c.hz;
        EXPECT_EQ(bandForKhzValue(double(c.hz) / 1000.0), QLatin1String(c.band)) << c.hz;
    }
    // The ranges rise and do not overlap, and each band of the log's default list has one.
    const auto ranges = bandRanges();
    for (size_t i = 1; i < ranges.size(); ++i)
        EXPECT_GT(ranges[i].fromHz, ranges[i - 1].toHz) << ranges[i].band;
    for (const char *b : {"160M", "80M", "60M", "40M", "30M", "20M", "17M", "15M", "12M", "11M", "10M",
                          "6M", "4M", "2M", "70CM", "23CM", "13CM", "6CM", "3CM", "1.5CM", "6MM"})
        EXPECT_NE(rangeOf(QString::fromLatin1(b)), nullptr) << b;
}

// The frequency column holds kHz: the reading that chose the band is what is stored, so
// the log (and every export of it) agrees with the band. A rig at 7,023,500 Hz shows
// "7023.5" and is logged as 7023.5 kHz, not 70235.
TEST(BandPlan, FrequencyColumnHoldsTheKilohertzTheBandWasChosenBy)
{
    struct Case { const char *typed, *stored; };
    const Case cases[] = {
        {"7023.5", "7023.5"},  {"1812.5", "1812.5"},    {"14074.50", "14074.5"}, {"7042,5", "7042.5"},
        {"14.250", "14250"},   {"7.042", "7042"},       {"144.300", "144300"},   {"1.296.000", "1296000"},
        {"14250", "14250"},    {"14070,5", "14070.5"},  {"1296200.5", "1296200"},
        {"145500000", "14550000"}, // in no band: kept as typed, cut to 8 characters
        {"00000", "00000"},    {"3.5", "3500"},         {"3.2", "3.2"},          {"", ""},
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
