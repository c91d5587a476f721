// The external-program interface against real sockets on 127.0.0.1: records that other
// programs send over TCP and UDP, and the datagram each added contact is forwarded as.
#include "services/external_api.h"

#include "support/qt_print.h"
#include "support/wait_until.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUdpSocket>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace zvk;
using namespace zvk::services;

namespace {

using zvktest::waitUntil;

const QByteArray kFt8 = "<CALL:6>N0CALL <BAND:3>20M <MODE:3>FT8 <QSO_DATE:8>20250819 <TIME_ON:6>101500 "
                        "<RST_SENT:3>-05 <RST_RCVD:3>-09 <FREQ:9>14.074150 <EOR>";

} // namespace

// Reading one record: tag case, MHz to kHz, SUBMODE, upper-casing, refusals.
TEST(ExternalRecord, ReadsFieldsIntoTheLogsForms)
{
    const std::optional<Contact> c = readExternalRecord(kFt8);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->call, "N0CALL");
    EXPECT_EQ(c->band, "20M");
    EXPECT_EQ(c->mode, "FT8");
    EXPECT_EQ(c->date, "2025/08/19");
    EXPECT_EQ(c->time, "10:15");
    EXPECT_EQ(c->frequency, "14074.15");
    EXPECT_EQ(c->rstSent, "-05");
    EXPECT_EQ(c->rstReceived, "-09");
}

TEST(ExternalRecord, CasesOfOtherPrograms)
{
    struct Case
    {
        const char *record;
        const char *field; // call, mode, freq, comment, locator
        const char *expected;
    } cases[] = {
        {"<call:5>ea4zz <mode:4>MFSK <submode:3>FT4 <eor>", "mode", "FT4"},
        {"<call:5>ea4zz <mode:4>MFSK <eor>", "mode", "MFSK"},
        {"<call:5>ea4zz <comment:5>cq dx <eor>", "comment", "CQ DX"},
        {"<call:5>ea4zz <freq:6>7.0745", "freq", "7074.5"},
        {"<call:5>ea4zz <freq:10>14,074.150 <band:3>20m <eor>", "freq", "14074.15"},
        {"<call:5>ea4zz <gridsquare:6>in80dk <EoR>", "locator", "IN80DK"},
        {"<call:5>ea4zz <comment:4>Peña <eor>", "comment", "PEÑA"},
        // A record without its band is on its frequency's band (one in no band is refused,
        // below); one with a band keeps it.
        {"<call:5>ea4zz <freq:6>7.2505 <eor>", "band", "40M"},
        {"<call:5>ea4zz <freq:5>3.850 <eor>", "band", "80M"},
        {"<call:5>ea4zz <freq:6>14.074 <band:3>20m <eor>", "band", "20M"},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.record);
        const std::optional<Contact> c = readExternalRecord(QByteArray(k.record));
        ASSERT_TRUE(c);
        EXPECT_EQ(c->call, "EA4ZZ");
        const QString f = QString::fromLatin1(k.field);
        const QString got = f == "mode"      ? c->mode
                            : f == "comment" ? c->comment
                            : f == "freq"    ? c->frequency
                            : f == "band"    ? c->band
                                             : c->locator;
        EXPECT_EQ(got, QString::fromUtf8(k.expected));
    }
}

