// Contacts other programs log into an open log book without windows: the listeners, the add
// road and the save, against real sockets on 127.0.0.1; a flood of datagrams; and the
// developer's driver `zvk-tool receive` run as another process.
#include "services/external_receiver.h"

#include "core/grid_file.h"
#include "core/log_columns.h"
#include "core/logbook.h"
#include "support/child_process.h"
#include "support/logbook_fixtures.h"
#include "support/run_tool.h"
#include "support/temp_folder.h"
#include "support/wait_until.h"
#include "support/source_paths.h"

#include <QDataStream>
#include <QDateTime>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTcpSocket>
#include <QUdpSocket>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

using namespace zvk;
using namespace zvk::services;
using zvktest::waitUntil;

namespace {

QByteArray contactRecord(int i)
{
    const QByteArray call = "EA" + QByteArray::number(i % 9 + 1) + "Z" + QByteArray::number(i);
    QByteArray r = "<call:" + QByteArray::number(call.size()) + ">" + call.toLower()
                   + " <band:3>20m <mode:4>MFSK <submode:3>FT8 <freq:9>14.074150 <qso_date:8>20250819"
                     " <time_on:6>101500 <rst_sent:3>-05 <rst_rcvd:3>-09 <gridsquare:4>in80"
                     " <comment:7>flood " + QByteArray::number(i % 10) + " <eor>";
    return r;
}

// Records no contact can come from: each is refused by the reader.
QByteArray malformedRecord(int i)
{
    static const QByteArray kinds[] = {
        "<call:0> <band:3>20m <mode:3>FT8 <eor>",           // an empty call
        "<call:5>ea4zz <qso_date:8>2025x340 <eor>",         // a date that is not digits
        "<call:5>ea4zz <time_on:4>25a1 <eor>",              // a time that is not digits
        "<call:x>ea4zz <eor>",                              // broken length
        "<call:5>ea4zz <freq:3>abc <eor>",                  // no frequency
    };
    return kinds[i % 5];
}

class Receiving : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(zvktest::writeLogBook(dir.file("API.zde"), {}));
        ASSERT_TRUE(book.open(dir.file("API.zde")).log);
        ASSERT_FALSE(book.settle());
        ASSERT_TRUE(receiver.api().open(QHostAddress::LocalHost, 0, 0)) << receiver.api().error().toStdString();
    }
    int total() const { return receiver.added() + receiver.refused(); }
    int lastRow() const { return book.grid().rowCount() - 2; }
    QString cell(int col, int row) const { return book.grid().cell(col, row); }

    void sendUdp(const QByteArray &d)
    {
        udp.writeDatagram(d, QHostAddress::LocalHost, receiver.api().udpPort());
    }

    zvktest::TempFolder dir;
    LogBook book;
    ExternalReceiver receiver{book};
    QUdpSocket udp;
};

} // namespace

// A received record becomes a contact in the log's forms: kHz frequency, the record's own
// date and time, the locator and comment; UTF-8 names kept, other bytes read as Windows-1252.
TEST_F(Receiving, ARecordBecomesAContactInTheLogsForms)
{
    sendUdp("<call:6>n0call <band:3>20m <mode:3>FT8 <qso_date:8>20250819 <time_on:6>101500 "
            "<rst_sent:3>-05 <rst_rcvd:3>-09 <freq:9>14.074150 <gridsquare:6>in80dk "
            "<comment:8>Peña ok");
    ASSERT_TRUE(waitUntil([&] { return total() == 1; }));
    ASSERT_EQ(receiver.added(), 1) << receiver.lastRefusal().toStdString();
    const int r = lastRow();
    EXPECT_EQ(cell(logcol::Numeral, r), "00001");
    EXPECT_EQ(cell(logcol::Distintivo, r), "N0CALL");
    EXPECT_EQ(cell(logcol::Banda, r), "20M");
    EXPECT_EQ(cell(logcol::Modo, r), "FT8");
    EXPECT_EQ(cell(logcol::Fecha, r), "2025/08/19");
    EXPECT_EQ(cell(logcol::UTC, r), "10:15");
    EXPECT_EQ(cell(logcol::RstE, r), "-05");
    EXPECT_EQ(cell(logcol::RstR, r), "-09");
    EXPECT_EQ(cell(logcol::Frecuencia, r), "14074.15");
    EXPECT_EQ(cell(logcol::Locator, r), "IN80DK");
    EXPECT_EQ(cell(logcol::Comentarios, r), QString::fromUtf8("PEÑA OK"));

    // Bytes that are not UTF-8 are read in the Windows code page other programs write.
    sendUdp("<call:5>ea4zz <rst_sent:2>59 <rst_rcvd:2>59 <comment:4>Pe\xf1" "a <eor>");
    ASSERT_TRUE(waitUntil([&] { return total() == 2; }));
    ASSERT_EQ(receiver.added(), 2) << receiver.lastRefusal().toStdString();
    EXPECT_EQ(cell(logcol::Comentarios, lastRow()), QString::fromUtf8("PEÑA"));
}

