// Log-book files: the .zde configuration, log names as file names, opening as one step,
// the next contact number, and the .cso contest definition.
#include "support/logbook_fixtures.h"
#include "core/contest_definition.h"
#include "core/grid_file.h"
#include "core/log_columns.h"
#include "core/logbook_config.h"
#include "core/logbook_files.h"
#include "platform/codepage.h"
#include "platform/text_file.h"
#include "support/temp_folder.h"
#include "support/source_paths.h"

#include <QDir>
#include <gtest/gtest.h>
#include <limits>
#include <memory>

using namespace zvk;

namespace {

// Reads the expected bytes of a reference file under the tests' core/golden folder, so that
// written output can be compared with it byte for byte.
QByteArray golden(const char *name)
{
    return *textfile::readBytes(zvktest::testsPath("/core/golden/") + QLatin1String(name));
}

ExpeditionSettings fullContestSettings()
{
    // Starts from the shared contest fixture and overrides the fields that the golden contest.zde
    // records, so that creating a configuration from these settings must give exactly that file.
    ExpeditionSettings s = zvktest::contestSettings(QStringLiteral("CONCURSO AÑO"));
    s.municipio = "33044";
    s.indicativo = "EA1ABC";
    s.operadores = {"EA1ABC", "EA1XYZ"};
    s.indicativoPuntos = "0";
    s.intercambio = "MU"; // replaced by "numeral"
    s.numeral = true;
    s.multiOperador = true;
    s.distritosEA = true;
    s.multiEA = "2";
    return s;
}

// A log grid of 30 columns with the given contact numbers and an entry row.
std::unique_ptr<StringGrid> numberedLog(const QStringList &numbers)
{
    // Row 0 holds the column titles, rows 1 to n hold the contacts, and the last row is the blank
    // entry row. For example, three numbers give a grid of 5 rows.
    auto g = std::make_unique<StringGrid>(logcol::kCount, int(numbers.size()) + 2);
    for (int c = 0; c < logcol::kCount; ++c)
        g->setCell(c, 0, logcol::titles().at(c));
    for (int i = 0; i < numbers.size(); ++i)
        g->setCell(0, i + 1, numbers.at(i));
    return g;
}

} // namespace

TEST(LogBookConfig, CreationWritesTheGoldenFile)
{
    LogBookConfig cfg;
    // The bands, the modes and the correction factor 1.5 are part of what the golden file holds,
    // so changing any of them changes the expected bytes.
    cfg.create(fullContestSettings(), {"40M", "20M", "15M"}, {"SSB", "CW"}, 1.5);
    EXPECT_EQ(cfg.serialize(), golden("contest.zde"));

    zvktest::TempFolder dir;
    // Only the path of the .zde is set; the .zvd path is derived from it by swapping the
    // extension, and save writes the same bytes that serialize returned.
    cfg.setPath(dir.file("CONCURSO AÑO.zde"));
    EXPECT_EQ(cfg.rutazvd(), dir.file("CONCURSO AÑO.zvd"));
    ASSERT_TRUE(cfg.save());
    EXPECT_EQ(*textfile::readBytes(cfg.path()), golden("contest.zde"));
}

TEST(LogBookConfig, PlainLogKeepsScoreLinesEmptyAndNoOperators)
{
    ExpeditionSettings s;
    s.nombre = "DIARIO";
    s.concurso = "No";
    s.puntosEA = s.puntosDX = s.multiDX = s.multiMatricula = s.multiEA = "0";
    LogBookConfig cfg;
    cfg.create(s, defaultBands(), defaultModes(), 0);
    ASSERT_EQ(cfg.lineCount(), 101);
    EXPECT_EQ(cfg.line(3), "0");
    for (int i = 4; i <= 13; ++i)
        EXPECT_EQ(cfg.line(i), "--");
    EXPECT_EQ(cfg.line(14), "No");
    EXPECT_EQ(cfg.line(15), "0");
    EXPECT_EQ(cfg.line(19), "");
    EXPECT_EQ(cfg.line(20), "");
    EXPECT_EQ(cfg.line(24), "0");
    for (int i = 26; i <= 50; ++i)
        EXPECT_EQ(cfg.line(i), "--") << i;
    EXPECT_EQ(cfg.line(72), "6MM");
    EXPECT_EQ(cfg.line(83), "FT8"); // the first 10 modes only
    EXPECT_EQ(cfg.line(84), "--");  // factor 0 is not written
    EXPECT_EQ(cfg.line(91), "0");
}

