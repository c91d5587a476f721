/*
 * Exercises AddRoad, which reads a contact from an AddRoadHost, checks it, writes it into a
 * LogBook grid and runs follow-on steps, some announced by signals and some through services
 * registered in FollowOnServices. FakeHost returns whatever fields a test sets and adds a tag to
 * its log for every signal. FakeServices writes to that same log through a pointer, so one list
 * shows window steps and service calls in the order they ran. The grid starts with a title row and
 * an entry row; each add fills the entry row and appends a new one marked >>. The other outcomes
 * cover refused input, re-entrant presses, repeated presses and presses from another thread.
 */
#include "support/qt_printers.h"
#include "core/add_road.h"
#include "core/log_columns.h"
#include "core/log_grid_ops.h"
#include "core/log_index.h"
#include "core/logbook.h"
#include "exchange/adif_writer.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>
#include <stdexcept>


using namespace zvk;

namespace {

// A host that records every step the road asks of the window.
struct FakeHost : AddRoadHost
{
    // This is what entryFields hands the road on each press. The setters below write back into it,
    // so a test can read the call or exchange text as the road left it; for example, an exchange
    // of 7 comes back as 007.
    EntryFields fields;
    AddSettings set;
    // One-shot values that the road reads once and then clears through setOneShotFields.
    OneShotFields once;
    DigitalModeFields digital;
    OwnStation own;
    QStringList log;
    // Every field the road marks, in order; a refused press is expected to mark exactly one.
    std::vector<EntryField> invalid;
    // Holds the last value passed to setProgresivo. After the first contact, numbered 00001, it is
    // 2, the number the next contact will get.
    qint64 progresivo = 0;
    QString status;
    // Optional hooks that run inside the statisticsDue and saveDue handlers, letting a test throw
    // from a step or press again in the middle of an add.
    std::function<void()> onSave;
    std::function<void()> onStatistics;

    EntryFields entryFields() const override { return fields; }
    AddSettings settings() const override { return set; }
    OneShotFields oneShotFields() const override { return once; }
    void setOneShotFields(const OneShotFields &o) override { once = o; }
    OwnStation ownStation() const override { return own; }
    DigitalModeFields digitalModeFields() const override { return digital; }
    void setCallText(const QString &t) override { fields.call = t; }
    void setExchangeText(const QString &t) override { fields.exchange = t; }
    void markInvalid(EntryField f) override { invalid.push_back(f); }
    void setProgresivo(qint64 p) override { progresivo = p; }
    // Records the steps the road announces to whoever shows the contact.
    void follow(AddRoad &road)
    {
        QObject::connect(&road, &AddRoad::statisticsDue, [this] {
            log << "statistics";
            if (onStatistics)
                onStatistics();
        });
        QObject::connect(&road, &AddRoad::saveDue, [this] {
            log << "save";
            if (onSave)
                onSave();
        });
        QObject::connect(&road, &AddRoad::firstContactAdded, [this] { log << "fit"; });
        QObject::connect(&road, &AddRoad::contestScoreDue, [this] { log << "contestScore"; });
        QObject::connect(&road, &AddRoad::sortPickersDue, [this](bool on) { log << (on ? "pickersOn" : "pickersOff"); });
        // Clearing the call mirrors the window, so a test that presses again must set a new call
        // first.
        QObject::connect(&road, &AddRoad::callFieldDone, [this] {
            log << "clearCall";
            fields.call.clear();
        });
        QObject::connect(&road, &AddRoad::addedNoticeDue, [this] { log << "notice"; });
        QObject::connect(&road, &AddRoad::addedStatusDue, [this](const QString &t) {
            log << "status";
            status = t;
        });
        QObject::connect(&road, &AddRoad::digitalFieldsDone, [this] { log << "clearDigital"; });
        QObject::connect(&road, &AddRoad::rescoreDue, [this] { log << "rescore"; });
    }
};

// Later-subsystem steps that record what they were handed, each registered on its own.
struct FakeServices : StationLinkFollowOn,
                      UdpForwardingFollowOn,
                      EqslFollowOn,
                      PskReporterFollowOn
{
    // Points at the host's log so that service calls and window steps land in one ordered list. It
    // is dereferenced without a check, so it must be set before any press.
    QStringList *log = nullptr;
    bool sync = false, udp = false, pskOn = false;
    QString linkRecord, datagram;
    PskReport psk;
    // Stays at -1 until the matching step has run.
    int eqslRow = -1, lookUpRow = -1;
    // When set, forward throws after the datagram is stored, so the test sees both the text that
    // was sent and how the road handles the failure.
    bool failUdp = false;

    // One instance per lookup service; its name is the tag written to the log, and owner must be
    // set before lookUp runs.
    struct Callbook : CallbookFollowOn
    {
        FakeServices *owner = nullptr;
        const char *name = "";
        void lookUp(int row) override
        {
            *owner->log << name;
            owner->lookUpRow = row;
        }
    } qrz, hamqth;

    void registerIn(FollowOnServices &s)
    {
        s.setStationLink(this);
        s.setUdpForwarding(this);
        s.setEqsl(this);
        s.setPskReporter(this);
        qrz.owner = hamqth.owner = this;
        qrz.name = "qrz";
        hamqth.name = "hamqth";
        s.setCallbook(zvk::Callbook::Qrz, &qrz);
        s.setCallbook(zvk::Callbook::HamQth, &hamqth);
    }

    bool synchronising() const override { return sync; }
    void sendContact(const TimedContact &c) override
    {
        *log << "stationLink";
        linkRecord = adif::stationLinkCommand(c);
    }
    bool forwarding() const override { return udp; }
    void forward(const TimedContact &c) override
    {
        *log << "udp";
        datagram = adif::udpDatagram(c);
        if (failUdp)
            throw std::runtime_error("network down");
    }
    void upload(int row) override
    {
        *log << "eqsl";
        eqslRow = row;
    }
    bool reporting() const override { return pskOn; }
    void report(const PskReport &r) override
    {
        *log << "psk";
        psk = r;
    }
};

// Members are initialised in declaration order: grid refers to the book already built, and road is
// built last with pointers to book and host, which outlive it.
struct AddRoadTest : ::testing::Test
{
    LogBook book;
    const StringGrid &grid = book.grid();
    FakeHost host;
    FakeServices services;
    FollowOnServices registered;
    AddRoad road{&book, &host};