// Refusals: the reader's (an empty call, a frequency in no band) and the add road's (a
// report shorter than two characters) are all counted as refused, not added; a refused
// record leaves nothing of its own (date, time, locator, comment, band, frequency) for the
// next contact, which takes the moment of its receipt.
TEST_F(Receiving, RefusedRecordsAreCountedAndLeaveNothingPending)
{
    sendUdp("<call:0> <mode:3>FT8 <eor>");
    ASSERT_TRUE(waitUntil([&] { return total() == 1; }));
    EXPECT_EQ(receiver.refused(), 1);
    EXPECT_TRUE(receiver.lastRefusal().contains("indicativo")) << receiver.lastRefusal().toStdString();

    sendUdp("<call:5>ea4zz <rst_sent:1>5 <qso_date:8>20200101 <time_on:4>0101 <gridsquare:4>jn11 "
            "<comment:3>old <freq:5>7.074 <eor>");
    ASSERT_TRUE(waitUntil([&] { return total() == 2; }));
    EXPECT_EQ(receiver.added(), 0);
    EXPECT_EQ(receiver.refused(), 2);
    EXPECT_TRUE(receiver.lastRefusal().contains("EA4ZZ")) << receiver.lastRefusal().toStdString();

    sendUdp("<call:5>ea4zy <freq:6>40.680 <rst_sent:2>59 <rst_rcvd:1>5 <eor>"); // 8M, a report of one character
    sendUdp("<call:5>ea4zx <freq:6>46.000 <rst_sent:2>59 <rst_rcvd:2>59 <eor>");
    ASSERT_TRUE(waitUntil([&] { return total() == 4; }));
    EXPECT_EQ(receiver.refused(), 4);
    EXPECT_EQ(receiver.lastRefusal(), "Frecuencia fuera de banda: 46.000 MHz");

    const QDateTime before = QDateTime::currentDateTimeUtc();
    sendUdp("<call:5>dl1ab <rst_sent:2>59 <rst_rcvd:2>57 <eor>");
    ASSERT_TRUE(waitUntil([&] { return total() == 5; }));
    ASSERT_EQ(receiver.added(), 1) << receiver.lastRefusal().toStdString();
    const QDateTime after = QDateTime::currentDateTimeUtc();
    const int r = lastRow();
    EXPECT_EQ(cell(logcol::Distintivo, r), "DL1AB");
    EXPECT_TRUE(cell(logcol::Fecha, r) == before.toString("yyyy/MM/dd") || cell(logcol::Fecha, r) == after.toString("yyyy/MM/dd"));
    EXPECT_EQ(cell(logcol::Locator, r), "");
    EXPECT_EQ(cell(logcol::Comentarios, r), "");
    // The refused records' bands and frequencies did not stay in the fields.
    EXPECT_EQ(cell(logcol::Frecuencia, r), "");
    EXPECT_EQ(cell(logcol::Banda, r), "40M");
}