TEST(ExternalRecord, MalformedRecordsAreRefusedWithAReason)
{
    const char *bad[] = {
        "<band:3>20M <mode:3>FT8 <eor>",              // no call
        "<call:5>ea4zz <qso_date:8>2025x340 <eor>",   // a date that is not digits
        "<call:5>ea4zz <qso_date:7>2025134 <eor>",    // too short to be a date
        "<call:5>ea4zz <time_on:4>25a1 <eor>",        // a time that is not digits
        "<call:5>ea4zz <time_on:3>101 <eor>",
        "<call:5>ea4zz <freq:3>abc <eor>",            // no frequency
        "<call:5>ea4zz <freq:6>46.000 <eor>",         // a frequency in no band, and no band
        "<call:x>ea4zz <eor>",                        // broken length
        "no adif at all",
        "",
    };
    for (const char *b : bad) {
        SCOPED_TRACE(b);
        QString why;
        EXPECT_FALSE(readExternalRecord(QByteArray(b), &why));
        EXPECT_FALSE(why.isEmpty());
    }
    QString why;
    EXPECT_FALSE(readExternalRecord("<call:5>ea4zz <freq:6>46.000 <mode:2>CW <eor>", &why));
    EXPECT_EQ(why, "Frecuencia fuera de banda: 46.000 MHz");
    // A band of the ADIF table comes in under the log's name; its frequency decides none.
    struct Case { const char *record, *band, *khz; };
    const Case bands[] = {
        {"<call:5>ea4zz <freq:6>40.680 <eor>", "8M", "40680"},
        {"<call:5>ea4zz <band:4>630m <freq:5>0.475 <eor>", "630M", "475"},
        {"<call:5>ea4zz <band:6>1.25cm <freq:9>24048.100 <eor>", "1.5CM", "24048100"},
        {"<call:5>ea4zz <freq:7>222.100 <eor>", "1.25M", "222100"},
        {"<call:5>ea4zz <band:3>20m <freq:6>46.000 <eor>", "20M", "46000"}, // its own band stands
        {"<call:5>ea4zz <mode:2>CW <eor>", "", ""},
    };
    for (const Case &c : bands) {
        const auto k = readExternalRecord(QByteArray(c.record), &why);
        ASSERT_TRUE(k) << c.record << " " << why.toStdString();
        EXPECT_EQ(k->band, QLatin1String(c.band)) << c.record;
        EXPECT_EQ(k->frequency, QLatin1String(c.khz)) << c.record;
    }
}

// Dates and times out of range are kept as they came, as the import and the station link
// keep them; a time with seconds or separators is read too.
TEST(ExternalRecord, EdgeDatesAndTimesAreKeptAsTheyCame)
{
    const struct
    {
        const char *date, *time, *wantDate, *wantTime;
    } cases[] = {
        {"23001340", "2561", "2300/13/40", "25:61"},
        {"20240229", "235959", "2024/02/29", "23:59"},
        {"20250001", "0000", "2025/00/01", "00:00"},
        {"2025-08-19", "10:05", "2025/08/19", "10:05"},
        {"20250819", "10:05:30", "2025/08/19", "10:05"},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.date);
        const QByteArray r = QByteArray("<call:5>ea4zz <qso_date:") + QByteArray::number(qstrlen(k.date)) + ">" + k.date
                             + " <time_on:" + QByteArray::number(qstrlen(k.time)) + ">" + k.time + " <eor>";
        QString why;
        const std::optional<Contact> c = readExternalRecord(r, &why);
        ASSERT_TRUE(c) << why.toStdString();
        EXPECT_EQ(c->date, k.wantDate);
        EXPECT_EQ(c->time, k.wantTime);
    }
}

// The command form other programs wrap their records in: the fields are the run inside
// PARAMETERS, whatever COMMAND says, with PARAMETERS counted up to its <EOR> or one blank
// past it; a length that is no number, or runs further, refuses the record.
TEST(ExternalRecord, CommandFormIsReadFromItsParameters)
{
    const QByteArray inner = "<CALL:6>N0CALL <BAND:3>20M <MODE:3>FT8 <QSO_DATE:8>20251220 <TIME_ON:4>0000 <EOR>";
    const QByteArray n = QByteArray::number(inner.size());
    const QByteArray n1 = QByteArray::number(inner.size() + 1);
    const QByteArray good[] = {
        "<command:3>Log <parameters:" + n + ">" + inner,
        "<command:3>Log <parameters:" + n + ">" + inner + " ",
        "<command:3>Log <parameters:" + n1 + ">" + inner,       // JTDX's count, its blank not yet read
        "<command:3>Log <parameters:" + n1 + ">" + inner + " ",
        "<COMMAND:6>Borrar <PARAMETERS:" + n + ">" + inner,     // any command is a log
        "<command:3>Log " + inner,                              // no PARAMETERS
    };
    for (const QByteArray &r : good) {
        SCOPED_TRACE(r.toStdString());
        QString why;
        const std::optional<Contact> c = readExternalRecord(r, &why);
        ASSERT_TRUE(c) << why.toStdString();
        EXPECT_EQ(c->call, "N0CALL");
        EXPECT_EQ(c->date, "2025/12/20");
        EXPECT_EQ(c->time, "00:00");
    }
    const QByteArray bad[] = {
        "<command:3>Log <parameters:" + QByteArray::number(inner.size() + 2) + ">" + inner,
        "<command:3>Log <parameters:x>" + inner,
        "<command:y>Log <parameters:" + n + ">" + inner,
    };
    for (const QByteArray &r : bad) {
        SCOPED_TRACE(r.toStdString());
        QString why;
        EXPECT_FALSE(readExternalRecord(r, &why));
        EXPECT_TRUE(why.contains("longitud no válida")) << why.toStdString();
    }
}

