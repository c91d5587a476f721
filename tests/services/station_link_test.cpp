// The station link: its wire messages and their reader, two link endpoints on 127.0.0.1
// (a master and a slave in one test) sharing contacts through the add road, and a slave
// fetching the master's log book over FTP from a throwaway server.
#include "services/station_link.h"
#include "services/station_link_adder.h"
#include "services/station_link_ftp.h"

#include "core/add_road.h"
#include "core/grid_file.h"
#include "core/log_columns.h"
#include "core/logbook.h"
#include "support/child_process.h"
#include "support/logbook_fixtures.h"
#include "support/python_peer.h"
#include "support/qt_print.h"
#include "support/temp_folder.h"
#include "support/wait_until.h"
#include "support/source_paths.h"

#include <QProcess>
#include <QTimeZone>
#include <QFile>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>
#include <QTcpSocket>
#include <QTimer>
#include <gtest/gtest.h>

using namespace zvk;
using namespace zvk::services;
using zvktest::waitUntil;

namespace {

// The record the add road sends for a contact of 40M, N0CALL, 7074, FT8, 2025/08/19 10:05,
// reports 59 and 57 and no operator.
const QByteArray kExample = "<COMMAND:3>Log <parameters:141><BAND:3>40M <CALL:6>N0CALL <FREQ:4>7074 <MODE:3>FT8 "
                            "<QSO_DATE:10>2025/08/19 <TIME_ON:5>10:05 <RST_SENT:2>59 <RST_RCVD:2>57 <OPERATOR:0> <EOR> ";

TimedContact example()
{
    TimedContact c;
    c.band = "40M";
    c.call = "N0CALL";
    c.frequency = "7074";
    c.mode = "FT8";
    c.date = "2025/08/19";
    c.time = "10:05";
    c.rstSent = "59";
    c.rstReceived = "57";
    return c;
}

QList<QByteArray> readAll(LinkMessageReader &r)
{
    QList<QByteArray> out;
    QByteArray m;
    while (r.next(&m))
        out << m;
    return out;
}

} // namespace

// ---- Messages --------------------------------------------------------------------------

TEST(LinkMessages, TheAddedContactsRecordIsTheOneOnTheWire)
{
    EXPECT_EQ(linkRecord(example()), kExample);
    const std::optional<TimedContact> c = readLinkRecord(kExample);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->call, "N0CALL");
    EXPECT_EQ(c->band, "40M");
    EXPECT_EQ(c->frequency, "7074");
    EXPECT_EQ(c->mode, "FT8");
    EXPECT_EQ(c->date, "2025/08/19");
    EXPECT_EQ(c->time, "10:05");
    EXPECT_EQ(c->rstSent, "59");
    EXPECT_EQ(c->rstReceived, "57");
    EXPECT_EQ(c->operatorCall, "");
    EXPECT_EQ(linkMessageKind(kExample), LinkMessageKind::LogRecord);
}

// The frequency column of a log of an earlier version holds ADIF's MHz text: the link sends
// and reads it as kHz, as the exports do; a record with SUBMODE is logged with it.
TEST(LinkMessages, FrequencyIsKhzAndSubmodeNamesTheMode)
{
    TimedContact a = example();
    a.frequency = "7.074"; // on 40M
    EXPECT_TRUE(linkRecord(a).contains("<FREQ:4>7074 ")) << linkRecord(a).constData();
    const std::optional<TimedContact> mhz =
        readLinkRecord("<COMMAND:3>Log <parameters:86><BAND:3>20M <CALL:5>EA1AA <FREQ:9>14.074150 "
                       "<QSO_DATE:8>20250819 <TIME_ON:4>1005 <EOR> ");
    ASSERT_TRUE(mhz);
    EXPECT_EQ(mhz->frequency, "14074.15");
    const std::optional<TimedContact> ft4 =
        readLinkRecord("<COMMAND:3>Log <parameters:96><BAND:3>20M <CALL:5>EA1AA <MODE:4>MFSK <SUBMODE:3>FT4 "
                       "<QSO_DATE:8>20250819 <TIME_ON:4>1005 <EOR> ");
    ASSERT_TRUE(ft4);
    EXPECT_EQ(ft4->mode, "FT4");
}

TEST(LinkMessages, RecordsAreReadUpperCasedWithTheirExchangeAndFrequency)
{
    TimedContact a = example();
    a.call = "ea4/dl1ab";
    a.rstSent = "59 001";
    a.rstReceived = "59 MU";
    a.frequency = "14,074.5";
    a.operatorCall = "ea4zz";
    a.date = "2025-08-19"; // the date field's own separators
    const std::optional<TimedContact> c = readLinkRecord(linkRecord(a));
    ASSERT_TRUE(c);
    EXPECT_EQ(c->call, "EA4/DL1AB");
    EXPECT_EQ(c->rstSent, "59 001");
    EXPECT_EQ(c->rstReceived, "59 MU");
    EXPECT_EQ(c->frequency, "14074.5");
    EXPECT_EQ(c->operatorCall, "EA4ZZ");
    EXPECT_EQ(c->date, "2025/08/19");
    // A record in lower case, without "parameters", with a comment in the wire's code page.
    const std::optional<TimedContact> d =
        readLinkRecord("<command:3>log <call:5>ea1aa <qso_date:10>2024/01/02 <time_on:5>23:59 <comment:4>Pe\xf1" "a <eor>");
    ASSERT_TRUE(d);
    EXPECT_EQ(d->call, "EA1AA");
    EXPECT_EQ(d->comment, QString::fromUtf8("PEÑA"));
    // Bands of the ADIF table under the log's names; the log's own "1.5CM" reads back as it went.
    for (const auto &[sent, read] : {std::pair{"630m", "630M"}, {"1.25cm", "1.5CM"}, {"1.5CM", "1.5CM"},
                                     {"1.25m", "1.25M"}}) {
        TimedContact b = example();
        b.band = QString::fromLatin1(sent);
        const std::optional<TimedContact> e = readLinkRecord(linkRecord(b));
        ASSERT_TRUE(e) << sent;
        EXPECT_EQ(e->band, QLatin1String(read)) << sent;
    }
}

// A contact read from one station and sent on to the next reads back the same: its fields
// are in the capitals the wire's code page has (a letter whose capital it lacks stays).
TEST(LinkMessages, ARelayedRecordReadsBackTheSame)
{
    struct Case
    {
        QByteArray wire; // the mode as a station sent it (Windows-1252)
        const char *read; // ... as read (UTF-8)
    };
    const Case cases[] = {
        {"f\x83t8", "F\u0192T8"}, // ƒ: its capital is not in the code page
        {"\xb5wave", "\u00b5WAVE"}, // µ likewise
        {"\x9a\xff\xe9", "\u0160\u0178\u00c9"},
        {"\xdf", "\u00df"},
    };
    for (const Case &k : cases) {
        QByteArray sent = kExample;
        sent.replace("<MODE:3>FT8", "<MODE:" + QByteArray::number(k.wire.size()) + ">" + k.wire);
        sent.replace("<parameters:141>", "<parameters:" + QByteArray::number(141 - 3 + k.wire.size()) + ">");
        // Its date out of range, as the edge dates of the link come.
        sent.replace("2025/08/19", "2025/16/19");
        const std::optional<TimedContact> c = readLinkRecord(sent);
        ASSERT_TRUE(c) << k.wire.toHex().constData();
        EXPECT_EQ(c->mode, QString::fromUtf8(k.read));
        EXPECT_EQ(c->date, "2025/16/19");
        TimedContact relayed = example();
        relayed.mode = c->mode;
        relayed.date = c->date;
        const std::optional<TimedContact> back = readLinkRecord(linkRecord(relayed));
        ASSERT_TRUE(back);
        EXPECT_EQ(back->mode, c->mode);
        EXPECT_EQ(back->date, c->date);
    }
}

