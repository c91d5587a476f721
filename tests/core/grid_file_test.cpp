#include "core/grid_file.h"
#include "core/grid_save_hold.h"
#include "core/log_columns.h"
#include "platform/codepage.h"
#include "support/file_size_limit.h"
#include "support/temp_folder.h"
#include "support/wait_until.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <csignal>
#include <limits>
#include <sys/resource.h>
#include <gtest/gtest.h>

using namespace zvk;

namespace {

// The designed log grid: 30 columns of width 200, titles in row 0, an empty entry row.
void emptyLog(StringGrid &g)
{
    g.setColCount(logcol::kCount);
    g.setRowCount(2);
    for (int c = 0; c < logcol::kCount; ++c) {
        g.setColWidth(c, 200);
        g.setCell(c, 0, logcol::titles()[c]);
    }
}

QByteArray expectedEmptyFile()
{
    QByteArray b = "30\r\n2\r\n29\r\n";
    for (int c = 0; c < 30; ++c)
        b += "200\r\n";
    for (int c = 0; c < 30; ++c)
        b += cp1252::encode(logcol::titles()[c]) + "\r\n" + "\r\n";
    return b;
}

void oneContact(StringGrid &g)
{
    emptyLog(g);
    g.setRowCount(3);
    const QStringList row = {"00001", "EA4ABC", "12:34", "2026/12/12", "20M", "SSB", "59", "59", "Spain",
                             "EU", "14", "37", "EA4ABC", "1797078840", "N", "N", "BURO", "N", "N",
                             "Begoña", "Dirección 1 €", "", "28001", "España", "IN80DK", "", "", "Hola", "", "14200"};
    for (int c = 0; c < 30; ++c)
        g.setCell(c, 1, row[c]);
    g.setCell(0, 2, ">>");
    g.setColWidth(13, 0);
    g.setColWidth(9, -1);
}

} // namespace

TEST(GridFile, EmptyLogIsWrittenExactly)
{
    StringGrid g;
    emptyLog(g);
    EXPECT_EQ(gridfile::serialize(g), expectedEmptyFile());
    zvktest::TempFolder t;
    ASSERT_TRUE(gridfile::save(g, t.file("log.zvd")));
    EXPECT_EQ(t.read("log.zvd"), expectedEmptyFile());
}

TEST(GridFile, OneContactRoundTripsByteForByte)
{
    StringGrid g;
    oneContact(g);
    zvktest::TempFolder t;
    ASSERT_TRUE(gridfile::save(g, t.file("a.zvd")));
    const QByteArray first = t.read("a.zvd");
    EXPECT_TRUE(first.contains("Direcci\xF3n 1 \x80\r\n"));
    EXPECT_TRUE(first.contains("Bego\xF1" "a\r\n"));

    StringGrid back(5, 5);
    const GridLoadResult r = gridfile::load(back, t.file("a.zvd"));
    ASSERT_EQ(r.status, GridLoadResult::Ok);
    EXPECT_EQ(back.rowCount(), 3);
    EXPECT_EQ(back.colCount(), 30);
    EXPECT_EQ(back.cell(0, 2), QStringLiteral(">>"));
    EXPECT_EQ(back.colWidth(9), -1);
    EXPECT_EQ(back.colWidth(13), 0);
    EXPECT_EQ(back.cell(20, 1), QStringLiteral("Dirección 1 €"));
    EXPECT_EQ(back.fixedRows(), 1);
    EXPECT_EQ(back.fixedCols(), 1);
    ASSERT_TRUE(gridfile::save(back, t.file("b.zvd")));
    EXPECT_EQ(t.read("b.zvd"), first);
}

TEST(GridFile, LineBreakInACellIsWrittenAsBackslashN)
{
    StringGrid g;
    oneContact(g);
    g.setCell(logcol::Comentarios, 1, "line one\r\nline two\nthree");
    const QByteArray bytes = gridfile::serialize(g);
    EXPECT_TRUE(bytes.contains("line one\\nline two\\nthree\r\n"));
    GridData d;
    ASSERT_TRUE(gridfile::parse(bytes, d).ok());
    EXPECT_EQ(d.cells[1][logcol::Comentarios], QStringLiteral("line one\\nline two\\nthree"));
    EXPECT_EQ(d.cells[1][logcol::Diplomas], QString()); // nothing shifted
    EXPECT_EQ(d.cells[1][logcol::Frecuencia], QStringLiteral("14200"));
}

