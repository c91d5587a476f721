// Reading ADIF files into the import preview: the fields and their defaults, the records
// that are refused with their message, capitals, dates, times, routes and frequencies.
#include "exchange/adif_import.h"

#include "support/source_paths.h"

#include <QFile>
#include <QStringList>
#include <gtest/gtest.h>

using namespace zvk;

namespace {

const char *kGood = "<CALL:6>ea1abc <MODE:3>SSB <QSO_DATE:8>20240115 <TIME_ON:4>0905 <BAND:3>20m ";

QString cell(const adifimport::ReadResult &r, int row, int col)
{
    return r.preview.cells.at(size_t(row)).at(size_t(col));
}

} // namespace

TEST(AdifImport, FullRecordFillsThePreviewColumns)
{
    const QByteArray file =
        "Header\n<EOH>\n<call:6>ea1abc <mode:3>ssb <qso_date:8:d>20240115 <time_on:6>090512 <band:3>20m "
        "<rst_rcvd:2>57 <rst_sent:2>59 <operator:5>ea1zz <qsl_sent:1>y <qsl_rcvd:1>n <qsl_sent_via:1>b "
        "<eqsl_qsl_rcvd:1>y <eqsl_qsl_sent:1>n <name:4>Jose <address:6>Street <country:5>Spain "
        "<gridsquare:6>in80dk <email:5>a@b.c <comment:5>a:b:c <freq:6>14.074 <qsl_via:6>ea1zz: <eor>\n";
    const auto r = adifimport::read(file);
    ASSERT_EQ(r.accepted(), 1);
    EXPECT_TRUE(r.rejected.empty());
    ASSERT_EQ(r.preview.rows, 3);
    const QStringList want = {"SI",     "EA1ABC", "2024/01/15", "09:05",  "20M",   "SSB",   "59", "57",
                              "EA1ZZ",  "Y",      "N",          "Bureau", "Y",     "N",     "JOSE", "STREET",
                              "SPAIN",  "IN80DK", "A@B.C",      "EA1ZZ:", "A:B:C", "14074"};
    for (int c = 0; c < adifimport::kPreviewCols; ++c)
        EXPECT_EQ(cell(r, 1, c), want[c]) << "column " << c;
    EXPECT_EQ(r.preview.cells.at(0).at(0), "IMPORTAR");
    EXPECT_EQ(r.preview.cells.at(0).at(21), "Frecuencia");
    for (int c = 0; c < adifimport::kPreviewCols; ++c)
        EXPECT_TRUE(cell(r, 2, c).isEmpty()); // the last row stays empty
}

TEST(AdifImport, AbsentFieldsTakeTheirDefaults)
{
    const auto r = adifimport::read(QByteArray("<CALL:4>K1AB <MODE:2>CW <QSO_DATE:8>20240115 <BAND:3>40M <EOR>"));
    ASSERT_EQ(r.accepted(), 1);
    EXPECT_EQ(cell(r, 1, 3), "00:00");
    for (int c : {9, 10, 12, 13})
        EXPECT_EQ(cell(r, 1, c), "N") << c;
    for (int c : {6, 7, 8, 11, 14, 15, 16, 17, 18, 19, 20, 21})
        EXPECT_TRUE(cell(r, 1, c).isEmpty()) << c;
}