// Control characters: a call holding any is refused with its reason; elsewhere they are
// blanks.
TEST(ExternalRecord, ControlCharactersNeverReachAField)
{
    const QByteArray refusedCalls[] = {
        QByteArrayLiteral("<CALL:4>\0\0\0\0 <EOR>"),
        "<CALL:6>CC\r\nCC <EOR>",
        "<CALL:5>EA\x01ZZ <EOR>",
        "<CALL:5>EA<ZZ <EOR>",
    };
    for (const QByteArray &r : refusedCalls) {
        SCOPED_TRACE(r.toHex().toStdString());
        QString why;
        EXPECT_FALSE(readExternalRecord(r, &why));
        EXPECT_TRUE(why.startsWith("Indicativo con caracteres no válidos")) << why.toStdString();
    }
    const std::optional<Contact> c = readExternalRecord(
        QByteArrayLiteral("<CALL:7>ea4/dl1 <COMMENT:8>a\r\nb\0c\td <MODE:4>F\nT8 <EOR>"));
    ASSERT_TRUE(c);
    EXPECT_EQ(c->call, "EA4/DL1");
    EXPECT_EQ(c->comment, "A  B C D");
    EXPECT_EQ(c->mode, "F T8");
}

class Listeners : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(api.open(QHostAddress::LocalHost, 0, 0)) << api.error().toStdString();
        EXPECT_EQ(api.statusText(), "API Escuchando (solo este equipo)");
    }
    ExternalApi api;
    QSignalSpy received{&api, &ExternalApi::contactReceived};
    QSignalSpy refused{&api, &ExternalApi::recordRefused};

    QString call(int i) const { return received.at(i).at(0).value<Contact>().call; }
};

TEST_F(Listeners, TcpStreamIsSplitOnEorInAnyCase)
{
    QTcpSocket peer;
    peer.connectToHost(QHostAddress::LocalHost, api.tcpPort());
    ASSERT_TRUE(peer.waitForConnected(10000));
    // Two records in one write, the third in pieces, and a half record that stays pending.
    peer.write("<call:5>ea4zz <eor><CALL:5>DL1AB <EoR>\r\n<call:5>f4");
    peer.flush();
    ASSERT_TRUE(waitUntil([&] { return received.size() == 2; }));
    peer.write("xyz <EOR><call:5>g0abc");
    ASSERT_TRUE(waitUntil([&] { return received.size() == 3; }));
    EXPECT_EQ(call(0), "EA4ZZ");
    EXPECT_EQ(call(1), "DL1AB");
    EXPECT_EQ(call(2), "F4XYZ");

    // A second connection is not held up by the first one's half record.
    QTcpSocket other;
    other.connectToHost(QHostAddress::LocalHost, api.tcpPort());
    ASSERT_TRUE(other.waitForConnected(10000));
    other.write(kFt8);
    ASSERT_TRUE(waitUntil([&] { return received.size() == 4; }));
    EXPECT_EQ(call(3), "N0CALL");
    EXPECT_EQ(refused.size(), 0);
}

