// The radio tables: mode bits, the CAT panel's bands and bar, the presets and memories,
// the rig settings in config.ini.
#include "core/band_plan.h"
#include "core/config_store.h"
#include "platform/prompter.h"
#include "radio/cat_bands.h"
#include "radio/frequency_presets.h"
#include "radio/rig_modes.h"
#include "radio/rig_settings.h"
#include "support/temp_folder.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace zvk;

namespace {

TEST(RigModes, BitsTextsAndHamlibNames)
{
    struct Case
    {
        const char *hamlib;
        quint32 bits;
        const char *text;
    };
    // CWR keeps its own bit but shows as CW; RTTY, PKTFM and the empty name all become kOther,
    // shown as "FSK".
    const Case cases[] = {
        {"USB", rigmode::kUsb, "USB"},     {"LSB", rigmode::kLsb, "LSB"},
        {"CW", rigmode::kCw, "CW"},        {"CWR", rigmode::kCwR, "CW"},
        {"PKTUSB", rigmode::kDigU, "DIG/U"}, {"PKTLSB", rigmode::kDigL, "DIG/L"},
        {"AM", rigmode::kAm, "AM"},        {"FM", rigmode::kFm, "FM"},
        {"RTTY", rigmode::kOther, "FSK"},  {"PKTFM", rigmode::kOther, "FSK"},
        {"", rigmode::kOther, "FSK"},
    };
    for (const Case &k : cases) {
        const quint32 bits = rigmode::fromHamlib(QString::fromLatin1(k.hamlib));
        EXPECT_EQ(bits, k.bits) << k.hamlib;
        EXPECT_EQ(rigmode::nombremodo(bits), QString::fromLatin1(k.text)) << k.hamlib;
        // Only real bits map back to a Hamlib name; kOther has none (checked below).
        if (k.bits != rigmode::kOther) {
            EXPECT_EQ(rigmode::toHamlib(bits), QString::fromLatin1(k.hamlib));
        }
    }
    // Any bit pattern not in the table shows as "FSK".
    EXPECT_EQ(rigmode::nombremodo(0x12345678), QStringLiteral("FSK"));
    EXPECT_FALSE(rigmode::toHamlib(rigmode::kOther));
    // A button writes the plain CW bit; "FSK" is no button.
    EXPECT_EQ(rigmode::bitForButton(QStringLiteral("CW")), rigmode::kCw);
    EXPECT_EQ(rigmode::bitForButton(QStringLiteral("DIG/L")), rigmode::kDigL);
    EXPECT_FALSE(rigmode::bitForButton(QStringLiteral("FSK")));
}

TEST(CatBands, PolledFrequencyGivesBandRangeAndTexts)
{
    struct Case
    {
        qint64 hz;
        const char *band;
        const char *minText, *maxText;
        bool inBand;
    };
    const Case cases[] = {
        // The log's band plan: every band of its list, with its widest allocation.
        {7074000, "40M", "7000", "7300", true},
        {5357000, "60M", "5060", "5450", true},
        {27999999, "11M", "26000", "27999", true},
        {26100000, "11M", "26000", "27999", true},
        {3850000, "80M", "3500", "4000", true},
        {1800000, "160M", "1800", "2000", true},
        {2000001, "OUT", "1900", "2100", false},
        {50313000, "6M", "50", "54", true},
        {70200000, "4M", "70", "71", true},
        {432100000, "70CM", "420", "450", true},
        {1296200000, "23CM", "1240", "1300", true},
        {10368100000, "3CM", "10000", "10500", true},
        {223500000, "1.25M", "222", "225", true},
        {475000, "630M", "472", "479", true},
        {46000000, "OUT", "45900", "46100", false},
    };
    for (const Case &k : cases) {
        const catbands::BarRange r = catbands::pollRange(k.hz);
        EXPECT_EQ(r.band, QString::fromLatin1(k.band)) << k.hz;
        EXPECT_EQ(r.minText, QString::fromLatin1(k.minText)) << k.hz;
        EXPECT_EQ(r.maxText, QString::fromLatin1(k.maxText)) << k.hz;
        EXPECT_EQ(r.inBand, k.inBand) << k.hz;
    }
}

TEST(CatBands, MarkerAndFrequencyTexts)
{
    // The marker runs from 8 at the lower edge to 424 at the upper edge, 416 px in all: 7074000
    // gives 8 + 74000/300000 × 416 ≈ 118.6, which rounds to 111 once the 8 is counted as part of
    // it (8 + 102.6 = 110.6).
    EXPECT_EQ(catbands::markerLeft(7074000, 7000000, 7300000), 111);
    EXPECT_EQ(catbands::markerLeft(7000000, 7000000, 7300000), 8);
    EXPECT_EQ(catbands::markerLeft(7300000, 7000000, 7300000), 424);
    // Not clamped: a frequency beyond the bar lies beyond its end.
    EXPECT_GT(catbands::markerLeft(5420000, 5250000, 5410000), catbands::kMarkerMax);
    EXPECT_LT(catbands::markerLeft(5240000, 5250000, 5410000), catbands::kBarLeft);
    EXPECT_EQ(catbands::frequencyAt(8, 7000000, 7300000), 7000000);
    EXPECT_EQ(catbands::frequencyAt(424, 7000000, 7300000), 7300000);
    // Not an exact inverse: 111 gives 7000000 + (111 − 8)/416 × 300000 ≈ 7074278.8, which rounds
    // to 7074279.
    EXPECT_EQ(catbands::frequencyAt(111, 7000000, 7300000), 7074279);

    struct Text
    {
        qint64 hz;
        const char *panel;
        const char *entry;
    };
    // The panel shows kHz with three decimals, while the entry text drops trailing zeros and the
    // point; the panel text parses back to the same Hz.
    const Text texts[] = {
        {7074000, "7074.000", "7074"},        {14074500, "14074.500", "14074.5"},
        {1807001, "1807.001", "1807.001"},    {10368100000, "10368100.000", "10368100"},
        {0, "0.000", "0"},
    };
    for (const Text &t : texts) {
        EXPECT_EQ(catbands::panelText(t.hz), QString::fromLatin1(t.panel));
        EXPECT_EQ(catbands::entryText(t.hz), QString::fromLatin1(t.entry));
        EXPECT_EQ(catbands::hzFromKhzText(QString::fromLatin1(t.panel)), t.hz);
    }
    // A text that is not a number gives nullopt.
    EXPECT_FALSE(catbands::hzFromKhzText(QStringLiteral("----")));
}

TEST(CatBands, BandButtons)
{
    // The count of band buttons.
    EXPECT_EQ(catbands::bandButtons().size(), 14u);
    const auto *b60 = catbands::bandButton(QStringLiteral("60M"));
    ASSERT_TRUE(b60);
    // The band plan's 60M default, which the poll then shows as 60M (not "OUT").
    EXPECT_EQ(b60->defaultHz, 5357000);
    EXPECT_EQ(catbands::entryText(b60->defaultHz), *bandplan::defaultFrequency(QStringLiteral("60M")));
    // Every button starts on a frequency of its own band, within its own bar: the rig is
    // never tuned where the log has no band.
    for (const catbands::BandButton &b : catbands::bandButtons()) {
        // The button's default frequency must fall in its own band both for the bar and for the
        // log's band plan, and inside the button's lower and upper limits.
        EXPECT_EQ(catbands::pollRange(b.defaultHz).band, QString::fromLatin1(b.name)) << b.name;
        EXPECT_EQ(bandplan::bandForHz(b.defaultHz), QString::fromLatin1(b.name)) << b.name;
        EXPECT_GE(b.defaultHz, b.lower) << b.name;
        EXPECT_LE(b.defaultHz, b.upper) << b.name;
    }
    const auto *b11 = catbands::bandButton(QStringLiteral("11M"));
    ASSERT_TRUE(b11);
    // The 11M button stops at 27900000, below the 27999 kHz end of the 11M bar.
    EXPECT_EQ(b11->upper, 27900000);
    for (const char *band : {"160M", "80M", "40M", "20M", "15M", "10M", "6M", "2M"})
        EXPECT_TRUE(catbands::remembersOnDrag(QString::fromLatin1(band))) << band;
    // Bands off the first list, and "OUT", do not remember a dragged frequency.
    for (const char *band : {"60M", "30M", "17M", "12M", "11M", "70CM", "OUT"})
        EXPECT_FALSE(catbands::remembersOnDrag(QString::fromLatin1(band))) << band;
    // "<<" steps down by 2500 and ">" steps up by 100.
    EXPECT_EQ(catbands::stepFor(QStringLiteral("<<")), -2500);
    EXPECT_EQ(catbands::stepFor(QStringLiteral(">")), 100);
}

TEST(Presets, ItemsCarryBandAndMode)
{
    const QStringList &items = presets::items();
    // A prompt item followed by 50 presets; each preset is written as kHz with three decimals and
    // then the mode.
    ASSERT_EQ(items.size(), 51);
    EXPECT_EQ(items[0], QStringLiteral("Selecciona una frecuencia..."));
    EXPECT_EQ(items[1], QStringLiteral("1807.000 BPSK"));
    EXPECT_EQ(items[50], QStringLiteral("28150.000 RTTY"));
    EXPECT_FALSE(presets::presetOf(items[0]));
    // Every preset has a band.
    for (int i = 1; i < items.size(); ++i) {
        const auto p = presets::presetOf(items[i]);
        ASSERT_TRUE(p) << items[i].toStdString();
        EXPECT_FALSE(p->band.isEmpty()) << items[i].toStdString();
    }
    struct Case
    {
        const char *item;
        qint64 khz;
        const char *band, *mode;
    };
    const Case cases[] = {
        {"7100.000 RTTY", 7100, "40M", "RTTY"},   {"21100.000 RTTY", 21100, "15M", "RTTY"},
        {"1807.000 BPSK", 1807, "160M", "PSK"},   {"27365.000 BPSK", 27365, "11M", "PSK"},
        {"18110.000 RTTY", 18110, "17M", "RTTY"}, {"28120.000 BPSK", 28120, "10M", "PSK"},
    };
    for (const Case &k : cases) {
        const auto p = presets::presetOf(QString::fromLatin1(k.item));
        ASSERT_TRUE(p);
        EXPECT_EQ(p->khz, k.khz);
        EXPECT_EQ(p->band, QString::fromLatin1(k.band));
        // A "BPSK" item gives the mode "PSK".
        EXPECT_EQ(p->mode, QString::fromLatin1(k.mode));
    }
}

TEST(Presets, MemoryBandsAndTexts)
{
    struct Case
    {
        qint64 khz;
        const char *band;
    };
    // 2500 and 5000 kHz fall in no band, and neither does 451000, which lies above 70CM.
    const Case cases[] = {{2500, ""},     {5000, ""},      {144300, "2M"}, {5351, "60M"},
                          {5367, "60M"},  {26000, "11M"},  {70200, "4M"},  {440001, "70CM"},
                          {451000, ""}};
    for (const Case &k : cases)
        EXPECT_EQ(presets::memoryBand(k.khz), QString::fromLatin1(k.band)) << k.khz;
    // Only plain digits pass: 1443000 is refused where 144300 passes, and a decimal point, a
    // leading space, a sign or a letter are refused.
    for (const char *ok : {"1", "7074", "144300"})
        EXPECT_TRUE(presets::isMemoryText(QString::fromLatin1(ok))) << ok;
    for (const char *bad : {"", "1443000", "7074.5", " 7074", "-5", "7o74"})
        EXPECT_FALSE(presets::isMemoryText(QString::fromLatin1(bad))) << bad;
}

TEST(Presets, MemoriesLiveInTheirKeys)
{
    zvktest::TempFolder t;
    ScriptedPrompter p;
    ConfigStore store(t.file("config.ini"), &p);
    store.open();
    // Every memory from 1 to kMemories starts empty in a new config.
    for (int n = 1; n <= presets::kMemories; ++n)
        EXPECT_EQ(presets::loadMemory(store, n), QString());
    EXPECT_TRUE(presets::saveMemory(store, 3, QStringLiteral("14070")));
    // Memory 3 lives under key "M3".
    EXPECT_EQ(store.leekey(QStringLiteral("M3")), QStringLiteral("14070"));
    EXPECT_EQ(presets::loadMemory(store, 3), QStringLiteral("14070"));
    store.grabakey(QStringLiteral("M4"), QStringLiteral("garbage"));
    EXPECT_EQ(presets::loadMemory(store, 4), QString()); // unusable text: empty memory
}

TEST(RigSettings, StoredPrivatelyWithDefaults)
{
    zvktest::TempFolder t;
    ScriptedPrompter p;
    ConfigStore store(t.file("config.ini"), &p);
    store.open();
    RigSettings s = RigSettings::load(store);
    // Defaults for an empty config: the local host, port 4532, and no daemon to start.
    EXPECT_EQ(s.host, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(s.port, 4532);
    EXPECT_FALSE(s.startsDaemon());
    s.host = QStringLiteral("192.168.1.20");
    s.port = 4533;
    s.model = QStringLiteral("1035");
    s.device = QStringLiteral("/dev/ttyUSB0");
    ASSERT_TRUE(s.save(store));
    const RigSettings back = RigSettings::load(store);
    EXPECT_EQ(back.host, s.host);
    EXPECT_EQ(back.port, 4533);
    EXPECT_EQ(back.model, s.model);
    EXPECT_EQ(back.device, s.device);
    EXPECT_TRUE(back.startsDaemon());
    // Saving leaves config.ini unreadable by group and others.
    EXPECT_EQ(QFile::permissions(t.file("config.ini")) & (QFile::ReadGroup | QFile::ReadOther),
              QFile::Permissions());
    store.grabakey(QStringLiteral("RigctldPort"), QStringLiteral("99999"));
    // A stored port above 65535 falls back to the default 4532.
    EXPECT_EQ(RigSettings::load(store).port, 4532);
}

} // namespace
