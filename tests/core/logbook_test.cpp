// The open log book: opening as one checked step, creating, the operations on contacts
// and the events they announce, the rig link and the own station.
#include "support/qt_printers.h"
#include "support/logbook_fixtures.h"
#include "core/add_road.h"
#include "core/config_store.h"
#include "core/grid_file.h"
#include "core/log_columns.h"
#include "core/log_index.h"
#include "core/logbook.h"
#include "platform/prompter.h"
#include "platform/text_file.h"
#include "support/temp_folder.h"
#include "support/source_paths.h"

#include <QDir>
#include <QFile>
#include <functional>
#include <sys/stat.h>
#include <vector>
#include <gtest/gtest.h>
#include <memory>


using namespace zvk;

namespace {

// Returns the bytes of a file in the tests' core/golden folder. The tests pass these bytes to
// writeLog as the .zde configuration, so the operators, bands, factor and contest values they
// expect after an open come from that file, not from the grid.
QByteArray golden(const char *name)
{
    return *textfile::readBytes(zvktest::testsPath("/core/golden/") + QLatin1String(name));
}

// Every event of a log book, in order, as "name(arguments)".
struct EventLog
{
    // Entries are added in the order the signals arrive, and the tests compare the whole list, so
    // an extra, missing or reordered event fails them.
    QStringList seen;
    // It is declared after seen, so it is destroyed first and its connections are gone before the
    // list the lambdas write to.
    QObject context; // ends the connections with the log
    explicit EventLog(LogEvents &e)
    {
        // Every lambda captures this. The QObject member makes EventLog neither copyable nor
        // movable, so that pointer stays valid for the object's whole life.
        QObject::connect(&e, &LogEvents::contactAdded, &context, [this](int r) { seen << QStringLiteral("added(%1)").arg(r); });
        // "changed(rows|columns)", each list joined by commas.
        QObject::connect(&e, &LogEvents::contactChanged, &context, [this](const ContactChange &c) {
            // It joins the numbers in the order given, without sorting: rows {3, 1} with columns
            // {16, 17} give "changed(3,1|16,17)".
            const auto join = [](const QList<int> &l) {
                QStringList t;
                for (const int i : l)
                    t << QString::number(i);
                return t.join(u',');
            };
            seen << QStringLiteral("changed(%1|%2)").arg(join(c.rows), join(c.columns));
        });
        // Records the first row and the count of the removed block: deleting row 2 alone gives
        // "removed(2,1)", and removing two rows from row 2 gives "removed(2,2)".
        QObject::connect(&e, &LogEvents::contactsRemoved, &context,
                         [this](int r, int n) { seen << QStringLiteral("removed(%1,%2)").arg(r).arg(n); });
        QObject::connect(&e, &LogEvents::logOpened, &context, [this](const QString &) { seen << "opened"; });
        QObject::connect(&e, &LogEvents::logReplaced, &context, [this] { seen << "replaced"; });
        QObject::connect(&e, &LogEvents::logSaved, &context, [this](const QString &) { seen << "saved"; });
    }
};

// Each test gets its own temporary folder and LogBook, so nothing carries over between tests.
class LogBookTest : public ::testing::Test
{
protected:
    // A log on disk: `calls` as contacts numbered 1.., an entry row.
    void writeLog(const QString &name, const QStringList &calls, const QByteArray &zde)
    {
        // The configuration and the grid share a base name, and opening "NAME.zde" is expected to
        // find "NAME.zvd" beside it.
        dir.write(name + ".zde", zde);
        // Row 0 holds the titles, rows 1..n the contacts and the last row the entry row. Three
        // calls give a grid of five rows, which is what the first open test expects.
        StringGrid g(logcol::kCount, int(calls.size()) + 2);
        for (int c = 0; c < logcol::kCount; ++c)
            g.setCell(c, 0, logcol::titles().at(c));
        for (int i = 0; i < calls.size(); ++i) {
            // Each number is "0000" followed by the contact's position, so it has five characters
            // up to the ninth contact ("00001", "00003"). The open derives the next serial from
            // these numbers, so three contacts give 4.
            g.setCell(logcol::Numeral, i + 1, QStringLiteral("0000%1").arg(i + 1));
            g.setCell(logcol::Distintivo, i + 1, calls.at(i));
            g.setCell(logcol::DXCC, i + 1, "EA");
        }
        // Column 0 of the last row holds ">>", the marker of the entry row.
        g.setCell(0, int(calls.size()) + 1, ">>");
        // An ASSERT in a void helper returns only from the helper. The calling test goes on, and
        // its own assertions on the open catch a failed write.
        ASSERT_TRUE(gridfile::save(g, dir.file(name + ".zvd")));
    }
    // It is declared before log, so the log is destroyed while its folder is still there.
    zvktest::TempFolder dir;
    LogBook log;
};

} // namespace