TEST(AdifImport, RefusedRecordsNameTheirField)
{
    struct Case
    {
        QByteArray record;
        const char *tag;
    };
    const Case cases[] = {
        {"<MODE:3>SSB <QSO_DATE:8>20240115 <BAND:3>20M", "CALL"},                   // required CALL absent
        {"<CALL:4>K1AB <QSO_DATE:8>20240115 <BAND:3>20M", "MODE"},                  // MODE absent
        {"<CALL:4>K1AB <MODE:3>SSB <BAND:3>20M", "QSO_DATE"},                       // QSO_DATE absent
        {"<CALL:4>K1AB <MODE:3>SSB <QSO_DATE:8>20240115", "BAND"},                  // BAND absent
        {QByteArray(kGood) + "<NAME:5>JO:SE", "NAME"},                             // ':' refused in NAME
        {"<CALL:5>K1:AB <MODE:3>SSB <QSO_DATE:8>20240115 <BAND:3>20M", "CALL"},    // ':' in CALL
        {"<CALL:5>K1<AB <MODE:3>SSB <QSO_DATE:8>20240115 <BAND:3>20M", "CALL"},    // no call-sign character
        {QByteArrayLiteral("<CALL:5>K1\0AB <MODE:3>SSB <QSO_DATE:8>20240115 <BAND:3>20M"), "CALL"}, // NUL
        {"<CALL:6>K1\r\nAB <MODE:3>SSB <QSO_DATE:8>20240115 <BAND:3>20M", "CALL"},  // a line break
        {"<CALL:5>K1\x7f" "AB <MODE:3>SSB <QSO_DATE:8>20240115 <BAND:3>20M", "CALL"},  // DEL
        {"<CALL:4>K1AB <MODE:3>SSB <QSO_DATE:8>2025-1-4 <BAND:3>20M", "QSO_DATE"}, // not digits
        {"<CALL:4>K1AB <MODE:3>SSB <QSO_DATE:6>240115 <BAND:3>20M", "QSO_DATE"},   // too short
        {"<CALL:4>K1AB <MODE:3>SSB <QSO_DATE:8>20240115 <TIME_ON:4>12h5 <BAND:3>20M", "TIME_ON"},
        {"<CALL:4>K1AB <MODE:3>SSB <QSO_DATE:8>20240115 <TIME_ON:2>09 <BAND:3>20M", "TIME_ON"},
        {"<CALL:0> <MODE:3>SSB <QSO_DATE:8>20240115 <BAND:3>20M", "CALL"},          // empty call
        {"<CALL:4:S>K1AB <MODE:3>SSB <QSO_DATE:8>20240115 <BAND:3>20M <NAME:x>A", "NAME"}, // broken length
        {"<CALL:4>K1AB <MODE:3>SSB <QSO_DATE:8>20240115 <BAND:3>SSB", "BAND"},      // no band at all
        {"<CALL:4>K1AB <MODE:3>SSB <QSO_DATE:8>20240115 <BAND:3>OUT", "BAND"},
        {"<CALL:4>K1AB <MODE:3>SSB <QSO_DATE:8>20240115 <BAND:0>", "BAND"},
    };
    for (const Case &c : cases) {
        const QByteArray file = QByteArray(kGood) + "<EOR>\n" + c.record + " <EOR>\n" + kGood + "<EOR>\n";
        const auto r = adifimport::read(file);
        EXPECT_EQ(r.accepted(), 2) << c.record.constData();
        ASSERT_EQ(r.rejected.size(), 1u) << c.record.constData();
        EXPECT_EQ(r.rejected[0].record, 2);
        EXPECT_EQ(r.rejected[0].message(),
                  QStringLiteral("Hay un error en el QSO 2 campo %1, este contacto no se procesa.").arg(c.tag));
    }
}

