// Reading the QSO lines of Cabrillo logs: words split on blanks, fixed positions as a
// fallback, the band and mode tables, and malformed lines reported and skipped.
#include "exchange/cabrillo_import.h"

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

} // namespace

TEST(CabrilloImport, QsoLines)
{
    struct Case
    {
        const char *line;
        QStringList want; // IMPORTAR, call, date, time, band, mode, sent, received, own call, kHz
    };
    const Case cases[] = {
        // Classic layout.
        {"QSO: 14000 PH 2024-03-09 0905 EA1ABC        59  001    DL1XYZ        59  002",
         {"SI", "DL1XYZ", "2024/03/09", "09:05", "20M", "SSB", "59 001", "59 002", "EA1ABC", ""}},
        // A real frequency, lower case, a transmitter number at the end, tabs.
        {"qso:  7025\tcw 2024-03-09 2359 ea1abc 599 14 dl1xyz 599 28 1",
         {"SI", "DL1XYZ", "2024/03/09", "23:59", "40M", "CW", "599 14", "599 28", "EA1ABC", "7025"}},
        // Long calls and exchanges that would run into each other in fixed columns.
        {"QSO: 21000 RY 2024-03-10 0000 EA1ABC/P 599 MADRIDPROVINCE VK2/DL1XYZ/MM 599 SOMEWHERE",
         {"SI", "VK2/DL1XYZ/MM", "2024/03/10", "00:00", "15M", "RTTY", "599 MADRIDPROVINCE", "599 SOMEWHERE",
          "EA1ABC/P", ""}},
        // VHF band designators and a frequency outside every band.
        {"QSO:    50 PH 2024-03-09 0905 EA1ABC 59 DL1XYZ 59", {"SI", "DL1XYZ", "2024/03/09", "09:05", "6M", "SSB", "59", "59", "EA1ABC", ""}},
        {"QSO:   144 FM 2024-03-09 0905 EA1ABC 59 DL1XYZ 59", {"SI", "DL1XYZ", "2024/03/09", "09:05", "2M", "FM", "59", "59", "EA1ABC", ""}},
        {"QSO:  1.2G PH 2024-03-09 0905 EA1ABC 59 DL1XYZ 59", {"SI", "DL1XYZ", "2024/03/09", "09:05", "23CM", "SSB", "59", "59", "EA1ABC", ""}},
        {"QSO: 14250 PS 2024-03-09 0905 EA1ABC 59 DL1XYZ 59", {"SI", "DL1XYZ", "2024/03/09", "09:05", "20M", "PSK", "59", "59", "EA1ABC", "14250"}},
        {"QSO:  3795 DG 2024-03-09 0905 EA1ABC 59 DL1XYZ 59", {"SI", "DL1XYZ", "2024/03/09", "09:05", "80M", "DG", "59", "59", "EA1ABC", "3795"}},
        {"QSO:  9999 PH 2024-03-09 0905 EA1ABC 59 DL1XYZ 59", {"SI", "DL1XYZ", "2024/03/09", "09:05", "9999", "SSB", "59", "59", "EA1ABC", ""}},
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
        {"50", "6M"},     {"432", "70CM"},  {"14025", "20M"}, {"ABC", "ABC"}};
    for (const auto &[f, b] : bands)
        EXPECT_EQ(cabrilloimport::bandOf(f), b) << f;
}