TEST(LinkMessages, MalformedRecordsAreRefusedWithAReason)
{
    const QByteArray bad[] = {
        "<COMMAND:3>Log <parameters:20><BAND:3>40M <EOR>",                                   // no call
        "<COMMAND:3>Log <CALL:5>EA1AA <QSO_DATE:10>2025/1x/20 <TIME_ON:5>10:05 <EOR>",        // date not numbers
        "<COMMAND:3>Log <CALL:5>EA1AA <QSO_DATE:10>2025/01/01 <TIME_ON:5>2 :99 <EOR>",        // time not numbers
        QByteArrayLiteral("<COMMAND:3>Log <CALL:4>\0\0\0\0 <QSO_DATE:10>2025/01/01 <TIME_ON:5>10:05 <EOR>"),
        "<COMMAND:3>Log <CALL:5>CC\r\nC <QSO_DATE:10>2025/01/01 <TIME_ON:5>10:05 <EOR>",      // call with a line break
        "<COMMAND:3>Log <CALL:5>EA1AA <QSO_DATE:10>2025/01/01 <EOR>",                         // no time
        "<COMMAND:3>Log <CALL:5>EA1AA <QSO_DATE:10>2025/01/01 <TIME_ON:5>10:05 <FREQ:3>abc <EOR>",
        "<COMMAND:3>Log <CALL:x>EA1AA <EOR>",                                                 // broken length
        "<COMMAND:3>Log <parameters:9999><CALL:5>EA1AA <EOR>",                                // length past the end
        "<COMMAND:4>Nope <CALL:5>EA1AA <QSO_DATE:10>2025/01/01 <TIME_ON:5>10:05 <EOR>",       // other command
        "ZVDesktop",
        "",
    };
    for (const QByteArray &b : bad) {
        SCOPED_TRACE(b.toHex().toStdString());
        QString why;
        EXPECT_FALSE(readLinkRecord(b, &why));
        EXPECT_FALSE(why.isEmpty());
    }
    // Dates and times out of range are kept as they came, with the nearest moment.
    struct Edge
    {
        const char *date, *time, *moment; // moment: "MM/dd HH:mm", the year being this one or its own
    } edges[] = {
        {"2300/13/40", "25:61", "12/31 23:59"},
        {"2025/13/01", "10:05", "12/01 10:05"},
        {"2025/01/01", "25:99", "01/01 23:59"},
    };
    for (const Edge &e : edges) {
        SCOPED_TRACE(e.date);
        const QByteArray r = QByteArray("<COMMAND:3>Log <CALL:5>EA1AA <QSO_DATE:10>") + e.date + " <TIME_ON:5>" + e.time
                             + QByteArrayLiteral(" <COMMENT:5>a\r\nb\0 <EOR>");
        const std::optional<TimedContact> c = readLinkRecord(r);
        ASSERT_TRUE(c);
        EXPECT_EQ(c->date, e.date);
        EXPECT_EQ(c->time, e.time);
        EXPECT_EQ(c->moment.toString("MM/dd HH:mm"), e.moment);
        EXPECT_EQ(c->comment, "A  B");
    }
    // ADIF's own forms, as other programs write them, in the log's form.
    const struct
    {
        const char *date, *time, *wantDate, *wantTime, *moment;
    } adifForms[] = {
        {"20240101", "1200", "2024/01/01", "12:00", "2024/01/01 12:00"},
        {"20240101", "120059", "2024/01/01", "12:00", "2024/01/01 12:00"},
        {"20241340", "2561", "2024/13/40", "25:61", "2024/12/31 23:59"},
    };
    for (const auto &f : adifForms) {
        SCOPED_TRACE(f.time);
        const QByteArray r = QByteArray("<COMMAND:3>Log <CALL:5>EA1AA <QSO_DATE:8>") + f.date + "<TIME_ON:"
                             + QByteArray::number(qstrlen(f.time)) + ">" + f.time + "<EOR>";
        QString why;
        const std::optional<TimedContact> c = readLinkRecord(r, &why);
        ASSERT_TRUE(c) << why.toStdString();
        EXPECT_EQ(c->date, f.wantDate);
        EXPECT_EQ(c->time, f.wantTime);
        EXPECT_EQ(c->moment.toString("yyyy/MM/dd HH:mm"), f.moment);
    }
    EXPECT_EQ(linkMessageKind("<COMMAND:4>Nope <EOR>"), LinkMessageKind::OtherCommand);
    EXPECT_EQ(linkMessageKind("ZVDesktop"), LinkMessageKind::GridRequest);
    EXPECT_EQ(linkMessageKind("<NOMBRE:6>nombre"), LinkMessageKind::NameExchange);
    EXPECT_EQ(linkMessageKind("Concurso\r\n59\r\n"), LinkMessageKind::Plain);
}

TEST(LinkMessages, TheLogNameAnswerNeverNamesAPathOutsideLogs)
{
    EXPECT_EQ(logBookNameAnswer("Dia de Prueba"), "<NOMBRE:13>Dia de Prueba ");
    EXPECT_EQ(readLogBookName(logBookNameAnswer("Dia de Prueba")), "Dia de Prueba"); // case kept
    for (const char *name : {"../config", "a/b", "..\\x", "", "x:y", ".."}) {
        SCOPED_TRACE(name);
        QString why;
        EXPECT_FALSE(readLogBookName(logBookNameAnswer(QString::fromLatin1(name)), &why));
        EXPECT_FALSE(why.isEmpty());
    }
    EXPECT_FALSE(readLogBookName("<NOMBRE:99>x"));
}

// ---- Reader ------------------------------------------------------------------------------

TEST(LinkReader, CutsTheStreamByWhatEachMessageIs)
{
    LinkMessageReader r;
    // Records end after their <EOR>, "ZVDesktop" after its nine characters, the name
    // exchange after its value; blanks between messages are skipped; a NUL ends a message.
    r.append(kExample + "ZVDes");
    EXPECT_EQ(readAll(r), QList<QByteArray>{kExample.trimmed()});
    r.append("ktop<COMMAND:3>Log <CALL:5>EA1AA <EoR>\r\n<NOMBRE:3>DIA <NOMBRE:6>nombre");
    EXPECT_EQ(readAll(r), (QList<QByteArray>{"ZVDesktop", "<COMMAND:3>Log <CALL:5>EA1AA <EoR>", "<NOMBRE:3>DIA",
                                             "<NOMBRE:6>nombre"}));
    r.append(QByteArray("<COMMAND:3>Log <CALL:5>EA1AA ") + kLinkMessageEnd + "ZVDesktop");
    EXPECT_EQ(readAll(r), (QList<QByteArray>{"<COMMAND:3>Log <CALL:5>EA1AA ", "ZVDesktop"}));
    // Half a record stays pending, and no quiet ends it.
    r.append("<COMMAND:3>Log <CALL:5>EA");
    EXPECT_TRUE(readAll(r).isEmpty());
    EXPECT_GT(r.pending(), 0);
    EXPECT_FALSE(r.waitsForQuiet());
    EXPECT_FALSE(r.overflowed());
    // Two records in one piece are two messages.
    LinkMessageReader two;
    two.append(kExample + kExample);
    EXPECT_EQ(readAll(two).size(), 2);
    // A plain text in pieces is one message once the connection is quiet.
    LinkMessageReader plain(kMaxLinkMessageBytes, kMaxLinkLogTextBytes);
    plain.append("Concurso\r\n");
    plain.append("59\r\n");
    EXPECT_TRUE(readAll(plain).isEmpty());
    ASSERT_TRUE(plain.waitsForQuiet());
    QByteArray m;
    ASSERT_TRUE(plain.flush(&m));
    EXPECT_EQ(m, "Concurso\r\n59\r\n");
    EXPECT_FALSE(plain.flush(&m));
}