    AddRoadTest()
    {
        book.writeColumnTitles();
        services.log = &host.log;
        services.registerIn(registered);
        // Only this fixture's road gets services. Roads built without setServices, as in the
        // validation and exchange cases, run window steps alone.
        road.setServices(&registered);
        host.follow(road);
        // The frequency is typed with a decimal comma, 14070,5, and reaches the row as 14070.5.
        host.fields = {"EA4ABC", "59", "57", "14070,5", "", false, "20M", "SSB", "EA4ZZ",
                       "14:07", "2024/03/05", "EA", "EU", "14", "37"};
    }
    int entryRow() const { return grid.rowCount() - 1; }
};

} // namespace

TEST_F(AddRoadTest, FirstContactFillsRowAndRunsStepsInOrder)
{
    services.sync = true;
    host.set.enviarEqsl = true;
    services.pskOn = true;
    host.set.qrzData = true;
    host.set.hamqthData = true;
    host.set.contest = true;
    host.own.callsign = "EA1OWN";
    services.udp = true;
    ASSERT_EQ(road.press(), AddRoad::Outcome::Added);

    // stationLink and udp run before statistics and save, eqsl runs after save and before fit, and
    // the callbook lookup sits between notice and status. The list is compared whole, so any
    // reordering fails.
    EXPECT_EQ(host.log, QStringList({"stationLink", "udp", "statistics", "save", "eqsl", "fit",
                                     "psk", "contestScore", "pickersOff", "clearCall", "notice",
                                     "qrz", "status", "rescore"}));
    // The grid now holds the title row, the new contact in row 1 and a fresh entry row 2 marked >>
    // with every other cell empty; the current row stays on the contact.
    ASSERT_EQ(grid.rowCount(), 3);
    EXPECT_EQ(grid.row(), 1);
    EXPECT_EQ(grid.cell(0, 2), ">>");
    for (int c = 1; c < logcol::kCount; ++c)
        EXPECT_TRUE(grid.cell(c, 2).isEmpty());
    // Numbers are padded to five digits. The UNIX column is the entry date and time in seconds:
    // 2024/03/05 14:07 UTC gives 1709647620.
    const QStringList expected = {"00001", "EA4ABC", "14:07", "2024/03/05", "20M", "SSB", "57", "59",
                                  "EA", "EU", "14", "37", "EA4ZZ", "1709647620", "N", "N", "", "N",
                                  "N", "", "", "", "", "", "", "", "", "", "", "14070.5"};
    for (int c = 0; c < logcol::kCount; ++c)
        EXPECT_EQ(grid.cell(c, 1), expected[c]) << "column " << c;
    EXPECT_EQ(host.progresivo, 2);
    EXPECT_EQ(host.status, "QSO añadido (EA4ABC)");
    EXPECT_EQ(services.eqslRow, 1);
    EXPECT_EQ(services.lookUpRow, 1);
    // Each ADIF length counts its value, e.g. CALL:6 for EA4ABC. The link record keeps the date
    // and time as typed, while the datagram below sends 20240305 and 140700.
    EXPECT_EQ(services.linkRecord,
              "<COMMAND:3>Log <parameters:149><BAND:3>20M <CALL:6>EA4ABC <FREQ:7>14070.5 "
              "<MODE:3>SSB <QSO_DATE:10>2024/03/05 <TIME_ON:5>14:07 <RST_SENT:2>57 "
              "<RST_RCVD:2>59 <OPERATOR:5>EA4ZZ <EOR> ");
    EXPECT_EQ(services.datagram,
              "<BAND:3>20M <CALL:6>EA4ABC <FREQ:7>14070.5 <MODE:3>SSB <QSO_DATE:8>20240305 "
              "<TIME_ON:6>140700 <RST_SENT:2>57 <RST_RCVD:2>59 <STATION_CALLSIGN:5>EA4ZZ "
              "<COMMENT:0> <EOR>");
    EXPECT_EQ(services.psk.ownCall, "EA4ZZ");
    EXPECT_EQ(services.psk.frequencyHz, "14070500"); // the logged kHz in hertz
    EXPECT_EQ(services.psk.programId, "ZVKDesktop");
}