// Over TCP as JTDX and N1MM send: the command form, its PARAMETERS counted with the blank
// after the <EOR> or without it, one after another on a connection kept open; the same
// form in a datagram.
TEST_F(Listeners, CommandFormRecordsOverTcpAndUdp)
{
    auto wrapped = [](const QByteArray &call, int extra) {
        const QByteArray inner = "<call:" + QByteArray::number(call.size()) + ">" + call
                                 + " <band:3>20m <mode:3>FT8 <rst_sent:3>-10 <rst_rcvd:3>-12 <eor>";
        return "<command:3>Log <parameters:" + QByteArray::number(inner.size() + extra) + ">" + inner + " ";
    };
    QTcpSocket peer;
    peer.connectToHost(QHostAddress::LocalHost, api.tcpPort());
    ASSERT_TRUE(peer.waitForConnected(10000));
    peer.write(wrapped("EA1AA", 1));
    ASSERT_TRUE(waitUntil([&] { return received.size() == 1; }));
    peer.write(wrapped("EA2BB", 0) + wrapped("EA3CC", 1));
    ASSERT_TRUE(waitUntil([&] { return received.size() == 3; }));
    QUdpSocket udp;
    udp.writeDatagram(wrapped("EA4DD", 1), QHostAddress::LocalHost, api.udpPort());
    ASSERT_TRUE(waitUntil([&] { return received.size() == 4; }));
    EXPECT_EQ(call(0), "EA1AA");
    EXPECT_EQ(call(1), "EA2BB");
    EXPECT_EQ(call(2), "EA3CC");
    EXPECT_EQ(call(3), "EA4DD");
    EXPECT_EQ(received.at(0).at(0).value<Contact>().rstReceived, "-12");
    EXPECT_EQ(refused.size(), 0);
}

TEST_F(Listeners, TcpRecordWithoutEorAddsNothingAndAnOversizedOneClosesTheConnection)
{
    QTcpSocket peer;
    peer.connectToHost(QHostAddress::LocalHost, api.tcpPort());
    ASSERT_TRUE(peer.waitForConnected(10000));
    peer.write(kFt8.left(kFt8.size() - 5));
    QByteArray big = "<comment:70000>";
    big.append(QByteArray(70000, 'x'));
    peer.write(big);
    ASSERT_TRUE(waitUntil([&] { return peer.state() == QAbstractSocket::UnconnectedState; }));
    EXPECT_EQ(received.size(), 0);
    ASSERT_EQ(refused.size(), 1);
}

TEST_F(Listeners, UdpDatagramIsOneRecordWithOrWithoutEor)
{
    QUdpSocket peer;
    peer.writeDatagram(kFt8.left(kFt8.size() - 5), QHostAddress::LocalHost, api.udpPort());
    peer.writeDatagram("<mode:3>FT8 <eor>", QHostAddress::LocalHost, api.udpPort()); // no call: ignored
    peer.writeDatagram("<call:0> <mode:3>FT8 <eor>", QHostAddress::LocalHost, api.udpPort()); // an empty call
    peer.writeDatagram("<call:5>ea4zz <mode:4>MFSK <submode:3>FT4 <eor>", QHostAddress::LocalHost, api.udpPort());
    ASSERT_TRUE(waitUntil([&] { return received.size() == 2; }));
    const Contact a = received.at(0).at(0).value<Contact>();
    const Contact b = received.at(1).at(0).value<Contact>();
    EXPECT_EQ(a.call, "N0CALL");
    EXPECT_EQ(a.frequency, "14074.15");
    EXPECT_EQ(b.mode, "FT4");
    ASSERT_EQ(refused.size(), 1);
    EXPECT_EQ(refused.at(0).at(0).toString(), "Registro sin indicativo");
}