TEST_F(LogBookTest, OpeningHandsOverEverythingTheLogHolds)
{
    writeLog("CQ", {"EA1ABC", "DL1XYZ", "F4AAA"}, golden("contest.zde"));
    EventLog events(log.events());
    // open returns both the opened log and an error text. The tests check log for success and
    // print error when it is missing.
    const auto r = log.open(dir.file("CQ.zde"));
    ASSERT_TRUE(r.log) << r.error.toStdString();
    // The EventLog is connected before the open, so a successful open must send exactly one
    // "opened" and no "replaced" or other event.
    EXPECT_EQ(events.seen, QStringList({"opened"}));

    EXPECT_EQ(log.config.path(), dir.file("CQ.zde"));
    EXPECT_EQ(log.rutazvd, dir.file("CQ.zvd"));
    EXPECT_TRUE(log.isOpen());
    // These values come from the golden configuration. Only the grid, the file paths and the
    // serial come from writeLog.
    EXPECT_EQ(log.operadores, QStringList({"EA1ABC", "EA1XYZ"}));
    // The three contacts are numbered 00001 to 00003, so the next serial is 4.
    EXPECT_EQ(log.progresivo, 4);
    EXPECT_EQ(log.correctionFactor(), 1.5);
    EXPECT_EQ(log.bands(), QStringList({"40M", "20M", "15M"}));
    EXPECT_EQ(log.contest.puntosdx, "3");
    EXPECT_EQ(log.contest.intercambio, "numeral");
    // Titles, three contacts and the entry row make five rows.
    EXPECT_EQ(log.grid().rowCount(), 5);
    EXPECT_EQ(log.grid().cell(logcol::Distintivo, 2), "DL1XYZ");
    // The index follows the grid it was handed.
    EXPECT_EQ(log.index().statistics().contacts, 3);
}

TEST_F(LogBookTest, AFailedOpenLeavesTheOpenLogAsItWas)
{
    writeLog("BUENO", {"EA1ABC"}, golden("contest.zde"));
    ASSERT_TRUE(log.open(dir.file("BUENO.zde")).log);
    dir.write("ROTO.zde", golden("contest.zde"));
    // Writes a grid file that the open refuses. The good log is already open, so the test sees
    // what a failed open does to it.
    dir.write("ROTO.zvd", "30\r\n3\r\nveintinueve\r\n");
    // The EventLog is attached after the good open, so any event recorded here can only come from
    // the failed one.
    EventLog events(log.events());

    const auto r = log.open(dir.file("ROTO.zde"));
    EXPECT_FALSE(r.log);
    EXPECT_FALSE(r.error.isEmpty());
    EXPECT_TRUE(events.seen.isEmpty());
    EXPECT_EQ(log.rutazvd, dir.file("BUENO.zvd"));
    EXPECT_EQ(log.config.path(), dir.file("BUENO.zde"));
    EXPECT_EQ(log.grid().cell(logcol::Distintivo, 1), "EA1ABC");
    // BUENO holds one contact numbered 00001, so its serial 2 must survive the failed open.
    EXPECT_EQ(log.progresivo, 2);
}

// A contact file that an editor or another program left with empty lines after its last
// cell opens with every contact, and the next save writes it as the program does; text
// after the last cell still refuses it.
TEST_F(LogBookTest, EmptyLinesAfterTheLastCellDoNotKeepTheLogShut)
{
    writeLog("EDITADO", {"EA1ABC", "DL1XYZ"}, golden("contest.zde"));
    const QByteArray written = dir.read("EDITADO.zvd");
    // Adds two empty lines after the last cell, the trailing form the open has to accept.
    dir.write("EDITADO.zvd", written + "\r\n\r\n");
    const auto r = log.open(dir.file("EDITADO.zde"));
    ASSERT_TRUE(r.log) << r.error.toStdString();
    // Titles, two contacts and the entry row make four rows, and the serial is 3 after contacts
    // 00001 and 00002.
    EXPECT_EQ(log.grid().rowCount(), 4);
    EXPECT_EQ(log.grid().cell(logcol::Distintivo, 2), "DL1XYZ");
    EXPECT_EQ(log.progresivo, 3);
    // save without arguments writes to the open log's grid path. Its bytes must equal those
    // writeLog produced, so the empty lines are gone.
    ASSERT_TRUE(log.save());
    EXPECT_EQ(dir.read("EDITADO.zvd"), written);

    // A call after the last cell is content, not padding, and the open must reject it with an
    // error containing "dañado".
    dir.write("EDITADO.zvd", written + "\r\nEA9ZZZ\r\n");
    const auto refused = log.open(dir.file("EDITADO.zde"));
    EXPECT_FALSE(refused.log);
    EXPECT_TRUE(refused.error.contains(QString::fromUtf8("dañado"))) << refused.error.toStdString();
}

