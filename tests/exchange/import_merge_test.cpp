// Appending ticked preview rows to the log: mapping, numbering that never repeats a
// number, duplicates by call, date, band and mode, entity look-up and UNIX time.
#include "exchange/import_merge.h"

#include "core/log_columns.h"
#include "core/log_index.h"
#include "exchange/adif_import.h"
#include "exchange/cabrillo_import.h"

#include <QStringList>
#include <gtest/gtest.h>

using namespace zvk;
namespace col = zvk::logcol;

namespace {

// A log holding contacts with the given numbers (call K<i>, 2024/01/01, 20M, SSB).
void makeLog(StringGrid &log, const QStringList &numbers)
{
    // The log grid has the titles in row 0, one contact per row from row 1, and the entry row
    // last, so n numbers give n + 2 rows.
    log.setColCount(col::kCount);
    log.setRowCount(int(numbers.size()) + 2);
    for (int c = 0; c < col::kCount; ++c)
        log.setCell(c, 0, col::titles()[c]);
    for (int i = 0; i < numbers.size(); ++i) {
        log.setCell(col::Numeral, i + 1, numbers[i]);
        log.setCell(col::Distintivo, i + 1, QStringLiteral("K%1").arg(i));
        log.setCell(col::Fecha, i + 1, "2024/01/01");
        log.setCell(col::Banda, i + 1, "20M");
        log.setCell(col::Modo, i + 1, "SSB");
    }
    // The entry row is marked >> in column 0 only when the log holds contacts; an empty log leaves
    // it blank.
    log.setCell(0, log.rowCount() - 1, numbers.isEmpty() ? "" : ">>");
}

void makeTables(ReferenceTables &t)
{
    // The row test below reads Spain's fields back as DXCC 281, EU, 14 and 37, and the Cabrillo
    // test reads Germany's as 230, EU, 14 and 28.
    t.setPrefixLines({"Spain:14:37:EU:40.4:3.7:-1.0:281:EA;", "Germany:14:28:EU:51.0:-10.0:-1.0:230:DL;"});
}

StringGrid *adifPreview(const QByteArray &file)
{
    // The grid starts kPreviewCols wide with 2 rows and is then replaced whole by the parsed
    // preview.
    auto *g = new StringGrid(adifimport::kPreviewCols, 2);
    g->replaceAll(adifimport::read(file).preview);
    return g;
}

QByteArray record(const char *call, const char *date, const char *time, const char *band, const char *mode)
{
    auto f = [](const char *tag, const char *v) {
        // Builds one ADIF field as <TAG:length>value, the length being the byte count, so CALL
        // EA0X gives <CALL:4>EA0X followed by a space.
        return QByteArray("<") + tag + ":" + QByteArray::number(qsizetype(strlen(v))) + ">" + v + " ";
    };
    return f("CALL", call) + f("QSO_DATE", date) + f("TIME_ON", time) + f("BAND", band) + f("MODE", mode) + "<EOR>\n";
}

} // namespace

TEST(ImportMerge, NumbersNeverRepeat)
{
    // Numbers already in the log, how many records to import, and the numbers they should receive
    // in order.
    struct Case
    {
        QStringList existing;
        int imports;
        QStringList want;
    };
    // New numbers fill the lowest free ones first, skipping every number in use: with 00001, 00005
    // and 00004 present, three imports take 00003, then 00006 and 00007, since 4 and 5 are taken;
    // with only 99999 present, numbering goes back to 00001.
    const Case cases[] = {
        {{}, 2, {"00001", "00002"}},
        {{"00001", "00002", "00003"}, 2, {"00004", "00005"}},
        {{"00003", "00002", "00001"}, 1, {"00004"}},           // any order
        {{"00001", "00005", "00004"}, 3, {"00003", "00006", "00007"}}, // 3 free, then past 4 and 5
        {{"00002", "00002"}, 1, {"00003"}},
        {{"99999"}, 2, {"00001", "00002"}},
        {{"00001", "abc"}, 1, {"00002"}},                     // a number that does not read
    };
    ReferenceTables t;
    makeTables(t);
    for (const Case &c : cases) {
        StringGrid log;
        makeLog(log, c.existing);
        QByteArray file;
        for (int i = 0; i < c.imports; ++i)
            file += record(QByteArray("EA") + QByteArray::number(i) + "X", "20240301", "1200", "40M", "CW");
        std::unique_ptr<StringGrid> p(adifPreview(file));
        // Every record has a different call, so skipping duplicates never drops one and each
        // import gets a number.
        const auto r = importmerge::merge(log, *p, importmerge::adifLayout(), true, t);
        ASSERT_EQ(r.imported, c.imports);
        QStringList got;
        // firstRow and lastRow bound the appended rows inclusively.
        for (int row = r.firstRow; row <= r.lastRow; ++row)
            got << log.cell(col::Numeral, row);
        EXPECT_EQ(got, c.want) << c.existing.join(',').toStdString();
    }
}

