// Transmit -> samples -> receive through the modem's signal processing, for every mode and
// speed it supports, clean and through noise, with the carrier off the marker.
#include "character_errors.h"
#include "radio/modem/modem_offline.h"
#include "support/qt_print.h"

#include <gtest/gtest.h>
#include <cmath>
#include <random>

using namespace zvk::modem;
using zvktest::editDistance;

namespace {

const QString kText = QStringLiteral("CQ CQ DE EA4ZVK EA4ZVK PSE K 599 73 ");

// A long text of what RTTY can carry, for error rates.
QString longText(int length, unsigned seed)
{
    const QString alphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 /?.");
    std::mt19937 rng(seed);
    QString t;
    for (int i = 0; i < length; ++i)
        t += alphabet[int(rng() % unsigned(alphabet.size()))];
    return t;
}

struct ModeSpeed
{
    int mode;
    double speed;
};

std::string nameOf(const ModeSpeed &m)
{
    std::string s = std::to_string(m.mode) + "_" + std::to_string(int(m.speed * 1000));
    return s;
}

// Adds white Gaussian noise for the given S/N in a 3 kHz bandwidth at kModemRate.
QVector<float> withNoise(QVector<float> x, double snrDb, unsigned seed, double signalPower)
{
    std::mt19937 rng(seed);
    // Noise power in 3 kHz = signal / snr; the whole band is kModemRate / 2.
    const double noiseIn3k = signalPower / std::pow(10.0, snrDb / 10);
    const double sigma = std::sqrt(noiseIn3k * (kModemRate / 2.0) / 3000.0);
    std::normal_distribution<double> n(0, sigma);
    for (float &v : x)
        v += float(n(rng));
    return x;
}

double powerOf(const QVector<float> &x)
{
    // Mean power over the part that carries the signal (ignoring the silent ends).
    double sum = 0;
    qsizetype count = 0;
    for (float v : x)
        if (v != 0.f) {
            sum += double(v) * v;
            ++count;
        }
    return count ? sum / double(count) : 0;
}

class RoundTrip : public ::testing::TestWithParam<ModeSpeed>
{
};

} // namespace

TEST_P(RoundTrip, TextComesBackUnchanged)
{
    const auto [mode, speed] = GetParam();
    const QVector<float> signal = offline::transmit(mode, speed, 1500, kText);
    ASSERT_FALSE(signal.isEmpty());
    const auto rx = offline::receive(mode, speed, 1500, signal);
    EXPECT_EQ(rx.text, kText);
}

// Every mode of the table (both sidebands where the mode has them) at every speed of its list.
namespace {
std::vector<ModeSpeed> everyModeAndSpeed()
{
    std::vector<ModeSpeed> all;
    for (int mode = ModeGmskExperiment; mode <= ModeQpskUsb; ++mode)
        for (double speed : supportedSpeeds(mode))
            all.push_back({mode, speed});
    return all;
}
} // namespace

INSTANTIATE_TEST_SUITE_P(EveryModeAndSpeed, RoundTrip, ::testing::ValuesIn(everyModeAndSpeed()),
                         [](const auto &info) { return nameOf(info.param); });

TEST(EveryMode, NoEntryOfTheModeTableIsRefused)
{
    for (int mode = ModeGmskExperiment; mode <= ModeQpskUsb; ++mode) {
        EXPECT_NE(familyOf(mode), Family::Unsupported) << mode;
        EXPECT_FALSE(supportedSpeeds(mode).isEmpty()) << mode;
    }
    const QVector<double> mfsk{3.9063, 7.8125, 10.767, 15.625, 21.533, 31.25, 32, 62.5};
    EXPECT_EQ(supportedSpeeds(ModeMfskUsb), mfsk);
    const QVector<double> psk{15.625, 20, 31.25, 62.5, 93.75, 125, 250};
    for (int mode : {ModeGmskExperiment, ModeFskExperiment, ModeFskWideExperiment, ModeBpskExperiment})
        EXPECT_EQ(supportedSpeeds(mode), psk) << mode;
    EXPECT_EQ(familyOf(11), Family::Unsupported);
    EXPECT_EQ(familyOf(-1), Family::Unsupported);
}

TEST(PskText, LowerCaseAndTheCodePageGoOutAsTyped)
{
    const QString text = QString::fromUtf8("cq de ea4zvk, Año 2026: ¿qué tal? ñÑ @#~ fin\r");
    for (int mode : {ModeBpsk, ModeQpskUsb}) {
        const auto rx = offline::receive(mode, 31.25, 1000, offline::transmit(mode, 31.25, 1000, text));
        EXPECT_EQ(rx.text, text) << mode;
    }
}