TEST(AdifImport, ValueRules)
{
    struct Case
    {
        QByteArray extra;
        int col;
        QString want;
    };
    const Case cases[] = {
        {"<QSL_SENT_VIA:1>e", 11, "Digital"},
        {"<QSL_SENT_VIA:1>D", 11, "Directa"},
        {"<QSL_SENT_VIA:1>U", 11, "Eurao"},
        {"<QSL_SENT_VIA:1>M", 11, "M"},
        {"<COMMENT:9>Nice: 73!", 20, "NICE: 73!"},      // ':' is allowed in COMMENT
        {"<ADDRESS:13>Calle 1\r\nMadr", 15, "CALLE 1\\nMADR"}, // a line break becomes "\n"
        // A "\n" the log stored for a line break comes back as one; the text in capitals.
        {"<COMMENT:14>linea1\\nlinea2", 20, "LINEA1\\nLINEA2"},
        {"<COMMENT:73>linea1\\n" + QByteArray(60, 'x') + "\\nfin", 20,
         "LINEA1\\n" + QString(60, u'X') + "\\nFIN"}, // a long value, read the other way
        {"<ADDRESS:9>Calle 1  ", 15, "CALLE 1"}, // the blanks an export joins the lines with
        {"<RST_SENT:3>5<9", 6, "5<9"},                 // '<' and '>' are plain characters
        {"<COMMENT:11><QRP> <EOR>", 20, "<QRP> <EOR>"},
        {QByteArrayLiteral("<COMMENT:7>a\0b\tc\x01" "d"), 20, "A B C D"}, // control characters are blanks
        {"<NAME:4>Jo\x1bs", 14, "JO S"},
        {"<NAME:7>stra\xC3\x9F" "e", 14, QString::fromUtf8("STRAßE")}, // capitals keep the length
        // FREQ: MHz, unless only the kHz reading agrees with BAND.
        {"<FREQ:6>14.074", 21, "14074"},
        {"<FREQ:8>14.07415", 21, "14074.15"},
        {"<FREQ:5>14074", 21, "14074"},                  // kHz from an earlier version (20M)
        {"<FREQ:7>14074.5", 21, "14074.5"},
        {"<FREQ:2>14", 21, "14000"},
        {"<FREQ:3>abc", 21, "ABC"},                      // no number: kept as read
    };
    for (const Case &c : cases) {
        const auto r = adifimport::read(QByteArray(kGood) + c.extra + " <EOR>");
        ASSERT_EQ(r.accepted(), 1) << c.extra.constData();
        EXPECT_EQ(cell(r, 1, c.col), c.want) << c.extra.constData();
    }
}

// A writer that drops leading zeros leaves blanks in TIME_ON: they set its parts apart, or
// stand for the zeros before them; the time is never read as one that names no moment.
TEST(AdifImport, BlanksInTheTimeAreReadAsTheWriterMeantThem)
{
    const std::pair<const char *, const char *> cases[] = {
        {"<TIME_ON:4>9 5 ", "09:05"}, {"<TIME_ON:4>9 9 ", "09:09"}, {"<TIME_ON:4>12 5", "12:05"},
        {"<TIME_ON:4> 905", "09:05"}, {"<TIME_ON:6>9 5 30", "09:05"}, {"<TIME_ON:6>  0905", "09:05"},
        {"<TIME_ON:6>1 2 3 ", "01:02"}, {"<TIME_ON:4>0905", "09:05"},
    };
    for (const auto &[time, want] : cases) {
        // The record has no other TIME_ON: the first tag of a name is the one read.
        const auto r = adifimport::read(QByteArray("<CALL:4>K1AB <MODE:3>SSB <QSO_DATE:8>20240115 <BAND:3>20M ") + time
                                        + " <EOR>");
        ASSERT_EQ(r.accepted(), 1) << time;
        EXPECT_EQ(cell(r, 1, 3), want) << time;
    }
}

