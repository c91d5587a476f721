// Reading the QSO lines of Cabrillo logs: words split on blanks, the worked call found by
// its shape and place whatever the exchanges hold, fixed positions as a fallback, the band
// and mode tables, and malformed lines reported and skipped. Logs as N1MM Logger+,
// Win-Test, WriteLog, DXKeeper, tlf and CT write them are fixtures (tests/exchange/cabrillo).
#include "exchange/cabrillo_import.h"

#include "core/log_columns.h"
#include "core/reference_tables.h"
#include "exchange/import_merge.h"
#include "support/source_paths.h"

#include <QFile>
#include <map>
#include <QStringList>
#include <gtest/gtest.h>

using namespace zvk;

namespace {

QStringList row(const cabrilloimport::ReadResult &r, int i)
{
    QStringList out;
    for (const QString &s : r.preview.cells.at(size_t(i)))
        out << s;
    return out;
}

QByteArray fixture(const QString &name)
{
    QFile f(zvktest::testsPath("/exchange/cabrillo/") + name);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
    return f.readAll();
}

} // namespace

// Every line of each writer's log gives its worked call, whatever its exchanges hold: a
// county sent and only "DX" received, a precedence left out, an empty received exchange,
// transmitter numbers, portable calls, calls that begin with a digit.
TEST(CabrilloImport, LogsOfOtherWritersGiveEveryWorkedCall)
{
    const struct
    {
        const char *file;
        const char *own;
        QStringList calls;
    } logs[] = {
        {"n1mm_cqp.log", "AF6HO", {"W4G", "WS4Y", "IK4GR", "K6XX", "DL1ABC", "W4G", "WS4Y"}},
        {"wintest_cqww_m2.log", "EF8U", {"W1AW", "4X1AB", "VP2EXX", "E51ABC", "K1ABC/4"}},
        {"writelog_ss.log", "K5ZD", {"W1AW", "WS4Y", "N6TR", "VE3XX", "KL7ABC"}},
        {"dxkeeper_wpx.log", "AA6YQ", {"EA1ABC", "JA1XYZ", "DL1XYZ", "UA9ABC", "9A1A"}},
        {"tlf_cqww.log", "DL1TLF", {"UA3AAA", "3DA0XX", "EA8/DL1ABC", "OH0Z", "PY2XX"}},
        {"ct_cqww_v2.log", "EA4ZZ", {"K1AR", "W1AW", "2E0ABC", "VK2/DL1XYZ/MM"}},
    };
    for (const auto &log : logs) {
        SCOPED_TRACE(log.file);
        const auto r = cabrilloimport::read(fixture(QString::fromLatin1(log.file)));
        EXPECT_TRUE(r.rejected.empty());
        ASSERT_EQ(r.accepted(), log.calls.size());
        for (int i = 0; i < log.calls.size(); ++i) {
            EXPECT_EQ(row(r, i + 1).value(1), log.calls[i]) << "line " << i + 1;
            EXPECT_EQ(row(r, i + 1).value(8), log.own);
        }
    }
}

// The exchanges are taken as they stand in the line up to the next field, the blanks
// between their words included and the blanks that pad them to their columns left out; a
// transmitter number is no part of them.
TEST(CabrilloImport, ExchangesKeepTheirInnerBlanks)
{
    auto exchanges = [](const char *file, int line) {
        const auto r = cabrilloimport::read(fixture(QString::fromLatin1(file)));
        return row(r, line).mid(6, 2);
    };
    EXPECT_EQ(exchanges("n1mm_cqp.log", 1), (QStringList{"1     SCLA", "12    SC"}));
    EXPECT_EQ(exchanges("n1mm_cqp.log", 3), (QStringList{"0 SCLA", "DX"}));
    EXPECT_EQ(exchanges("n1mm_cqp.log", 5), (QStringList{"4     SCLA", "DX"}));
    EXPECT_EQ(exchanges("wintest_cqww_m2.log", 1), (QStringList{"59  33", "59  05"}));
    EXPECT_EQ(exchanges("wintest_cqww_m2.log", 5), (QStringList{"59  33", "59"}));
    EXPECT_EQ(exchanges("writelog_ss.log", 2), (QStringList{"2 A 61 MA", "12 88 NFL"}));
    EXPECT_EQ(exchanges("dxkeeper_wpx.log", 3), (QStringList{"599 3", ""}));
    EXPECT_EQ(exchanges("dxkeeper_wpx.log", 5), (QStringList{"599 5", "599"}));
}