TEST(LinkReader, AMessageOverItsLimitOverflows)
{
    struct Case
    {
        const char *what;
        QByteArray bytes;
        qsizetype maxPlain;
        bool overflows;
    } cases[] = {
        {"tagged, no end", "<COMMAND:3>Log " + QByteArray(70000, 'x'), kMaxLinkLogTextBytes, true},
        {"tagged, with end", "<NOMBRE:70000>" + QByteArray(70000, 'x'), kMaxLinkLogTextBytes, true},
        {"plain at the master", QByteArray(70000, 'x'), kMaxLinkMessageBytes, true},
        {"plain log text at a slave", QByteArray(70000, 'x') + kLinkMessageEnd, kMaxLinkLogTextBytes, false},
        {"exactly the limit", QByteArray(kMaxLinkMessageBytes, 'x') + kLinkMessageEnd, kMaxLinkMessageBytes, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        LinkMessageReader r(kMaxLinkMessageBytes, c.maxPlain);
        r.append(c.bytes);
        const QList<QByteArray> got = readAll(r);
        EXPECT_EQ(r.overflowed(), c.overflows);
        EXPECT_EQ(got.isEmpty(), c.overflows);
        if (c.overflows) {
            EXPECT_FALSE(r.append("ZVDesktop" + QByteArray(1, kLinkMessageEnd)));
            EXPECT_TRUE(readAll(r).isEmpty());
        }
    }
}

// ---- Two stations --------------------------------------------------------------------

namespace {

// One station: its folder (logs/, tmp/), log book, link and the adder of received contacts.
struct LinkStation
{
    explicit LinkStation(const QStringList &calls)
    {
        QDir(folder.path()).mkpath("logs");
        zde = folder.file("logs/DIA.zde");
        EXPECT_TRUE(zvktest::writeLogBook(zde, calls));
        EXPECT_TRUE(book.open(zde).log);
        book.tables().loadPrefixes(zvktest::sourceData("/dxfile.dat"));
        link.setTmpDir(folder.file("tmp"));
        link.setOpenLogConfig([this] { return zde; });
        link.setSynchronising(true);
        book.followOns().setStationLink(&link);
        panel.setText(EntryPanel::Field::Operator, QStringLiteral("EA4OP"));
        adder.setEntryPanel(&panel);
        QObject::connect(adder.road(), &AddRoad::saveDue, &adder, [this] { EXPECT_TRUE(book.save()); });
        QObject::connect(&link, &StationLink::contactReceived, &adder, &LinkContactAdder::add);
        road.setServices(&book.followOns());
    }

    // The operator adds a contact through the add road.
    struct Typed : AddRoadHost
    {
        EntryFields f;
        OneShotFields once; // a contact handed over by another program
        EntryFields entryFields() const override { return f; }
        AddSettings settings() const override { return {}; }
        OneShotFields oneShotFields() const override { return once; }
        void setOneShotFields(const OneShotFields &o) override { once = o; }
    } typed;
    AddRoad::Outcome type(const QString &call)
    {
        typed.f.call = call;
        typed.f.band = "20M";
        typed.f.mode = "SSB";
        typed.f.rstSent = "59";
        typed.f.rstReceived = "57";
        typed.f.frequency = "14200";
        typed.f.operatorText = "EA4ZZ";
        typed.f.date = "2025/08/19";
        typed.f.time = "10:05";
        return road.press();
    }
    QString savedCall(int row) const { return savedCell(logcol::Distintivo, row); }
    QString savedCell(int col, int row) const
    {
        StringGrid g(logcol::kCount, 2);
        if (!gridfile::load(g, logbook::gridPathOf(zde)).ok() || row >= g.rowCount())
            return {};
        return g.cell(col, row);
    }

    zvktest::TempFolder folder;
    QString zde;
    LogBook book;
    StationLink link;
    EntryPanel panel; // this station's entry panel: its operator
    LinkContactAdder adder{book};
    AddRoad road{&book, &typed};
};

} // namespace

class TwoStations : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(master.link.listen(QHostAddress::LocalHost, 0)) << master.link.error().toStdString();
        EXPECT_TRUE(master.link.statusText().contains("127.0.0.1"));
        QSignalSpy joined(&master.link, &StationLink::slaveJoined);
        QSignalSpy up(&slave.link, &StationLink::connectedToMaster);
        QSignalSpy grid(&slave.link, &StationLink::gridStored);
        slave.link.connectToMaster("127.0.0.1", master.link.serverPort());
        ASSERT_TRUE(waitUntil([&] { return up.size() == 1 && joined.size() == 1 && grid.size() == 1; }));
        EXPECT_EQ(slave.link.masterAddress(), "127.0.0.1");
    }
    LinkStation master{{"EA1AAA", "EA2BBB"}};
    LinkStation slave{{}};
};

TEST_F(TwoStations, TheSlaveKeepsTheMastersConfigurationAndGridTexts)
{
    QFile zde(master.zde), zvd(logbook::gridPathOf(master.zde));
    ASSERT_TRUE(zde.open(QIODevice::ReadOnly) && zvd.open(QIODevice::ReadOnly));
    EXPECT_EQ(slave.folder.read("tmp/socket.zde"), zde.readAll());
    EXPECT_EQ(slave.folder.read("tmp/socket.zvd"), zvd.readAll());
    EXPECT_TRUE(slave.link.configurationReceived());
}

TEST_F(TwoStations, AContactAddedAtOneAppearsAtTheOtherThroughItsAddRoad)
{
    // Slave to master: numbered after the master's contacts, looked up, saved.
    QSignalSpy atMaster(&master.adder, &LinkContactAdder::added);
    ASSERT_EQ(slave.type("DL1ABC"), AddRoad::Outcome::Added);
    ASSERT_TRUE(waitUntil([&] { return atMaster.size() == 1; }));
    const StringGrid &m = master.book.grid();
    ASSERT_EQ(m.rowCount(), 5);
    EXPECT_EQ(m.cell(logcol::Numeral, 3), "00003");
    EXPECT_EQ(m.cell(logcol::Distintivo, 3), "DL1ABC");
    EXPECT_EQ(m.cell(logcol::Fecha, 3), "2025/08/19");
    EXPECT_EQ(m.cell(logcol::UTC, 3), "10:05");
    EXPECT_EQ(m.cell(logcol::Banda, 3), "20M");
    EXPECT_EQ(m.cell(logcol::RstE, 3), "59");
    EXPECT_EQ(m.cell(logcol::Operador, 3), "EA4ZZ");
    EXPECT_EQ(m.cell(logcol::Frecuencia, 3), "14200");
    EXPECT_EQ(m.cell(logcol::DXCC, 3), "DL");
    EXPECT_EQ(m.cell(logcol::Cont, 3), "EU");
    EXPECT_EQ(m.cell(logcol::CQ, 3), "14");
    EXPECT_EQ(m.cell(logcol::ITU, 3), "28");
    EXPECT_EQ(m.cell(logcol::Pais, 3), "Fed. Rep. of Germany");
    EXPECT_EQ(m.cell(logcol::QslEnv, 3), "N");
    EXPECT_EQ(m.cell(logcol::Numeral, 4), ">>");
    EXPECT_EQ(master.savedCall(3), "DL1ABC");
    EXPECT_EQ(master.book.progresivo, 4);

    // Master to slave; the master does not send the slave's contact back.
    QSignalSpy atSlave(&slave.adder, &LinkContactAdder::added);
    ASSERT_EQ(master.type("F4XYZ"), AddRoad::Outcome::Added);
    ASSERT_TRUE(waitUntil([&] { return atSlave.size() == 1; }));
    ASSERT_EQ(slave.book.grid().rowCount(), 4);
    EXPECT_EQ(slave.book.grid().cell(logcol::Distintivo, 1), "DL1ABC");
    EXPECT_EQ(slave.book.grid().cell(logcol::Distintivo, 2), "F4XYZ");
    EXPECT_EQ(slave.book.grid().cell(logcol::Numeral, 2), "00002");
    EXPECT_EQ(slave.savedCall(2), "F4XYZ");
    EXPECT_EQ(master.book.grid().rowCount(), 6);
}

