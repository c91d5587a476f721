// The MFSK members and the experimental modes checked against the public descriptions of
// the modes: tone count, spacing and bandwidth measured on the transmitted audio, the
// multi-byte varicode of known characters, double-byte text through every experimental
// mode, and every mode name of the developer's tool.
#include "radio/modem/mbcs.h"
#include "radio/modem/mfsk.h"
#include "radio/modem/modem_offline.h"
#include "support/qt_print.h"
#include "support/run_tool.h"
#include "support/temp_folder.h"

#include <QStringEncoder>
#include <gtest/gtest.h>
#include <cmath>
#include <map>
#include <random>
#include <set>

using namespace zvk::modem;

namespace {

QString bitsOf(const mbcs::Code &c)
{
    QString s;
    for (int i = c.length - 1; i >= 0; --i)
        s += (c.bits >> i) & 1 ? '1' : '0';
    return s;
}

// The strongest frequency (on a grid of step Hz between lo and hi) of x[from, to).
double strongest(const QVector<float> &x, qsizetype from, qsizetype to, double lo, double hi, double step)
{
    double best = lo, bestPower = -1;
    for (double f = lo; f <= hi; f += step) {
        double re = 0, im = 0;
        const double w = 2 * M_PI * f / kModemRate;
        for (qsizetype i = from; i < to; ++i) {
            re += x[i] * std::cos(w * double(i));
            im += x[i] * std::sin(w * double(i));
        }
        if (re * re + im * im > bestPower) {
            bestPower = re * re + im * im;
            best = f;
        }
    }
    return best;
}

struct Member
{
    double speed;
    double baud;
    int tones;
};

} // namespace

// Each member's tones measured symbol by symbol on its audio: the published count, one
// baud apart, centred on the carrier, so the bandwidth is (tones - 1) x baud plus a baud.
// A transmission starts as other MFSK stations start theirs: a steady lowest tone (the
// highest on the lower sideband) for the 32 zeros that settle the far receiver, then the
// framing CR STX CR; it ends with CR EOT CR.
TEST(MfskMembers, StartWithASteadyToneAndFrameTheText)
{
    for (int mode : {int(ModeMfskUsb), int(ModeMfskLsb)}) {
        for (double speed : {15.625, 10.767, 3.9063}) {
            const auto profile = mfskProfile(speed);
            const double carrier = 1500;
            const QVector<float> x = offline::transmit(mode, speed, carrier, "CQ");
            const double length = kModemRate / profile.baud;
            const double half = (profile.tones / 2.0 + 1) * profile.baud;
            // 32 zeros are 64 coded bits: whole symbols of them, the first one aside (the
            // fade-in).
            const int steady = 64 / profile.bits;
            const double lowest = carrier - (profile.tones - 1) / 2.0 * profile.baud;
            const double expected = mode == ModeMfskUsb ? lowest : 2 * carrier - lowest;
            for (int s = 1; s < steady; ++s) {
                const auto from = qsizetype(double(s) * length + 0.1 * length);
                const auto to = qsizetype(double(s + 1) * length - 0.1 * length);
                EXPECT_NEAR(strongest(x, from, to, carrier - half, carrier + half, profile.baud / 4), expected,
                            profile.baud / 2)
                    << mode << " " << speed << " at symbol " << s;
            }
            // What the far decoder reads, framing codes included.
            MfskDemodulator rx;
            rx.configure(speed, mode == ModeMfskLsb);
            rx.setCarrier(carrier);
            QString raw;
            rx.process(x.constData(), int(x.size()), [&](QChar c) { raw += c; });
            EXPECT_EQ(raw, QString("\r\x02\rCQ\r\x04\r")) << mode << " " << speed;
        }
    }
}