// TCP: records split on <EOR> from a stream written in pieces of every size; a half
// record left when the peer closes is refused.
TEST_F(Receiving, TcpStreamInPiecesGivesEveryRecord)
{
    QByteArray stream;
    for (int i = 0; i < 300; ++i)
        stream += (i % 10 == 9) ? malformedRecord(i) : contactRecord(i);
    stream += "<call:5>ea4zz <rst_sent:2>59"; // no <EOR> before the close
    QTcpSocket peer;
    peer.connectToHost(QHostAddress::LocalHost, receiver.api().tcpPort());
    ASSERT_TRUE(peer.waitForConnected(10000));
    for (qsizetype at = 0, piece = 1; at < stream.size(); at += piece, piece = piece % 97 + 1)
        peer.write(stream.mid(at, piece));
    ASSERT_TRUE(peer.waitForBytesWritten(10000));
    ASSERT_TRUE(waitUntil([&] { return total() == 300; }, 60000));
    peer.disconnectFromHost();
    ASSERT_TRUE(waitUntil([&] { return total() == 301; }, 60000));
    EXPECT_EQ(receiver.added(), 270);
    EXPECT_EQ(receiver.refused(), 31);
}

// Records as other programs send them over TCP: the command form, with PARAMETERS counted
// up to its <EOR> (as the station link writes it) and past it by the blank that follows
// (as JTDX counts); and records with control characters: a call of NULs or with a line
// break is refused with its reason, line breaks and NULs elsewhere become blanks. The
// saved grid file holds exactly the contacts, with no control character anywhere.
TEST_F(Receiving, WrappedRecordsAndControlCharactersOverTcp)
{
    const QByteArray inner = "<CALL:5>EA1AA <BAND:3>40M <MODE:3>FT8 <QSO_DATE:8>20251220 <TIME_ON:6>000000 "
                             "<RST_SENT:3>-10 <RST_RCVD:3>-12 <EOR>";
    const QByteArray jtdxInner = QByteArray(inner).replace("EA1AA", "EA2BB");
    QByteArray stream = "<command:3>Log <parameters:" + QByteArray::number(inner.size()) + ">" + inner + " "
                        + "<command:3>Log <parameters:" + QByteArray::number(jtdxInner.size() + 1) + ">" + jtdxInner
                        + " ";
    stream += QByteArrayLiteral("<CALL:4>\0\0\0\0 <RST_SENT:2>59 <RST_RCVD:2>59 <EOR>");
    stream += "<CALL:6>EA\r\nCC <RST_SENT:2>59 <RST_RCVD:2>59 <EOR>";
    stream += QByteArrayLiteral("<CALL:5>EA3CC <RST_SENT:2>59 <RST_RCVD:2>59 <COMMENT:9>uno\r\ndos\0 <EOR>");
    ASSERT_EQ(stream.count('\0'), 5);
    QTcpSocket peer;
    peer.connectToHost(QHostAddress::LocalHost, receiver.api().tcpPort());
    ASSERT_TRUE(peer.waitForConnected(10000));
    peer.write(stream);
    ASSERT_TRUE(waitUntil([&] { return total() == 5; }));
    EXPECT_EQ(receiver.added(), 3) << receiver.lastRefusal().toStdString();
    EXPECT_EQ(receiver.refused(), 2);
    EXPECT_TRUE(receiver.lastRefusal().startsWith("Indicativo con caracteres no válidos")) << receiver.lastRefusal().toStdString();
    EXPECT_EQ(cell(logcol::Distintivo, 1), "EA1AA");
    EXPECT_EQ(cell(logcol::Fecha, 1), "2025/12/20");
    EXPECT_EQ(cell(logcol::UTC, 1), "00:00");
    EXPECT_EQ(cell(logcol::RstR, 1), "-12");
    EXPECT_EQ(cell(logcol::Distintivo, 2), "EA2BB");
    EXPECT_EQ(cell(logcol::Distintivo, 3), "EA3CC");
    EXPECT_EQ(cell(logcol::Comentarios, 3), "UNO  DOS");

    ASSERT_TRUE(receiver.saveNow());
    QFile f(book.rutazvd);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray disk = f.readAll();
    EXPECT_FALSE(disk.contains('\0'));
    StringGrid g(1, 1);
    ASSERT_TRUE(gridfile::load(g, book.rutazvd).ok());
    ASSERT_EQ(g.rowCount(), 5);
    for (int r = 0; r < g.rowCount(); ++r)
        for (int c = 0; c < g.colCount(); ++c)
            for (QChar ch : g.cell(c, r))
                EXPECT_GE(ch.unicode(), 0x20) << "row " << r << " column " << c;
}