// A contact that came from another program with its own date and time goes over the link
// with them, not with the sending station's clock; one out of range (2300/13/40 25:61) is
// kept as it came, with the nearest moment as its UNIX time, so its operator can correct it.
TEST_F(TwoStations, ARelayedContactKeepsTheDateAndTimeItCarries)
{
    QSignalSpy atSlave(&slave.adder, &LinkContactAdder::added);
    master.typed.once.fechasocket = "2025/12/20";
    master.typed.once.horasocket = "00:00";
    master.typed.f.date = "2026/12/12"; // the master's clock
    master.typed.f.time = "23:53";
    ASSERT_EQ(master.type("DL1ABC"), AddRoad::Outcome::Added);
    ASSERT_TRUE(waitUntil([&] { return atSlave.size() == 1; }));
    EXPECT_EQ(master.book.grid().cell(logcol::Fecha, 3), "2025/12/20");
    EXPECT_EQ(slave.book.grid().cell(logcol::Fecha, 1), "2025/12/20");
    EXPECT_EQ(slave.book.grid().cell(logcol::UTC, 1), "00:00");
    EXPECT_EQ(slave.book.grid().cell(logcol::UNIX, 1),
              QString::number(QDateTime(QDate(2025, 12, 20), QTime(0, 0), QTimeZone::utc()).toSecsSinceEpoch()));

    master.typed.once.fechasocket = "2300/13/40";
    master.typed.once.horasocket = "25:61";
    ASSERT_EQ(master.type("F4XYZ"), AddRoad::Outcome::Added);
    ASSERT_TRUE(waitUntil([&] { return atSlave.size() == 2; }));
    const int year = QDate::currentDate().year();
    EXPECT_EQ(slave.book.grid().cell(logcol::Fecha, 2), "2300/13/40");
    EXPECT_EQ(slave.book.grid().cell(logcol::UTC, 2), "25:61");
    const QString unix = slave.book.grid().cell(logcol::UNIX, 2);
    EXPECT_TRUE(unix == QString::number(QDateTime(QDate(year, 12, 31), QTime(23, 59), QTimeZone::utc()).toSecsSinceEpoch())
                || unix == QString::number(QDateTime(QDate(year + 1, 12, 31), QTime(23, 59), QTimeZone::utc()).toSecsSinceEpoch()))
        << unix.toStdString(); // the year may turn while the test runs
    EXPECT_EQ(slave.savedCell(logcol::Fecha, 2), "2300/13/40");
}

TEST_F(TwoStations, AnEmptyOperatorTakesTheReceivingStationsOperator)
{
    QSignalSpy atMaster(&master.adder, &LinkContactAdder::added);
    slave.typed.f.operatorText.clear();
    slave.link.sendContact(example());
    ASSERT_TRUE(waitUntil([&] { return atMaster.size() == 1; }));
    EXPECT_EQ(master.book.grid().cell(logcol::Operador, 3), "EA4OP");
}

TEST_F(TwoStations, MalformedAndOversizedMessagesAddNothing)
{
    QSignalSpy refused(&master.link, &StationLink::messageRefused);
    QSignalSpy refusedAdd(&master.adder, &LinkContactAdder::refused);
    QSignalSpy left(&master.link, &StationLink::slaveLeft);
    QTcpSocket peer;
    peer.connectToHost(QHostAddress::LocalHost, master.link.serverPort());
    ASSERT_TRUE(peer.waitForConnected(10000));
    // No call; a date whose parts are no numbers; a report the add road refuses; another
    // command; a call of control characters.
    peer.write("<COMMAND:3>Log <parameters:16><BAND:3>40M <EOR> ");
    peer.write("<COMMAND:3>Log <CALL:5>EA1AA <QSO_DATE:10>2025/0x/30 <TIME_ON:5>10:05 <EOR>");
    peer.write("<COMMAND:3>Log <CALL:5>EA1AA <QSO_DATE:10>2025/02/03 <TIME_ON:5>10:05 <RST_SENT:1>5 <EOR>");
    peer.write("<COMMAND:5>Borra <CALL:5>EA1AA <EOR>");
    peer.write("<COMMAND:3>Log <CALL:5>CC\r\nC <QSO_DATE:10>2025/02/03 <TIME_ON:5>10:05 <EOR>");
    ASSERT_TRUE(waitUntil([&] { return refused.size() == 3 && refusedAdd.size() == 1; }));
    // Half a record, then a record far over the limit: the connection is closed.
    peer.write("<COMMAND:3>Log <CALL:5>EA");
    peer.write(QByteArray(80000, 'x'));
    ASSERT_TRUE(waitUntil([&] { return peer.state() == QAbstractSocket::UnconnectedState; }));
    EXPECT_EQ(master.book.grid().rowCount(), 4);
    EXPECT_EQ(master.savedCall(3), "");

    // The slave's connection was never held up, and still carries contacts.
    QSignalSpy atMaster(&master.adder, &LinkContactAdder::added);
    ASSERT_EQ(slave.type("EA3CCC"), AddRoad::Outcome::Added);
    ASSERT_TRUE(waitUntil([&] { return atMaster.size() == 1; }));
    EXPECT_EQ(master.book.grid().cell(logcol::Distintivo, 3), "EA3CCC");
}

TEST_F(TwoStations, AStalledHalfMessageHoldsNoOneElseUp)
{
    QTcpSocket staller;
    staller.connectToHost(QHostAddress::LocalHost, master.link.serverPort());
    ASSERT_TRUE(staller.waitForConnected(10000));
    staller.write("<COMMAND:3>Log <parameters:141><BAND:3>40M <CALL:6>N0");
    staller.flush();
    QSignalSpy atMaster(&master.adder, &LinkContactAdder::added);
    slave.link.sendContact(example());
    ASSERT_TRUE(waitUntil([&] { return atMaster.size() == 1; }));
    EXPECT_EQ(master.book.grid().cell(logcol::Distintivo, 3), "N0CALL");
}