// A log book's files are read only when they are regular files (links followed) of a size
// a log can have, told before a byte is read: a named pipe would wait for a writer for
// ever, a link to /dev/zero would grow without end, a sparse file of gigabytes would be
// read whole. The open log stays; a link to a sound file opens.
TEST_F(LogBookTest, FilesThatAreNoRegularFilesOfALogsSizeAreRefusedUnread)
{
    writeLog("BUENO", {"EA1ABC"}, golden("contest.zde"));
    ASSERT_TRUE(log.open(dir.file("BUENO.zde")).log);
    writeLog("RARO", {"DL1XYZ"}, golden("contest.zde"));
    const QString zvd = dir.file("RARO.zvd"), zde = dir.file("RARO.zde");
    const QByteArray soundGrid = dir.read("RARO.zvd"), soundConfig = dir.read("RARO.zde");
    // Removes whatever the previous case left at both paths, including a folder where the grid
    // file was, and writes the good bytes back. Each case therefore starts from a log that opens
    // and changes one thing.
    auto reset = [&] {
        QFile::remove(zvd);
        QFile::remove(zde);
        // Only the folder case leaves a directory here; for the other cases QFile::remove has
        // already cleared the path.
        QDir(zvd).removeRecursively();
        dir.write("RARO.zvd", soundGrid);
        dir.write("RARO.zde", soundConfig);
    };
    struct Case
    {
        const char *what;
        std::function<bool()> make;
        const char *why;
    };
    // Each make returns false if its setup fails, so the ASSERT stops the test instead of blaming
    // the open. mkfifo takes the path in the file system's encoding, which is why
    // QFile::encodeName is used.
    const std::vector<Case> cases = {
        {"grid file a named pipe", [&] { return QFile::remove(zvd) && ::mkfifo(QFile::encodeName(zvd), 0600) == 0; },
         "tubería"},
        {"configuration a named pipe",
         [&] { return QFile::remove(zde) && ::mkfifo(QFile::encodeName(zde), 0600) == 0; }, "tubería"},
        {"grid file a link to /dev/zero", [&] { return QFile::remove(zvd) && QFile::link("/dev/zero", zvd); },
         "dispositivo"},
        {"grid file a folder", [&] { return QFile::remove(zvd) && QDir().mkdir(zvd); }, "carpeta"},
        {"grid file sparse, beyond the bound",
         [&] {
             QFile f(zvd);
             // Resizing to one byte past gridfile::kMaxFileBytes sets the file's length without
             // the test writing any data, so the open must refuse it on size alone.
             return f.open(QIODevice::ReadWrite) && f.resize(gridfile::kMaxFileBytes + 1);
         },
         "ocupa"},
        {"configuration beyond its bound",
         [&] {
             QFile f(zde);
             // Does the same for the configuration, one byte past zde::kMaxFileBytes.
             return f.open(QIODevice::ReadWrite) && f.resize(zde::kMaxFileBytes + 1);
         },
         "ocupa"},
    };
    for (const Case &c : cases) {
        reset();
        ASSERT_TRUE(c.make()) << c.what;
        EventLog events(log.events());
        // Each case opens RARO.zde. The error must contain the case's Spanish keyword, which shows
        // which check refused the file.
        const auto r = log.open(zde);
        EXPECT_FALSE(r.log) << c.what;
        EXPECT_TRUE(r.error.contains(QString::fromUtf8(c.why))) << c.what << ": " << r.error.toStdString();
        EXPECT_TRUE(events.seen.isEmpty()) << c.what;
        // After every refused case the good log must still be open, with BUENO's paths and
        // contents.
        EXPECT_EQ(log.rutazvd, dir.file("BUENO.zvd")) << c.what;
        EXPECT_EQ(log.grid().cell(logcol::Distintivo, 1), "EA1ABC") << c.what;
    }

    // Links are followed to what they name.
    reset();
    // The grid file becomes a link to a regular file with the same bytes. The open follows the
    // link and reads DL1XYZ, so following links is checked apart from the refused link to
    // /dev/zero.
    ASSERT_TRUE(QFile::rename(zvd, dir.file("real.zvd")));
    ASSERT_TRUE(QFile::link(dir.file("real.zvd"), zvd));
    ASSERT_TRUE(log.open(zde).log);
    EXPECT_EQ(log.grid().cell(logcol::Distintivo, 1), "DL1XYZ");
}