// The California QSO Party log merged with duplicates left out: the contacts of W4G and
// WS4Y on another band are no duplicates of anything, and every one is imported.
TEST(CabrilloImport, CountyLinesMergeWhole)
{
    StringGrid preview;
    preview.replaceAll(cabrilloimport::read(fixture("n1mm_cqp.log")).preview);
    StringGrid log;
    log.setColCount(logcol::kCount);
    log.setRowCount(2);
    ReferenceTables t;
    t.setPrefixLines({"United States:5:8:NA:38.0:97.0:5.0:291:K,W,N,AA,AB,AC,AD,AE,AF,AG,AI,AJ,AK;"});
    const auto m = importmerge::merge(log, preview, importmerge::cabrilloLayout(), true, t);
    EXPECT_EQ(m.imported, 7);
    EXPECT_EQ(m.duplicates, 0);
    QStringList calls;
    for (int r = 1; r <= 7; ++r)
        calls << log.cell(logcol::Distintivo, r);
    EXPECT_EQ(calls, (QStringList{"W4G", "WS4Y", "IK4GR", "K6XX", "DL1ABC", "W4G", "WS4Y"}));
}

// A line without a word shaped like a call (K0KWH1 ends in a digit, WOHII has no digit, 5B4
// no suffix) takes as its call the word after as many sent words as the rest of the log
// sends, never an exchange word: the California QSO Party line below is a real one, and
// the two lines after it are no duplicates of each other.
TEST(CabrilloImport, CallWithoutTheShapeOfOneTakesItsPlaceInTheLog)
{
    QByteArray file = fixture("n1mm_cqp.log");
    file.replace("END-OF-LOG:",
                 "QSO: 14246 PH 2023-10-07 1754 W6DOJ 0093 NEVA K0KWH1 1\n"
                 "QSO: 14246 PH 2023-10-07 1800 AF6HO 17 SCLA 5B4 DX\n"
                 "QSO: 14246 PH 2023-10-07 1801 AF6HO 18 SCLA WOHII NY\n"
                 "END-OF-LOG:");
    const auto r = cabrilloimport::read(file);
    EXPECT_TRUE(r.rejected.empty());
    ASSERT_EQ(r.accepted(), 10);
    EXPECT_EQ(row(r, 8).mid(1, 1) + row(r, 8).mid(6, 2), (QStringList{"K0KWH1", "0093 NEVA", "1"}));
    EXPECT_EQ(row(r, 9).mid(1, 1) + row(r, 9).mid(6, 2), (QStringList{"5B4", "17 SCLA", "DX"}));
    EXPECT_EQ(row(r, 10).mid(1, 1) + row(r, 10).mid(6, 2), (QStringList{"WOHII", "18 SCLA", "NY"}));

    StringGrid preview;
    preview.replaceAll(r.preview);
    StringGrid log;
    log.setColCount(logcol::kCount);
    log.setRowCount(2);
    ReferenceTables t;
    const auto m = importmerge::merge(log, preview, importmerge::cabrilloLayout(), true, t);
    EXPECT_EQ(m.imported, 10);
    EXPECT_EQ(m.duplicates, 0);

    // Without other lines to agree on, the contest's known layout places it.
    const auto alone = cabrilloimport::read("START-OF-LOG: 3.0\nCONTEST: CA-QSO-PARTY\n"
                                            "QSO: 14246 PH 2023-10-07 1754 W6DOJ 0093 NEVA K0KWH1 1\nEND-OF-LOG:\n");
    ASSERT_EQ(alone.accepted(), 1);
    EXPECT_EQ(row(alone, 1).value(1), "K0KWH1");
}