// Large grids (written by two threads) and grids saved one after another into the same
// memory give the bytes of the plain column-by-column writing: plain cells, cells beyond
// ASCII, and a log where one cell holds a line break or a character outside the code page.
TEST(GridFile, SavesOfLargeGridsEqualThePlainColumnByColumnWriting)
{
    auto plainWriting = [](const StringGrid &g) {
        QByteArray b = QByteArray::number(g.colCount()) + "\r\n" + QByteArray::number(g.rowCount()) + "\r\n"
                       + QByteArray::number(g.colCount() - 1) + "\r\n";
        for (int c = 0; c < g.colCount(); ++c)
            b += QByteArray::number(g.colWidth(c)) + "\r\n";
        for (int c = 0; c < g.colCount(); ++c)
            for (int r = 0; r < g.rowCount(); ++r) {
                QString t = g.cell(c, r);
                t.replace(QStringLiteral("\r\n"), QStringLiteral("\\n"));
                t.replace(u'\r', QStringLiteral("\\n"));
                t.replace(u'\n', QStringLiteral("\\n"));
                b += cp1252::encode(t) + "\r\n";
            }
        return b;
    };
    auto log = [](int contacts) {
        auto g = std::make_unique<StringGrid>();
        emptyLog(*g);
        g->setRowCount(contacts + 2);
        for (int r = 1; r <= contacts; ++r)
            for (int c = 0; c < logcol::kCount; c += 3)
                g->setCell(c, r, QStringLiteral("%1-%2 Begoña €").arg(c).arg(r));
        g->setCell(0, contacts + 1, ">>");
        return g;
    };
    struct Case
    {
        const char *what;
        int contacts;
        QString special; // put in the middle row's comment when not empty
    };
    const Case cases[] = {
        {"large", 9000, {}},
        {"small after large", 40, {}},
        {"larger again", 9100, {}},
        {"a line break", 9000, QStringLiteral("one\r\ntwo\rthree\nfour")},
        {"a character outside the code page", 9000, QStringLiteral("Ω ") + QChar(0xD83D) + QChar(0xDE00)},
        {"plain after those", 9050, {}},
    };
    zvktest::TempFolder t;
    for (const Case &c : cases) {
        auto g = log(c.contacts);
        if (!c.special.isEmpty())
            g->setCell(logcol::Comentarios, c.contacts / 2, c.special);
        ASSERT_TRUE(gridfile::save(*g, t.file("big.zvd"))) << c.what;
        const QByteArray expected = plainWriting(*g);
        EXPECT_TRUE(t.read("big.zvd") == expected) << c.what;
        EXPECT_TRUE(gridfile::serialize(*g) == expected) << c.what;
    }
}