TEST_F(LogBookTest, CreatingStartsAnEmptyLogWithTheSettingsContestState)
{
    writeLog("VIEJO", {"EA1ABC", "DL1XYZ"}, golden("contest.zde"));
    // Opens a log before create, to show that create replaces it entirely.
    ASSERT_TRUE(log.open(dir.file("VIEJO.zde")).log);
    EventLog events(log.events());

    ExpeditionSettings s = zvktest::contestSettings("NUEVO");
    s.operadores = {"EA4ZZ"};
    LogBookConfig cfg;
    // The configuration is filled from the settings, one band and one mode before it gets its
    // path. create then takes the same settings and lists.
    cfg.create(s, {"20M"}, {"CW"}, 0);
    cfg.setPath(dir.file("NUEVO.zde"));
    log.create(cfg, s, {"20M"}, {"CW"});

    // Creating sends "opened", as an open does, and no "replaced".
    EXPECT_EQ(events.seen, QStringList({"opened"}));
    // The grid path follows from the configuration's path: NUEVO.zde gives NUEVO.zvd.
    EXPECT_EQ(log.rutazvd, dir.file("NUEVO.zvd"));
    // The new grid has only titles and the entry row, so the serial starts at 1 and nothing of
    // VIEJO remains.
    EXPECT_EQ(log.grid().rowCount(), 2);
    EXPECT_EQ(log.grid().cell(logcol::Distintivo, 0), logcol::titles().at(logcol::Distintivo));
    EXPECT_EQ(log.progresivo, 1);
    EXPECT_EQ(log.correctionFactor(), 0.0);
    EXPECT_EQ(log.contest.intercambio, "MU");
    EXPECT_EQ(log.operadores, QStringList({"EA4ZZ"}));
    EXPECT_EQ(log.bands(), QStringList({"20M"}));
    EXPECT_EQ(log.modes(), QStringList({"CW"}));
}

