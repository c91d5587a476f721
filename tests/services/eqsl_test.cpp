// eQSL: the upload record and its reply, the mailbox and card requests and pages, the
// ADIF download read into panel rows, and marking confirmations through the log index.
#include "core/log_columns.h"
#include "core/log_index.h"
#include "platform/string_grid.h"
#include "services/eqsl.h"
#include "support/qt_printers.h"
#include "support/source_paths.h"

#include <QFile>
#include <QUrlQuery>
#include <gtest/gtest.h>

using namespace zvk;
using namespace zvk::eqsl;

namespace {

// Reads a saved server reply from the tests' replies folder as UTF-8; a file that cannot be opened
// gives an empty string, so the assertion that uses it fails instead of the test stopping.
QString recorded(const char *name)
{
    QFile f(zvktest::testsPath("/services/replies/") + QLatin1String(name));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// A loopback base URL; these tests only compare the paths and queries built on it, and nothing
// connects to it.
const QUrl kHost(QStringLiteral("http://127.0.0.1:8080"));

// A 20M SSB contact with N0CALL on 2025/08/19 at 15:30, report sent 59.
Contact sampleContact()
{
    Contact k;
    k.band = "20M";
    k.call = "N0CALL";
    k.mode = "SSB";
    k.date = "2025/08/19";
    k.time = "15:30";
    k.rstSent = "59";
    return k;
}

TEST(EqslUpload, RecordCarriesTheContactInOrder)
{
    const Contact k = sampleContact();
    // Each field is <NAME:length>value and a blank, so "<CALL:6>N0CALL" counts the six letters;
    // the date 2025/08/19 is sent as 20250819 and the time 15:30 as 1530, and <EOR> closes the
    // record.
    EXPECT_EQ(uploadRecord({"EA4ABC", "pw"}, k, "TNX"),
              "upload <adIF_ver:5>2.1.9 <EQSL_USER:6>EA4ABC <EQSL_PSWD:2>pw <PROGRAMID:11>ZVK Desktop"
              " <BAND:3>20M <CALL:6>N0CALL <MODE:3>SSB <QSO_DATE:8>20250819 <TIME_ON:4>1530 <RST_SENT:2>59"
              " <QSLMSG:3>TNX <EOR>");
}

TEST(EqslUpload, RecordIsOneQueryValueEncodedWhole)
{
    // A password with "&", "=", "+", "#" and a blank cannot break out of the record.
    const Contact k = sampleContact();
    // The password "a&b=c+d #e" has 10 characters, which is why the expected field below reads
    // <EQSL_PSWD:10>.
    const QString record = uploadRecord({"EA4ABC", "a&b=c+d #e"}, k, "TNX 73");
    const QUrl url = uploadUrl(kHost, record);
    EXPECT_EQ(url.path(), "/qslcard/importADIF.cfm");
    // In fully encoded form each reserved character shows as its escape: "&" as %26, "=" as %3D,
    // "+" as %2B, a blank as %20 and "#" as %23.
    const QByteArray q = url.query(QUrl::FullyEncoded).toLatin1();
    EXPECT_TRUE(q.startsWith("ADIFdata=upload%20%3CadIF_ver%3A5%3E2.1.9%20%3CEQSL_USER%3A6%3EEA4ABC"));
    EXPECT_TRUE(q.contains("%3CEQSL_PSWD%3A10%3Ea%26b%3Dc%2Bd%20%23e%20")) << q.constData();
    // No "&" and a single "=" mean the query holds exactly one key, ADIFdata, with the whole
    // record as its value.
    EXPECT_EQ(q.count('&'), 0);
    EXPECT_EQ(q.count('='), 1);
    // mid(9) skips "ADIFdata=", nine characters; decoding what is left must give back the record
    // unchanged.
    EXPECT_EQ(QUrl::fromPercentEncoding(q.mid(9)), record);
}

TEST(EqslUpload, ReplyEvaluation)
{
    struct Case
    {
        const char *file;
        UploadResult result;
        const char *status;
    };
    // Each recorded reply is paired with the result it must yield and the status text shown for
    // it.
    const Case cases[] = {
        {"upload_added.html", UploadResult::Added, "eQSL Enviada a EA4ZZ "},
        {"upload_duplicate.html", UploadResult::Duplicate, "ERROR eQSL: QSO duplicado"},
        {"upload_bad_password.html", UploadResult::Error, "ERROR eQSL"},
    };
    for (const Case &c : cases) {
        const UploadOutcome o = evaluateUpload(recorded(c.file));
        EXPECT_EQ(o.result, c.result) << c.file;
        EXPECT_EQ(o.statusText, QString::fromUtf8(c.status)) << c.file;
    }
    // The success line only counts after a blank; the same words at the very start of the reply
    // are an Error.
    EXPECT_EQ(evaluateUpload("Result: 1 out of 1 records added").result, UploadResult::Error); // no leading blank
}

TEST(EqslUpload, FailedReplyShownWithoutMarkup)
{
    const std::pair<const char *, const char *> cases[] = {
        {"<H1>Error: <B>bad</B></H1>", "Error: bad"},
        {"a < b", "a "},           // "<" without ">": the rest is dropped, the loop ends
        {"x > y <i>z", "x > y z"},  // ">" first stays
        {"", ""},
    };
    for (const auto &[in, out] : cases)
        EXPECT_EQ(withoutMarkup(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;
}

TEST(EqslPanel, MailboxRequests)
{
    // The end date is fixed far ahead, while the current year is read because an invalid start
    // date makes the inbox request begin on January 1 of this year, for example 01%2F01%2F2025
    // when run in 2025.
    const QDate hasta(2040, 12, 31);
    const int year = QDate::currentDate().year();
    struct Case
    {
        Mailbox box;
        QDate desde;
        QString path;
        QString tail;
    };
    // Dates go as month/day/year with the slashes escaped: 2024-03-05 becomes 03%2F05%2F2024.
    // Entrada asks for unconfirmed cards only, Confirmadas for confirmed only, and Salida adds
    // neither and uses another path.
    const Case cases[] = {
        {Mailbox::Entrada, QDate(), "/qslcard/DownloadInBox.cfm",
         QStringLiteral("LimitDateLo=01%2F01%2F%1&LimitDateHi=12%2F31%2F2040&UnconfirmedOnly=1").arg(year)},
        {Mailbox::Confirmadas, QDate(2024, 3, 5), "/qslcard/DownloadInBox.cfm",
         "LimitDateLo=03%2F05%2F2024&LimitDateHi=12%2F31%2F2040&ConfirmedOnly=1"},
        {Mailbox::Salida, QDate(2024, 3, 5), "/qslcard/downloadadif.cfm",
         "LimitDateLo=03%2F05%2F2024&LimitDateHi=12%2F31%2F2040"},
    };
    for (const Case &c : cases) {
        // The blank in the call sign and the "&" in the password come out as %20 and %26, so each
        // stays a single value.
        const QUrl url = mailboxUrl(kHost, {"EA4 ABC", "p&w"}, c.box, c.desde, hasta);
        EXPECT_EQ(url.path(), c.path);
        EXPECT_EQ(url.query(QUrl::FullyEncoded), "UserName=EA4%20ABC&Password=p%26w&" + c.tail);
    }
}

TEST(EqslPanel, DownloadLinkInTheMailboxPage)
{
    // downloadLink returns the relative href from the page, and downloadUrl places it under
    // /qslcard/ on the host.
    EXPECT_EQ(downloadLink(recorded("inbox.html")), "downloadedfiles/a1b2c3d4.adi");
    EXPECT_EQ(downloadUrl(kHost, "downloadedfiles/a1b2c3d4.adi").toString(),
              "http://127.0.0.1:8080/qslcard/downloadedfiles/a1b2c3d4.adi");
    // No link (wrong call sign or password), even when the page holds "OK".
    EXPECT_EQ(downloadLink(recorded("inbox_bad_password.html")), "");
    // A link that leaves the download folder is not followed.
    EXPECT_EQ(downloadLink("<A HREF=\"downloadedfiles/../../x/y.adi\">.ADI"), "");
}

TEST(EqslPanel, DownloadReadIntoRows)
{
    const auto rows = readDownload(recorded("inbox.adi").toUtf8());
    ASSERT_EQ(rows.size(), 3u); // the record without CALL is skipped
    // Cells are the call, date and time joined by a blank, band, mode, the two reports joined by
    // "/", and the message.
    EXPECT_EQ(rows[0].cells(), QStringList({"EA4ZZ", "2025/01/02 15:30", "20M", "SSB", "57/55", "TNX 73 GL"}));
    EXPECT_EQ(rows[1].cells(), QStringList({"DL1ABC", "2025/01/05 09:10", "40M", "MFSK", "59/59", ""}));
    EXPECT_EQ(rows[2].cells(), QStringList({"F5XYZ", "2025/01/04 12:00", "15M", "CW", "59/59", ""}));

    // Without an <EOH> no header end is found and no record is read at all.
    EXPECT_TRUE(readDownload("<CALL:5>EA4ZZ<EOR>").empty()); // no header end
    const auto defaults = readDownload("<EOH><CALL:4>EA1A<EOR>");
    ASSERT_EQ(defaults.size(), 1u);
    // A record holding only a call gets the defaults: a date and time of zeros, an empty band,
    // SSB, 59/59 and no message.
    EXPECT_EQ(defaults[0].cells(), QStringList({"EA1A", "0000/00/00 00:00", "", "SSB", "59/59", ""}));
    // A record whose call is empty or blank is skipped like one without a call.
    const auto blank = readDownload("<EOH><CALL:0><QSO_DATE:8>20250101<EOR><CALL:2>  <EOR><CALL:4>EA1A<EOR>");
    ASSERT_EQ(blank.size(), 1u);
    EXPECT_EQ(blank[0].call, "EA1A");
    // A type indicator is read; a length that is not a number, or runs past its record's
    // <EOR>, skips that record and is counted, and the records after it are read.
    int skipped = -1;
    const auto damaged =
        readDownload("<EOH><CALL:4>EA1A<EOR><CALL:4:S>EA2B<EOR><CALL:x>EA3C<EOR><CALL:4>EA4D<EOR>", &skipped);
    ASSERT_EQ(damaged.size(), 3u);
    EXPECT_EQ(damaged[2].call, "EA4D");
    EXPECT_EQ(skipped, 1);
    const auto inbox = readDownload(recorded("inbox_damaged.adi").toUtf8(), &skipped);
    ASSERT_EQ(inbox.size(), 3u);
    EXPECT_EQ(inbox[1].call, "DL1ABC");
    EXPECT_EQ(inbox[2].call, "F5XYZ");
    EXPECT_EQ(skipped, 1);
    // Passing the counter again for an undamaged file sets it back to 0.
    readDownload(recorded("inbox.adi").toUtf8(), &skipped);
    EXPECT_EQ(skipped, 0);

    auto sorted = rows;
    // Newest first by date and time: DL1ABC on 2025/01/05 leads and EA4ZZ on 2025/01/02 ends the
    // list.
    sortNewestFirst(sorted);
    EXPECT_EQ(sorted[0].call, "DL1ABC");
    EXPECT_EQ(sorted[2].call, "EA4ZZ");
}

TEST(EqslPanel, CardRequestAndPages)
{
    const PanelRow r{"EA4ZZ", "2025/01/02 15:30", "20M", "SSB", "57/55", ""};
    // The row's "2025/01/02 15:30" is split into year 2025, month 01, day 02, hour 15 and minute
    // 30; this request uses the key "Username", unlike the mailbox's "UserName".
    const QUrl url = cardUrl(kHost, {"N0 CALL", "p&w"}, r);
    EXPECT_EQ(url.path(), "/qslcard/GeteQSL.cfm");
    EXPECT_EQ(url.query(QUrl::FullyEncoded),
              "Username=N0%20CALL&Password=p%26w&CallsignFrom=EA4ZZ&QSOYear=2025&QSOMonth=01&QSODay=02&QSOHour=15"
              "&QSOMinute=30&QSOBand=20M&QSOMode=SSB");

    const CardOutcome card = evaluateCardPage(recorded("card.html"));
    EXPECT_EQ(card.page, CardPage::Picture);
    EXPECT_EQ(card.picturePath, "/CFFileServlet/_cf_image/_cfimg123.PNG");
    EXPECT_EQ(evaluateCardPage("<img src=\"/a/b.JPG\" alt=\"\" />").picturePath, "/a/b.JPG");
    EXPECT_EQ(evaluateCardPage(recorded("card_overload.html")).page, CardPage::Overload);
    EXPECT_EQ(evaluateCardPage(recorded("card_not_found.html")).page, CardPage::NotFound);
    EXPECT_EQ(evaluateCardPage("Error: That QSO has been Rejected by EA4ZZ").page, CardPage::Rejected);
    // A picture path that would name another host is not followed.
    for (const char *evil : {"<img src=\"@evil.example/x.PNG\" alt=\"\" />", "<img src=\"//evil.example/x.PNG\" alt=\"\" />"})
        EXPECT_EQ(evaluateCardPage(QString::fromLatin1(evil)).page, CardPage::NoPicture) << evil;
}

// A log with contacts (call, date, band, mode, column 18) and its entry row.
struct Log
{
    // Two rows to start with, row 0 and the entry row; the constructor adds one row for each
    // contact between them.
    StringGrid grid{logcol::kCount, 2};
    // Declared after grid, so the grid already exists when the index is given its address.
    LogIndex index{&grid};
    explicit Log(const std::vector<std::array<const char *, 5>> &contacts)
    {
        grid.setRowCount(int(contacts.size()) + 2);
        int r = 1;
        for (const auto &c : contacts) {
            // Numeral holds the row number as text, 1 for the first contact.
            grid.setCell(logcol::Numeral, r, QString::number(r));
            grid.setCell(logcol::Distintivo, r, c[0]);
            grid.setCell(logcol::Fecha, r, c[1]);
            grid.setCell(logcol::Banda, r, c[2]);
            grid.setCell(logcol::Modo, r, c[3]);
            grid.setCell(logcol::EqslRc, r, c[4]);
            ++r;
        }
    }
    QStringList marks() const
    {
        QStringList out;
        // Reads EqslRc from the contact rows only, leaving out row 0 and the last row, which is
        // the entry row.
        for (int r = 1; r < grid.rowCount() - 1; ++r)
            out << grid.cell(logcol::EqslRc, r);
        return out;
    }
};

TEST(EqslPanel, MarkingOneAndAll)
{
    // Rows 1 and 3 are the same EA4ZZ SSB contact; row 1 starts as "N", row 4 differs only in
    // mode, and row 5 is already "Y".
    Log log({{"EA4ZZ", "2025/01/02", "20M", "SSB", "N"},
             {"DL1ABC", "2025/01/05", "40M", "FT4", ""},
             {"EA4ZZ", "2025/01/02", "20M", "SSB", ""},
             {"EA4ZZ", "2025/01/02", "20M", "CW", ""},
             {"F5XYZ", "2025/01/04", "15M", "CW", "Y"}});
    const PanelRow ea{"EA4ZZ", "2025/01/02 15:30", "20M", "SSB", "", ""};
    const PanelRow dl{"DL1ABC", "2025/01/05 09:10", "40M", "MFSK", "", ""};
    const PanelRow f5{"F5XYZ", "2025/01/04 12:00", "15M", "CW", "", ""};

    // One: the first matching row; MFSK is compared as it stands.
    auto one = markOne(log.grid, log.index, ea);
    // markOne stops at the first match, row 1, and counts it as new because "N" is not "Y".
    EXPECT_EQ(one.rows, std::vector<int>({1}));
    EXPECT_EQ(one.newlyConfirmed, 1);
    // The log holds DL1ABC as FT4 while the panel row says MFSK, so no row matches here.
    EXPECT_TRUE(markOne(log.grid, log.index, dl).rows.empty());
    EXPECT_EQ(markOne(log.grid, log.index, f5).newlyConfirmed, 0); // already confirmed

    // All: every matching row, MFSK as FT4; the count leaves out rows already "Y".
    auto all = markAll(log.grid, log.index, {ea, dl, f5});
    // Rows follow the records' order: ea gives rows 1 and 3, dl row 2, f5 row 5. Only rows 3 and 2
    // are new, since markOne already set row 1 and row 5 was "Y"; row 4, in CW, stays blank.
    EXPECT_EQ(all.rows, std::vector<int>({1, 3, 2, 5}));
    EXPECT_EQ(all.newlyConfirmed, 2);
    EXPECT_EQ(log.marks(), QStringList({"Y", "Y", "Y", "", "Y"}));
}

TEST(EqslPanel, ThousandsOfRecordsMatchedThroughTheIndex)
{
    std::vector<std::array<const char *, 5>> none;
    Log log(none);
    // 20,000 contacts, of which only those with an even i are sent, so 10,000 must be confirmed:
    // row 1 (i = 0) is marked and row 2 (i = 1) is not.
    const int contacts = 20000;
    log.grid.setRowCount(contacts + 2);
    std::vector<PanelRow> records;
    for (int i = 0; i < contacts; ++i) {
        const QString call = QStringLiteral("EA%1X").arg(i);
        log.grid.setCell(logcol::Distintivo, i + 1, call);
        log.grid.setCell(logcol::Fecha, i + 1, "2025/01/02");
        log.grid.setCell(logcol::Banda, i + 1, "20M");
        log.grid.setCell(logcol::Modo, i + 1, "SSB");
        if (i % 2 == 0)
            records.push_back({call, "2025/01/02 10:00", "20M", "SSB", "", ""});
    }
    const auto all = markAll(log.grid, log.index, records);
    EXPECT_EQ(all.newlyConfirmed, contacts / 2);
    EXPECT_EQ(log.grid.cell(logcol::EqslRc, 1), "Y");
    EXPECT_EQ(log.grid.cell(logcol::EqslRc, 2), "");
}

} // namespace