// PSK Reporter is told the logged frequency in hertz, however the field was typed.
TEST_F(AddRoadTest, PskReporterGetsTheLoggedFrequencyInHertz)
{
    // By these cases, 7042,5 and 14074 are read as kilohertz while 14.2 and 144.300 are read as
    // megahertz; an empty field reports an empty frequency.
    services.pskOn = true;
    const std::pair<const char *, const char *> cases[] = {
        {"7042,5", "7042500"}, {"14.2", "14200000"}, {"14074", "14074000"}, {"144.300", "144300000"}, {"", ""}};
    int row = 0;
    for (const auto &[field, hz] : cases) {
        host.fields.frequency = field;
        // A fresh call is set each time because each add clears the call field, and the band is
        // chosen from the frequency's leading digits so that validation passes.
        host.fields.call = QStringLiteral("K%1AB").arg(++row);
        host.fields.band = QString::fromLatin1(field).startsWith("144") ? "2M" : QString::fromLatin1(field).startsWith("7") ? "40M" : "20M";
        ASSERT_EQ(road.press(), AddRoad::Outcome::Added) << field;
        EXPECT_EQ(services.psk.frequencyHz, hz) << field;
    }
}

TEST_F(AddRoadTest, ConditionsOfTheFollowOnSteps)
{
    // Nothing ticked, band 11M: only the window steps.
    host.fields.band = "11M";
    host.set.enviarEqsl = true;
    host.set.qrzData = true;
    // With the services switched off and band 11M, neither the eQSL upload nor the QRZ lookup
    // runs, even though both settings are ticked.
    ASSERT_EQ(road.press(), AddRoad::Outcome::Added);
    EXPECT_EQ(host.log, QStringList({"statistics", "save", "fit", "pickersOff", "clearCall",
                                     "notice", "status"}));
    // Second contact: no fit, pickers on; HamQTH alone looks up.
    host.log.clear();
    host.fields.band = "40M";
    host.fields.call = "DL1XX";
    // Resets every setting, so only the HamQTH lookup is on for the second contact.
    host.set = {};
    host.set.hamqthData = true;
    ASSERT_EQ(road.press(), AddRoad::Outcome::Added);
    EXPECT_EQ(host.log, QStringList({"statistics", "save", "pickersOn", "clearCall", "notice",
                                     "hamqth", "status"}));
    // The second contact lands in row 2 with number 00002, and that row is the one the lookup was
    // given.
    EXPECT_EQ(services.lookUpRow, 2);
    EXPECT_EQ(grid.cell(0, 2), "00002");
}