TEST_F(LogBookTest, OperationsAnnounceWhatChanged)
{
    struct Case
    {
        const char *name;
        std::function<bool(LogBook &)> run;
        bool done;
        QStringList events;
    };
    // Each case runs on a fresh three-contact log: row 0 holds the titles, rows 1 to 3 the
    // contacts and row 4 the entry row. Operations on rows 0 and 4 are refused, and removing two
    // rows from row 3 would reach row 4, so it is refused too. Rows are announced in the order
    // given. An edit that changes no cell still succeeds but announces nothing. In
    // "changed(2|1,24)", column 1 is the call column, as the contact round-trip test shows.
    const std::vector<Case> cases = {
        {"delete a contact", [](LogBook &l) { return l.deleteContact(2); }, true, {"removed(2,1)"}},
        {"delete the titles", [](LogBook &l) { return l.deleteContact(0); }, false, {}},
        {"delete the entry row", [](LogBook &l) { return l.deleteContact(4); }, false, {}},
        {"remove two contacts", [](LogBook &l) { return l.removeContacts(2, 2); }, true, {"removed(2,2)"}},
        {"remove into the entry row", [](LogBook &l) { return l.removeContacts(3, 2); }, false, {}},
        {"QSL mark", [](LogBook &l) { return l.markQsl(1, logcol::QslRec); }, true, {"changed(1|15)"}},
        {"QSL mark in another column", [](LogBook &l) { return l.markQsl(1, logcol::Banda); }, false, {}},
        {"eQSL mark of two contacts with the way", [](LogBook &l) {
             return l.markQsl({3, 1}, logcol::EqslEn, "Digital");
         }, true, {"changed(3,1|16,17)"}},
        {"marks where one row is the entry row", [](LogBook &l) {
             return l.markQsl({1, 4}, logcol::QslEnv, "Email");
         }, false, {}},
        {"edit: only what differs is announced", [](LogBook &l) {
             Contact c = Contact::fromRow(l.grid(), 2);
             c.call = "DL2XYZ";
             c.locator = "JO62";
             return l.editContact(2, c);
         }, true, {"changed(2|1,24)"}},
        {"edit that changes nothing", [](LogBook &l) { return l.editContact(2, Contact::fromRow(l.grid(), 2)); },
         true, {}},
        {"edit of the entry row", [](LogBook &l) { return l.editContact(4, Contact{}); }, false, {}},
        {"replace through a change", [](LogBook &l) {
             return l.replaceLog([](StringGrid &g) {
                 g.setCell(logcol::Distintivo, 1, "K1AB");
                 return true;
             });
         }, true, {"replaced"}},
        {"replace that changes nothing", [](LogBook &l) { return l.replaceLog([](StringGrid &) { return false; }); },
         false, {}},
        {"sort", [](LogBook &l) { return l.sort(2, true); }, true, {"replaced"}},
        {"renumber", [](LogBook &l) {
             l.selectRow(1);
             return l.renumber();
         }, true, {"replaced"}},
        {"renumber from the entry row", [](LogBook &l) {
             l.selectRow(4);
             return l.renumber();
         }, false, {}},
        {"save", [](LogBook &l) { return l.save(); }, true, {"saved"}},
        {"save where it cannot", [this](LogBook &l) { return l.save(nullptr, dir.file("no/such/dir/x.zvd")); },
         false, {}},
    };
    for (const Case &c : cases) {
        // The log is written again and reopened for each case, so no case sees another case's
        // changes.
        writeLog("LOG", {"EA1ABC", "DL1XYZ", "F4AAA"}, golden("contest.zde"));
        ASSERT_TRUE(log.open(dir.file("LOG.zde")).log);
        // The EventLog is attached after the open, so "opened" is not in the list and only the
        // case's own events are.
        EventLog events(log.events());
        const GridData before = log.grid().snapshot();
        EXPECT_EQ(c.run(log), c.done) << c.name;
        EXPECT_EQ(events.seen, c.events) << c.name;
        // A refused operation must leave the grid as it was. Snapshots taken before and after are
        // compared on row count and cell by cell.
        if (!c.done) {
            const GridData after = log.grid().snapshot();
            EXPECT_EQ(after.rows, before.rows) << c.name;
            EXPECT_EQ(after.cells, before.cells) << c.name << ": a failed operation changes nothing";
        }
    }
    // What the marks and the edit wrote.
    writeLog("LOG", {"EA1ABC", "DL1XYZ"}, golden("contest.zde"));
    ASSERT_TRUE(log.open(dir.file("LOG.zde")).log);
    // A mark with a way writes "Y" into the mark column and the way into QslVia.
    ASSERT_TRUE(log.markQsl({2}, logcol::QslEnv, "Email"));
    EXPECT_EQ(log.grid().cell(logcol::QslEnv, 2), "Y");
    EXPECT_EQ(log.grid().cell(logcol::QslVia, 2), "Email");
    Contact edited = Contact::fromRow(log.grid(), 1);
    edited.name = "Pepe";
    ASSERT_TRUE(log.editContact(1, edited));
    // fromRow after editContact must give back the same contact, showing that every field of the
    // edit reached the grid.
    EXPECT_EQ(Contact::fromRow(log.grid(), 1), edited);
    EXPECT_EQ(log.grid().cell(logcol::Nombre, 1), "Pepe");
    // What a save announces is on disk.
    writeLog("LOG", {"EA1ABC"}, golden("contest.zde"));
    ASSERT_TRUE(log.open(dir.file("LOG.zde")).log);
    Contact k1ab = Contact::fromRow(log.grid(), 1);
    k1ab.call = "K1AB";
    ASSERT_TRUE(log.editContact(1, k1ab));
    QStringList saved;
    // This connection has no context object, so it lasts as long as the log's events object does.
    QObject::connect(&log.events(), &LogEvents::logSaved, [&](const QString &path) { saved << path; });
    ASSERT_TRUE(log.save());
    // The announced path must be the open log's grid path, the one save writes to.
    EXPECT_EQ(saved, QStringList({dir.file("LOG.zvd")}));
    StringGrid back;
    // Loading the saved file back checks that what was announced as saved is really on disk.
    ASSERT_EQ(gridfile::load(back, dir.file("LOG.zvd")).status, GridLoadResult::Ok);
    EXPECT_EQ(back.cell(logcol::Distintivo, 1), "K1AB");
}

// A contact goes into the entry row, a new entry row opens below it and the contact is
// selected; the add road's steps run with the contact in place, and only then is it
// announced, once.
TEST_F(LogBookTest, AddingAContactFillsTheEntryRowAndAnnouncesItAfterItsSteps)
{
    // The log has two contacts, so the entry row is row 3 and the new contact goes there.
    writeLog("LOG", {"EA1ABC", "DL1XYZ"}, golden("contest.zde"));
    ASSERT_TRUE(log.open(dir.file("LOG.zde")).log);
    EventLog events(log.events());
    Contact c;
    c.number = "00003";
    c.call = "F4AAA";
    c.band = "20M";
    c.frequency = "14070";
    c.qslSent = "N";
    QStringList seenBySteps;
    // The steps callback receives the contact's row. It runs after the contact is in place and the
    // new entry row exists, and before "added" is sent.
    const int row = log.addContact(c, [&](int r) {
        // events.seen is still empty when the steps run, so seenBySteps holds only "steps(3)". An
        // announcement sent too early would add "added(3)" to it.
        seenBySteps << QStringLiteral("steps(%1)").arg(r) << events.seen;
        EXPECT_EQ(Contact::fromRow(log.grid(), r), c);
        EXPECT_EQ(log.grid().cell(logcol::Numeral, r + 1), ">>");
    });
    EXPECT_EQ(row, 3);
    EXPECT_EQ(seenBySteps, QStringList({"steps(3)"}));
    EXPECT_EQ(events.seen, QStringList({"added(3)"}));
    // Titles, three contacts and the new entry row make five rows, and the new contact is the
    // selected row.
    EXPECT_EQ(log.grid().rowCount(), 5);
    EXPECT_EQ(log.grid().row(), 3);
    EXPECT_EQ(log.grid().cell(logcol::Frecuencia, 3), "14070");
    // The contact set only qslSent, so the received QSL column stays empty.
    EXPECT_EQ(log.grid().cell(logcol::QslRec, 3), "");
    // The index also counts the added contact.
    EXPECT_EQ(log.index().statistics().contacts, 3);
}