// FT4 contacts as WSJT-X and JTDX send them (MODE MFSK, SUBMODE FT4): WSJT-X's "Logged
// ADIF" message over UDP, its record as a plain datagram, JTDX's LOG command over TCP. Each
// is logged as FT4 with its own moment as its UNIX time, whenever it arrives, the same
// contact as the ADIF import makes of the file.
TEST_F(Receiving, ContactsOfWsjtxAndJtdxKeepTheirModeAndMoment)
{
    auto fixture = [](const char *name) {
        QFile f(zvktest::testsPath("/exchange/fixtures/") + QLatin1String(name));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
        return f.readAll();
    };
    const QList<QByteArray> wsjtxLines = fixture("wsjtx_ft4_logged.adi").split('\n');
    ASSERT_GE(wsjtxLines.size(), 5);
    const QByteArray k9zie = wsjtxLines[0] + '\n' + wsjtxLines[1] + '\n' + wsjtxLines[2] + '\n' + wsjtxLines[3];
    // WSJT-X's message: magic, schema, type 12, the sender's id and the ADIF text.
    QByteArray logged;
    {
        QDataStream o(&logged, QIODevice::WriteOnly);
        o.setVersion(QDataStream::Qt_5_4);
        o << quint32(0xadbccbda) << quint32(2) << quint32(12) << QByteArray("WSJT-X") << k9zie;
    }
    sendUdp(logged);
    ASSERT_TRUE(waitUntil([&] { return total() == 1; }));
    sendUdp(wsjtxLines[4]); // N7YHF's record as a plain datagram
    ASSERT_TRUE(waitUntil([&] { return total() == 2; }));
    QTcpSocket jtdx;
    jtdx.connectToHost(QHostAddress::LocalHost, receiver.api().tcpPort());
    ASSERT_TRUE(jtdx.waitForConnected(10000));
    jtdx.write(fixture("jtdx_ft4_tcp_log.txt"));
    ASSERT_TRUE(waitUntil([&] { return total() == 3; }));
    ASSERT_EQ(receiver.added(), 3) << receiver.lastRefusal().toStdString();

    const struct
    {
        const char *call, *date, *time, *band, *khz, *unix;
    } want[] = {
        {"K9ZIE", "2022/12/26", "20:38", "20M", "14081.2", "1672087080"},
        {"N7YHF", "2023/01/10", "02:50", "40M", "7048.1", "1673319000"},
        {"DF5GO", "2023/01/15", "11:54", "20M", "14080.637", "1673783640"},
    };
    for (int r = 1; r <= 3; ++r) {
        const auto &w = want[r - 1];
        SCOPED_TRACE(w.call);
        EXPECT_EQ(cell(logcol::Distintivo, r), w.call);
        EXPECT_EQ(cell(logcol::Modo, r), "FT4");
        EXPECT_EQ(cell(logcol::Fecha, r), w.date);
        EXPECT_EQ(cell(logcol::UTC, r), w.time);
        EXPECT_EQ(cell(logcol::Banda, r), w.band);
        EXPECT_EQ(cell(logcol::Frecuencia, r), w.khz);
        EXPECT_EQ(cell(logcol::UNIX, r), w.unix);
    }
}