TEST(LogBookConfig, ShortFileIsPaddedAndNeverWrittenPastItsEnd)
{
    LogBookConfig cfg;
    cfg.setLines({"NOMBRE", "1", "EA1A"});
    // Reading past the end gives an empty text rather than failing.
    EXPECT_EQ(cfg.line(50), "");
    cfg.setLine(45, "7");
    EXPECT_EQ(cfg.lineCount(), 46);
    EXPECT_EQ(cfg.line(44), "--");
    cfg.setLine(101, "x");
    cfg.setLine(-1, "x");
    EXPECT_EQ(cfg.lineCount(), 46);
    // serialize always writes 101 lines. It pads a short file with "--" and cuts a longer one, as
    // the 120-line case shows.
    const QStringList out = textfile::splitLines(QString::fromLatin1(cfg.serialize()));
    ASSERT_EQ(out.size(), 101);
    EXPECT_EQ(out.at(45), "7");
    EXPECT_EQ(out.at(100), "--");

    LogBookConfig longer;
    longer.setLines(QStringList(120, QStringLiteral("x")));
    EXPECT_EQ(textfile::splitLines(QString::fromLatin1(longer.serialize())).size(), 101);
}

TEST(LogBookConfig, ScoreTableRoundTripsThroughLines26To50)
{
    StringGrid t(10, 3);
    const QStringList bands = {"40M", "20M", "", "", "", "", "", "T"};
    for (int c = 1; c <= 8; ++c)
        t.setCell(c, 0, bands.at(c - 1));
    t.setCell(1, 1, "4"); t.setCell(2, 1, "1"); t.setCell(8, 1, "5");
    t.setCell(1, 2, "3"); t.setCell(2, 2, "2"); t.setCell(8, 2, "5");
    t.setCell(9, 0, "2M");
    LogBookConfig cfg;
    cfg.fillBlank();
    cfg.storeScoreTable(t);
    EXPECT_EQ(cfg.line(26), "40M");
    EXPECT_EQ(cfg.line(28), "");
    EXPECT_EQ(cfg.line(33), "--"); // free line, and no title of the total column
    EXPECT_EQ(cfg.line(34), "4");
    EXPECT_EQ(cfg.line(41), "5");
    EXPECT_EQ(cfg.line(43), "3");
    EXPECT_EQ(cfg.line(50), "5");
    EXPECT_EQ(cfg.line(51), "--");
    StringGrid back(10, 3);
    cfg.loadScoreTable(back);
    for (int c = 1; c <= 8; ++c)
        for (int r = 1; r <= 2; ++r)
            EXPECT_EQ(back.cell(c, r), t.cell(c, r));
    EXPECT_EQ(back.cell(9, 0), ""); // column 9 is not stored
}

TEST(LogBookConfig, OpeningReadings)
{
    LogBookConfig cfg;
    cfg.fillBlank();
    // A contest flag padded and split by blanks still reads as a contest, while the multi-band
    // line "1 " with a trailing blank does not count.
    cfg.setLine(14, " S i ");
    cfg.setLine(22, "1");
    cfg.setLine(23, "1 ");
    EXPECT_TRUE(cfg.isContest());
    ContestState c = cfg.contestState();
    EXPECT_EQ(c.multioperador, 1);
    EXPECT_EQ(c.multibanda, 0); // only exactly "1"
    EXPECT_EQ(c.multiea, "0");  // "--" sorts before "0"
    cfg.setLine(91, "2");
    EXPECT_EQ(cfg.contestState().multiea, "2");
    cfg.setLine(91, "");
    EXPECT_EQ(cfg.contestState().multiea, "0");

    EXPECT_EQ(cfg.bandList(), defaultBands()); // line 52 "--"
    cfg.setLine(52, "20M");
    cfg.setLine(53, "--");
    cfg.setLine(54, "2M");
    EXPECT_EQ(cfg.bandList(), QStringList({"20M", "2M"}));
    LogBookConfig shortCfg;
    shortCfg.setLines(QStringList(53, QStringLiteral("--")));
    shortCfg.setLine(52, "40M");
    EXPECT_EQ(shortCfg.bandList(), QStringList({"40M"})); // lines the file lacks add no band

    EXPECT_EQ(cfg.correctionFactor(), 0.0);
    cfg.setLine(84, "1.25");
    EXPECT_EQ(cfg.correctionFactor(), 1.25);
}

