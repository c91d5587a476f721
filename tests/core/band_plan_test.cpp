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
        // Bands of the ADIF table beyond the log's default list.
        {"475", "630M"},     {"0.475", "630M"},   {"136.5", "2190M"},  {"222.1", "1.25M"},
        {"902.1", "33CM"},   {"3400100", "9CM"},  {"40680", "8M"},     {"122250000", "2.5MM"},
    };
    for (const Case &c : cases) {
        const auto band = bandForFieldText(QString::fromLatin1(c.text));
        if (*c.band)
            EXPECT_EQ(band.value_or(QStringLiteral("<none>")), QLatin1String(c.band)) << c.text;
        else
            EXPECT_FALSE(band.has_value()) << c.text;
    }
}

// The bands are the ADIF table's, with the 27 MHz band taking the CB channels below
// 26.5 MHz too. Only a frequency in no band has none.
TEST(BandPlan, EveryBandOfTheAdifTableHasItsRange)
{
    struct Case { qint64 hz; const char *band; };
    const Case cases[] = {
        {135700, "2190M"},    {137800, "2190M"},   {137801, ""},         {475000, "630M"},
        {502000, "560M"},     {1799999, ""},
        {1800000, "160M"},    {1999999, "160M"},   {2000001, ""},        {3850000, "80M"},
        {4000000, "80M"},     {5357000, "60M"},    {5060000, "60M"},     {5450000, "60M"},
        {5450001, ""},        {5059999, ""},       {7250000, "40M"},     {7300000, "40M"},
        {7300001, ""},        {10136000, "30M"},   {10099999, ""},       {10000000, ""},   {14349999, "20M"},    {18100000, "17M"},
        {21450000, "15M"},    {24940000, "12M"},   {26100000, "11M"},    {26965000, "11M"},
        {27555000, "11M"},    {27999999, "11M"},   {28000000, "10M"},    {29700000, "10M"},
        {40680000, "8M"},     {45000001, ""},      {46000000, ""},       {54000000, "6M"},
        {54000001, "5M"},     {69900000, "5M"},    {69900001, ""},       {71000000, "4M"},
        {71000001, ""},       {902100000, "33CM"}, {3400100000, "9CM"},  {76032000000, "4MM"},
        {122250000000, "2.5MM"}, {134928000000, "2MM"}, {241920000000, "1MM"},
        {474000000000000, "SUBMM"}, {7500000000000001, ""},
        {50000000, "6M"},     {53990000, "6M"},    {70200000, "4M"},     {146520000, "2M"},
        {148000000, "2M"},    {223500000, "1.25M"}, {420000000, "70CM"}, {446000000, "70CM"},
        {1296200000, "23CM"}, {2400000000, "13CM"}, {5760000000, "6CM"}, {10368000000, "3CM"},
        {24048000000, "1.5CM"}, {47088000000, "6MM"}, {0, ""},           {5000000, ""},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(bandForHz(c.hz), QLatin1String(c.band)) << c.hz;
        EXPECT_EQ(bandForKhzValue(double(c.hz) / 1000.0), QLatin1String(c.band)) << c.hz;
    }
    // The ranges rise and do not overlap; the plan is the ADIF table plus 11M, in order.
    const auto ranges = bandRanges();
    for (size_t i = 1; i < ranges.size(); ++i)
        EXPECT_GT(ranges[i].fromHz, ranges[i - 1].toHz) << ranges[i].band;
    QStringList names;
    for (const BandRange &r : ranges)
        names << QString::fromLatin1(r.band);
    EXPECT_EQ(names, QStringList({"2190M", "630M", "560M", "160M", "80M", "60M", "40M", "30M", "20M", "17M",
                                  "15M", "12M", "11M", "10M", "8M", "6M", "5M", "4M", "2M", "1.25M", "70CM",
                                  "33CM", "23CM", "13CM", "9CM", "6CM", "3CM", "1.5CM", "6MM", "4MM",
                                  "2.5MM", "2MM", "1MM", "SUBMM"}));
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
        {"160000000", "16000000"}, // in no band: kept as typed, cut to 8 characters
        {"145500000", "145500000"}, // 145.5 GHz, in 2MM
        {"00000", "00000"},    {"3.5", "3500"},         {"3.2", "3.2"},          {"", ""},
        // From 100 GHz up the kHz have 9 whole digits: none is cut, another frequency
        // would be stored.
        {"122250000", "122250000"}, {"241920000.5", "241920000"}, {"0.475", "475"},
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
    // Every default frequency lies in its own band (60M's is 5357, inside the ADIF 60M).
    EXPECT_EQ(defaultFrequency("60M").value(), "5357");
    for (const char *b : {"160M", "80M", "60M", "40M", "30M", "20M", "17M", "15M", "12M", "11M",
                          "10M", "6M", "4M", "2M", "70CM", "23CM", "13CM"}) {
        const QString band = QString::fromLatin1(b);
        EXPECT_EQ(bandForKhz(defaultFrequency(band)->toLongLong()), band) << b;
    }
}