TEST(CabrilloImport, QsoLines)
{
    struct Case
    {
        const char *line;
        QStringList want; // IMPORTAR, call, date, time, band, mode, sent, received, own call, kHz
    };
    const Case cases[] = {
        // Classic layout: the exchanges as they stand, inner blanks included.
        {"QSO: 14000 PH 2024-03-09 0905 EA1ABC        59  001    DL1XYZ        59  002",
         {"SI", "DL1XYZ", "2024/03/09", "09:05", "20M", "SSB", "59  001", "59  002", "EA1ABC", ""}},
        // A real frequency, lower case, a transmitter number at the end, tabs.
        {"qso:  7025\tcw 2024-03-09 2359 ea1abc 599 14 dl1xyz 599 28 1",
         {"SI", "DL1XYZ", "2024/03/09", "23:59", "40M", "CW", "599 14", "599 28", "EA1ABC", "7025"}},
        // Long calls and exchanges that would run into each other in fixed columns.
        {"QSO: 21000 RY 2024-03-10 0000 EA1ABC/P 599 MADRIDPROVINCE VK2/DL1XYZ/MM 599 SOMEWHERE",
         {"SI", "VK2/DL1XYZ/MM", "2024/03/10", "00:00", "15M", "RTTY", "599 MADRIDPROVINCE", "599 SOMEWHERE",
          "EA1ABC/P", ""}},
        // Exchanges of different lengths: a county sent, "DX" received; nothing received.
        {"QSO: 28400 PH 2023-10-07 1706 AF6HO 0 SCLA IK4GR DX",
         {"SI", "IK4GR", "2023/10/07", "17:06", "10M", "SSB", "0 SCLA", "DX", "AF6HO", "28400"}},
        {"QSO: 14085 RY 2023-02-11 0020 AA6YQ 599 3 DL1XYZ",
         {"SI", "DL1XYZ", "2023/02/11", "00:20", "20M", "RTTY", "599 3", "", "AA6YQ", "14085"}},
        // VHF band designators and a frequency outside every band.
        {"QSO:    50 PH 2024-03-09 0905 EA1ABC 59 DL1XYZ 59", {"SI", "DL1XYZ", "2024/03/09", "09:05", "6M", "SSB", "59", "59", "EA1ABC", ""}},
        {"QSO:   144 FM 2024-03-09 0905 EA1ABC 59 DL1XYZ 59", {"SI", "DL1XYZ", "2024/03/09", "09:05", "2M", "FM", "59", "59", "EA1ABC", ""}},
        {"QSO:  1.2G PH 2024-03-09 0905 EA1ABC 59 DL1XYZ 59", {"SI", "DL1XYZ", "2024/03/09", "09:05", "23CM", "SSB", "59", "59", "EA1ABC", ""}},
        {"QSO: 14250 PS 2024-03-09 0905 EA1ABC 59 DL1XYZ 59", {"SI", "DL1XYZ", "2024/03/09", "09:05", "20M", "PSK", "59", "59", "EA1ABC", "14250"}},
        {"QSO:  3795 DG 2024-03-09 0905 EA1ABC 59 DL1XYZ 59", {"SI", "DL1XYZ", "2024/03/09", "09:05", "80M", "DG", "59", "59", "EA1ABC", "3795"}},
        // N1MM's digital contacts.
        {"QSO:  3580 DI 2024-03-09 0905 EA1ABC 59 DL1XYZ 59", {"SI", "DL1XYZ", "2024/03/09", "09:05", "80M", "DG", "59", "59", "EA1ABC", "3580"}},
        // 40M and 80M phone in the Americas, CB, 60M.
        {"QSO:  7282 PH 2023-06-24 1805 W1AW 2A CT K4RUM 1D VA", {"SI", "K4RUM", "2023/06/24", "18:05", "40M", "SSB", "2A CT", "1D VA", "W1AW", "7282"}},
        {"QSO:  3985 PH 2023-06-24 1805 W1AW 2A CT K4RUM 1D VA", {"SI", "K4RUM", "2023/06/24", "18:05", "80M", "SSB", "2A CT", "1D VA", "W1AW", "3985"}},
        {"QSO: 27555 PH 2024-03-09 0905 EA1ABC 59 DL1XYZ 59", {"SI", "DL1XYZ", "2024/03/09", "09:05", "11M", "SSB", "59", "59", "EA1ABC", "27555"}},
        {"QSO:  5357 DG 2024-03-09 0905 EA1ABC 59 DL1XYZ 59", {"SI", "DL1XYZ", "2024/03/09", "09:05", "60M", "DG", "59", "59", "EA1ABC", "5357"}},
    };
    for (const Case &c : cases) {
        const auto r = cabrilloimport::read(QByteArray("START-OF-LOG: 3.0\nCALLSIGN: EA1ABC\n") + c.line + "\nEND-OF-LOG:\n");
        EXPECT_TRUE(r.rejected.empty()) << c.line;
        ASSERT_EQ(r.accepted(), 1) << c.line;
        EXPECT_EQ(row(r, 1), c.want) << c.line;
    }
}