// The mode is read from MODE and SUBMODE as every way into the log reads them: WSJT-X's
// own records of FT4 contacts (MODE MFSK, SUBMODE FT4) give FT4, as the same contacts do
// when WSJT-X sends them over UDP.
TEST(AdifImport, SubmodeNamesTheMode)
{
    QFile f(zvktest::testsPath("/exchange/fixtures/wsjtx_ft4_logged.adi"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const auto wsjtx = adifimport::read(f.readAll());
    ASSERT_EQ(wsjtx.accepted(), 2);
    EXPECT_EQ(cell(wsjtx, 1, 1), "K9ZIE");
    EXPECT_EQ(cell(wsjtx, 1, 5), "FT4");
    EXPECT_EQ(cell(wsjtx, 1, 21), "14081.2");
    EXPECT_EQ(cell(wsjtx, 2, 5), "FT4");
    EXPECT_EQ(cell(wsjtx, 2, 4), "40M");

    const std::pair<const char *, const char *> cases[] = {
        {"<MODE:3>PSK <SUBMODE:5>PSK31", "PSK31"}, {"<SUBMODE:3>ft4 <MODE:4>mfsk", "FT4"},
        {"<MODE:3>SSB <SUBMODE:3>USB", "SSB"},     {"<MODE:3>SSB <SUBMODE:3>LSB", "SSB"},
        {"<MODE:4>MFSK <SUBMODE:0>", "MFSK"},      {"<MODE:3>FT8", "FT8"},
    };
    for (const auto &[fields, want] : cases) {
        const auto r = adifimport::read(QByteArray("<CALL:4>K1AB <QSO_DATE:8>20240115 <BAND:3>20M ") + fields + " <EOR>");
        ASSERT_EQ(r.accepted(), 1) << fields;
        EXPECT_EQ(cell(r, 1, 5), want) << fields;
    }
    // SUBMODE without MODE is no mode: the record is refused as one without MODE.
    const auto r = adifimport::read(QByteArray("<CALL:4>K1AB <QSO_DATE:8>20240115 <BAND:3>20M <SUBMODE:3>FT4 <EOR>"));
    EXPECT_EQ(r.accepted(), 0);
    ASSERT_EQ(r.rejected.size(), 1u);
    EXPECT_EQ(r.rejected[0].tag, "MODE");
}

TEST(AdifImport, BlanksOfACallAreDropped)
{
    const auto r = adifimport::read(QByteArray("<CALL:7> k1 ab <MODE:2>CW <QSO_DATE:8>20240115 <BAND:3>40M <EOR>"));
    ASSERT_EQ(r.accepted(), 1);
    EXPECT_EQ(cell(r, 1, 1), "K1AB");
}

TEST(AdifImport, DatesAndTimesOutOfRangeAreKeptAsTheyStand)
{
    const std::pair<const char *, QStringList> cases[] = {
        {"<QSO_DATE:8>23001340 <TIME_ON:4>2561", {"2300/13/40", "25:61"}},
        {"<QSO_DATE:8>20240230 <TIME_ON:6>236000", {"2024/02/30", "23:60"}},
        {"<QSO_DATE:8>00000000 <TIME_ON:4>0000", {"0000/00/00", "00:00"}},
    };
    for (const auto &[fields, want] : cases) {
        const auto r =
            adifimport::read(QByteArray("<CALL:4>K1AB <MODE:3>SSB <BAND:3>20M ") + fields + " <EOR>");
        ASSERT_EQ(r.accepted(), 1) << fields;
        EXPECT_EQ(cell(r, 1, 2), want[0]) << fields;
        EXPECT_EQ(cell(r, 1, 3), want[1]) << fields;
    }
}

TEST(AdifImport, FrequencyAgainstBand)
{
    struct Case
    {
        const char *band, *freq, *want;
    };
    const Case cases[] = {
        {"40M", "7.0425", "7042.5"}, {"40M", "7042", "7042"},   {"2M", "144.300", "144300"},
        {"2M", "144300", "144300"},  {"6M", "50.313", "50313"}, {"6M", "50", "50000"},
        {"11M", "27.205", "27205"},  {"20M", "7042", "7042000"}, // no agreeing reading: MHz
        {"630M", "0.475", "475"},    {"1.25cm", "24048.1", "24048100"},
    };
    for (const Case &c : cases) {
        const QByteArray rec = QByteArray("<CALL:4>K1AB <MODE:3>SSB <QSO_DATE:8>20240115 <BAND:") +
                               QByteArray::number(qsizetype(strlen(c.band))) + ">" + c.band + " <FREQ:" +
                               QByteArray::number(qsizetype(strlen(c.freq))) + ">" + c.freq + " <EOR>";
        const auto r = adifimport::read(rec);
        ASSERT_EQ(r.accepted(), 1) << rec.constData();
        EXPECT_EQ(cell(r, 1, 21), c.want) << rec.constData();
    }
}

// Every band of the ADIF table is read, under the log's own name: ADIF's "1.25cm" is the
// log's "1.5CM".
TEST(AdifImport, EveryAdifBandIsReadUnderTheLogsName)
{
    struct Case { const char *band, *logged; };
    const Case cases[] = {
        {"2190m", "2190M"}, {"630m", "630M"},   {"560m", "560M"},   {"60m", "60M"},   {"8m", "8M"},
        {"5m", "5M"},       {"1.25m", "1.25M"}, {"33cm", "33CM"},   {"9cm", "9CM"},   {"1.25cm", "1.5CM"},
        {"1.5CM", "1.5CM"}, {"4mm", "4MM"},     {"2.5mm", "2.5MM"}, {"1mm", "1MM"},   {"submm", "SUBMM"},
        {"11m", "11M"},
    };
    for (const Case &c : cases) {
        const QByteArray rec = QByteArray("<CALL:4>K1AB <MODE:2>CW <QSO_DATE:8>20240115 <BAND:") +
                               QByteArray::number(qsizetype(strlen(c.band))) + ">" + c.band + " <EOR>";
        const auto r = adifimport::read(rec);
        ASSERT_EQ(r.accepted(), 1) << c.band;
        EXPECT_EQ(cell(r, 1, 4), c.logged) << c.band;
    }
}

TEST(AdifImport, HeaderlessAndMixedCaseFileWithUtf8Names)
{
    const QByteArray file = QString::fromUtf8("<Call:4>EA1A <mode:2>CW <Qso_Date:8>20240115 <BAND:3>40m "
                                              "<Name:6>Begoña <EoR>\n<CALL:4>EA2B <MODE:2>CW <QSO_DATE:8>20240116 "
                                              "<BAND:3>40M <NAME:7>Begoña <EOR>\n")
                                .toUtf8();
    const auto r = adifimport::read(file);
    EXPECT_FALSE(r.hasHeader);
    ASSERT_EQ(r.accepted(), 2);
    EXPECT_EQ(cell(r, 1, 14), QString::fromUtf8("BEGOÑA")); // character length 6
    EXPECT_EQ(cell(r, 2, 14), QString::fromUtf8("BEGOÑA")); // byte length 7
    EXPECT_EQ(cell(r, 2, 2), "2024/01/16");
}

TEST(AdifImport, EmptyPreview)
{
    EXPECT_EQ(adifimport::previewTitles().size(), 22);
    EXPECT_EQ(adifimport::previewTitles()[15], QString::fromUtf8("Dirección"));
    const auto r = adifimport::read("no tags at all");
    EXPECT_EQ(r.accepted(), 0);
    EXPECT_EQ(r.preview.rows, 2);
}

TEST(AdifImport, LargeFileReadInPartsKeepsOrderAndNumbers)
{
    // About 13 MB: read in several parts; records, rows and refusal numbers as in one pass.
    QByteArray file = "Big file\n<EOH>\n";
    const int n = 120000;
    std::vector<int> bad;
    for (int i = 1; i <= n; ++i) {
        const QByteArray call = "K" + QByteArray::number(i);
        file += "<CALL:" + QByteArray::number(call.size()) + ">" + call + " <MODE:2>CW <QSO_DATE:8>20240115 ";
        if (i % 9973 == 0)
            bad.push_back(i); // no BAND
        else
            file += "<BAND:3>40M ";
        // Some comments hold an <EOR> of their own, wherever a part may end.
        const QByteArray comment = i % 3 ? "padding <EOR> padding padding padding." : "padding <EOR> padding padding <eor>";
        file += "<COMMENT:" + QByteArray::number(comment.size()) + ">" + comment + " <EOR>\n";
    }
    const auto r = adifimport::read(file);
    EXPECT_EQ(r.records, n);
    ASSERT_EQ(r.rejected.size(), bad.size());
    for (size_t k = 0; k < bad.size(); ++k) {
        EXPECT_EQ(r.rejected[k].record, bad[k]);
        EXPECT_EQ(r.rejected[k].tag, "BAND");
    }
    ASSERT_EQ(r.accepted(), n - int(bad.size()));
    int expected = 1;
    for (int row = 1; row <= r.accepted(); ++row, ++expected) {
        if (expected % 9973 == 0)
            ++expected;
        ASSERT_EQ(cell(r, row, 1), "K" + QString::number(expected)) << row;
    }
}