TEST_F(AddRoadTest, ValidationMarksFieldAndAddsNothing)
{
    struct Case
    {
        const char *name;
        std::function<void(FakeHost &)> setup;
        std::optional<EntryField> marked;
    };
    // 2023/02/29 fails because 2023 is not a leap year, and 24:00 is out of range. A wrong time
    // together with a wrong date marks only the time. Band text must match exactly, so 20m is
    // refused.
    const Case cases[] = {
        {"empty call", [](FakeHost &h) { h.fields.call = "  "; }, EntryField::Call},
        {"short received report", [](FakeHost &h) { h.fields.rstReceived = "5"; }, EntryField::RstReceived},
        {"short sent report", [](FakeHost &h) { h.fields.rstSent = ""; }, EntryField::RstSent},
        {"empty exchange in contest",
         [](FakeHost &h) {
             h.set.intercambio = "numeral";
             h.fields.exchangeEnabled = true;
             h.fields.exchange = " ";
         },
         EntryField::Exchange},
        {"incomplete date", [](FakeHost &h) { h.fields.date = "2024/0 /05"; }, EntryField::Date},
        {"impossible date", [](FakeHost &h) { h.fields.date = "2023/02/29"; }, EntryField::Date},
        {"impossible time", [](FakeHost &h) { h.fields.time = "24:00"; }, EntryField::Time},
        {"time and date both wrong", [](FakeHost &h) { h.fields.time = "25:99"; h.fields.date = "x"; }, EntryField::Time},
        {"frequency in no band (rig control)", [](FakeHost &h) { h.fields.band = "OUT"; }, EntryField::Band},
        {"a mode typed as the band", [](FakeHost &h) { h.fields.band = "SSB"; }, EntryField::Band},
        {"no band", [](FakeHost &h) { h.fields.band = ""; }, EntryField::Band},
        {"a band in lower case", [](FakeHost &h) { h.fields.band = "20m"; }, EntryField::Band},
    };
    // Each case gets a fresh host and a road never given services, but all cases share the book,
    // so a row count that stays at 2 proves that no case wrote anything.
    for (const Case &c : cases) {
        FakeHost h;
        h.fields = host.fields;
        c.setup(h);
        AddRoad r(&book, &h);
        h.follow(r);
        const auto outcome = r.press();
        EXPECT_NE(outcome, AddRoad::Outcome::Added) << c.name;
        EXPECT_EQ(grid.rowCount(), 2) << c.name;
        EXPECT_TRUE(grid.cell(0, 1).isEmpty()) << c.name;
        EXPECT_TRUE(h.log.isEmpty()) << c.name;
        if (c.marked)
            EXPECT_EQ(h.invalid, std::vector<EntryField>{*c.marked}) << c.name;
        else
            EXPECT_TRUE(h.invalid.empty()) << c.name;
    }
}

// A log book with its own band list takes contacts on any band of the band plan, its list
// or not (630M from a digital-modes program, 222 MHz in a VHF contest); a text that is no
// band at all is refused and marked.
TEST_F(AddRoadTest, BandIsAnyBandOfThePlanNeverAText)
{
    // Bands outside this list are still accepted if the band plan has them. 1.25CM is refused
    // while 1.25M and 1.5CM are taken, so the check is against the plan, not a pattern.
    book.setBands({"40M", "20M"});
    for (const char *text : {"SSB", "OUT", "", "1.25CM"}) {
        host.invalid.clear();
        host.fields.band = QString::fromLatin1(text);
        EXPECT_NE(road.press(), AddRoad::Outcome::Added) << text;
        EXPECT_EQ(host.invalid, std::vector<EntryField>{EntryField::Band}) << text;
        EXPECT_EQ(grid.rowCount(), 2) << text;
    }
    int row = 1;
    for (const char *band : {"20M", "15M", "630M", "1.25M", "33CM", "1.5CM", "SUBMM"}) {
        host.invalid.clear();
        host.fields.call = QStringLiteral("EA1ABC");
        host.fields.band = QString::fromLatin1(band);
        EXPECT_EQ(road.press(), AddRoad::Outcome::Added) << band;
        EXPECT_EQ(grid.cell(logcol::Banda, row++), QLatin1String(band));
    }
}