TEST(CabrilloImport, MalformedLinesAreReportedAndSkipped)
{
    const QByteArray file = "START-OF-LOG: 3.0\r\n"
                            "QSO: 14000 PH 2024-03-09 0905 EA1ABC 59 001 DL1XYZ 59 002\r\n"
                            "QSO: 14000 PH 2024-13-09 0905 EA1ABC 59 001 DL1XYZ 59 002\r\n" // month 13
                            "QSO: 14000 PH 2024-03-09 2500 EA1ABC 59 001 DL1XYZ 59 002\r\n" // hour 25
                            "QSO: 14000 PH\r\n"                                            // cut short
                            "QSO: 14000 PH 2024-03-09 0906 EA1ABC 59 001 DL2XYZ 59 002\r\n"
                            "END-OF-LOG:\r\n";
    const auto r = cabrilloimport::read(file);
    EXPECT_EQ(r.qsoLines, 5);
    EXPECT_EQ(r.accepted(), 2);
    ASSERT_EQ(r.rejected.size(), 3u);
    EXPECT_EQ(r.rejected[0].line, 3);
    EXPECT_EQ(r.rejected[2].line, 5);
    EXPECT_EQ(r.rejected[0].message(),
              QString::fromUtf8("Hay un error en la línea 3, este contacto no se procesa: "
                                "QSO: 14000 PH 2024-13-09 0905 EA1ABC 59 001 DL1XYZ 59 002"));
    EXPECT_EQ(r.preview.cells.back(), std::vector<QString>(cabrilloimport::kPreviewCols));
}

// A frequency in no band is reported and skipped like any line that cannot be logged: its
// kHz never become a band. Every band designator of Cabrillo 3.0 is a band.
TEST(CabrilloImport, FrequencyInNoBandIsReported)
{
    const QByteArray file = "QSO:  9999 PH 2024-03-09 0905 EA1ABC 59 001 DL1XYZ 59 002\r\n"
                            "QSO:   222 FM 2024-03-09 0906 EA1ABC 59 001 DL2XYZ 59 002\r\n"
                            "QSO:  7250 PH 2024-03-09 0907 EA1ABC 59 001 DL3XYZ 59 002\r\n"
                            "QSO:   SSB PH 2024-03-09 0908 EA1ABC 59 001 DL4XYZ 59 002\r\n";
    const auto r = cabrilloimport::read(file);
    EXPECT_EQ(r.qsoLines, 4);
    ASSERT_EQ(r.accepted(), 2);
    EXPECT_EQ(row(r, 1).mid(1, 5), (QStringList{"DL2XYZ", "2024/03/09", "09:06", "1.25M", "FM"}));
    EXPECT_EQ(row(r, 2).mid(1, 5), (QStringList{"DL3XYZ", "2024/03/09", "09:07", "40M", "SSB"}));
    ASSERT_EQ(r.rejected.size(), 2u);
    EXPECT_EQ(r.rejected[0].line, 1);
    EXPECT_EQ(r.rejected[1].line, 4);
}

// The New York QSO Party sponsor's own sample log: 44 lines on HF and on 50, 144, 222, 432,
// 902 MHz, 1.2 and 10 GHz, every one imported on its band (the 222 and 902 MHz lines were
// refused before).
TEST(CabrilloImport, SponsorsSampleWithVhfAndMicrowaveLinesImportsWhole)
{
    const auto r = cabrilloimport::read(fixture(QStringLiteral("nyqp_sample.log")));
    EXPECT_EQ(r.qsoLines, 44);
    EXPECT_TRUE(r.rejected.empty());
    ASSERT_EQ(r.accepted(), 44);
    std::map<QString, int> perBand;
    for (int i = 1; i <= r.accepted(); ++i)
        ++perBand[row(r, i).value(4)];
    const std::map<QString, int> expected = {{"20M", 16}, {"40M", 10}, {"80M", 7}, {"6M", 1},
                                             {"2M", 1},   {"1.25M", 1}, {"70CM", 2}, {"33CM", 1},
                                             {"23CM", 2}, {"3CM", 3}};
    EXPECT_EQ(perBand, expected);
    // The 222 MHz line, whole; a designator is no frequency, so none is stored.
    EXPECT_EQ(row(r, 32).mid(1, 5), (QStringList{"W1RM", "2022/09/05", "21:23", "1.25M", "CW"}));
    EXPECT_EQ(row(r, 32).value(8), "N2ZN");
    EXPECT_EQ(row(r, 32).value(9), "");
}