// A file is read from its bytes without being decoded as a whole; what it gives is what
// reading the decoded text gives: the same outcome, message and cells, whatever the line
// ends, blank lines among the numbers, bytes beyond ASCII, a last line without its end, and
// a file large enough to be read by several threads.
TEST(GridFile, ReadingTheBytesEqualsReadingTheDecodedText)
{
    QByteArray large = "5\r\n70000\r\n4\r\n10\r\n20\r\n30\r\n40\r\n50\r\n";
    for (int c = 0; c < 5; ++c)
        for (int r = 0; r < 70000; ++r)
            large += (r % 7 == 0 ? QByteArray() : "c" + QByteArray::number(c) + "r" + QByteArray::number(r) + (r % 5 ? "" : "\xE9\x80 long text"))
                     + (r % 2 ? "\n" : "\r\n");
    const QByteArray cases[] = {
        "2\r\n2\r\n1\r\n5\r\n6\r\na\r\nb\r\nc\r\nd\r\n",
        "2\n2\n1\n5\n6\na\nb\nc\nd",                      // LF, no last line end
        "2\r2\r1\r5\r6\ra\r\rc\rd\r",                    // CR alone, an empty cell
        "\r\n  2  x\r\n\r\n2\r\n1\r\n5\r\n6\r\n\x80\x9F\r\n\xE9\xFF\r\n\r\nd\r\n", // blanks, high bytes
        "2\r\n2\r\n1\r\n5\r\n6\r\na\r\nb\r\nc\r\nd\r\ne\r\n",      // a line too many
        "2\r\n2\r\n1\r\n5\r\n6\r\na\r\nb\r\n",                    // cells missing
        "2\r\n2\r\n1\r\n5",                                       // ends among the widths
        "2\r\nx\r\n",                                               // rows not a number
        "1\r\n1\r\n0\r\n9\r\nsolo\r\n",                             // too small for titles
        "",
        large,
    };
    for (const QByteArray &bytes : cases) {
        GridData fromBytes, fromText;
        const GridLoadResult a = gridfile::parse(bytes, fromBytes);
        const GridLoadResult b = gridfile::parseText(cp1252::decode(bytes), fromText);
        const std::string what = bytes.left(60).toStdString();
        EXPECT_EQ(a.status, b.status) << what;
        EXPECT_EQ(a.error, b.error) << what;
        EXPECT_EQ(fromBytes.cols, fromText.cols) << what;
        EXPECT_EQ(fromBytes.rows, fromText.rows) << what;
        EXPECT_EQ(fromBytes.widths, fromText.widths) << what;
        EXPECT_TRUE(fromBytes.cells == fromText.cells) << what;
    }
    // The large file's cells, checked against what was written.
    GridData d;
    ASSERT_TRUE(gridfile::parse(large, d).ok());
    EXPECT_GT(large.size(), 3 << 20);
    EXPECT_EQ(d.cells[69999][4], QStringLiteral("c4r69999"));
    EXPECT_EQ(d.cells[10][2], QString::fromUtf8("c2r10é€ long text"));
    EXPECT_EQ(d.cells[14][0], QString());
}

// Short texts are shared while they repeat and made apart where they do not; the loaded
// cells are what was written either way: a column unique then repeating, one repeating
// then unique, short texts beyond ASCII, in a grid large enough for several threads.
TEST(GridFile, ShortTextsLoadAsWrittenWhetherTheyRepeatOrNot)
{
    constexpr int kRows = 60000;
    StringGrid g;
    g.setColCount(4);
    g.setRowCount(kRows);
    for (int r = 0; r < kRows; ++r) {
        g.setCell(0, r, QString::number(r));                                              // unique
        g.setCell(1, r, r < kRows / 2 ? QString::number(r) : QString::number(r % 12));    // then repeating
        g.setCell(2, r, r < kRows / 2 ? QStringLiteral("20M") : QString::number(r, 36)); // then unique
        g.setCell(3, r, r % 3 ? QString::fromUtf8("Añ%1").arg(r % 40) : QString());
    }
    GridData d;
    ASSERT_TRUE(gridfile::parse(gridfile::serialize(g), d).ok());
    ASSERT_EQ(d.rows, kRows);
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < 4; ++c)
            ASSERT_EQ(d.cells[size_t(r)][size_t(c)], g.cell(c, r)) << r << ' ' << c;
}

// A wrong row count is told before a bad column width, as the file is read from its start.
TEST(GridFile, AWrongCountIsToldBeforeABadWidth)
{
    const struct
    {
        QByteArray bytes;
        const char *error;
    } cases[] = {
        {"2\r\n999999\r\n1\r\nx\r\n", "más de lo que contiene"},
        {"2\r\n2\r\n1\r\nx\r\na\r\nb\r\nc\r\nd\r\n", "una anchura de columna no es un número entero"},
        {"2\r\n2\r\nz\r\n5\r\na\r\nb\r\nc\r\nd\r\n", "una anchura de columna no es un número entero"},
        {"2\r\n2\r\n1\r\n5\r\n6\r\na\r\nb\r\nc\r\nd\r\ne\r\n", "más líneas de las que declaran"},
    };
    for (const auto &c : cases) {
        GridData d;
        const GridLoadResult r = gridfile::parse(c.bytes, d);
        EXPECT_EQ(r.status, GridLoadResult::Failed) << c.bytes.constData();
        EXPECT_TRUE(r.error.contains(QString::fromUtf8(c.error))) << r.error.toStdString();
    }
}