// 200 programs connect at once and each writes its record before any is read (this thread
// does not run its event loop while they do). The ones beyond those read at once wait in the
// listen queue: every record is read and every contact is in the saved grid file.
TEST_F(Receiving, TwoHundredSendersAtOnceAreAllSaved)
{
    constexpr int kSenders = 200;
    QProcess senders;
    zvktest::dieWithTest(senders);
    senders.start("/usr/bin/python3", {zvktest::testsPath("/services/many_senders.py"),
                                       QString::number(receiver.api().tcpPort()), QString::number(kSenders), "EA4K"});
    ASSERT_TRUE(senders.waitForFinished(120000)) << senders.readAllStandardError().toStdString();
    EXPECT_EQ(senders.readAllStandardOutput().trimmed(), "SENT 200 REFUSED 0")
        << senders.readAllStandardError().toStdString();

    StringGrid disk(1, 1);
    auto savedCalls = [&] {
        QSet<QString> calls;
        if (!gridfile::load(disk, book.rutazvd).ok())
            return calls;
        for (int r = 1; r + 1 < disk.rowCount(); ++r)
            calls.insert(disk.cell(logcol::Distintivo, r));
        return calls;
    };
    ASSERT_TRUE(waitUntil([&] { return total() == kSenders && savedCalls().size() == kSenders; }, 120000))
        << "added " << receiver.added() << " refused " << receiver.refused() << " last "
        << receiver.lastRefusal().toStdString();
    EXPECT_EQ(receiver.refused(), 0);
    const QSet<QString> calls = savedCalls();
    for (int i = 0; i < kSenders; ++i)
        EXPECT_TRUE(calls.contains(QStringLiteral("EA4K%1").arg(i))) << i;
    EXPECT_EQ(disk.rowCount(), kSenders + 2);
}

// A flood: 5,000 contacts and 500 malformed records sent as fast as a loop can, from
// another thread while this one adds. Every contact is added once with its own number,
// and the grid file written afterwards holds exactly what the log holds.
TEST_F(Receiving, AFloodOfDatagramsLosesNothing)
{
    constexpr int kContacts = 5000;
    constexpr int kMalformed = 500;
    const quint16 port = receiver.api().udpPort();
    std::atomic<int> sendFailures{0};
    std::thread sender([&] {
        QUdpSocket s;
        for (int i = 0, bad = 0; i < kContacts; ++i) {
            if (s.writeDatagram(contactRecord(i), QHostAddress::LocalHost, port) < 0)
                ++sendFailures;
            if (i % 10 == 9 && s.writeDatagram(malformedRecord(bad++), QHostAddress::LocalHost, port) < 0)
                ++sendFailures;
        }
    });
    const bool all = waitUntil([&] { return total() == kContacts + kMalformed; }, 240000);
    sender.join();
    ASSERT_EQ(sendFailures.load(), 0);
    ASSERT_TRUE(all) << "added " << receiver.added() << " refused " << receiver.refused()
                     << " (receive buffer " << receiver.api().udpReceiveBuffer() << ")";
    EXPECT_EQ(receiver.added(), kContacts);
    EXPECT_EQ(receiver.refused(), kMalformed);

    ASSERT_TRUE(receiver.saveNow());
    const StringGrid &g = book.grid();
    ASSERT_EQ(g.rowCount(), kContacts + 2);
    QSet<QString> numbers, calls;
    for (int r = 1; r <= kContacts; ++r) {
        numbers.insert(g.cell(logcol::Numeral, r));
        calls.insert(g.cell(logcol::Distintivo, r));
    }
    EXPECT_EQ(numbers.size(), kContacts);
    EXPECT_EQ(calls.size(), kContacts);
    EXPECT_TRUE(numbers.contains("00001"));
    EXPECT_TRUE(numbers.contains("05000"));

    StringGrid disk(1, 1);
    ASSERT_TRUE(gridfile::load(disk, book.rutazvd).ok());
    ASSERT_EQ(disk.rowCount(), g.rowCount());
    ASSERT_EQ(disk.colCount(), g.colCount());
    int differing = 0;
    for (int r = 0; r < g.rowCount(); ++r)
        for (int c = 0; c < g.colCount(); ++c)
            differing += disk.cell(c, r) != g.cell(c, r);
    EXPECT_EQ(differing, 0);
}