TEST(LogNames, RefusedNames)
{
    // Path separators, drive and wildcard characters, quotes, a trailing dot or blank, the names
    // "." and "..", and control characters such as a tab are refused. Dots inside or at the start
    // of a name, and non-ASCII letters, are accepted.
    for (const char *bad : {"../fuera", "a/b", "a\\b", "a:b", "que?", "a*", "a<b", "a>b", "a|b",
                            "com\"illa", "fin.", "fin ", ".", ".."})
        EXPECT_TRUE(logbook::nameProblem(QString::fromLatin1(bad))) << bad;
    EXPECT_TRUE(logbook::nameProblem(QStringLiteral("tab\there")));
    for (const char *good : {"CONCURSO", "EA DX 2026", "CQ-M.2026", "LOG_1", "CQ..WW", "..CQ", ".CQ"})
        EXPECT_FALSE(logbook::nameProblem(QString::fromLatin1(good))) << good;
    EXPECT_FALSE(logbook::nameProblem(QStringLiteral("AÑO")));
}

// The name is the first line of its configuration file: a name whose code-page bytes are
// a byte-order mark would come back as Unicode text, or not at all.
TEST(LogNames, NamesThatBeginLikeAByteOrderMarkAreRefused)
{
    struct Case
    {
        QString name;
        bool refused;
    };
    // Only names that start with a whole mark sequence are refused. A sequence placed later in the
    // name, a partial sequence, or other letters of the same look are accepted.
    const Case cases[] = {
        {QStringLiteral("ÿþPrueba"), true},  {QStringLiteral("þÿPrueba"), true},
        {QStringLiteral("ï»¿Prueba"), true}, {QStringLiteral("ÿþ"), true},
        {QStringLiteral("ŸÞPRUEBA"), false}, {QStringLiteral("Pruebaÿþ"), false},
        {QStringLiteral("ÿPrueba"), false},  {QStringLiteral("ï»Prueba"), false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(logbook::nameProblem(c.name).has_value(), c.refused) << c.name.toStdString();
}

TEST(LogNames, PathsStayInsideTheLogsFolder)
{
    // A name that would lead out of the folder gives an empty path instead of an error. entryPath
    // also refuses any file that is not a .zde.
    EXPECT_EQ(logbook::configPath("/d/logs", "CQ"), "/d/logs/CQ.zde");
    EXPECT_EQ(logbook::configPath("/d/logs", "../x"), "");
    EXPECT_EQ(logbook::entryPath("/d/logs", "CQ.zde"), "/d/logs/CQ.zde");
    EXPECT_EQ(logbook::entryPath("/d/logs", "../../etc/CQ.zde"), "");
    EXPECT_EQ(logbook::entryPath("/d/logs", "CQ.txt"), "");
    EXPECT_EQ(logbook::gridPathOf("/d/logs/CQ.zde"), "/d/logs/CQ.zvd");
}

TEST(Numbering, NextContactNumber)
{
    struct Case
    {
        QStringList numbers;
        qint64 next;
    };
    // The result is one more than the highest number, wherever that number sits. An empty log, or
    // one holding only -5, gives 1, and the largest qint64 is returned unchanged rather than
    // overflowing.
    const std::vector<Case> cases = {
        {{}, 1},
        {{"00001", "00002", "00003"}, 4},
        {{"5", "4"}, 6},          // one more than the highest, wherever it sits
        {{"3", "4"}, 5},
        {{"00002", "00001"}, 3},  // sorted backwards
        {{"4", "3"}, 5},
        {{"2", "3", "1"}, 4},
        {{"5", "3", "4"}, 6},
        {{"100000", "7"}, 100001},
        {{"-5"}, 1},
        {{"9223372036854775807"}, std::numeric_limits<qint64>::max()}, // stops at the top
    };
    for (const Case &c : cases) {
        auto g = numberedLog(c.numbers);
        EXPECT_EQ(logbook::nextContactNumber(*g), c.next) << c.numbers.join(',').toStdString();
    }
    // On a cell that is not a number the call returns nothing and reports its grid row. Here "dos"
    // sits in row 2, because row 0 holds the titles.
    auto bad = numberedLog({"1", "dos"});
    int row = 0;
    EXPECT_FALSE(logbook::nextContactNumber(*bad, &row));
    EXPECT_EQ(row, 2);
}

// A large log is read in slices side by side: the highest number and the first row that
// is not a number are found wherever they sit.
TEST(Numbering, NextContactNumberOfALargeLog)
{
    constexpr int kContacts = 150'000;
    QStringList numbers;
    for (int i = 0; i < kContacts; ++i)
        numbers << QString::number(i % 1000 + 1);
    // numbers[kContacts - 3] sits in grid row kContacts - 2, near the end, so the highest number
    // is found only if the last slice is read. That number is 777777, which gives 777778.
    numbers[kContacts - 3] = "777777";
    auto g = numberedLog(numbers);
    EXPECT_EQ(logbook::nextContactNumber(*g), 777778);
    struct Case
    {
        std::vector<int> badRows; // grid rows whose number is not one
        int first;
    };
    const std::vector<Case> cases = {
        {{kContacts}, kContacts},
        {{kContacts, 90'000, 60'000}, 60'000},
        {{149'000, 3}, 3},
        {{75'000, 75'001}, 75'000},
    };
    // Each case expects the lowest bad row, whatever order the rows were marked in. The cells are
    // then restored from numbers.at(r - 1), since grid row r holds numbers[r - 1], so that the
    // next case starts from a good grid.
    for (const Case &c : cases) {
        for (const int r : c.badRows)
            g->setCell(0, r, "x");
        int row = 0;
        EXPECT_FALSE(logbook::nextContactNumber(*g, &row));
        EXPECT_EQ(row, c.first);
        for (const int r : c.badRows)
            g->setCell(0, r, numbers.at(r - 1));
    }
    EXPECT_EQ(logbook::nextContactNumber(*g), 777778);
}

class OpenLogBook : public ::testing::Test
{
protected:
    // A null zvd leaves the grid file out, which makes it possible to test a log whose grid file
    // is missing.
    void writeLog(const QString &name, const QByteArray &zde, const QByteArray *zvd)
    {
        dir.write(name + ".zde", zde);
        if (zvd)
            dir.write(name + ".zvd", *zvd);
    }
    QByteArray goodGrid(const QStringList &numbers)
    {
        auto g = numberedLog(numbers);
        return gridfile::serialize(*g);
    }
    zvktest::TempFolder dir;
};

TEST_F(OpenLogBook, ReadsConfigurationGridOperatorsAndNumber)
{
    const QByteArray zvd = goodGrid({"00001", "00002"});
    writeLog("CQ", golden("contest.zde"), &zvd);
    const auto r = logbook::load(dir.file("CQ.zde"));
    ASSERT_TRUE(r.log) << r.error.toStdString();
    EXPECT_EQ(r.log->operadores, QStringList({"EA1ABC", "EA1XYZ"}));
    // Two contacts give a grid of 4 rows (titles, two contacts and the entry row), and the next
    // contact number is 3.
    EXPECT_EQ(r.log->progresivo, 3);
    EXPECT_EQ(r.log->grid.rows, 4);
    EXPECT_EQ(r.log->config.path(), dir.file("CQ.zde"));
    EXPECT_EQ(r.log->config.line(0), QStringLiteral("CONCURSO AÑO"));
}

// The file holds 10 operator lines: a larger count opens with the 10 it holds, and the
// count kept for the next save is 10.
TEST_F(OpenLogBook, MoreThanTenOperatorsOpenAsTheFirstTen)
{
    const QByteArray zvd = goodGrid({"1"});
    struct Case
    {
        const char *count;
        int operators, declared;
    };
    const Case cases[] = {{"10", 10, 0}, {"12", 10, 12}, {"2147483647", 10, 2147483647}, {"0", 0, 0}};
    for (const Case &c : cases) {
        QStringList lines = textfile::splitLines(cp1252::decode(golden("contest.zde")));
        lines[3] = QString::fromLatin1(c.count);
        for (int i = 4; i <= 13; ++i)
            lines[i] = QStringLiteral("OP%1").arg(i - 3);
        writeLog("MUCHOS", textfile::joinCrLf(lines), &zvd);
        const auto r = logbook::load(dir.file("MUCHOS.zde"));
        ASSERT_TRUE(r.log) << c.count << ": " << r.error.toStdString();
        EXPECT_EQ(r.log->operadores.size(), c.operators) << c.count;
        EXPECT_EQ(r.operatorsDeclared, c.declared) << c.count;
        if (c.operators > 0) {
            EXPECT_EQ(r.log->operadores.last(), QStringLiteral("OP%1").arg(c.operators)) << c.count;
        }
        EXPECT_EQ(r.log->config.line(3), QString::number(c.operators)) << c.count;
    }
    EXPECT_TRUE(logbook::operatorsCutMessage("MUCHOS.zde", 12).contains("MUCHOS.zde"));
}

TEST_F(OpenLogBook, DamagedFilesAreRefusedWithAReason)
{
    const QByteArray zvd = goodGrid({"1"});
    QByteArray badOperators = golden("contest.zde");
    // The operator count "2" that follows the name line is turned into "dos", leaving the rest of
    // the golden file as it was.
    badOperators.replace("\r\n2\r\nEA1ABC", "\r\ndos\r\nEA1ABC");
    const QByteArray badGrid = "30\r\n3\r\nveintinueve\r\n";
    const QByteArray tinyGrid = "1\r\n1\r\n0\r\n10\r\nx\r\n";
    const QByteArray badNumber = goodGrid({"1", "x"});
    // The shape of a grid but not of a log: 2 columns of 100,000 rows, every line blank.
    QByteArray blankRows = "2\r\n100000\r\n1\r\n64\r\n64\r\n";
    // Two blank lines per row, one for each of the 2 columns, give a grid that parses but whose
    // first contact number is blank.
    for (int i = 0; i < 200'000; ++i)
        blankRows += "\r\n";
    struct Case
    {
        const char *name;
        QByteArray zde;
        const QByteArray *zvd;
        const char *why;
    };
    const std::vector<Case> cases = {
        {"no grid file", golden("contest.zde"), nullptr, "archivo de contactos"},
        {"operators not a number", badOperators, &zvd, "operadores"},
        {"grid not a number", golden("contest.zde"), &badGrid, "dañado"},
        {"grid without rows", golden("contest.zde"), &tinyGrid, "filas"},
        {"contact number", golden("contest.zde"), &badNumber, "fila 2"},
        {"blank rows", golden("contest.zde"), &blankRows, "el número del contacto de la fila 1 no es un número entero"},
    };
    for (const Case &c : cases) {
        writeLog(c.name, c.zde, c.zvd);
        // Each case must fail with an error text that contains its reason, so the message shown
        // names what is damaged.
        const auto r = logbook::load(dir.file(QString::fromLatin1(c.name) + ".zde"));
        EXPECT_FALSE(r.log) << c.name;
        EXPECT_TRUE(r.error.contains(QString::fromUtf8(c.why))) << c.name << ": " << r.error.toStdString();
    }
    EXPECT_FALSE(logbook::load(dir.file("missing.zde")).log);
}

TEST(ContestDefinition, WriterGivesTheGoldenFile)
{
    // The writer must give exactly cso::kLines lines, which, joined with CRLF, equal the golden
    // contest.cso.
    const QStringList lines = cso::write(zvktest::contestDefinition());
    ASSERT_EQ(lines.size(), cso::kLines);
    EXPECT_EQ(textfile::joinCrLf(lines), golden("contest.cso"));
}

TEST(ContestDefinition, BandsAreFoundAsWholeTokens)
{
    struct Case
    {
        const char *line;
        QStringList bands;
    };
    // Bands are matched as whole comma-separated tokens, and a blank after a comma is tolerated.
    // The result follows a fixed band order, so "20M,160M,60M" gives 160M, 60M, 20M.
    const std::vector<Case> cases = {
        {"40M,20M,2ME,5MM", {"40M", "20M", "2M", "6MM"}},
        {"80M,13CM", {"80M", "13CM"}},        // "3CM" is not inside "13CM"
        {"60M", {"60M"}},                     // 60M alone is read
        {"160M,40M", {"160M", "40M"}},        // "60M" is not inside "160M"
        {"20M,160M,60M", {"160M", "60M", "20M"}}, // band order, whatever the file order
        {"12M,1.5CM,6CM", {"12M", "6CM", "1.5CM"}},
        {"40M, 20M", {"40M", "20M"}},
        {"", {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(cso::bandsIn(QString::fromLatin1(c.line)), c.bands) << c.line;
}

TEST(ContestDefinition, ModesAreSearchedInOrder)
{
    // Modes come back in a fixed search order, not in file order, and DVOICE is reported as
    // DIGITALVOICE. With the second argument true, FT4 is left out of the same line.
    EXPECT_EQ(cso::modesIn("SSB,DVOICE"), QStringList({"SSB", "DIGITALVOICE"}));
    EXPECT_EQ(cso::modesIn("FT8,CW,FT4"), QStringList({"CW", "FT8", "FT4"}));
    EXPECT_EQ(cso::modesIn("FT8,CW,FT4", true), QStringList({"CW", "FT8"}));
}