namespace {

// WSJT-X's and JTDX's UDP messages as their NetworkMessage format writes them: a Qt data
// stream (version 5.4, big-endian) of the magic, the schema, the type and the sender's id,
// then the type's fields.
class WsjtxMessage
{
public:
    explicit WsjtxMessage(quint32 type) : m_out(&m_bytes, QIODevice::WriteOnly)
    {
        m_out.setVersion(QDataStream::Qt_5_4);
        m_out << quint32(0xadbccbda) << quint32(2) << type;
        text("WSJT-X");
    }
    WsjtxMessage &text(const QByteArray &utf8)
    {
        m_out << utf8;
        return *this;
    }
    template <class T>
    WsjtxMessage &put(const T &value)
    {
        m_out << value;
        return *this;
    }
    QByteArray bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
    QDataStream m_out;
};

QList<QByteArray> wsjtxTraffic()
{
    const QDateTime on(QDate(2024, 1, 1), QTime(12, 0), Qt::UTC);
    return {
        WsjtxMessage(0).put(quint32(3)).text("2.6.1").text("a1b2c3").bytes(), // heartbeat
        WsjtxMessage(1) // status, with a DX call that holds the letters CALL
            .put(quint64(14074000)).text("FT8").text("N0CALL").text("-10").text("FT8")
            .put(true).put(false).put(true).put(quint32(1500)).put(quint32(1200))
            .text("EA4ZZZ").text("IN80").text("FN42").put(false).text("").put(false)
            .put(quint8(0)).put(quint32(10)).put(quint32(15)).text("Default").text("N0CALL EA4ZZZ -10")
            .bytes(),
        WsjtxMessage(2) // decode
            .put(true).put(QTime(12, 0, 15)).put(qint32(-12)).put(0.3).put(quint32(1234)).text("~")
            .text("CQ N0CALL FN42").put(false).put(false)
            .bytes(),
        WsjtxMessage(5) // QSO logged: the same contact as the "Logged ADIF" that follows it
            .put(on.addSecs(60)).text("N0CALL").text("FN42").put(quint64(14074000)).text("FT8").text("-10")
            .text("-12").text("100").text("").text("").put(on).text("EA4ZZZ").text("EA4ZZZ").text("IN80")
            .text("").text("").text("")
            .bytes(),
        WsjtxMessage(3).put(true).bytes(), // clear
        QByteArray::fromHex("adbccbda"), // cut short
    };
}

QByteArray wsjtxLoggedAdif()
{
    return WsjtxMessage(12)
        .text("\n<adif_ver:5>3.1.0\n<programid:6>WSJT-X\n<EOH>\n<call:6>N0CALL <gridsquare:4>FN42 <mode:3>FT8 "
              "<rst_sent:3>-10 <rst_rcvd:3>-12 <qso_date:8>20240101 <time_on:6>120000 <qso_date_off:8>20240101 "
              "<time_off:6>120100 <band:3>20m <freq:9>14.075500 <station_callsign:6>EA4ZZZ "
              "<my_gridsquare:4>IN80 <comment:5>hello <EOR>")
        .bytes();
}

} // namespace

TEST(ExternalDatagram, OnlyLoggedAdifOfWsjtxHoldsARecord)
{
    for (const QByteArray &d : wsjtxTraffic())
        EXPECT_FALSE(datagramRecord(d)) << d.toHex().toStdString();
    const std::optional<QByteArray> record = datagramRecord(wsjtxLoggedAdif());
    ASSERT_TRUE(record);
    QString why;
    const std::optional<Contact> c = readExternalRecord(*record, &why);
    ASSERT_TRUE(c) << why.toStdString();
    EXPECT_EQ(c->call, "N0CALL");
    EXPECT_EQ(c->date, "2024/01/01");
    EXPECT_EQ(c->time, "12:00");
    EXPECT_EQ(c->locator, "FN42");
    EXPECT_EQ(c->frequency, "14075.5");
    EXPECT_EQ(datagramRecord("<band:3>20M <eor>"), std::nullopt);
    EXPECT_EQ(datagramRecord("<Call:5>EA4ZZ"), QByteArray("<Call:5>EA4ZZ"));
}

// A session of WSJT-X sending to the interface: heartbeats, status, decodes and "QSO
// logged" pass without a word; the "Logged ADIF" message is the one contact.
TEST_F(Listeners, WsjtxTrafficOverUdpAddsTheLoggedContactOnly)
{
    QUdpSocket wsjtx;
    for (int round = 0; round < 3; ++round)
        for (const QByteArray &d : wsjtxTraffic())
            wsjtx.writeDatagram(d, QHostAddress::LocalHost, api.udpPort());
    wsjtx.writeDatagram(wsjtxLoggedAdif(), QHostAddress::LocalHost, api.udpPort());
    ASSERT_TRUE(waitUntil([&] { return received.size() == 1; }));
    EXPECT_EQ(call(0), "N0CALL");
    EXPECT_EQ(received.at(0).at(0).value<Contact>().comment, "HELLO");
    EXPECT_EQ(refused.size(), 0);
}

