// Our RTTY against an independent modem (minimodem), through WAV files and the developer's
// tool, both ways.
#include "radio/modem/modem_offline.h"
#include "support/qt_print.h"
#include "support/run_tool.h"
#include "support/temp_folder.h"

#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

using namespace zvk::modem;
using zvktest::runTool;

namespace {

// The call is all capitals, figures and spaces, so it survives RTTY's alphabet and can be compared
// unchanged in both directions.
const QString kText = QStringLiteral("CQ CQ DE EA4ZVK EA4ZVK K 599 TU 73");

// Looks minimodem up on the search path; both Minimodem tests skip when it is not found.
bool haveMinimodem()
{
    return !QStandardPaths::findExecutable(QStringLiteral("minimodem")).isEmpty();
}

// Runs minimodem with `input` on its standard input; returns its standard output.
QString minimodem(const QStringList &args, const QByteArray &input = {})
{
    QProcess p;
    p.start(QStringLiteral("minimodem"), args);
    // Gives up after 10 s with a marker text that never equals kText, so the caller's comparison
    // fails instead of hanging.
    if (!p.waitForStarted(10000))
        return QStringLiteral("<minimodem did not start>");
    p.write(input);
    // Closing standard input ends the text minimodem is to send, so a --tx run can finish.
    p.closeWriteChannel();
    // The result of the 60 s wait is not checked; whatever it printed by then is returned.
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

TEST(Minimodem, ItsRttyDecodesWithOurs)
{
    if (!haveMinimodem())
        GTEST_SKIP() << "minimodem is not installed";
    zvktest::TempFolder t;
    const QString wav = t.file("theirs.wav");
    // minimodem writes its RTTY audio straight into the WAV file; the newline ends the line of
    // text.
    minimodem({"--tx", "rtty", "-f", wav}, (kText + "\n").toUtf8());
    const auto audio = offline::readWav(wav);
    ASSERT_TRUE(audio.has_value());
    // minimodem's RTTY: mark 1585 Hz, space 1415 Hz, so the centre is 1500 Hz.
    const auto rx = offline::receive(ModeRttyUsb, 45.45, 1500, offline::resample(audio->samples, audio->rate, kModemRate));
    EXPECT_EQ(rx.text.trimmed(), kText);
    // The same through the tool.
    const auto r = runTool({"modem", "rx", "rtty", "45.45", "1500", wav});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out.trimmed(), kText);
}

TEST(Minimodem, OurRttyDecodesWithIts)
{
    if (!haveMinimodem())
        GTEST_SKIP() << "minimodem is not installed";
    zvktest::TempFolder t;
    const QString wav = t.file("ours.wav");
    const auto r = runTool({"modem", "tx", "rtty", "45.45", "1500", kText, wav});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // -q keeps minimodem's status lines off standard output, leaving only the decoded text to
    // compare.
    EXPECT_EQ(minimodem({"--rx", "rtty", "-q", "-f", wav}).trimmed(), kText);
}

TEST(ModemTool, WritesElevenKilohertzWavesThatReadBackInEveryMode)
{
    zvktest::TempFolder t;
    struct Case
    {
        const char *mode, *baud, *hz;
    };
    for (const Case &c : {Case{"bpsk", "31.25", "1000"}, Case{"qpsk", "62.5", "1800"}, Case{"rtty", "75", "2125"},
                         Case{"mfsk", "15.625", "1500"}}) {
        const QString wav = t.file(QStringLiteral("%1.wav").arg(c.mode));
        ASSERT_EQ(runTool({"modem", "tx", c.mode, c.baud, c.hz, "TEST de EA4ZVK", wav}).exitCode, 0);
        const auto audio = offline::readWav(wav);
        ASSERT_TRUE(audio.has_value());
        // Every mode here, whatever its speed or carrier, is expected to be written at 11025 Hz.
        EXPECT_EQ(audio->rate, 11025);
        const auto r = runTool({"modem", "rx", c.mode, c.baud, c.hz, wav});
        // RTTY reads back in capitals, so its lower-case "de" returns as "DE"; the other modes
        // keep the case; the tool ends its output with a newline.
        EXPECT_EQ(r.out, QString(c.mode) == "rtty" ? "TEST DE EA4ZVK\n" : "TEST de EA4ZVK\n") << c.mode;
    }
}

TEST(ModemTool, RefusesWhatItCannotDo)
{
    zvktest::TempFolder t;
    struct Case
    {
        QStringList args;
        int exit;
    };
    // Exit code 2 for arguments the tool rejects (no command, unknown mode name, speed outside a
    // mode's list or not a number, carrier too high), 1 for files it cannot read or write.
    const Case cases[] = {
        {{"modem"}, 2},
        {{"modem", "tx", "gmsk", "45.45", "1500", "X", t.file("a.wav")}, 2},
        {{"modem", "tx", "psk", "31.25", "1500", "X", t.file("a.wav")}, 2},
        {{"modem", "tx", "rtty", "31.25", "1500", "X", t.file("a.wav")}, 2},
        {{"modem", "tx", "bpsk", "fast", "1500", "X", t.file("a.wav")}, 2},
        {{"modem", "tx", "bpsk", "31.25", "9000", "X", t.file("a.wav")}, 2},
        {{"modem", "rx", "bpsk", "31.25", "1500", t.file("missing.wav")}, 1},
        {{"modem", "tx", "bpsk", "31.25", "1500", "X", t.file("no/such/folder/a.wav")}, 1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(runTool(c.args).exitCode, c.exit) << c.args.join(' ').toStdString();
    // A RIFF and WAVE header followed by junk instead of chunks must be refused with 1, not read
    // as audio.
    t.write("broken.wav", "RIFF....WAVEjunk");
    EXPECT_EQ(runTool({"modem", "rx", "rtty", "45.45", "1500", t.file("broken.wav")}).exitCode, 1);
}

TEST(Wav, ReadsOtherSampleFormatsAndRates)
{
    // sox writes the same tone as 8-bit, 24-bit, float and stereo at 48 kHz.
    if (QStandardPaths::findExecutable(QStringLiteral("sox")).isEmpty())
        GTEST_SKIP() << "sox is not installed";
    zvktest::TempFolder t;
    const QString base = t.file("base.wav");
    // The base tone is written at kModemRate; each sox pass converts that same file into another
    // format.
    ASSERT_TRUE(offline::writeWav(base, offline::transmit(ModeBpsk, 31.25, 1500, "sox ok"), kModemRate));
    for (const QStringList &opts : {QStringList{"-b", "8", "-e", "unsigned-integer"}, QStringList{"-b", "24"},
                                    QStringList{"-b", "32", "-e", "floating-point"}, QStringList{"-c", "2", "-r", "48000"}}) {
        const QString out = t.file("conv.wav");
        QFile::remove(out);
        QStringList args{base};
        args << opts << out;
        ASSERT_EQ(QProcess::execute(QStringLiteral("sox"), args), 0);
        const auto audio = offline::readWav(out);
        ASSERT_TRUE(audio.has_value()) << opts.join(' ').toStdString();
        // The 48 kHz stereo case is resampled back to kModemRate before decoding, like the others.
        const auto rx = offline::receive(ModeBpsk, 31.25, 1500, offline::resample(audio->samples, audio->rate, kModemRate));
        EXPECT_EQ(rx.text, "sox ok") << opts.join(' ').toStdString();
    }
}