TEST(CabrilloImport, BlankCallIsNoCall)
{
    // A no-break space (Windows-1252 0xA0) is no word separator but no call either.
    const QByteArray file = "QSO: 14000 PH 2024-03-09 0905 EA1ABC 59 001 \xA0 59 002\r\n"
                            "QSO: 14000 PH 2024-03-09 0906 EA1ABC 59 001 DL2XYZ 59 002\r\n";
    const auto r = cabrilloimport::read(file);
    EXPECT_EQ(r.qsoLines, 2);
    EXPECT_EQ(r.accepted(), 1);
    ASSERT_EQ(r.rejected.size(), 1u);
    EXPECT_EQ(r.rejected[0].line, 1);
}

TEST(CabrilloImport, FixedPositionsWhenWordsDoNotFit)
{
    // Only the own call and no exchange words: the classic columns still give the fields.
    const QByteArray line = "QSO:  7000 CW 2024-03-09 0905 EA1ABC                     DL1XYZ";
    const auto r = cabrilloimport::read(line);
    ASSERT_EQ(r.accepted(), 1);
    EXPECT_EQ(row(r, 1).mid(1, 5), (QStringList{"DL1XYZ", "2024/03/09", "09:05", "40M", "CW"}));
}

TEST(CabrilloImport, Tables)
{
    EXPECT_EQ(cabrilloimport::modeOf("PH"), "SSB");
    EXPECT_EQ(cabrilloimport::modeOf("RY"), "RTTY");
    EXPECT_EQ(cabrilloimport::modeOf("CW"), "CW");
    const std::pair<const char *, const char *> bands[] = {
        {"1800", "160M"}, {"1838", "160M"}, {"3500", "80M"},  {"5000", "60M"}, {"7000", "40M"},
        {"10120", "30M"}, {"18100", "17M"}, {"24915", "12M"}, {"27205", "11M"}, {"28500", "10M"},
        {"50", "6M"},     {"432", "70CM"},  {"14025", "20M"}, {"7282", "40M"}, {"3850", "80M"},
        // Cabrillo 3.0's designators from 50 MHz up, and the kHz of the ADIF bands.
        {"222", "1.25M"}, {"902", "33CM"},  {"3.4G", "9CM"},  {"5.7G", "6CM"}, {"24G", "1.5CM"},
        {"47G", "6MM"},   {"75G", "4MM"},   {"122G", "2.5MM"}, {"134G", "2MM"}, {"241G", "1MM"},
        {"LIGHT", "SUBMM"}, {"1.2G", "23CM"}, {"2.3G", "13CM"}, {"10G", "3CM"}, {"70", "4M"},
        {"144", "2M"},    {"475", "630M"},  {"137", "2190M"}, {"222100", "1.25M"}, {"40680", "8M"},
        // No band: no band at all, never the text itself.
        {"9999", ""},     {"ABC", ""},      {"SSB", ""},      {"46000", ""}};
    for (const auto &[f, b] : bands)
        EXPECT_EQ(cabrilloimport::bandOf(f), b) << f;
}

// The rules of every way into the log: a call of other than call-sign characters refuses
// its line, control characters elsewhere are blanks.
TEST(CabrilloImport, CallSignAndControlCharacterRules)
{
    const QByteArray file = "QSO: 14000 CW 2024-03-09 0905 EA1ABC 599 0\x01" "1 DL1XYZ 599 002\r\n"
                            "QSO: 14000 CW 2024-03-09 0906 EA1ABC 599 001 DL1\x7fXYZ 599 002\r\n";
    const auto r = cabrilloimport::read(file);
    ASSERT_EQ(r.accepted(), 1);
    EXPECT_EQ(row(r, 1).value(1), "DL1XYZ");
    EXPECT_EQ(row(r, 1).value(6), "599 0 1");
    ASSERT_EQ(r.rejected.size(), 1u);
    EXPECT_EQ(r.rejected[0].line, 2);
}