TEST(MfskMembers, ToneCountSpacingAndBandwidthAsPublished)
{
    const Member members[] = {{3.9063, 3.90625, 32}, {7.8125, 7.8125, 32},      {10.767, 11025.0 / 1024, 16},
                              {15.625, 15.625, 16},  {21.533, 11025.0 / 512, 16}, {31.25, 31.25, 8},
                              {32, 31.25, 16},       {62.5, 62.5, 16}};
    const double carrier = 1500;
    std::mt19937 rng(5);
    QString text;
    for (int i = 0; i < 100; ++i)
        text += QChar(char16_t(0x21 + rng() % 94));
    for (const auto &m : members) {
        const auto profile = mfskProfile(m.speed);
        EXPECT_EQ(profile.tones, m.tones) << m.speed;
        EXPECT_DOUBLE_EQ(profile.baud, m.baud) << m.speed;
        EXPECT_EQ(1 << profile.bits, m.tones) << m.speed;

        const QVector<float> x = offline::transmit(ModeMfskUsb, m.speed, carrier, text);
        const double length = kModemRate / m.baud;
        const double half = (m.tones / 2.0 + 1) * m.baud;
        std::map<long, int> seen;   // tone index from the lowest possible -> symbols
        const qsizetype symbols = qsizetype(double(x.size()) / length) - 1;
        for (qsizetype s = 1; s < symbols; ++s) {
            const auto from = qsizetype(std::ceil(double(s) * length + 0.1 * length));
            const auto to = qsizetype(double(s + 1) * length - 0.1 * length);
            double energy = 0;
            for (qsizetype i = from; i < to; ++i)
                energy += double(x[i]) * x[i];
            if (energy < 0.01 * double(to - from))   // the silence after the fade-out
                continue;
            const double f = strongest(x, from, to, carrier - half, carrier + half, m.baud / 4);
            const double k = (f - carrier) / m.baud + (m.tones - 1) / 2.0;
            EXPECT_NEAR(k, std::round(k), 0.26) << m.speed << " at symbol " << s;   // on the tone grid
            ++seen[std::lround(k)];
        }
        ASSERT_FALSE(seen.empty());
        EXPECT_EQ(int(seen.size()), m.tones) << m.speed;
        EXPECT_EQ(seen.begin()->first, 0) << m.speed;
        EXPECT_EQ(seen.rbegin()->first, m.tones - 1) << m.speed;
        // The occupied band: lowest to highest tone plus one baud.
        EXPECT_NEAR(signalBandwidth(ModeMfskUsb, m.speed), (m.tones - 1) * m.baud + 2 * m.baud, m.baud) << m.speed;
    }
}

TEST(MbcsVaricode, KnownCodesOfThePublicTable)
{
    // The index -> code table in order of length, then value.
    EXPECT_EQ(bitsOf(mbcs::codeOf(0)), "1");
    EXPECT_EQ(bitsOf(mbcs::codeOf(1)), "11");
    EXPECT_EQ(bitsOf(mbcs::codeOf(2)), "101");
    EXPECT_EQ(bitsOf(mbcs::codeOf(6)), "1111");
    EXPECT_EQ(bitsOf(mbcs::codeOf(0x0B)), "11111");
    EXPECT_EQ(bitsOf(mbcs::codeOf(0xFF)), "101101011011");
    EXPECT_EQ(bitsOf(mbcs::codeOf(0x2F7F)), "10110101111111101111");
    EXPECT_EQ(bitsOf(mbcs::codeOf(0x5F7F)), "110111111111101101101");
    for (uint32_t i : {0u, 1u, 0x80u, 0xFFu, 0x100u, 0x2F7Fu, 0x5F7Fu})
        EXPECT_EQ(mbcs::indexOf(mbcs::codeOf(i).bits), i);
    EXPECT_FALSE(mbcs::indexOf(0b1001).has_value());   // holds "00": no code

    // The single bytes keep their PSK31 codes: space "1", e "11", t "101", a "1011".
    const mbcs::Charset ansi;
    for (auto [ch, code] : {std::pair{' ', "1"}, {'e', "11"}, {'t', "101"}, {'a', "1011"}, {'E', "1110111"}}) {
        const auto index = ansi.indexOf(QLatin1Char(ch));
        ASSERT_TRUE(index.has_value()) << ch;
        EXPECT_EQ(bitsOf(mbcs::codeOf(*index)), code) << ch;
        EXPECT_EQ(ansi.textOf(*index), QString(QLatin1Char(ch)));
    }
    // Double bytes: 0x8140 is the first index after the single bytes; with the Japanese set
    // Hiragana (0x829F..) trades places with 0x80.., the last Kanji rows with 0x1840...
    EXPECT_EQ(mbcs::indexOfCharacter(0x8140, false), 0x100u);
    EXPECT_EQ(mbcs::indexOfCharacter(0xFEFF, false), 0x5F7Fu);
    EXPECT_EQ(mbcs::indexOfCharacter(0x829F, false), 0x21Fu);
    EXPECT_EQ(mbcs::indexOfCharacter(0x829F, true), 0x80u);
    EXPECT_EQ(mbcs::indexOfCharacter(0x8340, true), 0xD4u);
    EXPECT_FALSE(mbcs::indexOfCharacter(0x813F, false).has_value());   // second byte below 0x40
    for (uint32_t i = 0; i <= mbcs::kLastIndex; i += 37)
        for (bool ja : {false, true})
            EXPECT_EQ(mbcs::indexOfCharacter(*mbcs::characterOfIndex(i, ja), ja), i) << i;
}