TEST_F(AddRoadTest, RosAllowsEmptyReportsAndBlanksLeaveTheCall)
{
    host.fields.mode = "ROS";
    host.fields.rstReceived.clear();
    host.fields.rstSent.clear();
    // The blank inside the call is removed before the call is stored.
    host.fields.call = "EA4 ABC";
    ASSERT_EQ(road.press(), AddRoad::Outcome::Added);
    EXPECT_EQ(grid.cell(logcol::Distintivo, 1), "EA4ABC");
    EXPECT_TRUE(grid.cell(logcol::RstE, 1).isEmpty());
    EXPECT_TRUE(grid.cell(logcol::RstR, 1).isEmpty());
}

TEST_F(AddRoadTest, ContestExchanges)
{
    // With numeral, the sent report gets the log's own serial, 001 in a fresh book; with any other
    // text, that text itself is sent. A numeric received exchange is padded to three digits (7
    // gives 007), while letters and longer numbers are kept.
    struct Case { const char *intercambio; const char *typed; const char *col6; const char *col7; const char *field; };
    const Case cases[] = {
        {"numeral", "7", "57 001", "59 007", "007"},
        {"X", "7", "57 X", "59 007", "007"},
        {"X", "42", "57 X", "59 042", "042"},
        {"X", "ABC", "57 X", "59 ABC", "ABC"},
        {"X", "1234", "57 X", "59 1234", "1234"},
    };
    for (const Case &c : cases) {
        // A fresh book per case, so the own serial always starts at 001.
        LogBook b;
        const StringGrid &g = b.grid();
        FakeHost h;
        h.fields = host.fields;
        h.fields.exchangeEnabled = true;
        h.fields.exchange = c.typed;
        h.set.intercambio = c.intercambio;
        AddRoad r(&b, &h);
        h.follow(r);
        ASSERT_EQ(r.press(), AddRoad::Outcome::Added) << c.typed;
        EXPECT_EQ(g.cell(logcol::RstE, 1), c.col6) << c.typed;
        EXPECT_EQ(g.cell(logcol::RstR, 1), c.col7) << c.typed;
        EXPECT_EQ(h.fields.exchange, c.field) << c.typed;
    }
}

TEST_F(AddRoadTest, ExchangeIsAskedForOnlyWhileItsFieldCanBeTyped)
{
    struct Case { bool enabled; const char *typed; AddRoad::Outcome outcome; const char *col7; const char *field; };
    // An enabled but blank exchange is refused and left as typed. A disabled one is not asked for:
    // the received report is just 59, and the text stays unpadded.
    const Case cases[] = {
        {true, "", AddRoad::Outcome::Invalid, "", ""},
        {true, "  ", AddRoad::Outcome::Invalid, "", "  "},
        {true, "7", AddRoad::Outcome::Added, "59 007", "007"},
        // An own exchange kept by a log whose exchange field is disabled.
        {false, "", AddRoad::Outcome::Added, "59", ""},
        {false, "7", AddRoad::Outcome::Added, "59", "7"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.enabled ? "enabled " : "disabled ") + c.typed);
        LogBook b;
        const StringGrid &g = b.grid();
        FakeHost h;
        h.fields = host.fields;
        h.fields.exchangeEnabled = c.enabled;
        h.fields.exchange = c.typed;
        // MU is not numeral, yet a typed 7 is still padded to 007 while the field is enabled.
        h.set.intercambio = "MU";
        AddRoad r(&b, &h);
        h.follow(r);
        EXPECT_EQ(r.press(), c.outcome);
        const bool added = c.outcome == AddRoad::Outcome::Added;
        EXPECT_EQ(g.rowCount(), added ? 3 : 2);
        EXPECT_EQ(h.invalid.size(), added ? 0u : 1u);
        if (added) {
            EXPECT_EQ(g.cell(logcol::RstR, 1), c.col7);
        }
        EXPECT_EQ(h.fields.exchange, c.field);
    }
}