TEST(ImportMerge, MapsColumnsLooksUpAndKeepsTheEntryRowLast)
{
    StringGrid log;
    makeLog(log, {"00001"});
    ReferenceTables t;
    makeTables(t);
    const QByteArray file = "<CALL:5>ea1zz <MODE:2>CW <QSO_DATE:8>20240315 <TIME_ON:4>2359 <BAND:3>40M <RST_SENT:3>599 "
                            "<RST_RCVD:3>579 <OPERATOR:4>EA1Q <QSL_SENT:1>Y <QSL_RCVD:1>N <QSL_SENT_VIA:1>B "
                            "<EQSL_QSL_RCVD:1>Y <EQSL_QSL_SENT:1>N <NAME:3>Ana <ADDRESS:4>Rua1 <COUNTRY:5>Spain "
                            "<GRIDSQUARE:4>IN52 <EMAIL:3>a@b <COMMENT:2>hi <FREQ:5>7.012 <EOR>";
    std::unique_ptr<StringGrid> p(adifPreview(file));
    const auto r = importmerge::merge(log, *p, importmerge::adifLayout(), true, t);
    ASSERT_EQ(r.imported, 1);
    ASSERT_EQ(log.rowCount(), 4);
    // The expected row shows text upper-cased (ea1zz to EA1ZZ, Ana to ANA), 2359 written 23:59,
    // Spain looked up as 281, EU, 14, 37, UNIX 1710547140 for 2024-03-15 23:59 UTC, QSL via B
    // written Bureau and 7.012 MHz written 7012.
    const QStringList want = {"00002", "EA1ZZ", "23:59", "2024/03/15", "40M",   "CW",    "599", "579",
                              "281",   "EU",    "14",    "37",         "EA1Q",  "1710547140", "Y", "N",
                              "Bureau", "N",    "Y",     "ANA",        "RUA1",  "",      "",    "SPAIN",
                              "IN52",  "A@B",   "",      "HI",         "",      "7012"};
    for (int c = 0; c < col::kCount; ++c)
        EXPECT_EQ(log.cell(c, 2), want[c]) << "column " << c;
    // The entry row moves down to row 3 and stays blank apart from its >> mark.
    EXPECT_EQ(log.cell(0, 3), ">>");
    for (int c = 1; c < col::kCount; ++c)
        EXPECT_TRUE(log.cell(c, 3).isEmpty());
    // The grid's current row is left on the imported contact.
    EXPECT_EQ(log.row(), 2);
}

TEST(ImportMerge, DuplicatesByCallDateBandAndMode)
{
    StringGrid log;
    makeLog(log, {"00001"}); // K0, 2024/01/01, 20M, SSB
    ReferenceTables t;
    const QByteArray file = record("K0", "20240101", "2300", "20M", "SSB")    // other time: a duplicate
                            + record("K0", "20240101", "1200", "40M", "SSB")  // other band
                            + record("K0", "20240102", "1200", "20M", "SSB")  // other date
                            + record("K0", "20240101", "1200", "20M", "CW")   // other mode
                            + record("K9", "20240101", "1200", "20M", "SSB")  // new
                            + record("K9", "20240101", "1300", "20M", "SSB"); // repeats the row before
    // With skipping on, the first record matches the log's K0 row and the last matches the K9
    // record imported just before it, so 4 of 6 go in; with it off all 6 do.
    for (bool skip : {true, false}) {
        StringGrid l;
        makeLog(l, {"00001"});
        std::unique_ptr<StringGrid> p(adifPreview(file));
        const auto r = importmerge::merge(l, *p, importmerge::adifLayout(), skip, t);
        EXPECT_EQ(r.imported, skip ? 4 : 6);
        EXPECT_EQ(r.duplicates, skip ? 2 : 0);
        // Title row, entry row and the one existing contact, plus each imported row.
        EXPECT_EQ(l.rowCount(), 2 + 1 + r.imported);
    }
}

