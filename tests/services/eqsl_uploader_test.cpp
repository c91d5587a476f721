// Uploading contacts to eQSL against a local HTTP server with recorded replies: the mark
// lands on the contact its own request sent, a failure marks nothing.
#include "support/logbook_setup.h"
#include "core/log_columns.h"
#include "core/logbook.h"
#include "http_peer.h"
#include "services/eqsl_uploader.h"
#include "support/qt_printers.h"
#include "support/temp_folder.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace zvk;

namespace {

// Runs the event loop until `done` or 30 s.
template <typename F>
bool waitFor(F done)
{
    // Events are processed in 50 ms slices so that replies and signals arrive while waiting;
    // done() is checked once more at the end so that a condition met right at the deadline still
    // counts.
    QDeadlineTimer deadline(30000);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return done();
}

class Upload : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Row 0 is the title and row 3 the entry row; the contacts in rows 1 and 2 differ only in
        // call and numeral, so only the sent call can tell them apart.
        zvktest::rewriteLog(book, [](StringGrid &g) {
            g.setRowCount(4);
            const char *calls[] = {"EA4ZZ", "DL1ABC"};
            for (int r = 1; r <= 2; ++r) {
                g.setCell(logcol::Numeral, r, QStringLiteral("0000%1").arg(r));
                g.setCell(logcol::Distintivo, r, calls[r - 1]);
                g.setCell(logcol::UTC, r, "15:30");
                g.setCell(logcol::Fecha, r, "2025/08/19");
                g.setCell(logcol::Banda, r, "20M");
                g.setCell(logcol::Modo, r, "SSB");
                g.setCell(logcol::RstE, r, "59");
                g.setCell(logcol::QslVia, r, "Bureau");
            }
        });
        // The log file is pointed into the temporary folder; whether it exists afterwards shows
        // whether an upload saved the log.
        book.rutazvd = dir.file("DIA.zvd");
        up.host = peer.host();
        // The callbacks read the fixture's fields each time they are called, so a test can change
        // creds or ticked after SetUp.
        up.credentials = [this] { return creds; };
        up.defaultComment = [] { return QStringLiteral("nice QSO"); };
        up.automaticTicked = [this] { return ticked; };
        up.showAccess = [this] { ++accessShown; };
    }
    QString mark(int row) const
    {
        // Gives "Y/Digital" for a contact marked as uploaded and "/Bureau" for one left as it was.
        return book.grid().cell(logcol::EqslEn, row) + "/" + book.grid().cell(logcol::QslVia, row);
    }

    zvktest::TempFolder dir;
    zvktest::HttpPeer peer;
    LogBook book;
    eqsl::Uploader up{book};
    eqsl::Credentials creds{"N0CALL", "secret"};
    bool ticked = true;
    int accessShown = 0;
};

TEST_F(Upload, AddedReplyMarksItsOwnContactEvenAfterASort)
{
    peer.replyRecorded("/qslcard/importADIF.cfm", "upload_added.html");
    QSignalSpy status(&up, &eqsl::Uploader::status);
    up.upload(2); // DL1ABC, the automatic road's comment
    // The log is reordered before the reply arrives: DL1ABC is now row 1.
    zvktest::rewriteLog(book, [](StringGrid &g) {
        auto r1 = g.rowCells(1), r2 = g.rowCells(2);
        g.setRowCells(1, r2);
        g.setRowCells(2, r1);
    });
    ASSERT_TRUE(waitFor([&] { return status.count() == 1; }));
    EXPECT_EQ(status.at(0).at(0).toString(), "eQSL Enviada a EA4ZZ ");
    EXPECT_EQ(mark(1), "Y/Digital");
    EXPECT_EQ(mark(2), "/Bureau");
    EXPECT_TRUE(QFile::exists(dir.file("DIA.zvd"))); // saved
    const QStringList req = peer.requests();
    ASSERT_EQ(req.size(), 1);
    // "%3CCALL%3A6%3EDL1ABC%20" is "<CALL:6>DL1ABC " percent-encoded.
    EXPECT_TRUE(req[0].contains("%3CCALL%3A6%3EDL1ABC%20")) << req[0].toStdString();
    EXPECT_TRUE(req[0].contains("%3CQSLMSG%3A8%3Enice%20QSO%20")) << req[0].toStdString();
}

TEST_F(Upload, RepliesWithoutSuccessMarkNothing)
{
    const std::pair<const char *, const char *> cases[] = {
        {"upload_duplicate.html", "ERROR eQSL: QSO duplicado"},
        {"upload_bad_password.html", "ERROR eQSL"},
    };
    for (const auto &[file, text] : cases) {
        peer.replyRecorded("/qslcard/importADIF.cfm", file);
        QSignalSpy status(&up, &eqsl::Uploader::status);
        ASSERT_TRUE(up.send(1, QString()));
        ASSERT_TRUE(waitFor([&] { return status.count() == 1; }));
        EXPECT_EQ(status.at(0).at(0).toString(), QString::fromUtf8(text));
        EXPECT_EQ(mark(1), "/Bureau");
        // Neither a duplicate nor a bad password saves the log.
        EXPECT_FALSE(QFile::exists(dir.file("DIA.zvd")));
    }
    // The manual road's comment.
    EXPECT_TRUE(peer.requests().last().contains("Thank%20You%20for%20this%20QSO%2C%2073"));
}

TEST_F(Upload, FailedRequestsAreReportedAndMarkNothing)
{
    // Not found (an error page), then no answer within the time-out.
    peer.reply("/qslcard/importADIF.cfm", "Result: 1 out of 1 records added", 500);
    QSignalSpy failed(&up, &eqsl::Uploader::failed);
    QSignalSpy status(&up, &eqsl::Uploader::status);
    up.send(1, "x");
    ASSERT_TRUE(waitFor([&] { return failed.count() == 1; }));
    // This body would count as added, but the peer holds the reply back and the 500 ms time-out
    // fires first.
    peer.reply("/qslcard/importADIF.cfm", " Result: 1 out of 1 records added");
    peer.hang("/qslcard/importADIF.cfm", 20);
    up.timeoutMs = 500;
    up.send(1, "x");
    ASSERT_TRUE(waitFor([&] { return failed.count() == 2; }));
    // Failures come through failed only; status is never emitted for them.
    EXPECT_EQ(status.count(), 0);
    EXPECT_EQ(mark(1), "/Bureau");
    // No failure text may show the password.
    for (const auto &f : failed)
        EXPECT_FALSE(f.at(0).toString().contains("secret"));
}

TEST_F(Upload, NoCallSignSendsNothing)
{
    // With an empty call sign nothing is sent; whether the access window opens depends on the
    // automatic tick.
    creds.user.clear();
    ticked = true;
    EXPECT_FALSE(up.send(1, QString())); // automatic tick set: no window
    EXPECT_EQ(accessShown, 0);
    ticked = false;
    EXPECT_FALSE(up.send(1, QString()));
    EXPECT_EQ(accessShown, 1);
    creds.user = "N0CALL";
    // Even with a call sign, the title row and the entry row are refused, and no request reaches
    // the peer.
    EXPECT_FALSE(up.send(0, QString())); // title row
    EXPECT_FALSE(up.send(3, QString())); // entry row
    EXPECT_TRUE(peer.requests().isEmpty());
}

} // namespace