TEST(GridFile, ShortAndDamagedFiles)
{
    StringGrid g;
    oneContact(g);
    const QByteArray full = gridfile::serialize(g);
    // Truncated right after the widths: all cells empty, no error.
    const qsizetype widthsEnd = [&] {
        qsizetype pos = 0;
        for (int i = 0; i < 33; ++i)
            pos = full.indexOf("\r\n", pos) + 2;
        return pos;
    }();
    GridData d;
    GridLoadResult r = gridfile::parse(full.left(widthsEnd), d);
    ASSERT_EQ(r.status, GridLoadResult::Ok);
    EXPECT_EQ(d.rows, 3);
    EXPECT_EQ(d.widths[9], -1);
    for (const auto &row : d.cells)
        for (const QString &cell : row)
            EXPECT_TRUE(cell.isEmpty());

    struct Case
    {
        QByteArray bytes;
        GridLoadResult::Status status;
    };
    const Case cases[] = {
        {"1\r\n", GridLoadResult::FixedRefused},              // fewer than 2 columns
        {"30\r\n1\r\n29\r\n", GridLoadResult::FixedRefused},  // fewer than 2 rows
        {"abc\r\n2\r\n", GridLoadResult::Failed},             // not a number
        {"30\r\n2\r\n29\r\n200\r\nwide\r\n", GridLoadResult::Failed},
        {"30\r\n999999999\r\n29\r\n", GridLoadResult::Failed}, // more rows than the file holds
        {"-3\r\n2\r\n", GridLoadResult::Failed},
        {"\r\n\r\n2\r\n2\r\n1\r\n5\r\n6\r\na\r\nb\r\nc\r\nd", GridLoadResult::Ok}, // blank lines before a number
    };
    for (const Case &c : cases) {
        GridData out;
        EXPECT_EQ(gridfile::parse(c.bytes, out).status, c.status) << c.bytes.constData();
    }
}

// Counts smaller than the cells that follow them: loading would shift titles into contact
// rows, and the next save would cut the file short for good.
TEST(GridFile, CountsSmallerThanTheCellsAreRefused)
{
    StringGrid g;
    oneContact(g);
    const QByteArray full = gridfile::serialize(g);
    auto withHeader = [&](const QByteArray &cols, const QByteArray &rows) {
        QByteArray b = full;
        const qsizetype firstEnd = b.indexOf("\r\n");
        const qsizetype secondEnd = b.indexOf("\r\n", firstEnd + 2);
        b.replace(0, secondEnd, cols + "\r\n" + rows);
        return b;
    };
    struct Case
    {
        const char *what;
        QByteArray bytes;
        GridLoadResult::Status status;
    };
    const Case cases[] = {
        {"as written", full, GridLoadResult::Ok},
        {"one row fewer", withHeader("30", "2"), GridLoadResult::Failed},
        {"one column fewer", withHeader("29", "3"), GridLoadResult::Failed},
        {"a stray cell after the last", full + "EA1ZZZ", GridLoadResult::Failed},
        {"a stray cell after a blank line", full + "\r\nEA1ZZZ\r\n", GridLoadResult::Failed},
        {"a blank after the last cell", full + " \r\n", GridLoadResult::Failed},
    };
    for (const Case &c : cases) {
        GridData out;
        const GridLoadResult r = gridfile::parse(c.bytes, out);
        EXPECT_EQ(r.status, c.status) << c.what;
        EXPECT_EQ(r.error.isEmpty(), r.status != GridLoadResult::Failed) << c.what;
    }

    // Through the loader: the shown grid stays as it was.
    zvktest::TempFolder t;
    t.write("short.zvd", withHeader("30", "2"));
    StringGrid shown;
    emptyLog(shown);
    const QByteArray before = gridfile::serialize(shown);
    EXPECT_EQ(gridfile::load(shown, t.file("short.zvd")).status, GridLoadResult::Failed);
    EXPECT_EQ(gridfile::serialize(shown), before);
}