// A contact's fields and the grid's columns: every column has its field, and a row read
// into a contact gives the same cells back.
TEST(ContactTest, EveryColumnHasItsFieldAndARowRoundTrips)
{
    // Every column of row 1 gets "v" followed by its column number, so each field read shows which
    // column it came from.
    StringGrid g(logcol::kCount, 3);
    for (int c = 0; c < logcol::kCount; ++c)
        g.setCell(c, 1, QStringLiteral("v%1").arg(c));
    const Contact contact = Contact::fromRow(g, 1);
    EXPECT_EQ(contact.call, "v1");
    EXPECT_EQ(contact.frequency, QStringLiteral("v%1").arg(logcol::Frecuencia));
    EXPECT_EQ(contact.locator, QStringLiteral("v%1").arg(logcol::Locator));
    // toCells returns the cells in column order, equal to the grid row.
    EXPECT_EQ(contact.toCells(), g.rowCells(1));
    for (int c = 0; c < logcol::kCount; ++c)
        EXPECT_EQ(contact.at(c), g.cell(c, 1)) << c;
    // Column numbers outside 0..kCount-1 have no field.
    EXPECT_EQ(Contact::field(-1), nullptr);
    EXPECT_EQ(Contact::field(logcol::kCount), nullptr);
    // Row 7 of a three-row grid gives an empty contact instead of failing.
    EXPECT_EQ(Contact::fromRow(g, 7), Contact{}); // outside the grid
}

namespace {
struct FakeRig : RigLink
{
    bool up = false;
    bool connected() const override { return up; }
};
} // namespace

TEST_F(LogBookTest, RigLinkIsAskedWhileItLives)
{
    EXPECT_FALSE(log.rigConnected());
    int changed = 0;
    // Counts rigLinkChanged signals; setting the same link twice must count only once.
    QObject::connect(&log, &LogBook::rigLinkChanged, [&] { ++changed; });
    auto rig = std::make_unique<FakeRig>();
    log.setRigLink(rig.get());
    log.setRigLink(rig.get()); // the same link again is no change
    EXPECT_EQ(changed, 1);
    // A link that is set but not connected makes the log report not connected. rigConnected asks
    // the link each time, as flipping up shows.
    EXPECT_FALSE(log.rigConnected());
    rig->up = true;
    EXPECT_TRUE(log.rigConnected());
    // Destroying the link leaves the log with no link and not connected, without any call to
    // setRigLink.
    rig.reset();
    EXPECT_EQ(log.rigLink(), nullptr);
    EXPECT_FALSE(log.rigConnected());
}

TEST_F(LogBookTest, StationIsReadFromTheConfigurationAsNumbers)
{
    ScriptedPrompter prompter;
    ConfigStore store(dir.file("config.ini"), &prompter);
    // The store is not open, so load reads nothing and asks nothing, and latitude stays empty.
    log.station.load(store); // closed: nothing read, nothing asked
    EXPECT_TRUE(prompter.messages.isEmpty());
    EXPECT_FALSE(log.station.latitude);

    store.open();
    struct Case
    {
        const char *lat, *lon;
        std::optional<double> latitude, longitude;
    };
    // "0" is a real position and gives 0.0, not an empty value. An empty text, a comma used as the
    // decimal separator, or a word gives no number.
    const Case cases[] = {
        {"43.021", "-5.958", 43.021, -5.958},
        {"0", "0", 0.0, 0.0}, // a real position
        {"", "", std::nullopt, std::nullopt},
        {"43,021", "norte", std::nullopt, std::nullopt},
    };
    for (const Case &c : cases) {
        store.grabakey("Callsign", "EA1ABC");
        store.grabakey("Locator", "IN73");
        store.grabakey("Latitud", c.lat);
        store.grabakey("Longitud", c.lon);
        log.station.load(store);
        EXPECT_EQ(log.station.call, "EA1ABC");
        EXPECT_EQ(log.station.locator, "IN73");
        EXPECT_EQ(log.station.latitude, c.latitude) << c.lat;
        EXPECT_EQ(log.station.longitude, c.longitude) << c.lon;
        // An optional holding 0.0 is still set, so "0" has a latitude text; only the cases with no
        // number have none.
        EXPECT_EQ(log.station.latitudeText().isEmpty(), !c.latitude) << c.lat;
    }
}