TEST_F(TwoStations, TheNameIsAnsweredOnlyToTheSlaveThatAsked)
{
    LinkStation other{{}};
    QSignalSpy otherUp(&other.link, &StationLink::gridStored);
    other.link.connectToMaster("127.0.0.1", master.link.serverPort());
    ASSERT_TRUE(waitUntil([&] { return otherUp.size() == 1; }));

    QSignalSpy named(&slave.link, &StationLink::logBookNamed);
    QSignalSpy otherNamed(&other.link, &StationLink::logBookNamed);
    ASSERT_TRUE(slave.link.requestLogBookName());
    ASSERT_TRUE(waitUntil([&] { return named.size() == 1; }));
    EXPECT_EQ(named.at(0).at(0).toString(), "DIA");
    // The other slave asks next: its own answer comes after anything the master sent it
    // before, so it arriving alone shows the first answer went to the first slave only.
    ASSERT_TRUE(other.link.requestLogBookName());
    ASSERT_TRUE(waitUntil([&] { return otherNamed.size() >= 1; }));
    EXPECT_EQ(otherNamed.size(), 1);
    // Not connected: nothing to ask.
    EXPECT_FALSE(StationLink().requestLogBookName());
}

TEST_F(TwoStations, AMasterKeepsAtMostItsNumberOfSlaves)
{
    // Connections become slaves by asking for the grid, as a station does.
    std::vector<std::unique_ptr<QTcpSocket>> extra;
    for (int i = 1; i < kMaxLinkSlaves; ++i) {
        extra.push_back(std::make_unique<QTcpSocket>());
        extra.back()->connectToHost(QHostAddress::LocalHost, master.link.serverPort());
        extra.back()->write("ZVDesktop");
    }
    ASSERT_TRUE(waitUntil([&] { return master.link.slaveCount() == kMaxLinkSlaves; }));
    QSignalSpy refused(&master.link, &StationLink::messageRefused);
    QTcpSocket oneTooMany;
    oneTooMany.connectToHost(QHostAddress::LocalHost, master.link.serverPort());
    oneTooMany.write("ZVDesktop");
    ASSERT_TRUE(waitUntil([&] { return refused.size() == 1; }));
    ASSERT_TRUE(waitUntil([&] { return oneTooMany.state() == QAbstractSocket::UnconnectedState; }));
    EXPECT_EQ(master.link.slaveCount(), kMaxLinkSlaves);
    // One leaving makes room again.
    extra.pop_back();
    ASSERT_TRUE(waitUntil([&] { return master.link.slaveCount() == kMaxLinkSlaves - 1; }));
}

namespace {

// Peers crowding a master (link_flood_peer.py); they go when the object does.
class FloodPeers
{
public:
    FloodPeers(quint16 port, int count, const QStringList &mode)
    {
        zvktest::dieWithTest(m_process);
        m_process.start(zvktest::kPython, QStringList{zvktest::testsPath("/services/link_flood_peer.py"),
                                                      QString::number(port), QString::number(count)}
                                              + mode);
    }
    ~FloodPeers()
    {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(10000))
            m_process.kill();
        m_process.waitForFinished(5000);
    }
    // True once every connection is made and everything is sent.
    bool done()
    {
        m_out += m_process.readAllStandardOutput();
        return m_out.contains("DONE");
    }

private:
    QProcess m_process;
    QByteArray m_out;
};

} // namespace

// Connections that never say what they are wait in a pool of their own: they neither take
// a slave's place nor are announced, a newcomer pushes the oldest of them out when the
// pool is full, and each is closed once its deadline passes.
TEST(StationLinkMaster, IdleConnectionsNeverKeepARealSlaveOut)
{
    LinkStation master{{"EA1AAA"}};
    LinkLimits limits;
    limits.graceMs = 0;
    master.link.setLimits(limits);
    ASSERT_TRUE(master.link.listen(QHostAddress::LocalHost, 0));
    QSignalSpy joined(&master.link, &StationLink::slaveJoined);
    QSignalSpy left(&master.link, &StationLink::slaveLeft);
    QSignalSpy failed(&master.link, &StationLink::slaveFailed);

    std::optional<FloodPeers> idle;
    idle.emplace(master.link.serverPort(), kMaxLinkPending + 8, QStringList{"idle"});
    ASSERT_TRUE(waitUntil([&] { return idle->done() && master.link.pendingCount() == kMaxLinkPending; }));
    EXPECT_EQ(master.link.slaveCount(), 0);

    LinkStation slave{{}};
    QSignalSpy grid(&slave.link, &StationLink::gridStored);
    slave.link.connectToMaster("127.0.0.1", master.link.serverPort());
    ASSERT_TRUE(waitUntil([&] { return grid.size() == 1 && master.link.slaveCount() == 1; }));
    EXPECT_EQ(joined.size(), 1);
    QSignalSpy atMaster(&master.adder, &LinkContactAdder::added);
    ASSERT_EQ(slave.type("EA3CCC"), AddRoad::Outcome::Added);
    ASSERT_TRUE(waitUntil([&] { return atMaster.size() == 1; }));

    // Connections that come and go, and idle ones past their deadline, are never told.
    {
        FloodPeers cycles(master.link.serverPort(), 300, {"cycle"});
        ASSERT_TRUE(waitUntil([&] { return cycles.done(); }));
    }
    limits.identifyMs = 200;
    master.link.setLimits(limits);
    FloodPeers late(master.link.serverPort(), 5, {"idle"});
    ASSERT_TRUE(waitUntil([&] { return late.done(); }));
    idle.reset();
    ASSERT_TRUE(waitUntil([&] { return master.link.pendingCount() == 0; }));
    EXPECT_EQ(joined.size(), 1);
    EXPECT_EQ(left.size(), 0);
    EXPECT_EQ(failed.size(), 0);
    EXPECT_EQ(master.link.slaveCount(), 1);
    EXPECT_TRUE(slave.link.isConnectedToMaster());
}

// Peers that ask for the grid again and again and read nothing: each holds at most one copy
// of the text, the copies waiting for all of them stay within the bound (the others wait
// for room), and each is dropped once it has taken nothing for the stall time. A station
// that reads gets its grid afterwards.
TEST(StationLinkMaster, PeersThatReadNothingAreBoundedAndDropped)
{
    LinkStation master{{"EA1AAA"}};
    // A grid file as big as a long activity's.
    const QByteArray big(6 * 1024 * 1024, 'x');
    {
        QFile zvd(logbook::gridPathOf(master.zde));
        ASSERT_TRUE(zvd.open(QIODevice::WriteOnly));
        ASSERT_EQ(zvd.write(big), big.size());
    }
    LinkLimits limits;
    limits.stallMs = 1500;
    limits.totalTextBytes = 2 * big.size() + 64 * 1024;
    master.link.setLimits(limits);
    ASSERT_TRUE(master.link.listen(QHostAddress::LocalHost, 0));
    QSignalSpy failed(&master.link, &StationLink::slaveFailed);

    constexpr int kPeers = 8;
    qint64 most = 0;
    {
        FloodPeers askers(master.link.serverPort(), kPeers, {"ask", "600"});
        ASSERT_TRUE(waitUntil(
            [&] {
                most = std::max(most, master.link.queuedBytes());
                return askers.done() && failed.size() == kPeers;
            },
            60000));
    }
    // Room for the texts, and for what each socket holds.
    EXPECT_LE(most, limits.totalTextBytes + kPeers * 256 * 1024);
    EXPECT_GT(most, big.size() / 2);
    EXPECT_EQ(master.link.slaveCount(), 0);
    ASSERT_TRUE(waitUntil([&] { return master.link.queuedBytes() == 0; }));

    LinkStation slave{{}};
    QSignalSpy grid(&slave.link, &StationLink::gridStored);
    slave.link.connectToMaster("127.0.0.1", master.link.serverPort());
    ASSERT_TRUE(waitUntil([&] { return grid.size() == 1; }, 60000));
    EXPECT_EQ(slave.folder.read("tmp/socket.zvd"), big);
}

