// PSK Reporter datagrams read by an IPFIX reader written apart from the encoder
// (ipfix_reader.py, from RFC 7011): the driver's packet, and a stream of messages the
// reporter sends to a socket on 127.0.0.1 (sequence numbers, observation domain, batches
// sent by the flush and by uninitialise).
#include "services/psk_reporter.h"

#include "support/python_peer.h"
#include "support/run_tool.h"
#include "support/temp_folder.h"
#include "support/wait_until.h"
#include "support/source_paths.h"

#include <QProcess>
#include <QUdpSocket>
#include <gtest/gtest.h>

using namespace zvk::services;
using zvktest::waitUntil;

namespace {

struct ReaderResult
{
    int exitCode = -1;
    QString json;
    QString faults;
};

ReaderResult readIpfix(const QStringList &args)
{
    QProcess p;
    p.start(zvktest::kPython, QStringList{zvktest::testsPath("/services/ipfix_reader.py")} + args);
    p.waitForFinished(60000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

// Keeps every datagram waiting on `collector` as a file m0.bin, m1.bin ... of `dir`;
// the files kept so far are `files`. Returns how many were added.
qsizetype keepDatagrams(QUdpSocket &collector, zvktest::TempFolder &dir, QStringList &files)
{
    const qsizetype before = files.size();
    while (collector.hasPendingDatagrams()) {
        QByteArray d(qMax<qint64>(collector.pendingDatagramSize(), 0), 0);
        d.truncate(qMax<qint64>(collector.readDatagram(d.data(), d.size()), 0));
        const QString name = QStringLiteral("m%1.bin").arg(files.size());
        dir.write(name, d);
        files << dir.file(name);
    }
    return files.size() - before;
}

} // namespace

TEST(PskIpfixReader, TheDriversPacketReadsBackAsTheReportsGiven)
{
    zvktest::TempFolder dir;
    const QStringList reports = {"DL1AB,FT8,14074000,JO62", "K1ABC,PSK,7070500,FN42", "EA8XX,RTTY,21080000,"};
    const zvktest::ToolResult t =
        zvktest::runTool(QStringList{"pskreporter-packet", "EA4ZZ", "IN80DK"} + reports + QStringList{dir.file("p.bin")});
    ASSERT_EQ(t.exitCode, 0) << t.err.toStdString();
    QStringList args{dir.file("p.bin"), "--receiver", "EA4ZZ", "IN80DK", "--software", "ZVKDesktop"};
    for (const QString &r : reports)
        args << "--report" << r;
    const ReaderResult r = readIpfix(args);
    EXPECT_EQ(r.exitCode, 0) << r.faults.toStdString() << "\n" << r.json.toStdString();
    EXPECT_TRUE(r.json.contains("\"senderCallsign\": \"K1ABC\"")) << r.json.toStdString();
}

// Texts longer than a short variable-length field are cut on a character, never inside one:
// every text in the datagram stays UTF-8.
TEST(PskIpfixReader, LongTextsAreCutOnACharacter)
{
    zvktest::TempFolder dir;
    const QString longCall = QStringLiteral("A") + QString(200, QChar(0x00D1)); // "AÑÑÑ..."
    const zvktest::ToolResult t = zvktest::runTool(
        {"pskreporter-packet", longCall, "IN80DK", longCall + ",FT8,14074000,JO62", dir.file("p.bin")});
    ASSERT_EQ(t.exitCode, 0) << t.err.toStdString();
    const ReaderResult r = readIpfix({dir.file("p.bin")});
    EXPECT_EQ(r.exitCode, 0) << r.faults.toStdString();
}

// The reporter's own stream: two messages (one sent by the flush, one by uninitialise) of the
// same observation domain, the second numbered after the data records of the first.
TEST(PskIpfixReader, TheReportersStreamIsOneSequence)
{
    QUdpSocket collector;
    ASSERT_TRUE(collector.bind(QHostAddress::LocalHost, 0));
    PskReporter psk;
    ASSERT_TRUE(psk.ReporterInitialize("127.0.0.1", QString::number(collector.localPort())));
    const QString local = datoslocalespsk("EA4ZZ", "IN80DK", "ZVKDesktop", " 1.0.0.0", "dipolo");
    ASSERT_TRUE(psk.ReporterSeenCallsign(datosremotospsk("DL1AB", "FT8", "14074000", "JO62"), local, 1));
    ASSERT_TRUE(psk.ReporterSeenCallsign(datosremotospsk("K1ABC", "PSK", "7070.5000", "FN42"), local, 2));
    psk.flush();
    ASSERT_TRUE(psk.ReporterSeenCallsign(datosremotospsk("EA8XX", "RTTY", "21080000", ""), local, 1));
    psk.ReporterUninitialize();

    zvktest::TempFolder dir;
    QStringList files;
    ASSERT_TRUE(waitUntil([&] {
        keepDatagrams(collector, dir, files);
        return files.size() == 2;
    }));
    const ReaderResult r = readIpfix(files + QStringList{"--receiver", "EA4ZZ", "IN80DK", "--software", "ZVKDesktop 1.0.0.0",
                                                          "--report", "DL1AB,FT8,14074000,JO62", "--report",
                                                          "K1ABC,PSK,7070500,FN42", "--report", "EA8XX,RTTY,21080000,"});
    EXPECT_EQ(r.exitCode, 0) << r.faults.toStdString() << "\n" << r.json.toStdString();
    EXPECT_TRUE(r.json.contains("\"sequence\": 3")) << r.json.toStdString();
}

// The reader itself finds the faults it is there for.
TEST(PskIpfixReader, TheReaderFindsFaults)
{
    ipfix::Receiver rx{"EA4ZZ", "IN80DK", "ZVKDesktop", ""};
    const QByteArray good = ipfix::message(rx, {{"DL1AB", 14074000, "FT8", "JO62", 1, 1700000000}}, 1700000000, 0, 7);
    struct Case
    {
        const char *name;
        QByteArray bytes;
    };
    QByteArray wrongVersion = good;
    wrongVersion[1] = 9;
    QByteArray wrongLength = good + QByteArray(4, 0);
    QByteArray cutSet = good.left(good.size() - 6);
    cutSet[2] = char(cutSet.size() >> 8);
    cutSet[3] = char(cutSet.size() & 0xFF);
    const Case cases[] = {{"version", wrongVersion}, {"length", wrongLength}, {"cut set", cutSet}};
    zvktest::TempFolder dir;
    dir.write("good.bin", good);
    EXPECT_EQ(readIpfix({dir.file("good.bin"), "--now", "1700000000", "--report", "DL1AB,FT8,14074000,JO62"}).exitCode, 0);
    EXPECT_EQ(readIpfix({dir.file("good.bin"), "--now", "1700000000", "--report", "DL1AB,FT8,14074001,JO62"}).exitCode, 1);
    for (const Case &c : cases) {
        dir.write("bad.bin", c.bytes);
        EXPECT_EQ(readIpfix({dir.file("bad.bin"), "--now", "1700000000"}).exitCode, 1) << c.name;
    }
}

// Reports of two receiver informations in turn (contacts added, CQ macros whose message
// travels as the antenna) wait for the same flush; it sends one message per receiver, in
// one numbered stream.
TEST(PskIpfixReader, AlternatingReceiversWaitForTheFlush)
{
    QUdpSocket collector;
    ASSERT_TRUE(collector.bind(QHostAddress::LocalHost, 0));
    PskReporter psk;
    ASSERT_TRUE(psk.ReporterInitialize("127.0.0.1", QString::number(collector.localPort())));
    const QString onAdd = datoslocalespsk("EA4ZZ", "IN80DK", "ZVKDesktop", " 1.0.0.0", "dipolo");
    const QString onCq = datoslocalespsk("EA4ZZ", "IN80DK", "ZVKDesktop", " 1.0.0.0", "CQ de EA4ZZ in IN80DK");
    ASSERT_TRUE(psk.ReporterSeenCallsign(datosremotospsk("DL1AB", "PSK", "7070000", ""), onAdd, 1));
    ASSERT_TRUE(psk.ReporterSeenCallsign(datosremotospsk("EA4ZZ", "PSK", "7070000", "IN80DK"), onCq, 2));
    ASSERT_TRUE(psk.ReporterSeenCallsign(datosremotospsk("F5ABC", "PSK", "7070000", "JN18"), onAdd, 1));
    QCoreApplication::processEvents();
    EXPECT_FALSE(collector.hasPendingDatagrams());
    psk.flush();

    zvktest::TempFolder dir;
    QStringList files;
    ASSERT_TRUE(waitUntil([&] {
        keepDatagrams(collector, dir, files);
        return files.size() == 2;
    }));
    const ReaderResult r = readIpfix(files + QStringList{"--receiver", "EA4ZZ", "IN80DK", "--report", "DL1AB,PSK,7070000,",
                                                          "--report", "F5ABC,PSK,7070000,JN18", "--report",
                                                          "EA4ZZ,PSK,7070000,IN80DK"});
    EXPECT_EQ(r.exitCode, 0) << r.faults.toStdString() << "\n" << r.json.toStdString();
    psk.ReporterUninitialize();
    QCoreApplication::processEvents();
    EXPECT_FALSE(collector.hasPendingDatagrams()); // nothing was left to send
}

// A report host given by name is looked up without holding the caller: reports wait for its
// address, also past uninitialise, and then go as usual.
TEST(PskIpfixReader, AHostNameIsLookedUpAndTheReportsWaitForIt)
{
    QUdpSocket collector;
    ASSERT_TRUE(collector.bind(QHostAddress::LocalHost, 0));
    PskReporter psk;
    ASSERT_TRUE(psk.ReporterInitialize("localhost", QString::number(collector.localPort())));
    const QString local = datoslocalespsk("EA4ZZ", "IN80DK", "ZVKDesktop", " 1.0.0.0", "");
    for (int i = 0; i < 60; ++i) // more than one message holds
        ASSERT_TRUE(psk.ReporterSeenCallsign(datosremotospsk(QStringLiteral("EA%1ZZ").arg(i), "FT8", "14074000", "IN80"), local, 1));
    psk.ReporterUninitialize();
    zvktest::TempFolder dir;
    QStringList files;
    waitUntil([&] {
        if (keepDatagrams(collector, dir, files) == 0)
            return false;
        const ReaderResult r = readIpfix(files);
        return r.exitCode == 0 && r.json.count("\"senderCallsign\"") == 60;
    });
    ASSERT_GE(files.size(), 2);
    QStringList args = files;
    for (int i = 0; i < 60; ++i)
        args << "--report" << QStringLiteral("EA%1ZZ,FT8,14074000,IN80").arg(i);
    const ReaderResult r = readIpfix(args);
    EXPECT_EQ(r.exitCode, 0) << r.faults.toStdString();
}
