// zvk-tool import-adif, import-cabrillo and export over log books on disk.
#include "core/grid_file.h"
#include "core/log_columns.h"
#include "core/logbook_config.h"
#include "support/logbook_fixtures.h"
#include "support/run_tool.h"
#include "support/temp_folder.h"

#include <QDir>
#include <QTimeZone>
#include <gtest/gtest.h>

using namespace zvk;
namespace col = zvk::logcol;

namespace {

// A program folder with a prefix table and logs/NAME.zde + NAME.zvd holding one contact.
QString makeLogBook(const zvktest::TempFolder &dir, bool contest)
{
    // The log book files live under logs/, beside the prefix table.
    QDir(dir.path()).mkdir("logs");
    // The prefix table the tool reads; its EA and DL lines give the entity stored with imported
    // contacts (EA for EA1ABC).
    dir.write("dxfile.dat", "Spain:14:37:EU:40.4:3.7:-1:EA:EA;\r\nGermany:14:28:EU:51:-10:-1:DL:DL;\r\n");
    // A contest log book uses zvktest's contest settings named CQ, which the Cabrillo export
    // writes as CONTEST: CQ; otherwise default settings.
    ExpeditionSettings s = contest ? zvktest::contestSettings("CQ") : ExpeditionSettings{};
    s.nombre = "CQ";
    s.indicativo = "EA1LOG";
    LogBookConfig cfg;
    cfg.create(s, defaultBands(), defaultModes(), 0);
    cfg.setPath(dir.file("logs/CQ.zde"));
    EXPECT_TRUE(cfg.save());
    // Three rows: titles, the one contact and the ">>" end mark.
    StringGrid g(col::kCount, 3);
    for (int c = 0; c < col::kCount; ++c)
        g.setCell(c, 0, col::titles()[c]);
    // Only the first nine columns are filled; the RST cells carry exchanges after the space ("59
    // MU" sends MU).
    const QStringList row = {"00001", "DL1XYZ", "10:00", "2024/01/15", "20M", "SSB", "59 MU", "59 12", "DL"};
    for (int c = 0; c < row.size(); ++c)
        g.setCell(c, 1, row[c]);
    g.setCell(0, 2, ">>");
    EXPECT_TRUE(gridfile::save(g, dir.file("logs/CQ.zvd")));
    // Returns the .zde path that the tool takes as its log book argument.
    return dir.file("logs/CQ.zde");
}

// An empty log book NAME beside the one makeLogBook wrote.
QString makeEmptyLogBook(const zvktest::TempFolder &dir, const QString &name)
{
    ExpeditionSettings s;
    s.nombre = name;
    s.indicativo = "EA1LOG";
    LogBookConfig cfg;
    cfg.create(s, defaultBands(), defaultModes(), 0);
    cfg.setPath(dir.file("logs/" + name + ".zde"));
    EXPECT_TRUE(cfg.save());
    // Two rows: titles and one empty row, so the import starts from no contacts.
    StringGrid g(col::kCount, 2);
    for (int c = 0; c < col::kCount; ++c)
        g.setCell(c, 0, col::titles()[c]);
    EXPECT_TRUE(gridfile::save(g, dir.file("logs/" + name + ".zvd")));
    return dir.file("logs/" + name + ".zde");
}

// The caller owns the returned grid and the tests wrap it in unique_ptr; a failed load records a
// test failure but still returns the grid.
StringGrid *loadGrid(const QString &path)
{
    auto *g = new StringGrid;
    EXPECT_TRUE(gridfile::load(*g, path).ok());
    return g;
}

} // namespace