TEST(ImportMerge, OnlyTickedRowsAndNothingHalfAdded)
{
    StringGrid log;
    makeLog(log, {});
    ReferenceTables t;
    std::unique_ptr<StringGrid> p(adifPreview(record("K1A", "20240101", "1200", "20M", "SSB") +
                                             record("K2B", "20240101", "1200", "20M", "SSB")));
    // Column 0 of the preview holds the tick; NO unticks the first record.
    p->setCell(0, 1, "NO");
    p->setCell(0, p->rowCount() - 1, "SI"); // the empty last row ticked by a double click
    EXPECT_EQ(importmerge::countTicked(*p), 2);
    const auto r = importmerge::merge(log, *p, importmerge::adifLayout(), true, t);
    EXPECT_EQ(r.imported, 1);
    // The ticked empty row is counted as invalid and not appended, so no half-filled contact
    // reaches the log.
    EXPECT_EQ(r.invalid, 1);
    ASSERT_EQ(log.rowCount(), 3);
    EXPECT_EQ(log.cell(1, 1), "K2B");
    // The log had no numbers, so K2B gets 00001.
    EXPECT_EQ(log.cell(0, 1), "00001");
    EXPECT_EQ(log.cell(0, 2), ">>");

    // Nothing ticked: the log stays as it was.
    p->setCell(0, 2, "NO");
    // Clearing the tick on the empty row too leaves nothing ticked.
    p->setCell(0, p->rowCount() - 1, "");
    const auto none = importmerge::merge(log, *p, importmerge::adifLayout(), true, t);
    EXPECT_EQ(none.imported, 0);
    EXPECT_EQ(log.rowCount(), 3);
}