TEST_F(Listeners, ClosingStopsListening)
{
    const quint16 port = api.tcpPort();
    api.close();
    EXPECT_EQ(api.statusText(), "API Desactivado");
    QTcpSocket peer;
    peer.connectToHost(QHostAddress::LocalHost, port);
    // Refused at once, not merely unanswered: nothing listens there.
    EXPECT_FALSE(peer.waitForConnected(30000));
    EXPECT_EQ(peer.error(), QAbstractSocket::ConnectionRefusedError);
}

TEST(ExternalApiPorts, APortInUseIsReportedAndNothingStaysOpen)
{
    QTcpServer tcpTaken;
    ASSERT_TRUE(tcpTaken.listen(QHostAddress::LocalHost, 0));
    QUdpSocket udpTaken;
    ASSERT_TRUE(udpTaken.bind(QHostAddress::LocalHost, 0));
    // Either listener: the port that is taken is named.
    const struct
    {
        quint16 tcp, udp, taken;
    } cases[] = {{tcpTaken.serverPort(), 0, tcpTaken.serverPort()}, {0, udpTaken.localPort(), udpTaken.localPort()}};
    for (const auto &k : cases) {
        ExternalApi api;
        EXPECT_FALSE(api.open(QHostAddress::LocalHost, k.tcp, k.udp));
        EXPECT_EQ(api.error(), QStringLiteral("el puerto %1 ya está en uso").arg(k.taken));
        EXPECT_FALSE(api.isOpen());
    }
}

// Forwarding: FREQ in MHz, 7-bit text, a datagram that ends in <EOR>.
TEST(UdpForwarding, SendsEachAddedContactAsOneDatagram)
{
    QUdpSocket receiver;
    ASSERT_TRUE(receiver.bind(QHostAddress::LocalHost, 0));
    UdpForwarder fwd;
    EXPECT_EQ(fwd.statusText(), "");
    fwd.setDestination(QHostAddress::LocalHost, receiver.localPort());
    fwd.setActive(true);
    EXPECT_TRUE(fwd.forwarding());
    EXPECT_EQ(fwd.statusText(), "Envío UDP Activo");

    TimedContact c;
    c.band = "40M";
    c.call = "N0CALL";
    c.frequency = "7074";
    c.mode = "FT8";
    c.moment = QDateTime(QDate(2025, 8, 19), QTime(10, 5), Qt::UTC);
    c.rstSent = "59";
    c.rstReceived = "57";
    c.comment = QString::fromUtf8("Peña");
    fwd.forward(c);
    ASSERT_TRUE(waitUntil([&] { return receiver.hasPendingDatagrams(); }));
    QByteArray d(receiver.pendingDatagramSize(), 0);
    receiver.readDatagram(d.data(), d.size());
    EXPECT_EQ(d, QByteArray("<BAND:3>40M <CALL:6>N0CALL <FREQ:5>7.074 <MODE:3>FT8 <QSO_DATE:8>20250819 "
                            "<TIME_ON:6>100500 <RST_SENT:2>59 <RST_RCVD:2>57 <STATION_CALLSIGN:0> "
                            "<COMMENT:4>Pe?a <EOR>"));
    // What is forwarded reads back as the same contact.
    const std::optional<Contact> back = readExternalRecord(d);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->frequency, "7074");
    EXPECT_EQ(back->date, "2025/08/19");
    EXPECT_EQ(back->time, "10:05");
}

TEST_F(Listeners, ConnectionsBeyondTheLimitWaitAndAreReadWhenOneEnds)
{
    std::vector<std::unique_ptr<QTcpSocket>> peers;
    for (int i = 0; i < ExternalApi::MaxConnections; ++i) {
        peers.push_back(std::make_unique<QTcpSocket>());
        peers.back()->connectToHost(QHostAddress::LocalHost, api.tcpPort());
        ASSERT_TRUE(peers.back()->waitForConnected(10000));
    }
    // One more sender gets through to the listen queue and writes its record there.
    QTcpSocket extra;
    extra.connectToHost(QHostAddress::LocalHost, api.tcpPort());
    ASSERT_TRUE(extra.waitForConnected(10000));
    extra.write("<call:5>ea4zz <eor>");
    ASSERT_TRUE(extra.waitForBytesWritten(10000));
    // The connections already there still work.
    peers.front()->write(kFt8);
    ASSERT_TRUE(waitUntil([&] { return received.size() == 1; }));
    EXPECT_EQ(call(0), "N0CALL");
    EXPECT_EQ(extra.state(), QAbstractSocket::ConnectedState);
    // One ends: the waiting sender's record is read, nothing refused.
    peers.back()->disconnectFromHost();
    ASSERT_TRUE(waitUntil([&] { return received.size() == 2; }));
    EXPECT_EQ(call(1), "EA4ZZ");
    EXPECT_EQ(refused.size(), 0);
}