TEST_F(LogBookTest, SettlingNumbersFromTheContactsAndPutsTheFrequencyTitleInRowZero)
{
    writeLog("LOG", {"EA1ABC", "DL1XYZ"}, golden("contest.zde"));
    ASSERT_TRUE(log.open(dir.file("LOG.zde")).log);
    // A grid written by an older program: the frequency title in row 1.
    log.replaceLog([](StringGrid &g) {
        g.setCell(logcol::Frecuencia, 0, "");
        g.setCell(logcol::Frecuencia, 1, "Frecuencia");
        return true;
    });
    // Sets values that settle has to correct: 99 is higher than the contacts allow, and factor 0
    // differs from the configuration's 1.5.
    log.progresivo = 99;
    log.setCorrectionFactor(0);
    // settle returns no row when every contact number is whole. It sets the serial from the
    // contacts (00001 and 00002 give 3, lowering 99), moves the frequency title back to row 0 and
    // restores the factor.
    EXPECT_EQ(log.settle(), std::nullopt);
    EXPECT_EQ(log.progresivo, 3);
    EXPECT_EQ(log.grid().cell(logcol::Frecuencia, 0), "Frecuencia");
    EXPECT_EQ(log.grid().cell(logcol::Frecuencia, 1), "");
    EXPECT_EQ(log.correctionFactor(), 1.5);

    // A contact number that is not a whole number: its row, and nothing changes.
    Contact dos = Contact::fromRow(log.grid(), 2);
    dos.number = "dos";
    ASSERT_TRUE(log.editContact(2, dos));
    log.progresivo = 7;
    log.setCorrectionFactor(0);
    // settle returns the row whose number is not whole, here 2, and changes neither the serial nor
    // the factor.
    EXPECT_EQ(log.settle(), 2);
    EXPECT_EQ(log.progresivo, 7);
    EXPECT_EQ(log.correctionFactor(), 0.0);
}

namespace {

// The entry fields of a contest contact with a received exchange, for the add road.
struct SerialHost : AddRoadHost
{
    // Records the last serial the add road hands back through setProgresivo.
    qint64 progresivo = 0;
    EntryFields entryFields() const override
    {
        // These are the entry fields the add road reads. Frequency 14070 and band 20M are the
        // values the widening test finds in the new row.
        return {"EA4ABC", "59", "59", "14070", "12", true, "20M", "SSB", "", "14:07", "2024/03/05",
                "EA", "EU", "14", "37"};
    }
    AddSettings settings() const override
    {
        AddSettings s;
        // A contest that exchanges the serial: the sent report becomes "59 " followed by the
        // serial in three digits.
        s.intercambio = QStringLiteral("numeral");
        s.contest = true;
        return s;
    }
    void setProgresivo(qint64 p) override { progresivo = p; }
};

} // namespace

// The serial a log hands out on the air (`progresivo`, the digital modes' <NUMERAL>) is the
// number the next contact is logged with, and the one its exchange carries.
TEST_F(LogBookTest, TheSerialHandedOutIsTheNumberLogged)
{
    struct Case
    {
        QStringList numbers;
        qint64 next;
    };
    // The next serial is the highest contact number plus one, whatever the order and even with
    // duplicates. For example, 5 and 4 give 6, 2 and 2 give 3, and an empty log gives 1.
    const Case cases[] = {
        {{}, 1},
        {{"00001", "00002", "00003"}, 4},
        {{"00005", "00004"}, 6},
        {{"00003", "00004"}, 5},
        {{"00002", "00002"}, 3},
        {{"00099"}, 100},
    };
    for (const Case &c : cases) {
        // writeLog numbers the contacts by position, and the case's numbers replace them before
        // the log is opened.
        writeLog("SERIE", QStringList(c.numbers.size(), QStringLiteral("DL1XYZ")), golden("contest.zde"));
        // load resizes the 1×1 grid to the grid in the file.
        StringGrid written(1, 1);
        ASSERT_TRUE(gridfile::load(written, dir.file("SERIE.zvd")).ok());
        for (int i = 0; i < c.numbers.size(); ++i)
            written.setCell(logcol::Numeral, i + 1, c.numbers.at(i));
        ASSERT_TRUE(gridfile::save(written, dir.file("SERIE.zvd")));

        // Each case uses a new LogBook, so no serial from an earlier case is kept.
        LogBook book;
        ASSERT_TRUE(book.open(dir.file("SERIE.zde")).log);
        EXPECT_EQ(book.progresivo, c.next) << c.numbers.join(',').toStdString();

        SerialHost host;
        AddRoad road(&book, &host);
        ASSERT_EQ(road.press(), AddRoad::Outcome::Added);
        // The new contact sits just above the new entry row, which is the last row.
        const int row = book.grid().rowCount() - 2;
        // The logged number is the serial in five digits with leading zeros: a next serial of 4
        // gives "00004", and 100 gives "00100".
        EXPECT_EQ(book.grid().cell(logcol::Numeral, row), QStringLiteral("%1").arg(c.next, 5, 10, QLatin1Char('0')))
            << c.numbers.join(',').toStdString();
        // The sent exchange carries the same serial in three digits: "59 004", and "59 100" for
        // 100.
        EXPECT_EQ(book.grid().cell(logcol::RstE, row), QStringLiteral("59 %1").arg(c.next, 3, 10, QLatin1Char('0')))
            << c.numbers.join(',').toStdString();
        // After adding, the host is handed the serial after the one just used.
        EXPECT_EQ(host.progresivo, c.next + 1);
    }
}