// The driver runs the same listeners and add road on a log book on disk until it has taken
// the records it was told to wait for (the seconds are only its longest wait, under the
// test's own), saves, and prints the counts.
TEST(ReceiveTool, AddsWhatItReceivesSavesAndPrintsTheCounts)
{
    zvktest::TempFolder dir;
    ASSERT_TRUE(zvktest::writeLogBook(dir.file("TOOL.zde"), {"EA1ABC"}));
    QProcess tool;
    tool.start(qEnvironmentVariable("ZVK_TOOL"),
               {"receive", dir.file("TOOL.zde"), "--udp", "0", "--tcp", "0", "--seconds", "100", "--records", "4"});
    ASSERT_TRUE(tool.waitForStarted(30000));
    QByteArray err;
    tool.setReadChannel(QProcess::StandardError);
    while (!err.contains('\n') && tool.waitForReadyRead(30000))
        err += tool.readAllStandardError();
    const auto m = QRegularExpression("listening tcp=(\\d+) udp=(\\d+)").match(QString::fromLatin1(err));
    ASSERT_TRUE(m.hasMatch()) << err.toStdString();
    const quint16 tcpPort = quint16(m.captured(1).toUInt());
    const quint16 udpPort = quint16(m.captured(2).toUInt());

    QUdpSocket udp;
    udp.writeDatagram("<call:6>n0call <freq:9>14.074150 <band:3>20m <mode:3>FT8 <rst_sent:2>59 <rst_rcvd:2>57",
                      QHostAddress::LocalHost, udpPort);
    udp.writeDatagram("<mode:3>FT8 <eor>", QHostAddress::LocalHost, udpPort);          // no call: ignored
    udp.writeDatagram("<call:0> <mode:3>FT8 <eor>", QHostAddress::LocalHost, udpPort); // an empty call
    udp.writeDatagram("<call:5>dl1ab <rst_rcvd:1>5 <eor>", QHostAddress::LocalHost, udpPort); // add road refuses
    QTcpSocket tcp;
    tcp.connectToHost(QHostAddress::LocalHost, tcpPort);
    ASSERT_TRUE(tcp.waitForConnected(10000));
    tcp.write("<CALL:5>F4XYZ <BAND:3>40M <MODE:3>SSB <RST_SENT:2>59 <RST_RCVD:2>59 <FREQ:5>7.150 <EOR>");
    ASSERT_TRUE(tcp.waitForBytesWritten(10000));
    tcp.disconnectFromHost();

    ASSERT_TRUE(tool.waitForFinished(120000));
    EXPECT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    EXPECT_EQ(tool.readAllStandardOutput(), "added=2 refused=2\n");

    StringGrid g(1, 1);
    ASSERT_TRUE(gridfile::load(g, dir.file("TOOL.zvd")).ok());
    // The UDP and TCP records may be taken in either order.
    QMap<QString, QString> freqByCall;
    QStringList numbers;
    for (int r = 1; r < g.rowCount(); ++r)
        if (!g.cell(logcol::Distintivo, r).isEmpty()) {
            freqByCall.insert(g.cell(logcol::Distintivo, r), g.cell(logcol::Frecuencia, r));
            numbers << g.cell(logcol::Numeral, r);
        }
    EXPECT_EQ(freqByCall, (QMap<QString, QString>{{"EA1ABC", ""}, {"N0CALL", "14074.15"}, {"F4XYZ", "7150"}}));
    EXPECT_EQ(numbers, QStringList({"00001", "00002", "00003"}));
}

TEST(ReceiveTool, BadArgumentsAndAMissingLogAreErrors)
{
    zvktest::TempFolder dir;
    EXPECT_EQ(zvktest::runTool({"receive"}).exitCode, 2);
    EXPECT_EQ(zvktest::runTool({"receive", dir.file("X.zde"), "--udp", "0", "--tcp", "0"}).exitCode, 2);
    EXPECT_EQ(zvktest::runTool({"receive", dir.file("X.zde"), "--udp", "70000", "--tcp", "0", "--seconds", "1"}).exitCode, 2);
    const zvktest::ToolResult r = zvktest::runTool({"receive", dir.file("X.zde"), "--udp", "0", "--tcp", "0", "--seconds", "1"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "");
}