// Connections that stop in the middle of a record are closed after the time-out (their
// half record refused), so an honest sender waiting behind them gets in; a connection idle
// between records keeps its place.
TEST_F(Listeners, HalfRecordsAreDroppedAfterTheTimeOutAndNoOneWaitsForThem)
{
    api.setStalledRecordTimeout(300);
    std::vector<std::unique_ptr<QTcpSocket>> halves;
    QTcpSocket idle; // a program that keeps its connection open between records
    idle.connectToHost(QHostAddress::LocalHost, api.tcpPort());
    ASSERT_TRUE(idle.waitForConnected(10000));
    idle.write(kFt8);
    ASSERT_TRUE(waitUntil([&] { return received.size() == 1; }));
    for (int i = 1; i < ExternalApi::MaxConnections; ++i) {
        halves.push_back(std::make_unique<QTcpSocket>());
        halves.back()->connectToHost(QHostAddress::LocalHost, api.tcpPort());
        ASSERT_TRUE(halves.back()->waitForConnected(10000));
        halves.back()->write("<call:5>ea4zz <band:3>20m <mo");
    }
    QTcpSocket honest;
    honest.connectToHost(QHostAddress::LocalHost, api.tcpPort());
    ASSERT_TRUE(honest.waitForConnected(10000));
    honest.write("<call:6>ea4hon <eor>");
    ASSERT_TRUE(waitUntil([&] { return received.size() == 2; }));
    EXPECT_EQ(call(1), "EA4HON");
    ASSERT_TRUE(waitUntil([&] { return refused.size() == ExternalApi::MaxConnections - 1; }));
    EXPECT_TRUE(refused.at(0).at(0).toString().startsWith("Registro incompleto")) << refused.at(0).at(0).toString().toStdString();
    for (const auto &h : halves)
        EXPECT_TRUE(waitUntil([&] { return h->state() == QAbstractSocket::UnconnectedState; }));
    // The idle one is still read.
    EXPECT_EQ(idle.state(), QAbstractSocket::ConnectedState);
    idle.write("<call:6>ea4idl <eor>");
    ASSERT_TRUE(waitUntil([&] { return received.size() == 3; }));
    EXPECT_EQ(call(2), "EA4IDL");
}

// A record must arrive whole within the time-out counted from its first byte: a sender
// that trickles a byte now and then is closed as surely as one that stops.
TEST_F(Listeners, ARecordTrickledByteByByteIsClosedAtItsDeadline)
{
    api.setStalledRecordTimeout(600);
    QTcpSocket trickler;
    trickler.connectToHost(QHostAddress::LocalHost, api.tcpPort());
    ASSERT_TRUE(trickler.waitForConnected(10000));
    const QByteArray record = "<call:5>ea4zz <band:3>20m <mode:3>FT8 <comment:60>"
                              "a comment that takes far longer to arrive than its deadline allows <eor>";
    int sent = 0;
    QTimer drip;
    QObject::connect(&drip, &QTimer::timeout, &trickler, [&] {
        if (sent < record.size() && trickler.state() == QAbstractSocket::ConnectedState)
            trickler.write(record.mid(sent++, 1));
    });
    drip.start(100); // far more often than the deadline: each byte alone would keep a stall timer alive
    ASSERT_TRUE(waitUntil([&] { return trickler.state() == QAbstractSocket::UnconnectedState; }));
    drip.stop();
    EXPECT_LT(sent, record.size());
    ASSERT_EQ(refused.size(), 1);
    EXPECT_TRUE(refused.at(0).at(0).toString().startsWith("Registro incompleto"));
    EXPECT_EQ(received.size(), 0);

    // Records that each arrive in time are taken however long the connection lives.
    QTcpSocket steady;
    steady.connectToHost(QHostAddress::LocalHost, api.tcpPort());
    ASSERT_TRUE(steady.waitForConnected(10000));
    for (int i = 0; i < 3; ++i) {
        steady.write("<call:5>ea4z" + QByteArray::number(i) + " <ba");
        steady.flush(); // two pieces on the wire
        steady.write("nd:3>20m <eor>");
        ASSERT_TRUE(waitUntil([&] { return received.size() == i + 1; }));
    }
    EXPECT_EQ(steady.state(), QAbstractSocket::ConnectedState);
}