TEST(ImportMerge, UnixTime)
{
    // A fixed present moment keeps the clamped cases reproducible.
    const QDateTime now(QDate(2026, 12, 13), QTime(0, 50), Qt::UTC);
    struct Case
    {
        const char *date, *time;
        bool clamp;
        std::optional<qint64> want;
    };
    // 2024-01-15 09:05 UTC is 1705276800 plus 32700 seconds, 1705309500; with clamping, 2300/13/40
    // 25:61 is brought to 2026/12/31 23:59 when the present is in 2026, while 2024/02/30 has no
    // such day and falls back to the present.
    const Case cases[] = {
        {"1970/01/01", "00:00", true, 0},
        {"2024/01/15", "09:05", false, 1705309500},
        {"2024/01/15", "09:05", true, 1705309500},
        // ADIF: out of range kept, its time brought into range, or the present moment.
        {"2300/13/40", "25:61", true, QDateTime(QDate(2026, 12, 31), QTime(23, 59), Qt::UTC).toSecsSinceEpoch()},
        {"2024/02/30", "10:00", true, now.toSecsSinceEpoch()},
        // Cabrillo: no clamping, no such moment.
        {"2300/12/31", "23:59", false, QDateTime(QDate(2300, 12, 31), QTime(23, 59), Qt::UTC).toSecsSinceEpoch()},
        {"2024/02/30", "10:00", false, std::nullopt},
        {"2024/01/15", "24:00", false, std::nullopt},
        {"", "", true, std::nullopt},
        {"", "", false, std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(importmerge::unixTime(c.date, c.time, c.clamp, now), c.want)
            << c.date << " " << c.time << " " << c.clamp;
}

TEST(ImportMerge, OutOfRangeDateIsKeptWithItsClampedUnixTime)
{
    StringGrid log;
    makeLog(log, {"00001"});
    ReferenceTables t;
    // The date 23001340 has month 13 and day 40, and 20240015 has month 0.
    std::unique_ptr<StringGrid> p(adifPreview(record("K1A", "23001340", "2561", "20M", "SSB") +
                                             record("K2B", "20240015", "1000", "20M", "SSB")));
    const QDateTime now(QDate(2026, 12, 13), QTime(0, 50, 7), Qt::UTC);
    const auto r = importmerge::merge(log, *p, importmerge::adifLayout(), true, t, now);
    // With ADIF clamping, neither out-of-range record is rejected as invalid.
    EXPECT_EQ(r.imported, 2);
    EXPECT_EQ(r.invalid, 0);
    ASSERT_EQ(log.rowCount(), 5);
    // The date and time text are kept as read; only the UNIX column is clamped.
    EXPECT_EQ(log.cell(col::Fecha, 2), "2300/13/40");
    EXPECT_EQ(log.cell(col::UTC, 2), "25:61");
    EXPECT_EQ(log.cell(col::UNIX, 2),
              QString::number(QDateTime(QDate(2026, 12, 31), QTime(23, 59), Qt::UTC).toSecsSinceEpoch()));
    EXPECT_EQ(log.cell(col::Fecha, 3), "2024/00/15"); // month 0: no such day, the present moment
    EXPECT_EQ(log.cell(col::UNIX, 3), QString::number(now.toSecsSinceEpoch()));
}

TEST(ImportMerge, LogIndexSeesTheAppendedContacts)
{
    StringGrid log;
    makeLog(log, {"00001"});
    // The index is built before the merge, so the counts below show it follows rows appended
    // afterwards.
    LogIndex index(&log);
    EXPECT_EQ(index.statistics().contacts, 1);
    ReferenceTables t;
    makeTables(t);
    QByteArray file;
    for (int i = 0; i < 100; ++i)
        file += record(QByteArray("DL") + QByteArray::number(i) + "A", "20240301", "1200", "40M", "CW");
    std::unique_ptr<StringGrid> p(adifPreview(file));
    importmerge::merge(log, *p, importmerge::adifLayout(), true, t);
    EXPECT_EQ(index.statistics().contacts, 101);
    // DL7A is record 7 counting from 0; with titles in row 0 and the old contact in row 1, DL0A
    // lands in row 2 and DL7A in row 9.
    EXPECT_EQ(index.rowsWithCall(QStringLiteral("DL7A")), std::vector<int>{9});
    EXPECT_EQ(index.highestNumber(), 101);
}

TEST(ImportMerge, CabrilloLayout)
{
    StringGrid log;
    makeLog(log, {});
    ReferenceTables t;
    makeTables(t);
    StringGrid p(cabrilloimport::kPreviewCols, 2);
    // The QSO line reads frequency, mode, date, time, own call with report and serial, then the
    // other station's call with report and serial.
    p.replaceAll(cabrilloimport::read("QSO: 14025 CW 2024-03-09 0905 EA1ABC        599 001    DL1XYZ        599 002\n")
                     .preview);
    const auto r = importmerge::merge(log, p, importmerge::cabrilloLayout(), true, t);
    ASSERT_EQ(r.imported, 1);
    // DL1XYZ becomes the contact and EA1ABC the operator, 14025 gives band 20M, Germany is looked
    // up as 230, EU, 14, 28, and 2024-03-09 09:05 UTC gives 1709975100.
    const QStringList want = {"00001", "DL1XYZ", "09:05", "2024/03/09", "20M", "CW", "599 001", "599 002", "230", "EU",
                              "14",    "28",     "EA1ABC", "1709975100"};
    for (int c = 0; c < want.size(); ++c)
        EXPECT_EQ(log.cell(c, 1), want[c]) << "column " << c;
    // Every column from QslEnv up to, but not including, Frecuencia is left empty, since a
    // Cabrillo line has no data for them.
    for (int c = col::QslEnv; c < col::Frecuencia; ++c)
        EXPECT_TRUE(log.cell(c, 1).isEmpty()) << c;
    EXPECT_EQ(log.cell(col::Frecuencia, 1), "14025");
}

TEST(ImportMerge, ManyRowsBuiltInPartsKeepTheirOrder)
{
    StringGrid log;
    makeLog(log, {"00001", "00002"});
    ReferenceTables t;
    makeTables(t);
    // Sixty thousand ticked rows check that order, numbering and look-up hold across a large
    // append.
    const int n = 60000;
    GridData g;
    // Row 0 and row n + 1 stay empty and unticked, so only rows 1 to n are imported.
    g.resize(adifimport::kPreviewCols, n + 2, 64);
    for (int i = 1; i <= n; ++i) {
        auto &row = g.cells[size_t(i)];
        row[0] = "SI";
        row[1] = (i % 2 ? "EA" : "DL") + QString::number(i);
        row[2] = "2024/03/01";
        row[3] = "12:00";
        row[4] = "40M";
        row[5] = "CW";
    }
    StringGrid preview;
    preview.replaceAll(std::move(g));
    const auto r = importmerge::merge(log, preview, importmerge::adifLayout(), true, t);
    ASSERT_EQ(r.imported, n);
    for (int i = 1; i <= n; ++i) {
        const int row = 2 + i;
        ASSERT_EQ(log.cell(col::Distintivo, row), (i % 2 ? "EA" : "DL") + QString::number(i));
        // Numbering continues after the two existing contacts: record i gets i + 2 in five digits,
        // so record 1 gets 00003.
        ASSERT_EQ(log.cell(col::Numeral, row), QStringLiteral("%1").arg(i + 2, 5, 10, QChar('0')));
        // Odd records carry EA calls and look up as 281, even ones carry DL calls and look up as
        // 230.
        ASSERT_EQ(log.cell(col::DXCC, row), i % 2 ? "281" : "230");
    }
    EXPECT_EQ(log.cell(0, log.rowCount() - 1), ">>");
}