TEST_F(AddRoadTest, OneShotFieldsAreUsedOnceAndKeptCommentWins)
{
    // Each one-shot value replaces the entry field for this contact only; 2024/01/01 09:30 UTC
    // gives the UNIX value 1704101400.
    host.once = {"2024/01/01", "09:30", "7042.1", "IN80", "hello"};
    ASSERT_EQ(road.press(), AddRoad::Outcome::Added);
    EXPECT_EQ(grid.cell(logcol::Fecha, 1), "2024/01/01");
    EXPECT_EQ(grid.cell(logcol::UTC, 1), "09:30");
    EXPECT_EQ(grid.cell(logcol::Frecuencia, 1), "7042.1");
    EXPECT_EQ(grid.cell(logcol::Locator, 1), "IN80");
    EXPECT_EQ(grid.cell(logcol::Comentarios, 1), "hello");
    // The contact's own moment, not the entry fields' clock (2024/03/05 14:07).
    EXPECT_EQ(grid.cell(logcol::UNIX, 1), "1704101400");
    EXPECT_TRUE(host.once.fechasocket.isEmpty() && host.once.horasocket.isEmpty()
                && host.once.freqsocket.isEmpty() && host.once.gridsquare.isEmpty()
                && host.once.comment.isEmpty());

    host.once.comment = "dropped";
    // With the kept comment active, it wins over the one-shot comment, which is still cleared.
    host.set.permanente = "1";
    host.set.comentarioPermanente = "kept";
    host.fields.call = "K1AB";
    ASSERT_EQ(road.press(), AddRoad::Outcome::Added);
    EXPECT_EQ(grid.cell(logcol::Comentarios, 2), "kept");
    EXPECT_TRUE(host.once.comment.isEmpty());
}

TEST_F(AddRoadTest, DigitalModesWindowFields)
{
    // Setting esmgm to 1 makes the digital-modes window's fields the source of the call, name,
    // city, country and locator.
    host.set.esmgm = 1;
    host.set.contest = true;
    host.digital = {"F4XYZ", "JEAN", "JN18", "PARIS", "FRANCE", "12"};
    services.sync = services.udp = true;
    ASSERT_EQ(road.press(), AddRoad::Outcome::Added);
    EXPECT_EQ(grid.cell(logcol::Distintivo, 1), "F4XYZ");
    // The linked stations and the forwarding get the call logged, not the main entry's.
    EXPECT_TRUE(services.linkRecord.contains("<CALL:5>F4XYZ")) << services.linkRecord.toStdString();
    EXPECT_TRUE(services.datagram.contains("<CALL:5>F4XYZ")) << services.datagram.toStdString();
    EXPECT_FALSE(services.linkRecord.contains("EA4ABC"));
    EXPECT_EQ(grid.cell(logcol::Nombre, 1), "JEAN");
    EXPECT_EQ(grid.cell(logcol::Direccion2, 1), "PARIS");
    EXPECT_EQ(grid.cell(logcol::Pais, 1), "FRANCE");
    EXPECT_EQ(grid.cell(logcol::Locator, 1), "JN18");
    EXPECT_EQ(host.log.mid(host.log.size() - 2), QStringList({"clearDigital", "rescore"}));
}

TEST_F(AddRoadTest, NumberingFollowsHighestNumberEvenAfterASort)
{
    const QStringList calls = {"K1AB", "DL1XX", "EA4ABC"};
    for (const QString &c : calls) {
        host.fields.call = c;
        ASSERT_EQ(road.press(), AddRoad::Outcome::Added);
    }
    // Sorted by call, the last contact row is 00001 (K1AB): the next number is still 4,
    // not one more than the previous row's.
    ASSERT_TRUE(book.sort(2, true));
    EXPECT_EQ(grid.cell(0, 3), "00001"); // K1AB last
    host.fields.call = "F4AAA";
    ASSERT_EQ(road.press(), AddRoad::Outcome::Added);
    // The new number is one more than the highest number present: 00003 gives 00004. It is written
    // in the entry row at the bottom, row 4.
    EXPECT_EQ(grid.cell(0, 4), "00004");
    EXPECT_EQ(host.progresivo, 5);

    // 99999 is followed by 100000.
    Contact renumbered = Contact::fromRow(grid, 2);
    renumbered.number = "99999";
    ASSERT_TRUE(book.editContact(2, renumbered));
    host.fields.call = "G0AAA";
    ASSERT_EQ(road.press(), AddRoad::Outcome::Added);
    EXPECT_EQ(grid.cell(0, 5), "100000");
}