TEST(RttyText, GoesOutInCapitalsWithFiguresAfterSpaces)
{
    // Figures after a space are announced again: a receiver that unshifts on space reads
    // them right.
    const auto rx = offline::receive(ModeRttyUsb, 45.45, 1500,
                                     offline::transmit(ModeRttyUsb, 45.45, 1500, "rst 599 599 qth 40.4N-3.7W"));
    EXPECT_EQ(rx.text, "RST 599 599 QTH 40.4N-3.7W");
}

TEST(Sideband, AReceiverOnTheOtherSidebandReadsNothingUseful)
{
    struct Case
    {
        int tx, rx;
        double speed;
    };
    for (const Case &c : {Case{ModeRttyLsb, ModeRttyUsb, 45.45}, Case{ModeQpskLsb, ModeQpskUsb, 31.25}}) {
        const auto signal = offline::transmit(c.tx, c.speed, 1500, kText);
        EXPECT_EQ(offline::receive(c.tx, c.speed, 1500, signal).text, kText);
        EXPECT_NE(offline::receive(c.rx, c.speed, 1500, signal).text, kText) << c.tx;
    }
}

struct NoiseCase
{
    int mode;
    double speed;
};

class ThroughNoise : public ::testing::TestWithParam<NoiseCase>
{
};

TEST_P(ThroughNoise, CharacterErrorRateAtTenDbInThreeKilohertzIsBelowOnePercent)
{
    const auto [mode, speed] = GetParam();
    const QString text = longText(400, 7);
    const QVector<float> clean = offline::transmit(mode, speed, 1500, text);
    const QVector<float> noisy = withNoise(clean, 10.0, 11, powerOf(clean));
    const auto rx = offline::receive(mode, speed, 1500, noisy);
    const double cer = double(editDistance(text, rx.text)) / text.size();
    EXPECT_LT(cer, 0.01) << rx.text.toStdString();
    // The S/N figure sees a strong signal in its own bandwidth.
    EXPECT_GT(rx.snrDb, 10.0);
}

INSTANTIATE_TEST_SUITE_P(Bpsk31AndRtty45, ThroughNoise,
                         ::testing::Values(NoiseCase{ModeBpsk, 31.25}, NoiseCase{ModeRttyUsb, 45.45}),
                         [](const auto &info) { return nameOf({info.param.mode, info.param.speed}); });

// The CER table: every mode and speed through white noise at 10 dB S/N in 3 kHz, the
// signal 300 Hz off the default marker; at most one character of the text may go wrong.
class ThroughNoiseEveryMode : public ::testing::TestWithParam<ModeSpeed>
{
};

TEST_P(ThroughNoiseEveryMode, TextSurvivesTenDbInThreeKilohertz)
{
    const auto c = GetParam();
    const auto clean = offline::transmit(c.mode, c.speed, 1200, kText);
    const auto rx = offline::receive(c.mode, c.speed, 1200, withNoise(clean, 10.0, 3, powerOf(clean)));
    EXPECT_LE(editDistance(kText, rx.text), 1) << nameOf(c) << " " << rx.text.toStdString();
}

INSTANTIATE_TEST_SUITE_P(EveryModeAndSpeed, ThroughNoiseEveryMode, ::testing::ValuesIn(everyModeAndSpeed()),
                         [](const auto &info) { return nameOf(info.param); });

TEST(Afc, PullsInASignalTwentyHertzOffTheMarker)
{
    const ModeSpeed cases[] = {{ModeBpsk, 31.25}, {ModeQpskUsb, 31.25}, {ModeRttyUsb, 45.45}, {ModeBpsk, 15.625}};
    for (const auto &c : cases) {
        for (double offset : {20.0, -20.0}) {
            const auto clean = offline::transmit(c.mode, c.speed, 1500 + offset, kText);
            const auto noisy = withNoise(clean, 15.0, 5, powerOf(clean));
            const auto rx = offline::receive(c.mode, c.speed, 1500, noisy);
            EXPECT_LE(editDistance(kText, rx.text), 1) << nameOf(c) << " offset " << offset << " "
                                                        << rx.text.toStdString();
            ASSERT_FALSE(rx.carriers.isEmpty()) << nameOf(c);
            EXPECT_NEAR(rx.carriers.last(), 1500 + offset, 2) << nameOf(c);
        }
    }
    // Without AFC the offset signal does not read.
    const auto signal = offline::transmit(ModeBpsk, 31.25, 1520, kText);
    offline::RxOptions noAfc;
    noAfc.afc = false;
    EXPECT_GT(editDistance(kText, offline::receive(ModeBpsk, 31.25, 1500, signal, noAfc).text), 10);
}