namespace {

// A slave that reads everything it is sent and counts the Log records among it.
class CountingSlave
{
public:
    explicit CountingSlave(quint16 port)
    {
        QObject::connect(&m_socket, &QTcpSocket::readyRead, &m_socket, [this] {
            m_tail += m_socket.readAll();
            static const QByteArray kRecord = "<COMMAND:3>Log ";
            qsizetype at = 0;
            while ((at = m_tail.indexOf(kRecord, at)) >= 0) {
                ++m_records;
                at += kRecord.size();
            }
            m_tail = m_tail.right(kRecord.size() - 1);
        });
        m_socket.connectToHost(QHostAddress::LocalHost, port);
        m_socket.write("ZVDesktop");
    }
    int records() const { return m_records; }
    bool connected() const { return m_socket.state() == QAbstractSocket::ConnectedState; }

private:
    QTcpSocket m_socket;
    QByteArray m_tail;
    int m_records = 0;
};

} // namespace

// A slave dropped while a contact goes out (here one that reads nothing, by its queue's
// bound) leaves the list of slaves in the middle of the sending: the slave after it still
// gets that contact, and every other.
TEST(StationLinkMaster, EverySlaveThatReadsGetsEveryContactWhileAnotherIsDropped)
{
    LinkStation master{{"EA1AAA"}};
    LinkLimits limits;
    limits.peerRecordBytes = 64 * 1024;
    master.link.setLimits(limits);
    ASSERT_TRUE(master.link.listen(QHostAddress::LocalHost, 0));
    QSignalSpy failed(&master.link, &StationLink::slaveFailed);

    CountingSlave first(master.link.serverPort());
    ASSERT_TRUE(waitUntil([&] { return master.link.slaveCount() == 1; }));
    FloodPeers silent(master.link.serverPort(), 1, {"ask", "1"});
    ASSERT_TRUE(waitUntil([&] { return silent.done() && master.link.slaveCount() == 2; }));
    CountingSlave last(master.link.serverPort());
    ASSERT_TRUE(waitUntil([&] { return master.link.slaveCount() == 3; }));

    // Contacts come in runs, the readers keeping up, until the silent one is let go, and
    // one run more.
    int sent = 0;
    int runsAfter = 0;
    while (runsAfter < 2 && sent < 200000) {
        if (!failed.isEmpty())
            ++runsAfter;
        for (int i = 0; i < 500; ++i, ++sent) {
            TimedContact c = example();
            c.call = "EA" + QString::number(sent);
            master.link.sendContact(c);
        }
        ASSERT_TRUE(waitUntil([&] { return first.records() == sent && last.records() == sent; }))
            << "sent " << sent << ", first " << first.records() << ", last " << last.records();
    }
    ASSERT_EQ(failed.size(), 1);
    EXPECT_EQ(master.link.slaveCount(), 2);
    EXPECT_TRUE(first.connected() && last.connected());
}

// A slave that stops reading while contacts keep coming is dropped once it has taken
// nothing for the stall time, however often it is sent more; one that reads stays.
TEST(StationLinkMaster, ASlaveThatStopsReadingIsDroppedWhileContactsFlow)
{
    LinkStation master{{"EA1AAA"}};
    LinkLimits limits;
    limits.stallMs = 1500;
    master.link.setLimits(limits);
    ASSERT_TRUE(master.link.listen(QHostAddress::LocalHost, 0));
    QSignalSpy failed(&master.link, &StationLink::slaveFailed);
    CountingSlave reader(master.link.serverPort());
    ASSERT_TRUE(waitUntil([&] { return master.link.slaveCount() == 1; }));

    int sent = 0;
    QTimer activity; // a busy activity: a contact every 20 ms
    QObject::connect(&activity, &QTimer::timeout, &activity, [&] {
        TimedContact c = example();
        c.call = "EA" + QString::number(sent++);
        master.link.sendContact(c);
    });
    activity.start(20);
    FloodPeers stopper(master.link.serverPort(), 1, {"stop", "10"});
    ASSERT_TRUE(waitUntil([&] { return stopper.done(); }));
    const int stoppedAt = sent;
    ASSERT_TRUE(waitUntil([&] { return failed.size() == 1; }));
    EXPECT_EQ(failed.at(0).at(0).toString(), "El esclavo no recibe datos");
    EXPECT_GT(sent, stoppedAt); // sent more meanwhile
    EXPECT_LT(master.link.queuedBytes(), limits.peerRecordBytes); // not by the queue's bound
    activity.stop();
    EXPECT_EQ(master.link.slaveCount(), 1);
    ASSERT_TRUE(waitUntil([&] { return reader.records() == sent; }));
    EXPECT_TRUE(reader.connected());
}

// Slaves that said what they are and never read hold every place while the log is small
// (all they were sent fits in the systems' buffers): a real slave takes the place of one
// of them, and another after it; slaves that read keep theirs (AMasterKeepsAtMostItsNumberOfSlaves).
TEST(StationLinkMaster, SlavesThatReadNothingNeverKeepARealSlaveOut)
{
    LinkStation master{{"EA1AAA"}};
    LinkLimits limits;
    limits.graceMs = 0;
    master.link.setLimits(limits);
    ASSERT_TRUE(master.link.listen(QHostAddress::LocalHost, 0));
    QSignalSpy failed(&master.link, &StationLink::slaveFailed);
    QSignalSpy refused(&master.link, &StationLink::messageRefused);

    FloodPeers deaf(master.link.serverPort(), kMaxLinkSlaves, {"ask", "1"});
    ASSERT_TRUE(waitUntil([&] {
        return deaf.done() && master.link.slaveCount() == kMaxLinkSlaves && master.link.queuedBytes() == 0;
    }));

    std::vector<std::unique_ptr<LinkStation>> slaves; // each keeps its place
    for (int i = 1; i <= 2; ++i) {
        slaves.push_back(std::make_unique<LinkStation>(QStringList{}));
        LinkStation &slave = *slaves.back();
        QSignalSpy grid(&slave.link, &StationLink::gridStored);
        slave.link.connectToMaster("127.0.0.1", master.link.serverPort());
        ASSERT_TRUE(waitUntil([&] { return grid.size() == 1 && failed.size() == i; }));
        EXPECT_EQ(master.link.slaveCount(), kMaxLinkSlaves);
        EXPECT_TRUE(slave.link.isConnectedToMaster());
    }
    QSignalSpy atFirst(&slaves[0]->adder, &LinkContactAdder::added);
    QSignalSpy atSecond(&slaves[1]->adder, &LinkContactAdder::added);
    ASSERT_EQ(master.type("EA3CCC"), AddRoad::Outcome::Added);
    ASSERT_TRUE(waitUntil([&] { return atFirst.size() == 1 && atSecond.size() == 1; }));
    EXPECT_EQ(refused.size(), 0);
}

TEST_F(TwoStations, StoppingTheMasterDisconnectsTheSlave)
{
    QSignalSpy gone(&slave.link, &StationLink::disconnectedFromMaster);
    master.link.stopListening();
    ASSERT_TRUE(waitUntil([&] { return gone.size() == 1; }));
    EXPECT_FALSE(slave.link.isConnectedToMaster());
    EXPECT_EQ(slave.link.statusText(), "Sincronización desactivada");
}

// ---- A station that speaks the link's wire ------------------------------------------

