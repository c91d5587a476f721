// The developer's driver: cluster-parse on node lines, rig get/set against a real rigctld.
#include "support/rigctld_peer.h"
#include "support/run_tool.h"

#include <QHostAddress>
#include <QProcess>
#include <QTcpSocket>
#include <gtest/gtest.h>

namespace {

// Runs the program named by the ZVK_TOOL environment variable with the cluster-parse argument. It
// feeds it the whole input on stdin and returns everything it printed on stdout, decoded as UTF-8.
// A non-zero exit is recorded as a test failure, but the output is still returned so the
// comparison shows what was printed.
QString clusterParse(const QByteArray &input)
{
    QProcess p;
    p.start(qEnvironmentVariable("ZVK_TOOL"), {QStringLiteral("cluster-parse")});
    p.waitForStarted(10000);
    p.write(input);
    // Closing the write channel sends end-of-file. A tool that reads to the end of its input would
    // otherwise never finish, and the wait would run its full 60 seconds.
    p.closeWriteChannel();
    p.waitForFinished(60000);
    EXPECT_EQ(p.exitCode(), 0);
    return QString::fromUtf8(p.readAllStandardOutput());
}

TEST(RadioTool, ClusterParsePrintsOneLinePerInputLine)
{
    // Nine lines that mix CRLF, bare LF and bare CR endings, end with a line that has no ending at
    // all, and include bell characters, an announcement, a WWV report and a spotter call run into
    // its frequency. Each must give exactly one output line.
    const QByteArray input =
        "DX de N0CALL:    14025.0  N0CALL       CW                             1830Z\r\n"
        "DX de DL0ABC-2:   144300.0  OH8K     1530Z IO91\n"
        "To ALL de G3XYZ: hello\r"
        "DX de EA4X:  3850.0  EA8AB  lsb  0700Z\r\n"
        "WWV de W0MU <18>:   SFI=140, A=5\n"
        "DX de EA1ABC-#: 10368100.0 DB0XYZ  EME  1200Z JN48\n"
        "DX de EA4X:  14025.0  K1ABC  CW  1831Z\a\a\n"
        "DX de EA4X:  8000.0  EA8AB  lsb  0701Z\n"
        "DX de KC1ABCDEF-114025.0  N0CALL       CW                             1830Z";
    // A spot prints tab-separated spotter, frequency in kHz, spotted call, comment, time and band.
    // The 144300.0 line leaves the comment empty, with IO91 after the time not taken as comment.
    // 8000.0 lies in no band and gets "--". Lines that are not spots print "other", and
    // "KC1ABCDEF-114025.0" is split into spotter KC1ABCDEF-1 and frequency 14025.0.
    const QString expected = QStringLiteral(
        "spot\tN0CALL\t14025.0\tN0CALL\tCW\t1830Z\t20M\n"
        "spot\tDL0ABC-2\t144300.0\tOH8K\t\t1530Z\t2M\n"
        "other\n"
        "spot\tEA4X\t3850.0\tEA8AB\tlsb\t0700Z\t80M\n"
        "other\n"
        "spot\tEA1ABC-#\t10368100.0\tDB0XYZ\tEME\t1200Z\t3CM\n"
        "spot\tEA4X\t14025.0\tK1ABC\tCW\t1831Z\t20M\n"
        "spot\tEA4X\t8000.0\tEA8AB\tlsb\t0701Z\t--\n"
        "spot\tKC1ABCDEF-1\t14025.0\tN0CALL\tCW\t1830Z\t20M\n");
    EXPECT_EQ(clusterParse(input), expected);
}

// The driver's rig command on the peer's rig. Each run is one client: it connects once the
// daemon is done with the one before.
zvktest::ToolResult rigTool(const zvktest::RigctldPeer &rig, const QStringList &args)
{
    // A failed check here is only recorded, so the run still goes ahead and its own result shows
    // what happened.
    EXPECT_TRUE(rig.clientsGone());
    return zvktest::runTool(QStringList{QStringLiteral("rig"), QStringLiteral("--host"), QStringLiteral("127.0.0.1"),
                                        QStringLiteral("--port"), QString::number(rig.port())}
                            + args);
}

TEST(RadioTool, RigSetThenGet)
{
    zvktest::RigctldPeer rig;
    ASSERT_TRUE(rig.ready());
    // set takes a frequency in Hz and an optional mode, and prints nothing when it succeeds.
    auto r = rigTool(rig, QStringList{"set", "7074000", "DIG/U"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QString());
    r = rigTool(rig, QStringList{"get"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QStringLiteral("freq=7074000\nmode=DIG/U\n"));
    // A set with only a frequency leaves the mode as it was, so the following get still reports
    // DIG/U.
    r = rigTool(rig, QStringList{"set", "14074500"});
    EXPECT_EQ(r.exitCode, 0);
    r = rigTool(rig, QStringList{"get"});
    EXPECT_EQ(r.out, QStringLiteral("freq=14074500\nmode=DIG/U\n"));

    // A non-numeric frequency, an unknown mode and an unknown subcommand all exit with 2, apart
    // from the 1 given below for a rig that cannot be reached.
    for (const QStringList &bad : {QStringList{"set", "abc"}, QStringList{"set", "7074000", "XYZ"},
                                   QStringList{"tune"}})
        EXPECT_EQ(rigTool(rig, bad).exitCode, 2) << bad.join(' ').toStdString();
    // With the daemon stopped, get exits 1 and prints nothing on stdout.
    rig.stop();
    r = rigTool(rig, QStringList{"get"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, QString());
}

TEST(RadioTool, FrequenciesNoRigHasAreRefusedAndAnUnreadableOneEndsAtOnce)
{
    zvktest::RigctldPeer rig;
    ASSERT_TRUE(rig.ready());
    // A good frequency is set first, so the later get can show that none of the refused values
    // reached the rig.
    auto r = rigTool(rig, QStringList{"set", "7074000"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // 1000000000001 and 1000000000000 Hz, zero, a negative value, the largest qint64 and a number
    // past 64 bits are each refused with exit 2 and "not a frequency".
    for (const char *hz : {"1000000000001", "1000000000000", "0", "-7074000", "9223372036854775807",
                           "99999999999999999999"}) {
        r = rigTool(rig, QStringList{"set", QString::fromLatin1(hz)});
        EXPECT_EQ(r.exitCode, 2) << hz;
        EXPECT_TRUE(r.err.contains(QLatin1String("not a frequency"))) << r.err.toStdString();
    }
    r = rigTool(rig, QStringList{"get"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.startsWith(QStringLiteral("freq=7074000\n"))) << r.out.toStdString();

    // A rig that reports a frequency no rig has (tuned there by another program): RPRT 0
    // is no refusal, and the read ends at its reply instead of waiting on.
    QTcpSocket other;
    // A second raw client sets the frequency through rigctld's F command, so the tool's own check
    // never sees it.
    other.connectToHost(QHostAddress::LocalHost, rig.port());
    ASSERT_TRUE(other.waitForConnected(10000));
    other.write("F 1000000000001\n");
    ASSERT_TRUE(other.waitForBytesWritten(10000));
    QByteArray answer;
    // Reads until the RPRT reply arrives or ten seconds pass with no data, so the frequency is in
    // place before the tool's get runs.
    while (!answer.contains("RPRT") && other.waitForReadyRead(10000))
        answer += other.readAll();
    other.disconnectFromHost();
    // The get fails with exit 1 and the invalid-reply message instead of printing the frequency.
    // It neither quotes the RPRT 0 line as an error nor times out waiting for more.
    r = rigTool(rig, QStringList{"get"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, QString());
    EXPECT_TRUE(r.err.contains(QStringLiteral("get_freq failed: respuesta no válida"))) << r.err.toStdString();
    EXPECT_FALSE(r.err.contains(QLatin1String("RPRT 0"))) << r.err.toStdString();
    EXPECT_FALSE(r.err.contains(QLatin1String("did not answer"))) << r.err.toStdString();
}

} // namespace