TEST(Afc, MfskFollowsASignalOffTheMarker)
{
    for (double offset : {6.0, -6.0, 20.0, -20.0, 45.0}) {
        const auto clean = offline::transmit(ModeMfskUsb, 15.625, 1500 + offset, kText);
        const auto rx = offline::receive(ModeMfskUsb, 15.625, 1500, withNoise(clean, 15.0, 5, powerOf(clean)));
        EXPECT_LE(editDistance(kText, rx.text), 1) << offset << " " << rx.text.toStdString();
        ASSERT_FALSE(rx.carriers.isEmpty());
        EXPECT_NEAR(rx.carriers.last(), 1500 + offset, 2);
    }
}

TEST(Afc, StaysWithinFiftyHertzOfTheMarker)
{
    // A signal 80 Hz away is not chased.
    const auto rx = offline::receive(ModeBpsk, 31.25, 1500, offline::transmit(ModeBpsk, 31.25, 1580, kText));
    for (int hz : rx.carriers)
        EXPECT_LE(std::abs(hz - 1500), 50);
    EXPECT_NE(rx.text, kText);
}

TEST(Squelch, NoiseAloneGivesNoTextWhileTheSquelchIsSet)
{
    QVector<float> silence(kModemRate * 10, 0.f);
    const auto noise = withNoise(silence, 0.0, 9, 0.01);
    offline::RxOptions open, set;
    open.squelch = 0;
    set.squelch = 300;
    EXPECT_FALSE(offline::receive(ModeBpsk, 31.25, 1500, noise, open).text.isEmpty());
    EXPECT_TRUE(offline::receive(ModeBpsk, 31.25, 1500, noise, set).text.isEmpty());
    EXPECT_TRUE(offline::receive(ModeRttyUsb, 45.45, 1500, noise, set).text.isEmpty());
    // A real signal opens it.
    const auto clean = offline::transmit(ModeBpsk, 31.25, 1500, kText);
    EXPECT_EQ(offline::receive(ModeBpsk, 31.25, 1500, withNoise(clean, 10.0, 2, powerOf(clean)), set).text, kText);
}

// PSK text stops where the carrier stops, and a carrier that only faded (a deep fade of a
// few symbols in the middle of a transmission) is read again once it is back.
TEST(CarrierDetect, TextAfterADeepFadeStillReads)
{
    for (const ModeSpeed c : {ModeSpeed{ModeBpsk, 31.25}, ModeSpeed{ModeQpskUsb, 31.25}}) {
        const QString text = QStringLiteral("CQ CQ DE EA4ZVK EA4ZVK EA4ZVK PSE K");
        QVector<float> x = offline::transmit(c.mode, c.speed, 1500, text);
        // Half a second 34 dB down, a little after the text has started.
        const qsizetype from = kModemRate * 3, to = from + kModemRate / 2;
        ASSERT_GT(x.size(), to);
        for (qsizetype i = from; i < to; ++i)
            x[i] *= 0.02f;
        const QString got = offline::receive(c.mode, c.speed, 1500, x).text;
        EXPECT_TRUE(got.endsWith(QStringLiteral("EA4ZVK PSE K"))) << nameOf(c) << " " << got.toStdString();
    }
}

// A transmission whose preamble is made out only near its end (after a closing carrier and
// a pause, the receiver counts the reversals while its clock settles) still reads from its
// first character: the reversals are the gap before it.
TEST(CarrierDetect, TheFirstCharacterAfterAShortPreambleReads)
{
    const QString text = QStringLiteral("CQ DE EA4ZVK");
    const QVector<float> first = offline::transmit(ModeBpsk, 31.25, 1500, QStringLiteral("TEST"));
    const QVector<float> second = offline::transmit(ModeBpsk, 31.25, 1500, text);
    const qsizetype symbol = qsizetype(kModemRate / 31.25);
    for (int kept : {16, 17, 18, 24}) {
        // The second transmission's preamble cut to its last `kept` symbols or so (16 in a
        // row are what opens the receiver again).
        qsizetype start = 0;
        while (start < second.size() && std::abs(second[start]) < 0.05f)
            ++start;
        const qsizetype cut = start + (32 - kept) * symbol;
        QVector<float> x = first;
        x += QVector<float>(kModemRate / 2, 0.f);
        x += second.mid(cut);
        const QString got = offline::receive(ModeBpsk, 31.25, 1500, x).text;
        EXPECT_TRUE(got.endsWith(text)) << kept << " " << got.toStdString();
    }
}