// Contacts merged in from outside (an import) carry their own numbers: the next contact
// continues after the highest, and a number that is not a whole number leaves the serial
// as it was rather than guessing.
TEST_F(LogBookTest, NumberingContinuesAfterMergedContacts)
{
    struct Case
    {
        QStringList numbers;
        qint64 next;
    };
    // The highest of 3, 10 and 4 is 10, so the next serial is 11. "X7" is not a whole number, so
    // the serial stays at 42.
    const Case cases[] = {
        {{"00003", "00010", "00004"}, 11},
        {{"00001"}, 2},
        {{"00002", "X7"}, 42}, // unchanged
    };
    for (const Case &c : cases) {
        LogBook book;
        // Starts from a serial that no case would compute, so an unchanged value is easy to
        // recognise.
        book.progresivo = 42;
        // The book was never opened. replaceLog sizes its empty grid for the titles row, the
        // contacts and the entry row, and returning true reports a change.
        ASSERT_TRUE(book.replaceLog([&](StringGrid &g) {
            g.setRowCount(int(c.numbers.size()) + 2);
            for (int i = 0; i < c.numbers.size(); ++i)
                g.setCell(logcol::Numeral, i + 1, c.numbers.at(i));
            return true;
        }));
        book.continueNumbering();
        EXPECT_EQ(book.progresivo, c.next) << c.numbers.join(',').toStdString();
    }
}

// A log written before the frequency column existed (29 columns) is widened when it is
// opened, so the frequency of every later contact is kept and the file grows to 30 columns.
TEST_F(LogBookTest, ALogWithFewerColumnsIsWidenedToAllOfThem)
{
    writeLog("VIEJO", {"EA1ABC", "DL1XYZ"}, golden("contest.zde"));
    StringGrid old(1, 1);
    ASSERT_TRUE(gridfile::load(old, dir.file("VIEJO.zvd")).ok());
    // Cutting the grid to Frecuencia columns drops the frequency column, as an older log would
    // lack it.
    old.setColCount(logcol::Frecuencia); // 29 columns
    ASSERT_TRUE(gridfile::save(old, dir.file("VIEJO.zvd")));

    ASSERT_TRUE(log.open(dir.file("VIEJO.zde")).log);
    // settle after the open must report no bad row. The widened grid then has every column and the
    // frequency title in row 0.
    ASSERT_EQ(log.settle(), std::nullopt);
    ASSERT_EQ(log.grid().colCount(), logcol::kCount);
    EXPECT_EQ(log.grid().cell(logcol::Frecuencia, 0), "Frecuencia");
    EXPECT_EQ(log.grid().cell(logcol::Distintivo, 1), "EA1ABC");

    SerialHost host;
    AddRoad road(&log, &host);
    ASSERT_EQ(road.press(), AddRoad::Outcome::Added);
    // Row 3 is the contact added after the two existing ones, and its frequency comes from
    // SerialHost's entry fields.
    EXPECT_EQ(log.grid().cell(logcol::Frecuencia, 3), "14070");
    // Saving and loading with gridfile directly checks that the file on disk keeps all the
    // columns.
    ASSERT_TRUE(gridfile::save(log.grid(), dir.file("VIEJO.zvd")));
    StringGrid back(1, 1);
    ASSERT_TRUE(gridfile::load(back, dir.file("VIEJO.zvd")).ok());
    EXPECT_EQ(back.colCount(), logcol::kCount);
    EXPECT_EQ(back.cell(logcol::Frecuencia, 3), "14070");
}