// Every place held by a sender stalled or trickling in the middle of a record: an honest
// sender takes the place of the oldest of them at once instead of waiting for its time-out
// (here far longer than the test), while a connection idle between records keeps its own.
TEST_F(Listeners, AnHonestSenderNeverWaitsBehindIncompleteRecords)
{
    api.setStalledRecordTimeout(10 * 60 * 1000);
    QTcpSocket idle;
    idle.connectToHost(QHostAddress::LocalHost, api.tcpPort());
    ASSERT_TRUE(idle.waitForConnected(10000));
    idle.write(kFt8);
    ASSERT_TRUE(waitUntil([&] { return received.size() == 1 && api.connectionCount() == 1; }));
    std::vector<std::unique_ptr<QTcpSocket>> stalled;
    for (int i = 1; i < ExternalApi::MaxConnections; ++i) {
        stalled.push_back(std::make_unique<QTcpSocket>());
        stalled.back()->connectToHost(QHostAddress::LocalHost, api.tcpPort());
        ASSERT_TRUE(stalled.back()->waitForConnected(10000));
        stalled.back()->write("<call:5>ea4zz <band:3>20m <mo");
        ASSERT_TRUE(waitUntil([&] { return api.connectionCount() == i + 1; }));
    }
    QTimer drip; // some of them trickle
    QObject::connect(&drip, &QTimer::timeout, &idle, [&] {
        for (size_t i = 0; i < stalled.size(); i += 2)
            if (stalled[i]->state() == QAbstractSocket::ConnectedState)
                stalled[i]->write(" ");
    });
    drip.start(50);

    // Each stays connected, idle between records, so each needs a place of its own.
    std::vector<std::unique_ptr<QTcpSocket>> honest;
    for (int i = 0; i < 3; ++i) {
        honest.push_back(std::make_unique<QTcpSocket>());
        honest.back()->connectToHost(QHostAddress::LocalHost, api.tcpPort());
        ASSERT_TRUE(honest.back()->waitForConnected(10000));
        honest.back()->write("<call:6>ea4ho" + QByteArray::number(i) + " <eor>");
        ASSERT_TRUE(waitUntil([&] { return received.size() == 2 + i; }));
        EXPECT_EQ(call(1 + i), "EA4HO" + QString::number(i));
        ASSERT_TRUE(waitUntil([&] { return stalled[size_t(i)]->state() == QAbstractSocket::UnconnectedState; }));
    }
    ASSERT_EQ(refused.size(), 3);
    EXPECT_TRUE(refused.at(0).at(0).toString().startsWith("Registro incompleto"));
    // The oldest went first; the rest and the idle one are still there.
    for (size_t i = 3; i < stalled.size(); ++i)
        EXPECT_EQ(stalled[i]->state(), QAbstractSocket::ConnectedState) << i;
    idle.write("<call:6>ea4idl <eor>");
    ASSERT_TRUE(waitUntil([&] { return received.size() == 5; }));
    EXPECT_EQ(call(4), "EA4IDL");
}

TEST(ExternalApiStatus, SaysWhetherOtherMachinesCanReachIt)
{
    ExternalApi api;
    ASSERT_TRUE(api.open(QHostAddress::Any, 0, 0)) << api.error().toStdString();
    EXPECT_EQ(api.statusText(), "API Escuchando (todas las direcciones)");
    api.close();
    EXPECT_EQ(api.statusText(), "API Desactivado");
}