// Reading stops after the declared cells: empty lines after them (an editor's or another
// program's last line end) leave the grid as written, whatever their line ends, also when
// the last cell is itself empty.
TEST(GridFile, EmptyLinesAfterTheLastCellAreIgnored)
{
    StringGrid withEntryRow, emptyLastCell;
    oneContact(withEntryRow);
    oneContact(emptyLastCell);
    emptyLastCell.setCell(29, 2, QString());
    for (const StringGrid *g : {&withEntryRow, &emptyLastCell}) {
        const QByteArray full = gridfile::serialize(*g);
        for (const QByteArray &tail : {QByteArray("\r\n"), QByteArray("\r\n\r\n\r\n"), QByteArray("\n"),
                                      QByteArray("\r"), QByteArray("\n\r\n\r")}) {
            GridData d;
            const GridLoadResult r = gridfile::parse(full + tail, d);
            ASSERT_EQ(r.status, GridLoadResult::Ok) << qPrintable(r.error) << " " << tail.toHex().constData();
            StringGrid back;
            back.replaceAll(std::move(d));
            EXPECT_EQ(gridfile::serialize(back), full) << tail.toHex().constData();
        }
    }
}

// Counts are checked before anything is built: a grid cannot hold more than INT_MAX rows,
// whatever the size of the file.
TEST(GridFile, CountsBeyondWhatAGridHoldsAreRefused)
{
    constexpr qint64 intMax = std::numeric_limits<int>::max();
    struct Case
    {
        qint64 cols, rows, lines;
        bool refused;
    };
    const Case cases[] = {
        {30, 2, 100, false},
        {0, gridfile::kMaxCells, 3 * gridfile::kMaxCells, false},
        {0, intMax, 3 * intMax, true},     // beyond the cell cap
        {0, intMax + 1, 3 * intMax, true}, // would wrap to a negative int
        {1, qint64(1) << 32, qint64(1) << 34, true},
        {30, 1'000'000, 100, true},        // more cells than the file has lines
        {5000, 2, 100'000, true},          // more columns than a log could have
        {-1, 2, 100, true},
        {2, -1, 100, true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(gridfile::countsProblem(c.cols, c.rows, c.lines).has_value(), c.refused)
            << c.cols << " x " << c.rows << " in " << c.lines << " lines";
}

TEST(GridFile, CountsBeyondASaneLogAreRefusedBeforeAllocating)
{
    // Each file is a few bytes, so a reader that believed it would allocate gigabytes (or
    // wrap a row count past 2^31) before finding the cells missing.
    struct Case
    {
        QByteArray bytes;
        bool overCap; // refused for its size rather than for missing cells
    };
    const Case cases[] = {
        {"30\r\n1666667\r\n29\r\n", true},   // 50,000,010 cells
        {"1\r\n50000001\r\n0\r\n", true},    // rows alone
        {"0\r\n2147483648\r\n-1\r\n", true}, // 2^31 rows of no column
        {"0\r\n4294967297\r\n-1\r\n", true},
        {"4097\r\n2\r\n4096\r\n", true},     // columns
        {"30\r\n1666666\r\n29\r\n", false},  // at the cap, but not in the file
    };
    for (const Case &c : cases) {
        GridData out;
        const GridLoadResult r = gridfile::parse(c.bytes, out);
        EXPECT_EQ(r.status, GridLoadResult::Failed) << c.bytes.constData();
        EXPECT_EQ(r.error.contains(QStringLiteral("más celdas de las que puede tener un log")), c.overCap)
            << qPrintable(r.error);
        EXPECT_EQ(out.rows, 0);
    }
}

TEST(GridFile, FailedLoadLeavesTheGridAsItWas)
{
    zvktest::TempFolder t;
    t.write("bad.zvd", "30\r\n3\r\n29\r\n200\r\nnot-a-number\r\n");
    StringGrid g;
    oneContact(g);
    const QByteArray before = gridfile::serialize(g);
    const GridLoadResult r = gridfile::load(g, t.file("bad.zvd"));
    EXPECT_EQ(r.status, GridLoadResult::Failed);
    EXPECT_FALSE(r.error.isEmpty());
    EXPECT_EQ(gridfile::serialize(g), before);
    EXPECT_EQ(gridfile::load(g, t.file("missing.zvd")).status, GridLoadResult::Failed);
    EXPECT_EQ(gridfile::serialize(g), before);
}

TEST(GridFile, FailedSaveKeepsThePreviousFile)
{
    zvktest::TempFolder t;
    StringGrid g;
    emptyLog(g);
    const QString path = t.file("log.zvd");
    ASSERT_TRUE(gridfile::save(g, path));
    const QByteArray good = t.read("log.zvd");
    // A disk that fills up half-way through the save (a file size limit stands in for it,
    // and holds for every user).
    oneContact(g);
    g.setRowCount(5000);
    QString err;
    bool saved = true;
    {
        zvktest::FileSizeLimit full(4096);
        saved = gridfile::save(g, path, &err);
    }
    EXPECT_FALSE(saved);
    EXPECT_FALSE(err.isEmpty());
    EXPECT_EQ(t.read("log.zvd"), good);
    EXPECT_EQ(QDir(t.path()).entryList(QDir::Files), QStringList{"log.zvd"}); // no temporary left
    EXPECT_FALSE(gridfile::save(g, QString(), &err));
}

TEST(GridFile, SaveWorkerRunsOnTheEventLoopAndFoldsRepeats)
{
    zvktest::TempFolder t;
    StringGrid g;
    emptyLog(g);
    const QString path = t.file("w.zvd");
    const int before = gridSavesRun();
    int errors = 0;
    Tguardando::start(&g, path, [&](const QString &, const QString &) { ++errors; });
    Tguardando::start(&g, path, [&](const QString &, const QString &) { ++errors; });
    EXPECT_FALSE(QFile::exists(path)); // nothing written before the loop runs
    g.setCell(1, 1, "LATE");           // written as the grid stands when the save runs
    ASSERT_TRUE(zvktest::waitUntil([&] { return gridSavesRun() > before; }));
    EXPECT_TRUE(t.read("w.zvd").contains("LATE\r\n"));
    EXPECT_EQ(gridSavesRun(), before + 1);
    Tguardando::start(&g, t.file("no/such/dir/x.zvd"), [&](const QString &, const QString &) { ++errors; });
    ASSERT_TRUE(zvktest::waitUntil([&] { return gridSavesRun() > before + 1; }));
    EXPECT_EQ(errors, 1);
}

// Saves asked for while a hold lives (a burst of contacts) wait for the last hold and run
// as one, with the grid as it stands then.
TEST(GridFile, HeldSavesRunOnceWhenTheLastHoldEnds)
{
    zvktest::TempFolder t;
    StringGrid g;
    emptyLog(g);
    const QString path = t.file("h.zvd");
    const int before = gridSavesRun();
    {
        GridSaveHold outer;
        {
            GridSaveHold inner;
            for (int i = 0; i < 5; ++i) {
                g.setCell(1, 1, QStringLiteral("CALL%1").arg(i));
                Tguardando::start(&g, path, {});
                QCoreApplication::processEvents();
            }
        }
        QCoreApplication::processEvents();
        EXPECT_FALSE(QFile::exists(path)) << "the outer hold still keeps the save";
    }
    EXPECT_FALSE(QFile::exists(path)); // handed to the event loop, not written in the destructor
    ASSERT_TRUE(zvktest::waitUntil([&] { return gridSavesRun() > before; }));
    EXPECT_TRUE(t.read("h.zvd").contains("CALL4\r\n"));
    EXPECT_EQ(gridSavesRun(), before + 1);
}

// A long burst is not held to its end: once the first kept save has waited the hold's
// bound, the next save asked for runs (with the grid as it stands), and the hold keeps
// folding the saves after it, up to the next bound and the hold's end.
TEST(GridFile, AHoldSavesALongBurstEveryFewSeconds)
{
    zvktest::TempFolder t;
    StringGrid g;
    emptyLog(g);
    const QString path = t.file("long.zvd");
    qint64 now = 1'000'000;
    GridSaveHold::setClock([&] { return now; });
    const int before = gridSavesRun();
    auto add = [&](int i) {
        g.setCell(1, 1, QStringLiteral("CALL%1").arg(i));
        Tguardando::start(&g, path, {});
        QCoreApplication::processEvents();
    };
    const auto savesReach = [&](int n) { return zvktest::waitUntil([&] { return gridSavesRun() >= before + n; }); };
    {
        GridSaveHold burst;
        add(0);
        now += GridSaveHold::kMaxHoldMs - 1;
        add(1); // just inside the bound: still kept
        EXPECT_FALSE(QFile::exists(path));
        now += 1;
        add(2); // the bound reached: the burst so far is on disk
        ASSERT_TRUE(savesReach(1));
        EXPECT_TRUE(t.read("long.zvd").contains("CALL2\r\n"));
        for (int i = 3; i < 10; ++i) {
            now += 100;
            add(i); // folded again from here on
        }
        EXPECT_EQ(gridSavesRun(), before + 1);
        now += GridSaveHold::kMaxHoldMs;
        add(10);
        ASSERT_TRUE(savesReach(2));
        EXPECT_TRUE(t.read("long.zvd").contains("CALL10\r\n"));
        add(11);
    }
    ASSERT_TRUE(savesReach(3));
    EXPECT_TRUE(t.read("long.zvd").contains("CALL11\r\n")); // and the rest when it ends
    EXPECT_EQ(gridSavesRun(), before + 3);
    GridSaveHold::setClock({});
}

// The save worker's file is written beside the window's thread, and nothing overtakes it:
// a save made on the spot waits for the worker's earlier one of the same file, so what it
// writes, the newer, is what stays on disk (here a log emptied after a large one was
// handed to the worker); settleSaves returns with every handed-out save written.
TEST(GridFile, TheWorkersWritesKeepTheOrderTheSavesWereAskedIn)
{
    zvktest::TempFolder t;
    StringGrid large;
    emptyLog(large);
    large.setRowCount(300'002); // its write takes long enough to be overtaken
    for (int r = 1; r <= 300'000; ++r) {
        large.setCell(0, r, QString::number(r));
        large.setCell(1, r, QStringLiteral("EA4ABC"));
    }
    StringGrid emptied;
    emptyLog(emptied);
    const QString path = t.file("order.zvd");
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        const int before = gridSavesRun();
        Tguardando::start(&large, path, {});
        QCoreApplication::processEvents(); // taken as it stands, handed to the writer
        QString err;
        ASSERT_TRUE(gridfile::save(emptied, path, &err)) << qPrintable(err);
        ASSERT_TRUE(zvktest::waitUntil([&] { return gridSavesRun() > before; }));
        StringGrid onDisk;
        ASSERT_TRUE(gridfile::load(onDisk, path).ok());
        EXPECT_EQ(onDisk.rowCount(), 2) << "the earlier save was written over the later one";
    }
    large.setCell(1, 1, QStringLiteral("SETTLED"));
    const int before = gridSavesRun();
    Tguardando::start(&large, t.file("settled.zvd"), {});
    QCoreApplication::processEvents();
    gridfile::settleSaves();
    StringGrid onDisk;
    ASSERT_TRUE(gridfile::load(onDisk, t.file("settled.zvd")).ok());
    EXPECT_EQ(onDisk.cell(1, 1), QStringLiteral("SETTLED"));
    ASSERT_TRUE(zvktest::waitUntil([&] { return gridSavesRun() > before; })); // counted on the loop
}

// The bound holds without a further save asked for: a burst whose adds stop (its adder
// waiting for another road) is written once the first kept save has waited the bound, by
// the hold's clock, while the hold still lives.
TEST(GridFile, AHeldSaveIsWrittenAtTheBoundWithoutAnotherSaveAskedFor)
{
    zvktest::TempFolder t;
    StringGrid g;
    emptyLog(g);
    const QString path = t.file("quiet.zvd");
    for (const bool realClock : {true, false}) {
        SCOPED_TRACE(realClock ? "steady clock" : "the test's clock");
        QFile::remove(path);
        qint64 now = 0;
        if (!realClock)
            GridSaveHold::setClock([&] { return now; });
        const int before = gridSavesRun();
        GridSaveHold burst;
        g.setCell(1, 1, realClock ? QStringLiteral("QUIET1") : QStringLiteral("QUIET2"));
        Tguardando::start(&g, path, {});
        QCoreApplication::processEvents();
        EXPECT_FALSE(QFile::exists(path));
        if (!realClock)
            now += GridSaveHold::kMaxHoldMs; // the bound passed: the timer lets the save go
        ASSERT_TRUE(zvktest::waitUntil([&] { return gridSavesRun() > before; }, 60000)) << "the kept save waits without end";
        EXPECT_TRUE(t.read("quiet.zvd").contains(realClock ? "QUIET1\r\n" : "QUIET2\r\n"));
        EXPECT_EQ(gridSavesRun(), before + 1);
    }
    GridSaveHold::setClock({});
}