TEST_F(AddRoadTest, FailingFollowOnStepStillKeepsAndSavesTheContact)
{
    services.udp = true;
    services.failUdp = true;
    QList<int> failed;
    // stepFailed reports each failing step with its index and message, and the add keeps going.
    QObject::connect(&road, &AddRoad::stepFailed, [&](int step, const QString &) { failed << step; });
    // Statistics now throws as well, so two steps fail in one add: the forwarding and the
    // statistics.
    host.onStatistics = [] { throw std::runtime_error("statistics failed"); };
    ASSERT_EQ(road.press(), AddRoad::Outcome::Added);
    EXPECT_EQ(failed, QList<int>({2, 4}));
    EXPECT_TRUE(host.log.contains("save"));
    EXPECT_EQ(grid.rowCount(), 3);
    EXPECT_EQ(grid.cell(0, 2), ">>");
    // The next add does not overwrite it.
    host.fields.call = "K1AB";
    // The contact from the failed add stays in row 1, and the next one takes row 2.
    ASSERT_EQ(road.press(), AddRoad::Outcome::Added);
    EXPECT_EQ(grid.cell(1, 1), "EA4ABC");
    EXPECT_EQ(grid.cell(1, 2), "K1AB");
}

// Another program hands a contact over while an add runs (during one of its questions):
// the press keeps what it carried then and is added right after, with its own fields,
// not with what the running add leaves in the window.
TEST_F(AddRoadTest, SecondPressWhileRunningIsAddedAfterIt)
{
    AddRoad::Outcome inner = AddRoad::Outcome::Added;
    int presses = 0;
    // Only the first save re-enters; presses counts the calls so that the pending contact's own
    // save does not press again.
    host.onSave = [&] {
        if (presses++ > 0)
            return;
        host.fields.call = "K1AB";
        host.fields.band = "40M";
        host.fields.frequency = "7.042";
        host.once.fechasocket = "2024/03/06";
        host.once.comment = "desde JTDX";
        // This returns Pending at once. The road keeps the fields it carried at this point, K1AB
        // on 40M, and adds them after the running add, storing 7.042 as 7042.
        inner = road.press();
        // The running add goes on with the window as it stands.
        host.fields.call = "TYPED";
    };
    ASSERT_EQ(road.press(), AddRoad::Outcome::Added);
    EXPECT_EQ(inner, AddRoad::Outcome::Pending);
    ASSERT_EQ(grid.rowCount(), 4);
    EXPECT_EQ(grid.cell(logcol::Distintivo, 1), "EA4ABC");
    EXPECT_EQ(grid.cell(logcol::Distintivo, 2), "K1AB");
    EXPECT_EQ(grid.cell(logcol::Banda, 2), "40M");
    EXPECT_EQ(grid.cell(logcol::Frecuencia, 2), "7042");
    EXPECT_EQ(grid.cell(logcol::Fecha, 2), "2024/03/06");
    EXPECT_EQ(grid.cell(logcol::Comentarios, 2), "desde JTDX");
    EXPECT_EQ(grid.cell(logcol::Numeral, 2), "00002");
    EXPECT_EQ(grid.cell(logcol::Comentarios, 1), "") << "the first add keeps its own one-shot fields";
    EXPECT_EQ(host.once.fechasocket, "") << "used once";
    EXPECT_EQ(host.progresivo, 3);
    // The road is free again afterwards.
    host.onSave = nullptr;
    host.fields.call = "G0AAA";
    EXPECT_EQ(road.press(), AddRoad::Outcome::Added);
    EXPECT_EQ(grid.rowCount(), 5);

    // The button pressed again with the very contact being added adds it once.
    host.fields.call = "F4AAA";
    // Pressing inside the save with the same fields as the running add returns Repeated and adds
    // only one row.
    host.onSave = [&] { inner = road.press(); };
    ASSERT_EQ(road.press(), AddRoad::Outcome::Added);
    EXPECT_EQ(inner, AddRoad::Outcome::Repeated);
    EXPECT_EQ(grid.rowCount(), 6);
}

TEST_F(AddRoadTest, PressFromAnotherThreadRunsOnTheOwnerThread)
{
    AddRoad::Outcome outcome = AddRoad::Outcome::Added;
    QThread *saveThread = nullptr;
    host.onSave = [&] { saveThread = QThread::currentThread(); };
    // press runs on a worker thread and returns Queued without touching the grid. The add then
    // waits in the owner thread's event queue until processEvents delivers it.
    std::unique_ptr<QThread> t(QThread::create([&] { outcome = road.press(); }));
    t->start();
    t->wait();
    EXPECT_EQ(outcome, AddRoad::Outcome::Queued);
    EXPECT_EQ(grid.rowCount(), 2);
    QCoreApplication::processEvents();
    EXPECT_EQ(grid.rowCount(), 3);
    // The save ran on the test's own thread, the one that owns the road.
    EXPECT_EQ(saveThread, QThread::currentThread());
}