namespace {

// A scripted station (link_wire_peer.py): Windows-1252 text with no end mark and no length,
// each receipt read as it comes.
class WirePeer
{
public:
    explicit WirePeer(const QStringList &args)
    {
        zvktest::dieWithTest(m_process);
        m_process.start(zvktest::kPython, QStringList{zvktest::testsPath("/services/link_wire_peer.py")} + args);
    }
    ~WirePeer()
    {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(10000))
            m_process.kill();
        m_process.waitForFinished(5000);
    }
    // The first line that begins with `prefix`, once printed.
    QString line(const QString &prefix)
    {
        QString found;
        waitUntil([&] {
            poll();
            for (const QString &l : std::as_const(m_lines))
                if (l.startsWith(prefix)) {
                    found = l;
                    return true;
                }
            return false;
        });
        return found;
    }
    // Everything received so far, once it holds `n` bytes.
    QByteArray received(qsizetype n)
    {
        waitUntil([&] {
            poll();
            return m_received.size() >= n;
        });
        return m_received;
    }
    void take(qsizetype n) { m_received.remove(0, n); }
    void send(const QByteArray &bytes) { m_process.write("SEND " + bytes.toHex() + "\n"); }

private:
    void poll()
    {
        m_out += m_process.readAllStandardOutput();
        for (qsizetype nl; (nl = m_out.indexOf('\n')) >= 0; m_out.remove(0, nl + 1)) {
            const QString l = QString::fromLatin1(m_out.left(nl)).trimmed();
            m_lines << l;
            if (l.startsWith("GOT "))
                m_received += QByteArray::fromHex(l.mid(4).toLatin1());
        }
    }
    QProcess m_process;
    QByteArray m_out;
    QStringList m_lines;
    QByteArray m_received;
};

// The record a station of the activity sends for a contact, in its code page.
QByteArray wireRecord(const char *call, const char *date, const char *time, const char *op = "")
{
    auto field = [](const char *name, const QByteArray &v) {
        return "<" + QByteArray(name) + ":" + QByteArray::number(v.size()) + ">" + v + " ";
    };
    const QByteArray inner = field("BAND", "40M") + field("CALL", call) + field("FREQ", "7074") + field("MODE", "FT8")
                             + field("QSO_DATE", date) + field("TIME_ON", time) + field("RST_SENT", "59")
                             + field("RST_RCVD", "57") + field("OPERATOR", op) + "<EOR>";
    return "<COMMAND:3>Log " + field("parameters", inner);
}

} // namespace

// The scripted station is the master, this program the slave: the configuration text and
// the grid text arrive with no end mark and are kept byte for byte, "ZVDesktop" goes out as
// its nine characters alone, records arrive (an out-of-range date among them) and the
// slave's own contact goes out exactly as the wire carries it.
TEST(StationLinkWire, ASlaveLinksBothWaysWithAStationSpeakingTheWire)
{
    LinkStation slave{{}};
    WirePeer master({"master"});
    const int port = master.line("PORT ").mid(5).toInt();
    ASSERT_GT(port, 0);
    QSignalSpy configured(&slave.link, &StationLink::configurationStored);
    QSignalSpy grid(&slave.link, &StationLink::gridStored);
    QSignalSpy added(&slave.adder, &LinkContactAdder::added);
    slave.link.connectToMaster("127.0.0.1", quint16(port));

    const QByteArray configuration = "Concurso de prueba\r\nEA4ZZ\r\nPe\xf1" "a\r\n";
    master.send(configuration.left(10));
    master.send(configuration.mid(10));
    EXPECT_EQ(master.received(9), "ZVDesktop");
    ASSERT_EQ(configured.size(), 1);
    EXPECT_EQ(slave.folder.read("tmp/socket.zde"), configuration);
    master.take(9);

    const QByteArray gridText = "00001\tEA1AAA\t10:05\r\n>>\r\n";
    master.send(gridText);
    ASSERT_TRUE(waitUntil([&] { return grid.size() == 1; }));
    EXPECT_EQ(slave.folder.read("tmp/socket.zvd"), gridText);

    // Two records in one receipt, then one in two receipts; the edge date is kept as sent.
    master.send(wireRecord("EA1AA", "2025/08/19", "10:05") + wireRecord("EA5EDG", "2300/13/40", "25:61", "EA5OP"));
    const QByteArray third = wireRecord("DL1ABC", "2025/08/20", "11:00");
    master.send(third.left(40));
    master.send(third.mid(40));
    ASSERT_TRUE(waitUntil([&] { return added.size() == 3; }));
    const StringGrid &g = slave.book.grid();
    EXPECT_EQ(g.cell(logcol::Distintivo, 1), "EA1AA");
    EXPECT_EQ(g.cell(logcol::Operador, 1), "EA4OP");
    EXPECT_EQ(g.cell(logcol::Distintivo, 2), "EA5EDG");
    EXPECT_EQ(g.cell(logcol::Fecha, 2), "2300/13/40");
    EXPECT_EQ(g.cell(logcol::UTC, 2), "25:61");
    EXPECT_EQ(QDateTime::fromSecsSinceEpoch(g.cell(logcol::UNIX, 2).toLongLong(), QTimeZone::utc()).toString("MM/dd HH:mm"),
              "12/31 23:59");
    EXPECT_EQ(g.cell(logcol::Operador, 2), "EA5OP");
    EXPECT_EQ(g.cell(logcol::Distintivo, 3), "DL1ABC");
    EXPECT_EQ(slave.savedCall(3), "DL1ABC");

    // A record with ADIF's own date and time forms, as other programs write them.
    master.send(wireRecord("EA6ADI", "20240101", "1200"));
    ASSERT_TRUE(waitUntil([&] { return added.size() == 4; }));
    EXPECT_EQ(g.cell(logcol::Distintivo, 4), "EA6ADI");
    EXPECT_EQ(g.cell(logcol::Fecha, 4), "2024/01/01");
    EXPECT_EQ(g.cell(logcol::UTC, 4), "12:00");
    EXPECT_EQ(g.cell(logcol::UNIX, 4).toLongLong(), QDateTime(QDate(2024, 1, 1), QTime(12, 0), QTimeZone::utc()).toSecsSinceEpoch());

    // The slave's own contact: the Part of the wire the master reads, nothing more.
    ASSERT_EQ(slave.type("F4XYZ"), AddRoad::Outcome::Added);
    const QByteArray expected = "<COMMAND:3>Log <parameters:146><BAND:3>20M <CALL:5>F4XYZ <FREQ:5>14200 <MODE:3>SSB "
                                "<QSO_DATE:10>2025/08/19 <TIME_ON:5>10:05 <RST_SENT:2>59 <RST_RCVD:2>57 "
                                "<OPERATOR:5>EA4ZZ <EOR> ";
    EXPECT_EQ(master.received(expected.size()), expected);
}