TEST(ExchangeTool, ImportAdif)
{
    zvktest::TempFolder dir;
    const QString zde = makeLogBook(dir, true);
    // The four records are a new contact with a lower-case call, one repeating the log's DL1XYZ on
    // 20M SSB at another time, one with a malformed date, and a CW contact whose FREQ is in MHz.
    dir.write("in.adi", "<ADIF_VER:5>3.1.4\n<EOH>\n"
                        "<CALL:6>ea1abc <MODE:3>SSB <QSO_DATE:8>20240115 <TIME_ON:4>1100 <BAND:3>20M <RST_RCVD:5>59 MU <EOR>\n"
                        "<CALL:6>DL1XYZ <MODE:3>SSB <QSO_DATE:8>20240115 <TIME_ON:4>1200 <BAND:3>20M <EOR>\n" // duplicate
                        "<CALL:6>EA2ABC <MODE:3>SSB <QSO_DATE:8>2024-1-5 <BAND:3>20M <EOR>\n"                // bad date
                        "<CALL:6>EA3ABC <MODE:2>CW <QSO_DATE:8>20240115 <BAND:3>40M <FREQ:5>7.012 <EOR>\n");
    const auto r = zvktest::runTool({"import-adif", zde, dir.file("in.adi")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QStringList lines = r.out.trimmed().split('\n');
    // The last output line holds the counts: two new contacts, the bad date rejected, DL1XYZ taken
    // as duplicate.
    EXPECT_EQ(lines.last(), "imported=2 rejected=1 duplicates=1");
    // The rejection message names the record by its position in the file, counting from 1.
    EXPECT_TRUE(lines.contains("Hay un error en el QSO 3 campo QSO_DATE, este contacto no se procesa."));
    std::unique_ptr<StringGrid> g(loadGrid(dir.file("logs/CQ.zvd")));
    // Titles, the existing contact, the two imported ones and the ">>" mark.
    ASSERT_EQ(g->rowCount(), 5);
    EXPECT_EQ(g->cell(col::Numeral, 2), "00002");
    // The call is stored in capitals, and the entity comes from dxfile.dat.
    EXPECT_EQ(g->cell(col::Distintivo, 2), "EA1ABC");
    EXPECT_EQ(g->cell(col::DXCC, 2), "EA");
    EXPECT_EQ(g->cell(col::Numeral, 3), "00003");
    // 7.012 MHz is stored as 7012 kHz.
    EXPECT_EQ(g->cell(col::Frecuencia, 3), "7012");
    // The end mark moves below the new contacts.
    EXPECT_EQ(g->cell(0, 4), ">>");
    // The contest log was rescored: the score table went into the configuration.
    const auto cfg = LogBookConfig::read(zde);
    ASSERT_TRUE(cfg);
    EXPECT_EQ(cfg->value(zde::ScorePoints + 7), "5"); // total points: DX 3, EA 1 and 1
}

TEST(ExchangeTool, ImportCabrilloAndErrors)
{
    zvktest::TempFolder dir;
    const QString zde = makeLogBook(dir, false);
    // One QSO line repeats DL1XYZ, one is new, and "QSO: broken" is rejected.
    dir.write("in.log", "START-OF-LOG: 3.0\nQSO: 14000 PH 2024-01-15 0905 EA1LOG 59 001 DL1XYZ 59 002\n"
                        "QSO: 7015 CW 2024-01-15 0906 EA1LOG 599 002 EA5XX 599 003\nQSO: broken\nEND-OF-LOG:\n");
    auto r = zvktest::runTool({"import-cabrillo", zde, dir.file("in.log")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.trimmed().endsWith("\nimported=1 rejected=1 duplicates=1")) << r.out.toStdString();
    std::unique_ptr<StringGrid> g(loadGrid(dir.file("logs/CQ.zvd")));
    EXPECT_EQ(g->cell(col::Distintivo, 2), "EA5XX");
    // The band comes from the 7015 kHz frequency, since a QSO line carries no band name.
    EXPECT_EQ(g->cell(col::Banda, 2), "40M");
    EXPECT_EQ(g->cell(col::Frecuencia, 2), "7015");

    r = zvktest::runTool({"import-adif", zde, dir.file("missing.adi")});
    // A missing input file gives exit code 1 and a message on standard error; a log book that does
    // not exist also gives 1.
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_FALSE(r.err.isEmpty());
    r = zvktest::runTool({"import-adif", dir.file("nolog.zde"), dir.file("in.log")});
    EXPECT_EQ(r.exitCode, 1);
}

TEST(ExchangeTool, ExportEveryFormat)
{
    zvktest::TempFolder dir;
    const QString zde = makeLogBook(dir, true);
    auto r = zvktest::runTool({"export", zde, "adif", dir.file("out.adi")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    // TIME_ON "1000" comes from the UTC cell "10:00".
    EXPECT_TRUE(dir.read("out.adi").contains("<CALL:6>DL1XYZ <QSO_DATE:8>20240115 <TIME_ON:4>1000 "));
    EXPECT_TRUE(dir.read("out.adi").contains("<STATION_CALLSIGN:6>EA1LOG "));

    r = zvktest::runTool({"export", zde, "cabrillo", dir.file("out.log")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QByteArray cab = dir.read("out.log");
    // Every Cabrillo line ends in CR LF.
    EXPECT_TRUE(cab.startsWith("START-OF-LOG: 3.0\r\nCALLSIGN: EA1LOG\r\n"));
    EXPECT_TRUE(cab.contains("CONTEST: CQ\r\n"));
    // The contact has no frequency, so 20M gives 14000, and "59 MU" and "59 12" split into RST and
    // exchange.
    EXPECT_TRUE(cab.contains("QSO: 14000 PH 2024-01-15 1000 EA1LOG        59 MU      DL1XYZ        59 12    \r\n"));
    EXPECT_TRUE(cab.endsWith("END-OF-LOG:\r\n"));

    r = zvktest::runTool({"export", zde, "csv", dir.file("out.csv")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(dir.read("out.csv").startsWith("Numeral;Distintivo;Fecha;UTC;Banda;"));

    r = zvktest::runTool({"export", zde, "xml", dir.file("out.xml")});
    // A format the tool does not know gives exit code 2, apart from the 1 of a failed file.
    EXPECT_EQ(r.exitCode, 2);
}

// A log written by an earlier version holds ADIF's MHz text in the frequency column: the
// ADIF export writes it as MHz, the Cabrillo export gives each contact its own kHz (or one
// inside its band), its digital and RTTY contacts as DG and RY, and the ADIF file imported
// again gives the contacts' frequencies back.
TEST(ExchangeTool, ExportOfAnOlderLogKeepsEveryFrequency)
{
    zvktest::TempFolder dir;
    const QString zde = makeLogBook(dir, true);
    StringGrid g;
    ASSERT_TRUE(gridfile::load(g, dir.file("logs/CQ.zvd")).ok());
    const QList<QStringList> rows = {
        {"00001", "DL1XYZ", "10:00", "2024/01/15", "20M", "DG", "599", "599", "", "14.074150"},
        {"00002", "K1ABC", "10:05", "2024/01/15", "40M", "RTTY", "599", "599", "", "7042.5"},
        {"00003", "G4ABC", "10:10", "2024/01/15", "17M", "SSB", "59", "59", "", ""},
    };
    g.setRowCount(int(rows.size()) + 2);
    for (int r = 0; r < rows.size(); ++r) {
        // Every cell is cleared first, then the first nine columns and the frequency are set, so
        // the older rows carry nothing else.
        for (int c = 0; c < col::kCount; ++c)
            g.setCell(c, r + 1, QString());
        for (int c = 0; c < 9; ++c)
            g.setCell(c, r + 1, rows[r][c]);
        g.setCell(col::Frecuencia, r + 1, rows[r][9]);
    }
    g.setCell(0, int(rows.size()) + 1, ">>");
    ASSERT_TRUE(gridfile::save(g, dir.file("logs/CQ.zvd")));

    auto r = zvktest::runTool({"export", zde, "adif", dir.file("out.adi")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QByteArray adi = dir.read("out.adi");
    EXPECT_TRUE(adi.contains("<FREQ:8>14.07415 <EOR>")) << adi.constData();
    EXPECT_TRUE(adi.contains("<FREQ:6>7.0425 <EOR>")) << adi.constData();

    r = zvktest::runTool({"export", zde, "cabrillo", dir.file("out.log")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QByteArray cab = dir.read("out.log");
    // The contest log writes LOCATION: DX and no ARRL-SECTION tag.
    EXPECT_TRUE(cab.contains("\r\nLOCATION: DX\r\n"));
    EXPECT_FALSE(cab.contains("ARRL-SECTION"));
    // Mode DG stays DG, and 14.074150 MHz is written as 14074.
    EXPECT_TRUE(cab.contains("QSO: 14074 DG 2024-01-15 1000 ")) << cab.constData();
    EXPECT_TRUE(cab.contains("QSO:  7042 RY 2024-01-15 1005 ")) << cab.constData();
    // The empty 17M frequency becomes 18068, inside the band.
    EXPECT_TRUE(cab.contains("QSO: 18068 PH 2024-01-15 1010 ")) << cab.constData();

    // Into an empty log book, the exported file gives back the frequencies in kHz.
    const QString other = makeEmptyLogBook(dir, "OTRO");
    r = zvktest::runTool({"import-adif", other, dir.file("out.adi")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    std::unique_ptr<StringGrid> back(loadGrid(dir.file("logs/OTRO.zvd")));
    // Titles, three contacts and the end mark.
    ASSERT_EQ(back->rowCount(), 5);
    EXPECT_EQ(back->cell(col::Frecuencia, 1), "14074.15");
    EXPECT_EQ(back->cell(col::Frecuencia, 2), "7042.5");
    // A contact with no frequency stays empty after the round trip.
    EXPECT_EQ(back->cell(col::Frecuencia, 3), "");
}

TEST(ExchangeTool, ExportThenImportGivesBackEveryCell)
{
    zvktest::TempFolder dir;
    const QString zde = makeLogBook(dir, false);
    // Seconds since the epoch of a UTC date and time, as text, the form the UNIX cell must hold.
    auto unix = [](int y, int mo, int d, int h, int mi) {
        return QString::number(QDateTime(QDate(y, mo, d), QTime(h, mi), QTimeZone::utc()).toSecsSinceEpoch());
    };
    // Cells in the forms an import gives them: capitals, routes by name, the entity the
    // prefix table gives, the UNIX time of date and time. The three address cells travel
    // as one ADDRESS field, so only the first is filled; award references (column 28)
    // have no ADIF field.
    const QList<QStringList> contacts = {
        {"00001", "EA1ABC", "10:05", "2024/01/15", "20M", "SSB", "59 001", "57 002", "EA", "EU", "14", "37",
         "EA1OP", unix(2024, 1, 15, 10, 5), "Y", "N", "Directa", "Y", "N", QString::fromUtf8("JOSÉ PEÑA"),
         "CALLE MAYOR 1", "", "", "SPAIN", "IN80DK", "EA1ABC@EJEMPLO.ES", "EA1QSL",
         QString::fromUtf8("LINEA1\\nLÍNEA2 73"), "", "14074"},
        {"00002", "DL1XYZ", "23:59", "2023/12/31", "40M", "FT8", "-10", "-12", "DL", "EU", "14", "28", "",
         unix(2023, 12, 31, 23, 59), "N", "Y", "Bureau", "N", "Y", "HANS", "", "", "", "", "", "", "", "", "",
         "7074.5"},
        {"00003", "EA3ZZ", "00:00", "2025/02/28", "2M", "FM", "", "", "EA", "EU", "14", "37", "",
         unix(2025, 2, 28, 0, 0), "", "", "Eurao", "", "", "", "", "", "", "", "", "", "", "\\n", "", "144300.5"},
        {"00004", "DL2AB", "12:30", "2024/06/01", "10M", "CW", "599", "599", "DL", "EU", "14", "28", "",
         unix(2024, 6, 1, 12, 30), "N", "N", "Digital", "N", "N", "", "", "", "", "", "", "", "", "A B\\nC", "",
         ""},
    };
    {
        StringGrid g(col::kCount, int(contacts.size()) + 2);
        for (int c = 0; c < col::kCount; ++c)
            g.setCell(c, 0, col::titles()[c]);
        for (int r = 0; r < contacts.size(); ++r)
            for (int c = 0; c < col::kCount; ++c)
                g.setCell(c, r + 1, contacts[r][c]);
        // The ">>" end mark goes in the last row.
        g.setCell(0, g.rowCount() - 1, ">>");
        ASSERT_TRUE(gridfile::save(g, dir.file("logs/CQ.zvd")));
    }
    auto r = zvktest::runTool({"export", zde, "adif", dir.file("out.adi")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QString copy = makeEmptyLogBook(dir, "COPIA");
    r = zvktest::runTool({"import-adif", copy, dir.file("out.adi")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // All four contacts must come in, none rejected or taken as duplicate.
    EXPECT_EQ(r.out.trimmed().split('\n').last(), "imported=4 rejected=0 duplicates=0") << r.out.toStdString();

    std::unique_ptr<StringGrid> before(loadGrid(dir.file("logs/CQ.zvd")));
    std::unique_ptr<StringGrid> after(loadGrid(dir.file("logs/COPIA.zvd")));
    // The copy must match the source row for row, titles and end mark included.
    ASSERT_EQ(after->rowCount(), before->rowCount());
    for (int row = 0; row < before->rowCount(); ++row)
        for (int c = 0; c < col::kCount; ++c)
            EXPECT_EQ(after->cell(c, row), before->cell(c, row)) << "row " << row << " column " << c;
}
