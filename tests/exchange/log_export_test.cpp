// Writing the log out: the range field, ADIF (read back by an independent reader and by
// our own import), Cabrillo 3.0 and CSV (read back by Python's csv module).
#include "exchange/log_export.h"

#include "core/band_plan.h"
#include "core/log_columns.h"
#include "exchange/adif_import.h"
#include "exchange/import_merge.h"
#include "platform/codepage.h"
#include "support/temp_folder.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>
#include <gtest/gtest.h>

using namespace zvk;
namespace col = zvk::logcol;

namespace {

// A log of `n` contacts; row i has call "EA<i>ABC" and frequency 14074.
void makeLog(StringGrid &log, int n)
{
    log.setColCount(col::kCount);
    // Row 0 holds the column titles, rows 1..n the contacts and row n+1 the ">>" end mark, so
    // makeLog(log, 10) leaves a grid of 12 rows.
    log.setRowCount(n + 2);
    for (int c = 0; c < col::kCount; ++c)
        log.setCell(c, 0, col::titles()[c]);
    for (int r = 1; r <= n; ++r) {
        // Contact numbers are zero-padded to five digits (row 7 gives "00007"); the list has 30
        // entries and the loop below reads cells[c] for every c below col::kCount, so it must keep
        // at least that many.
        const QStringList cells = {QStringLiteral("%1").arg(r, 5, 10, QChar('0')), QStringLiteral("EA%1ABC").arg(r),
                                   "09:05", "2024/01/15", "20M", "SSB", "59", "57", "281", "EU", "14", "37", "EA1Q",
                                   "1705309500", "Y", "N", "Bureau", "N", "Y", "JOSE", "CALLE 1", "MADRID", "28001",
                                   "SPAIN", "IN80DK", "a@b.c", "VIA X", "HOLA", "", "14074"};
        for (int c = 0; c < col::kCount; ++c)
            log.setCell(c, r, cells[c]);
    }
    // The ">>" in column 0 of the row after the last contact marks the end of the log.
    log.setCell(0, n + 1, ">>");
}

// An empty range text selects every contact (the first case of the Range test), so this gives rows
// 1..n; parseRange takes the text by non-const reference and may rewrite it, hence the local t.
logexport::Range whole(const StringGrid &log)
{
    QString t;
    return logexport::parseRange(t, log);
}

// Runs python3 -c with the script and passes the file as sys.argv[1]; a nonzero exit fails the
// test with Python's error output, and the printed standard output comes back as UTF-8 text for
// the JSON parse.
QString runPython(const QString &script, const QString &file)
{
    QProcess p;
    p.start("python3", {"-c", script, file});
    // Waits at most 30 seconds for the script to finish.
    p.waitForFinished(30000);
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

// Empty, reversed ("5-3"), non-numeric ("x-7") or single-number ("7") text selects the whole log
// 1..10, while a range running past either end is clamped ("0-2" gives 1..2, "8-99" gives 8..10)
// and is not marked whole.
TEST(LogExport, Range)
{
    StringGrid log;
    makeLog(log, 10);
    struct Case
    {
        const char *text, *shown;
        int first, last;
        bool whole;
    };
    // " 3 - 4 " comes back as "3-4" with its spaces removed, and "+2-3" keeps its plus sign in the
    // text yet selects rows 2..3.
    const Case cases[] = {
        {"", "", 1, 10, true},         {"5-3", "5-3", 1, 10, true}, {"x-7", "x-7", 1, 10, true},
        {"7", "7", 1, 10, true},       {"0-2", "0-2", 1, 2, false}, {" 3 - 4 ", "3-4", 3, 4, false},
        {"8-99", "8-99", 8, 10, false}, {"+2-3", "+2-3", 2, 3, false},
    };
    for (const Case &c : cases) {
        QString t = c.text;
        const auto r = logexport::parseRange(t, log);
        // parseRange writes its normalised form of the text back into t.
        EXPECT_EQ(t, c.shown);
        EXPECT_EQ(r.first, c.first) << c.text;
        EXPECT_EQ(r.last, c.last) << c.text;
        EXPECT_EQ(r.whole, c.whole) << c.text;
    }
}

TEST(LogExport, AdifRecords)
{
    StringGrid log;
    makeLog(log, 2);
    // Row 2 differs from row 1 in its QSL route, a comment holding colons, empty address cells and
    // a frequency with a thousands separator, each checked in lines[5].
    log.setCell(col::QslVia, 2, "Email");
    log.setCell(col::Comentarios, 2, "a:b:c");
    log.setCell(col::Direccion1, 2, "");
    log.setCell(col::Direccion2, 2, "");
    log.setCell(col::CP, 2, "");
    log.setCell(col::Frecuencia, 2, "14,074.000");
    const QStringList lines = logexport::adifLines(log, whole(log), {" 1.2.3.4", "EA1LOG", "EA1ST", QDateTime::currentDateTime()});
    // Four header lines, then one line per contact: two contacts give six lines.
    ASSERT_EQ(lines.size(), 6);
    EXPECT_EQ(lines[0], "ADIF Creado por ZVK Desktop 1.2.3.4");
    EXPECT_TRUE(lines[2].startsWith("Log de EA1LOG exportado "));
    EXPECT_EQ(lines[3], "<EOH>");
    // Each tag's length counts the value's characters; the three address cells join with single
    // spaces into one ADDRESS of 20, the 14074 kHz frequency goes out in MHz, "Bureau" becomes B,
    // and the "281", "EU", "14", "37", UNIX-time and empty cells write no field.
    EXPECT_EQ(lines[4], "<CALL:6>EA1ABC <QSO_DATE:8>20240115 <TIME_ON:4>0905 <BAND:3>20M <MODE:3>SSB "
                        "<RST_SENT:2>59 <RST_RCVD:2>57 <STATION_CALLSIGN:5>EA1ST <OPERATOR:4>EA1Q <QSL_SENT:1>Y "
                        "<QSL_RCVD:1>N <QSL_SENT_VIA:1>B <EQSL_QSL_RCVD:1>Y <EQSL_QSL_SENT:1>N <NAME:4>JOSE "
                        "<ADDRESS:20>CALLE 1 MADRID 28001 <COUNTRY:5>SPAIN <GRIDSQUARE:6>IN80DK <EMAIL:5>a@b.c "
                        "<QSL_VIA:5>VIA X <COMMENT:4>HOLA <FREQ:6>14.074 <EOR>");
    EXPECT_TRUE(lines[5].contains("<QSL_SENT_VIA:1>E "));
    // Colons are dropped from comments: "a:b:c" goes out as "abc" with length 3.
    EXPECT_TRUE(lines[5].contains("<COMMENT:3>abc "));
    // With all three address cells empty, ADDRESS still holds the two joining spaces (length 2),
    // followed by the one space that separates fields.
    EXPECT_TRUE(lines[5].contains("<ADDRESS:2>   <COUNTRY"));
    // The thousands separator in "14,074.000" is read past, giving the same 14.074 as row 1.
    EXPECT_TRUE(lines[5].contains("<FREQ:6>14.074 "));
    // "En Mano" shares Directa's D, Digital and Email share E, and a route not in the table comes
    // back unchanged.
    for (const auto &[route, letter] : std::initializer_list<std::pair<const char *, const char *>>{
             {"Directa", "D"}, {"Bureau", "B"}, {"Eurao", "U"}, {"Digital", "E"}, {"Email", "E"}, {"En Mano", "D"}, {"Otro", "Otro"}})
        EXPECT_EQ(logexport::routeLetter(route), letter);
}

TEST(LogExport, AdifReadByAnIndependentReader)
{
    StringGrid log;
    makeLog(log, 3);
    // Ñ is one byte in cp1252, and the angle brackets inside the value must not be read as a tag,
    // since a reader takes exactly the tag's length in bytes after it.
    log.setCell(col::Nombre, 2, QString::fromUtf8("MUÑOZ <X>"));
    // 7042.5 kHz must be written as 7.0425 MHz.
    log.setCell(col::Frecuencia, 3, "7042.5");
    log.setCell(col::Banda, 3, "40M");
    zvktest::TempFolder dir;
    QString err;
    ASSERT_TRUE(logexport::writeLines(dir.file("out.adi"),
                                      logexport::adifLines(log, whole(log), {"", "EA1LOG", "EA1LOG", QDateTime::currentDateTime()}),
                                      &err))
        << err.toStdString();
    // A small ADIF reader of its own: lengths count bytes of the file.
    const char *script = R"PY(
import json, re, sys
data = open(sys.argv[1], 'rb').read()
body = data[re.search(rb'<eoh>', data, re.I).end():]
recs, cur, i = [], {}, 0
while True:
    m = re.compile(rb'<([A-Za-z_]+)(?::(\d+)(?::[A-Za-z])?)?>').search(body, i)
    if not m: break
    name = m.group(1).decode().upper()
    if name == 'EOR':
        recs.append(cur); cur = {}; i = m.end(); continue
    n = int(m.group(2) or 0)
    cur[name] = body[m.end():m.end()+n].decode('cp1252'); i = m.end() + n
print(json.dumps(recs))
)PY";
    // The script finds each tag, takes the given number of bytes after it, decodes them as cp1252
    // and prints the records as a JSON array, so the lengths must count the file's cp1252 bytes.
    const auto recs = QJsonDocument::fromJson(runPython(script, dir.file("out.adi")).toUtf8()).array();
    ASSERT_EQ(recs.size(), 3);
    EXPECT_EQ(recs[0].toObject()["CALL"].toString(), "EA1ABC");
    EXPECT_EQ(recs[0].toObject()["FREQ"].toString(), "14.074");
    EXPECT_EQ(recs[0].toObject()["QSO_DATE"].toString(), "20240115");
    EXPECT_EQ(recs[1].toObject()["NAME"].toString(), QString::fromUtf8("MUÑOZ <X>"));
    EXPECT_EQ(recs[1].toObject()["STATION_CALLSIGN"].toString(), "EA1LOG");
    EXPECT_EQ(recs[2].toObject()["FREQ"].toString(), "7.0425");
    // A full record holds 22 fields, the same tags as the AdifRecords line from CALL to FREQ.
    EXPECT_EQ(recs[2].toObject().size(), 22);
}

TEST(LogExport, AdifRoundTripKeepsEveryContactAndColumn)
{
    StringGrid log;
    // Fifty contacts, with rows 7 to 18 changed below to cover a 40M frequency, an escaped line
    // break, tag-like text and bands outside the default list.
    makeLog(log, 50);
    log.setCell(col::Frecuencia, 7, "7042.5");
    log.setCell(col::Banda, 7, "40M");
    // The cell holds a backslash followed by an n, not a line break.
    log.setCell(col::Comentarios, 8, "LINE 1\\nLINE 2");
    // Fields holding what ADIF's tags are made of read back whole.
    log.setCell(col::Comentarios, 9, "<QRP> 5W > 1W");
    log.setCell(col::Comentarios, 10, "SEE <EOR> HERE");
    log.setCell(col::Comentarios, 11, "<EOR>");
    log.setCell(col::Nombre, 12, "<JOSE>");
    log.setCell(col::Pais, 13, "SPAIN <EU");
    // Bands beyond the log's default list; the log's "1.5CM" goes out as ADIF's "1.25cm".
    const std::pair<const char *, const char *> bands[] = {
        {"1.5CM", "24048000"}, {"630M", "475"}, {"1.25M", "222100"}, {"2.5MM", "122250000"}, {"2190M", "136.5"}};
    // Rows 14 to 18 take one band each, with its frequency in kHz.
    int bandRow = 14;
    for (const auto &[band, khz] : bands) {
        log.setCell(col::Banda, bandRow, QString::fromLatin1(band));
        log.setCell(col::Frecuencia, bandRow++, QString::fromLatin1(khz));
    }
    const QStringList lines = logexport::adifLines(log, whole(log), {"", "EA1LOG", "EA1LOG", QDateTime::currentDateTime()});
    // Encoded to cp1252 with CR LF line ends before the import reads the bytes.
    const QByteArray file = cp1252::encode(lines.join("\r\n"));
    EXPECT_TRUE(file.contains("<BAND:6>1.25cm"));
    EXPECT_FALSE(file.contains("1.5CM"));

    // The import target: an all-column grid of two empty rows that the merge fills.
    StringGrid empty;
    empty.setColCount(col::kCount);
    empty.setRowCount(2);
    StringGrid preview;
    // Only the preview table of the import result is used; the merge below turns it into log rows.
    preview.replaceAll(adifimport::read(file).preview);
    ReferenceTables t;
    // One prefix-table line for the EA calls; since the loop below compares every column but
    // three, cells the merge fills from this table must equal the ones makeLog wrote.
    t.setPrefixLines({"Spain:14:37:EU:40.4:3.7:-1.0:281:EA;"});
    const auto r = importmerge::merge(empty, preview, importmerge::adifLayout(), true, t);
    // All 50 contacts must come in, none dropped as duplicate or rejected.
    ASSERT_EQ(r.imported, 50);
    for (int row = 1; row <= 50; ++row)
        for (int c = 0; c < col::kCount; ++c) {
            if (c == col::Diplomas || c == col::Direccion2 || c == col::CP)
                continue; // not carried by the import (address lines come back as one)
            QString want = log.cell(c, row);
            if (c == col::Direccion1)
                want = "CALLE 1 MADRID 28001";
            if (c == col::Email || c == col::Comentarios || c == col::QslInfo)
                want = want.toUpper().replace("\\N", "\\n"); // capitals; line breaks stay "\n"
            EXPECT_EQ(empty.cell(c, row), want) << "row " << row << " column " << c;
        }
}

TEST(LogExport, LargeLogsWrittenInPartsKeepEveryRecordInOrder)
{
    // Large logs are written and encoded in parts on several threads: the parts join into
    // the records in row order, and every line end of the text becomes one CR LF.
    StringGrid log;
    // 45000 contacts; row 20001 holds non-ASCII text that must reach the file as cp1252 bytes.
    makeLog(log, 45000);
    log.setCell(col::Comentarios, 20001, "ÑANDÚ");
    const logexport::AdifHeader h{"", "EA1LOG", "EA1LOG", QDateTime::currentDateTime()};
    const QString text = logexport::adifText(log, whole(log), h);
    // Splitting on "<EOR>\n" leaves the header glued to the first record and nothing after the
    // last, which SkipEmptyParts drops.
    const QStringList records = text.split(QStringLiteral("<EOR>\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(records.size(), 45000); // the first one after the header
    for (int r : {1, 19999, 20000, 20001, 22500, 30000, 45000}) {
        // A call "EA<r>ABC" has r's digit count plus five characters: r = 19999 gives
        // "<CALL:10>EA19999ABC ".
        const QString call = QStringLiteral("<CALL:%1>EA%2ABC ").arg(QString::number(r).size() + 5).arg(r);
        // Rows around 20000 and 22500 and at both ends show the parts are joined in row order;
        // record 0 carries the header before its call.
        EXPECT_TRUE(r == 1 ? records[0].contains(call) : records[r - 1].startsWith(call)) << r;
    }
    zvktest::TempFolder dir;
    // Mixed line ends across far more text than one part holds.
    QString mixed = text;
    // The appended text holds a bare CR, a CR LF, a bare LF and a last line with no line end.
    mixed += QStringLiteral("a\rb\r\nc\nlast");
    ASSERT_TRUE(logexport::writeText(dir.file("out.adi"), mixed));
    QByteArray want = cp1252::encode(text);
    want.replace("\n", "\r\n");
    // Each of those becomes one CR LF, and a CR LF is added after the unterminated "last".
    want += "a\r\nb\r\nc\r\nlast\r\n";
    const QByteArray got = dir.read("out.adi");
    // Comparing sizes first keeps a mismatch report short before the full byte comparison.
    ASSERT_EQ(got.size(), want.size());
    EXPECT_TRUE(got == want);
    // Five characters, five cp1252 bytes, so the length stays 5.
    EXPECT_TRUE(got.contains(cp1252::encode(QStringLiteral("<COMMENT:5>ÑANDÚ "))));

    // The file written straight from the log holds the same bytes as the text written.
    ASSERT_TRUE(logexport::writeText(dir.file("text.adi"), text));
    // writeAdif takes the log itself; its file must match writeText's output byte for byte.
    ASSERT_TRUE(logexport::writeAdif(dir.file("direct.adi"), log, whole(log), h));
    EXPECT_TRUE(dir.read("direct.adi") == dir.read("text.adi"));
}

TEST(LogExport, CabrilloHeaderOfContestAndPlainLogs)
{
    StringGrid log;
    makeLog(log, 1);
    logexport::CabrilloHeader h;
    h.version = " 1.0.0.0";
    h.call = "EA1LOG";
    // The operators come out in reverse order, each followed by a space: "C B A ".
    h.operators = {"A", "B", "C"};
    h.name = "Ana";
    h.soapbox = "Fun";
    QStringList lines = logexport::cabrilloLines(log, whole(log), h);
    EXPECT_EQ(lines.mid(0, 4), (QStringList{"START-OF-LOG: 3.0", "CALLSIGN: EA1LOG", "OPERATORS: C B A ", "NAME: Ana"}));
    // A log that is not a contest writes no CATEGORY tags and no claimed score.
    EXPECT_FALSE(lines.join('\n').contains("CATEGORY"));
    EXPECT_FALSE(lines.join('\n').contains("CLAIMED-SCORE"));
    EXPECT_EQ(lines.last(), "END-OF-LOG:");
    EXPECT_TRUE(lines.contains("CREATED-BY: ZVKDesktop 1.0.0.0"));
    EXPECT_TRUE(lines.contains("SOAPBOX: Fun"));
    h.state = "Madrid";
    lines = logexport::cabrilloLines(log, whole(log), h);
    EXPECT_TRUE(lines.contains("ADDRESS-STATE-PROVINCE: Madrid"));
    // Every header tag is one of Cabrillo 3.0's (parsers reject a log with others).
    const QStringList cabrillo3Tags = {
        "START-OF-LOG", "END-OF-LOG", "CALLSIGN", "CONTEST", "CATEGORY-ASSISTED", "CATEGORY-BAND", "CATEGORY-MODE",
        "CATEGORY-OPERATOR", "CATEGORY-POWER", "CATEGORY-STATION", "CATEGORY-TIME", "CATEGORY-TRANSMITTER",
        "CATEGORY-OVERLAY", "CERTIFICATE", "CLAIMED-SCORE", "CLUB", "CREATED-BY", "EMAIL", "GRID-LOCATOR",
        "LOCATION", "NAME", "ADDRESS", "ADDRESS-CITY", "ADDRESS-STATE-PROVINCE", "ADDRESS-POSTALCODE",
        "ADDRESS-COUNTRY", "OPERATORS", "OFFTIME", "SOAPBOX", "QSO", "X-QSO"};
    // The tag is the text before the first colon, so "QSO: 14074 ..." checks as QSO and
    // "END-OF-LOG:" as END-OF-LOG.
    const auto checkTags = [&](const QStringList &ls) {
        for (const QString &l : ls)
            EXPECT_TRUE(cabrillo3Tags.contains(l.section(u':', 0, 0))) << l.toStdString();
    };
    checkTags(lines);

    // Contest mode puts ten lines, LOCATION through CLAIMED-SCORE, between CALLSIGN and OPERATORS.
    h.contest = true;
    h.club = "URE";
    h.contestName = "CQ-TEST";
    h.multiBand = false;
    h.band = "20M";
    // "EXPEDICION" must be written as EXPEDITION, and mode FT8 as category DIGI.
    h.station = "EXPEDICION";
    h.transmitter = "ONE";
    h.power = "LOW";
    h.mode = "FT8";
    // The claimed score is points times multipliers times the correction: 120 × 15 = 1800, × 1.25
    // = 2250.
    h.points = 120;
    h.multipliers = 15;
    h.correction = 1.25;
    lines = logexport::cabrilloLines(log, whole(log), h);
    EXPECT_EQ(lines.mid(2, 11), (QStringList{"LOCATION: DX", "CLUB: URE", "CONTEST: CQ-TEST", "CATEGORY-BAND: 20M",
                                            "CATEGORY-OPERATOR: SINGLE-OP", "CATEGORY-TRANSMITTER: ONE",
                                            "CATEGORY-STATION: EXPEDITION", "CATEGORY-POWER: LOW", "CATEGORY-MODE: DIGI",
                                            "CLAIMED-SCORE: 2250", "OPERATORS: C B A "}));
    checkTags(lines);
    // A correction of 0 leaves the product as it is: 120 × 15 gives 1800.
    EXPECT_EQ(logexport::claimedScore(120, 15, 0), 1800);
    // A single-band log names its band as Cabrillo 3.0 does.
    const std::pair<const char *, const char *> categories[] = {
        {"70CM", "432"}, {"20M", "20M"}, {"160M", "160M"}, {"2M", "2M"},   {"23CM", "1.2G"},
        {"13CM", "2.3G"}, {"6CM", "5.7G"}, {"3CM", "10G"}, {"1.5CM", "24G"}, {"6MM", "47G"},
        {"33CM", "902"}, {"light", "LIGHT"}, {"11M", "11M"}, {"SUBMM", "LIGHT"}, {"1.25M", "222"}};
    for (const auto &[band, value] : categories) {
        h.band = QString::fromLatin1(band);
        EXPECT_TRUE(logexport::cabrilloLines(log, whole(log), h)
                        .contains(QStringLiteral("CATEGORY-BAND: ") + QLatin1String(value)))
            << band;
    }
    EXPECT_EQ(logexport::claimedScore(3, 1, 1.5), 5); // 4.5 away from zero
}

TEST(LogExport, CabrilloQsoLines)
{
    StringGrid log;
    makeLog(log, 3);
    // The RST cell's text after the space is the exchange: "59 001" sends 59 with exchange 001.
    log.setCell(col::RstE, 1, "59 001");
    log.setCell(col::RstR, 1, "59 002");
    log.setCell(col::Modo, 2, "RTTY");
    // Row 2 keeps makeLog's 14074 kHz, which is not in 6M, so its field falls back to the band's "
    // 50".
    log.setCell(col::Banda, 2, "6M");
    // Row 3 has a 13-character call and longer exchanges, so its line is compared token by token
    // below rather than by column.
    log.setCell(col::Distintivo, 3, "VK2/DL1XYZ/MM");
    log.setCell(col::RstE, 3, "599 MADRIDXX");
    log.setCell(col::RstR, 3, "599 SOMEWHERE");
    log.setCell(col::Modo, 3, "FT8");
    logexport::CabrilloHeader h;
    h.call = "EA1LOG";
    const QStringList lines = logexport::cabrilloLines(log, whole(log), h);
    QStringList qso;
    for (const QString &l : lines)
        if (l.startsWith("QSO:"))
            qso << l;
    ASSERT_EQ(qso.size(), 3);
    EXPECT_EQ(qso[0], "QSO: 14074 PH 2024-01-15 0905 EA1LOG        59 001     EA1ABC        59 002   ");
    // An RST with no exchange leaves the exchange columns as spaces, keeping the line as long as
    // the first.
    EXPECT_EQ(qso[1], "QSO:    50 RY 2024-01-15 0905 EA1LOG        59         EA2ABC        57       ");
    EXPECT_EQ(qso[2].split(' ', Qt::SkipEmptyParts),
              (QStringList{"QSO:", "14074", "DG", "2024-01-15", "0905", "EA1LOG", "599", "MADRIDXX", "VK2/DL1XYZ/MM",
                           "599", "SOMEWHERE"}));
    // Per-contact mode codes.
    const std::pair<const char *, const char *> modes[] = {
        {"SSB", "PH"},   {"AM", "PH"},    {"CW", "CW"},     {"FM", "FM"},          {"RTTY", "RY"},
        {"RY", "RY"},    {"PSK", "DG"},   {"FT4", "DG"},    {"OTRO", "PH"},        {"DG", "DG"},
        {"DIGI", "DG"},  {"PSK31", "DG"}, {"MFSK16", "DG"}, {"OLIVIA 8/250", "DG"}, {"PH", "PH"},
        {"FTX", "PH"}};
    for (const auto &[m, code] : modes)
        EXPECT_EQ(logexport::modeCode(m), code) << m;
}

TEST(LogExport, CabrilloFrequencyFieldKeepsItsFiveColumnsOnEveryBand)
{
    const struct
    {
        const char *band, *khz, *field;
    } cases[] = {
        {"20M", "14200", "14200"},      {"6M", "50313", "   50"},      {"2M", "144300", "  144"},
        {"70CM", "432100", "  432"},    {"23CM", "1296200", " 1.2G"},  {"13CM", "2320000", " 2.3G"},
        {"6CM", "", " 5.7G"},           {"3CM", "10368100", "  10G"},  {"1.5CM", "24048000", "  24G"},
        {"6MM", "47088000", "  47G"},   {"1.25M", "", "  222"},        {"33CM", "", "  902"},
        {"9CM", "", " 3.4G"},           // band names the log does not know: by frequency
        {"X", "222100", "  222"},       {"X", "903000", "  902"},      {"X", "1296,200", " 1.2G"},
        {"X", "10368100.5", "  10G"},   {"X", "76032000", "  75G"},    {"X", "70200", "   70"},
        {"2200M", "136", "  136"},      {"630M", "475.5", "  475"},    // below 30 MHz: the kHz
        // No band name the export knows, no frequency it can use: the band text, right-aligned
        // in the five columns like every other field (a band an earlier import stored as kHz).
        {"X", "40000", "    X"},        {"X", "", "    X"},            {"OTRA", "abc", " OTRA"},
        {"7282", "", " 7282"},          {"14025", "", "14025"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(logexport::frequencyField(c.band, c.khz), QString::fromLatin1(c.field)) << c.band << " " << c.khz;

    // QSO lines at 1.2 and 10 GHz keep the columns of an HF line.
    StringGrid log;
    makeLog(log, 3);
    log.setCell(col::Banda, 2, "23CM");
    log.setCell(col::Frecuencia, 2, "1296200");
    log.setCell(col::Banda, 3, "3CM");
    log.setCell(col::Frecuencia, 3, "10368100");
    logexport::CabrilloHeader h;
    h.call = "EA1LOG";
    QStringList qso;
    for (const QString &l : logexport::cabrilloLines(log, whole(log), h))
        if (l.startsWith("QSO:"))
            qso << l;
    ASSERT_EQ(qso.size(), 3);
    // The microwave fields fill the same five columns, so the mode still starts at the same place.
    EXPECT_TRUE(qso[1].startsWith("QSO:  1.2G PH ")) << qso[1].toStdString();
    EXPECT_TRUE(qso[2].startsWith("QSO:   10G PH ")) << qso[2].toStdString();
    // Every QSO line must keep the HF line's length and put the date and own call at the same
    // offsets.
    for (const QString &l : qso) {
        EXPECT_EQ(l.size(), qso[0].size()) << l.toStdString();
        EXPECT_EQ(l.indexOf("2024-01-15"), qso[0].indexOf("2024-01-15")) << l.toStdString();
        EXPECT_EQ(l.indexOf("EA1LOG"), qso[0].indexOf("EA1LOG")) << l.toStdString();
    }
}

TEST(LogExport, CabrilloGivesTheContactsOwnKhzOrOneInsideItsBand)
{
    const struct
    {
        const char *band, *khz, *field;
    } cases[] = {
        {"20M", "14074.15", "14074"},   // the contact's own kHz
        {"20M", "14.074150", "14074"},  // an older log's MHz text
        {"20M", "14,074.000", "14074"}, // thousands separator
        {"40M", "7042.5", " 7042"},     {"160M", "1832", " 1832"},  {"11M", "27555", "27555"},
        {"20M", "", "14000"},           // nothing logged: a frequency inside the band
        {"20M", "7042", "14000"},       // a frequency of another band is not the contact's
        {"17M", "", "18068"},           {"17M", "18100", "18100"},  {"12M", "", "24900"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(logexport::frequencyField(c.band, c.khz), QString::fromLatin1(c.field)) << c.band << " " << c.khz;
    // Every band below 30 MHz without a frequency gets one inside its range.
    for (const char *band : {"160M", "80M", "60M", "40M", "30M", "20M", "17M", "15M", "12M", "11M", "10M"}) {
        // rangeOf gives the band's edges in Hz; every listed band must have one.
        const bandplan::BandRange *r = bandplan::rangeOf(QString::fromLatin1(band));
        ASSERT_NE(r, nullptr) << band;
        const QString field = logexport::frequencyField(QString::fromLatin1(band), QString());
        ASSERT_EQ(field.size(), 5) << band;
        // The field is whole kHz, so × 1000 gives Hz to compare with the inclusive range: " 1832"
        // gives 1832000.
        const qint64 hz = field.trimmed().toLongLong() * 1000;
        EXPECT_TRUE(hz >= r->fromHz && hz <= r->toHz) << band << " " << field.toStdString();
    }
}

TEST(LogExport, OlderLogsMhzColumnIsWrittenAsMhz)
{
    StringGrid log;
    makeLog(log, 4);
    // Row 1 holds MHz and row 2 the same frequency in kHz; both must come out as the same FREQ.
    log.setCell(col::Frecuencia, 1, "14.074150"); // an older log: ADIF's MHz text
    log.setCell(col::Frecuencia, 2, "14074.15");
    log.setCell(col::Banda, 3, "40M");
    log.setCell(col::Frecuencia, 3, "7.0425");
    log.setCell(col::Banda, 4, "2M");
    log.setCell(col::Frecuencia, 4, "144.300");
    const QStringList lines = logexport::adifLines(log, whole(log), {" 1.2.3.4", "EA1LOG", "EA1ST", QDateTime::currentDateTime()});
    ASSERT_EQ(lines.size(), 8);
    // Trailing zeros are dropped: 14.074150 MHz becomes "14.07415", eight characters.
    EXPECT_TRUE(lines[4].endsWith("<FREQ:8>14.07415 <EOR>")) << lines[4].toStdString();
    EXPECT_TRUE(lines[5].endsWith("<FREQ:8>14.07415 <EOR>")) << lines[5].toStdString();
    EXPECT_TRUE(lines[6].endsWith("<FREQ:6>7.0425 <EOR>")) << lines[6].toStdString();
    // 144.300 MHz gives "144.3", five characters.
    EXPECT_TRUE(lines[7].endsWith("<FREQ:5>144.3 <EOR>")) << lines[7].toStdString();
    // Read back, every contact is on the frequency it was made on.
    const auto back = adifimport::read(lines.join('\n').toUtf8());
    ASSERT_EQ(back.accepted(), 4);
    const char *want[] = {"14074.15", "14074.15", "7042.5", "144300"};
    // Column 21 of the preview holds the frequency back in kHz: 7.0425 MHz returns as 7042.5.
    for (int r = 1; r <= 4; ++r)
        EXPECT_EQ(back.preview.cells[size_t(r)][21], want[r - 1]) << r;
}

TEST(LogExport, CsvReadByPython)
{
    StringGrid log;
    makeLog(log, 2);
    // A semicolon, double quotes and a line break inside values must be quoted for a reader
    // splitting on ';' to give them back whole.
    log.setCell(col::Nombre, 1, "A;B");
    log.setCell(col::Comentarios, 1, "say \"hi\"");
    log.setCell(col::Direccion1, 2, "line1\nline2");
    // Both columns get width -1; the checks below expect Email only when all is true and Numeral
    // in both runs.
    log.setColWidth(col::Numeral, -1);
    log.setColWidth(col::Email, -1);
    zvktest::TempFolder dir;
    const char *script = R"PY(
import csv, json, sys
with open(sys.argv[1], encoding='cp1252', newline='') as f:
    print(json.dumps(list(csv.reader(f, delimiter=';'))))
)PY";
    // The two runs write the same file, with all columns and then without Email.
    for (bool all : {true, false}) {
        ASSERT_TRUE(logexport::writeLines(dir.file("out.csv"), logexport::csvLines(log, whole(log), all)));
        const auto rows = QJsonDocument::fromJson(runPython(script, dir.file("out.csv")).toUtf8()).array();
        ASSERT_EQ(rows.size(), 3);
        // 29 fields with all columns, 28 without Email; UNIX is never written, as checked below.
        const int fields = all ? 29 : 28;
        for (const auto &row : rows) {
            ASSERT_EQ(row.toArray().size(), fields + 1); // every line ends with ';'
            EXPECT_EQ(row.toArray().last().toString(), "");
        }
        const auto title = rows[0].toArray(), first = rows[1].toArray(), second = rows[2].toArray();
        EXPECT_EQ(title[0].toString(), "Numeral");
        EXPECT_EQ(title[1].toString(), "Distintivo");
        EXPECT_EQ(title[2].toString(), "Fecha");
        EXPECT_EQ(title[3].toString(), "UTC");
        EXPECT_EQ(first[0].toString(), "00001");
        EXPECT_EQ(first[2].toString(), "2024/01/15");
        // Nombre is counted back from the end: ten columns follow it when Email is written, nine
        // when it is not.
        const int nombre = int(logexport::csvColumns(log, all).size()) - 1 - (all ? 10 : 9);
        EXPECT_EQ(title[nombre].toString(), "Nombre");
        EXPECT_EQ(first[nombre].toString(), "A;B");
        // The column after Nombre holds the address with its line break, which the reader keeps
        // since the file is opened with newline=''.
        EXPECT_EQ(second[nombre + 1].toString(), "line1\nline2");
        EXPECT_TRUE(first.contains(QJsonValue("say \"hi\"")));
        EXPECT_EQ(title.contains(QJsonValue("Email")), all);
        EXPECT_FALSE(title.contains(QJsonValue("UNIX")));
    }
}

TEST(LogExport, FailedWriteIsReportedAndKeepsWhatWasThere)
{
    zvktest::TempFolder dir;
    // The target's name is taken by a folder holding a file: nothing may replace it.
    QDir(dir.path()).mkpath("taken.adi");
    dir.write("taken.adi/inside", "earlier");
    QString err;
    // The write must fail with a message and leave the folder's file as it was.
    EXPECT_FALSE(logexport::writeLines(dir.file("taken.adi"), {"new"}, &err));
    EXPECT_FALSE(err.isEmpty());
    EXPECT_EQ(dir.read("taken.adi/inside"), "earlier");
    // A folder that does not exist.
    err.clear();
    EXPECT_FALSE(logexport::writeLines(dir.file("missing/out.adi"), {"new"}, &err));
    EXPECT_FALSE(err.isEmpty());
    // No temporary file is left behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList());
}