// The scripted station is a slave of this program's master: it gets the configuration and
// grid texts as the files hold them, with no end mark; its records are added; the master's
// contact reaches it in the wire's form.
TEST(StationLinkWire, AMasterLinksBothWaysWithAStationSpeakingTheWire)
{
    LinkStation master{{"EA1AAA", "EA2BBB"}};
    ASSERT_TRUE(master.link.listen(QHostAddress::LocalHost, 0)) << master.link.error().toStdString();
    QSignalSpy added(&master.adder, &LinkContactAdder::added);
    WirePeer slave({"slave", QString::number(master.link.serverPort())});
    ASSERT_FALSE(slave.line("CONNECTED").isEmpty());

    QFile zde(master.zde), zvd(logbook::gridPathOf(master.zde));
    ASSERT_TRUE(zde.open(QIODevice::ReadOnly) && zvd.open(QIODevice::ReadOnly));
    const QByteArray configuration = zde.readAll(), gridText = zvd.readAll();
    EXPECT_EQ(slave.received(configuration.size()), configuration);
    slave.take(configuration.size());
    slave.send("ZVDesktop");
    EXPECT_EQ(slave.received(gridText.size()), gridText);
    slave.take(gridText.size());

    slave.send(wireRecord("EA3CCC", "2025/08/19", "10:05", "EA3OP") + wireRecord("EA5EDG", "2300/13/40", "25:61"));
    ASSERT_TRUE(waitUntil([&] { return added.size() == 2; }));
    EXPECT_EQ(master.book.grid().cell(logcol::Distintivo, 3), "EA3CCC");
    EXPECT_EQ(master.book.grid().cell(logcol::Operador, 3), "EA3OP");
    EXPECT_EQ(master.book.grid().cell(logcol::Fecha, 4), "2300/13/40");
    EXPECT_EQ(master.savedCall(4), "EA5EDG");

    ASSERT_EQ(master.type("F4XYZ"), AddRoad::Outcome::Added);
    const QByteArray expected = "<COMMAND:3>Log <parameters:146><BAND:3>20M <CALL:5>F4XYZ <FREQ:5>14200 <MODE:3>SSB "
                                "<QSO_DATE:10>2025/08/19 <TIME_ON:5>10:05 <RST_SENT:2>59 <RST_RCVD:2>57 "
                                "<OPERATOR:5>EA4ZZ <EOR> ";
    EXPECT_EQ(slave.received(expected.size()), expected);
}

TEST(StationLinkSlave, NoMasterIsTold)
{
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    const quint16 port = closed.serverPort();
    closed.close();
    StationLink link;
    QSignalSpy unreachable(&link, &StationLink::masterUnreachable);
    link.connectToMaster("127.0.0.1", port);
    ASSERT_TRUE(waitUntil([&] { return unreachable.size() == 1; }));
    EXPECT_EQ(unreachable.first()[0].toString(), QStringLiteral("conexión rehusada"));
    EXPECT_FALSE(link.isConnectedToMaster());
}

TEST(StationLinkMaster, APortInUseIsSaidInSpanish)
{
    QTcpServer other;
    ASSERT_TRUE(other.listen(QHostAddress::LocalHost, 0));
    StationLink link;
    EXPECT_FALSE(link.listen(QHostAddress::LocalHost, other.serverPort()));
    EXPECT_EQ(link.error(), QStringLiteral("el puerto %1 ya está en uso").arg(other.serverPort()));
    EXPECT_FALSE(link.isListening());
}

// ---- FTP ---------------------------------------------------------------------------------

namespace {

// pyftpdlib serving a master's logs folder on 127.0.0.1 with its own account.
class MasterFtp
{
public:
    explicit MasterFtp(const QString &logs)
    {
        m_peer.start(zvktest::testsPath("/support/ftp_peer.py"), {logs, "zvk", "clave-de-prueba", "--read-only"});
    }
    MasterFtpAccount account() const
    {
        MasterFtpAccount a;
        a.host = "127.0.0.1";
        a.port = quint16(m_peer.port());
        a.password = "clave-de-prueba";
        a.timeoutSeconds = 60;
        return a;
    }
    int port() const { return m_peer.port(); }

private:
    zvktest::PythonPeer m_peer;
};

} // namespace

TEST(MasterLogBookFetch, TheSlaveFetchesBothFilesOfTheMastersLogBook)
{
    zvktest::TempFolder master, slave;
    QDir(master.path()).mkpath("logs");
    ASSERT_TRUE(zvktest::writeLogBook(master.file("logs/Concurso.zde"), {"EA1AAA", "EA2BBB"}));
    MasterFtp ftp(master.file("logs"));
    ASSERT_GT(ftp.port(), 0);

    // An older copy of the log on the slave is replaced, both files.
    QDir(slave.path()).mkpath("logs");
    ASSERT_TRUE(zvktest::writeLogBook(slave.file("logs/Concurso.zde"), {"OLD"}));
    QStringList names;
    const ftpstore::Result r = fetchLogBook(ftp.account(), "Concurso", slave.file("logs"), &names);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(names, (QStringList{"Concurso.zvd", "Concurso.zde"}));
    EXPECT_EQ(slave.read("logs/Concurso.zvd"), master.read("logs/Concurso.zvd"));
    EXPECT_EQ(slave.read("logs/Concurso.zde"), master.read("logs/Concurso.zde"));
    EXPECT_EQ(QDir(slave.file("logs")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).size(), 2);
}

TEST(MasterLogBookFetch, AFailedFetchLeavesTheSlavesLogsAsTheyWere)
{
    zvktest::TempFolder master, slave;
    QDir(master.path()).mkpath("logs");
    // The master has the grid but not the configuration.
    ASSERT_TRUE(zvktest::writeLogBook(master.file("logs/Dia.zde"), {"EA1AAA"}));
    QFile::remove(master.file("logs/Dia.zde"));
    MasterFtp ftp(master.file("logs"));
    QDir(slave.path()).mkpath("logs");
    ASSERT_TRUE(zvktest::writeLogBook(slave.file("logs/Dia.zde"), {"KEEP"}));
    const QByteArray zvd = slave.read("logs/Dia.zvd");

    struct Case
    {
        const char *what;
        QString name;
        QString password;
    } cases[] = {
        {"missing .zde", "Dia", "clave-de-prueba"},
        {"wrong password", "Dia", "otra"},
        {"name with a path", "../Dia", "clave-de-prueba"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        MasterFtpAccount a = ftp.account();
        a.password = c.password;
        const ftpstore::Result r = fetchLogBook(a, c.name, slave.file("logs"));
        EXPECT_FALSE(r.ok);
        EXPECT_FALSE(r.error.isEmpty());
        EXPECT_FALSE(r.error.contains(c.password));
        EXPECT_EQ(slave.read("logs/Dia.zvd"), zvd);
        EXPECT_EQ(QDir(slave.file("logs")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).size(), 2);
    }
}

// A contact received while the entry panel's own road adds one waits for that add (the
// adder finds the road through the entry panel) and is added right after it.
TEST(LinkContactAdderTest, AContactReceivedWhileTheEntryPanelAddsWaitsForIt)
{
    LinkStation station({QStringLiteral("EA1AAA")});
    station.panel.setAddRoad(&station.road);
    QSignalSpy added(&station.adder, &LinkContactAdder::added);
    const std::optional<TimedContact> received = readLinkRecord(linkRecord(example()));
    ASSERT_TRUE(received);
    int waitingDuringAdd = -1;
    QObject::connect(&station.road, &AddRoad::statisticsDue, &station.adder, [&] {
        station.adder.add(*received);
        waitingDuringAdd = station.adder.waiting();
    });
    ASSERT_EQ(station.type("DL1ABC"), AddRoad::Outcome::Added);
    EXPECT_EQ(waitingDuringAdd, 1);
    ASSERT_TRUE(waitUntil([&] { return added.size() == 1; }));
    const StringGrid &g = station.book.grid();
    ASSERT_EQ(g.rowCount(), 5);
    EXPECT_EQ(g.cell(logcol::Distintivo, 2), "DL1ABC");
    EXPECT_EQ(g.cell(logcol::Distintivo, 3), example().call);
}