// A band of the plan is a band whatever the log's list holds; a mode, "OUT" or nothing is
// none. Outside texts come in under the log's names and go out under ADIF's.
TEST(BandPlan, BandTextsInAndOut)
{
    const QStringList logBands = {"20M", "40M"};
    for (const char *b : {"20M", "630M", "2190M", "1.25M", "33CM", "1.5CM", "SUBMM", "11M"})
        EXPECT_TRUE(isLogBand(QString::fromLatin1(b), logBands)) << b;
    for (const char *b : {"SSB", "OUT", "", "1.25CM", "20m", "2ME"})
        EXPECT_FALSE(isLogBand(QString::fromLatin1(b), logBands)) << b;
    EXPECT_TRUE(isLogBand("MYBAND", {"MYBAND"}));

    struct Case { const char *in, *log, *adif; };
    const Case cases[] = {
        {"630m", "630M", "630M"},   {" 1.25cm ", "1.5CM", "1.25cm"}, {"1.5cm", "1.5CM", "1.25cm"},
        {"1.25m", "1.25M", "1.25M"}, {"submm", "SUBMM", "SUBMM"},    {"20M", "20M", "20M"},
        {"ssb", "SSB", "SSB"},
    };
    for (const Case &c : cases) {
        const QString log = logBandName(QString::fromLatin1(c.in));
        EXPECT_EQ(log, QLatin1String(c.log)) << c.in;
        EXPECT_EQ(adifBandName(log), QLatin1String(c.adif)) << c.in;
        EXPECT_EQ(logBandName(adifBandName(log)), log) << c.in;
    }
}

// Once a band is set, the frequency field agrees with it: a frequency of the band stays,
// any other gives way to the band's default, or its lower edge when it has none.
TEST(BandPlan, FrequencyAgreesWithTheBand)
{
    struct Case { const char *band, *field, *agreed; };
    const Case cases[] = {
        {"40M", "27165", "7042"},    {"40M", "7023.5", "7023.5"}, {"40M", "7.030", "7.030"},
        {"11M", "7042", "27165"},    {"11M", "00000", "27165"},   {"6CM", "7042", "5650000"},
        {"6CM", "5760100", "5760100"}, {"630M", "", "472"},       {"2190M", "7042", "135.7"},
        {"1.25M", "7042", "222000"}, {"SUBMM", "1", "300000000"}, {"SSB", "7042", "7042"},
    };
    for (const Case &c : cases) {
        const QString f = agreeingFrequency(QString::fromLatin1(c.band), QString::fromLatin1(c.field));
        EXPECT_EQ(f, QLatin1String(c.agreed)) << c.band << " " << c.field;
        if (rangeOf(QString::fromLatin1(c.band))) {
            EXPECT_EQ(bandForFieldText(f).value_or(QString()), QLatin1String(c.band)) << c.band;
        }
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