TEST(MbcsText, DoubleByteTextThroughEveryExperimentalMode)
{
    if (!QStringEncoder("Shift_JIS").isValid())
        GTEST_SKIP() << "this Qt has no Shift-JIS conversion";
    const QString text = QStringLiteral("CQ こんにちは 東京 ｱｲ 73 ");
    const mbcs::Charset sjis(mbcs::kShiftJisCharset);
    for (QChar c : text)
        EXPECT_TRUE(sjis.indexOf(c).has_value()) << int(c.unicode());
    offline::RxOptions options;
    options.charset = mbcs::kShiftJisCharset;
    for (int mode : {ModeGmskExperiment, ModeFskExperiment, ModeFskWideExperiment, ModeBpskExperiment}) {
        const auto x = offline::transmit(mode, 31.25, 1500, text, 16384, mbcs::kShiftJisCharset);
        EXPECT_EQ(offline::receive(mode, 31.25, 1500, x, options).text, text) << mode;
        EXPECT_TRUE(canSend(mode, QChar(u'あ'), mbcs::kShiftJisCharset));
        EXPECT_FALSE(canSend(mode, QChar(u'あ'), mbcs::kAnsiCharset));
    }
}

TEST(ModemTool, EveryModeNameAtASpeedOfItsList)
{
    zvktest::TempFolder dir;
    const QString wav = dir.path() + "/m.wav";
    const struct
    {
        const char *mode;
        const char *baud;
    } cases[] = {{"gmsk", "62.5"}, {"fsk", "31.25"}, {"fsk-w", "125"}, {"bpsk-mbcs", "31.25"},
                 {"mfsk", "3.9063"}, {"mfsk", "7.8125"}, {"mfsk", "32"}, {"mfsk", "31.25"}};
    for (const auto &c : cases) {
        auto r = zvktest::runTool({"modem", "tx", c.mode, c.baud, "1500", "CQ DE EA4ZVK", wav});
        ASSERT_EQ(r.exitCode, 0) << c.mode << " " << c.baud << r.err.toStdString();
        r = zvktest::runTool({"modem", "rx", c.mode, c.baud, "1500", wav});
        EXPECT_EQ(r.exitCode, 0) << c.mode;
        EXPECT_EQ(r.out.trimmed(), "CQ DE EA4ZVK") << c.mode << " " << c.baud;
    }
    EXPECT_EQ(zvktest::runTool({"modem", "tx", "gmsk", "45.45", "1500", "X", wav}).exitCode, 2);
    EXPECT_EQ(zvktest::runTool({"modem", "tx", "mfsk", "20", "1500", "X", wav}).exitCode, 2);
}
