// The mass download: one request at a time over the whole log, progress, cancel, one save.
#include "services/mass_download.h"

#include "core/grid_file.h"
#include "services/callbook_fixture.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace zvk::callbook;
using namespace zvktest;
namespace col = zvk::logcol;

// Each test starts from a three-row log: rows 1 and 2 carry a typed name, row 3 has none, and only
// AA7BQ has a recorded HamQTH reply registered here.
class MassDownloadTest : public ::testing::Test, public CallbookFixture
{
protected:
    MassDownloadTest()
    {
        server.hamqth[QStringLiteral("AA7BQ")] = recordedReply(QStringLiteral("hamqth_search.xml"));
        fillContacts(book, {QStringLiteral("AA7BQ"), QStringLiteral("OK7MT"), QStringLiteral("NOCALL")});
        zvktest::setField(book, col::Nombre, 1, QStringLiteral("TYPED"));
        zvktest::setField(book, col::Nombre, 2, QStringLiteral("TYPED"));
    }
};

TEST_F(MassDownloadTest, FillsTheWholeLogAndSavesOnce)
{
    // One MassDownload walks every row of the book through the fixture's callbooks, so the spies
    // below see the whole run.
    MassDownload run(callbooks);
    QSignalSpy progress(&run, &MassDownload::progress);
    QSignalSpy finished(&run, &MassDownload::finished);
    QSignalSpy saved(&book.events(), &zvk::LogEvents::logSaved);
    run.start();
    EXPECT_EQ(run.total(), 3);
    spinUntil([&] { return !finished.isEmpty(); });
    ASSERT_EQ(finished.size(), 1);
    // The first argument of finished is false after a full run and true after a cancel; the second
    // is true here.
    EXPECT_FALSE(finished[0][0].toBool());
    EXPECT_TRUE(finished[0][1].toBool());
    EXPECT_EQ(saved.size(), 1);
    EXPECT_EQ(progress.last()[0].toInt(), 3);
    // Three contacts still give one log-in per service, so the session is reused across rows.
    EXPECT_EQ(server.hamqthLogins, 1);
    EXPECT_EQ(server.qrzLogins, 1);
    EXPECT_EQ(cell(col::Nombre, 1), QStringLiteral("FRED L")); // QRZ replaces what was typed
    EXPECT_EQ(cell(col::CP, 1), QStringLiteral("27711"));      // HamQTH fills the rest
    EXPECT_EQ(cell(col::Nombre, 2), QStringLiteral("TYPED"));  // HamQTH never replaces a name
    EXPECT_EQ(cell(col::Locator, 2), QStringLiteral("JO70GG"));
    EXPECT_EQ(cell(col::Nombre, 3), QString());
    // Loading the file at book.rutazvd back into a fresh grid checks that the single save reached
    // the disk, not just the in-memory book.
    zvk::StringGrid onDisk(col::kCount, 2);
    ASSERT_TRUE(zvk::gridfile::load(onDisk, book.rutazvd).ok());
    EXPECT_EQ(onDisk.cell(col::Nombre, 1), QStringLiteral("FRED L"));
}

TEST_F(MassDownloadTest, OneRequestAtATime)
{
    // The requests of a contact go out only after the previous contact was handled: the
    // stand-ins never saw more look-ups than two per contact handled plus the current two.
    int ahead = 0;
    MassDownload run(callbooks);
    QSignalSpy finished(&run, &MassDownload::finished);
    QObject::connect(&run, &MassDownload::progress, [&](int done, int) {
        // Each handled contact costs one HamQTH and one QRZ look-up, so at progress(done) the
        // count should be exactly 2*done; for example, at done=2 there are 4 look-ups and ahead is
        // 0, while a request already out for row 3 would push it to 1 or 2.
        ahead = std::max(ahead, server.hamqthLookups + server.qrzLookups - 2 * done);
    });
    run.start();
    spinUntil([&] { return !finished.isEmpty(); });
    EXPECT_EQ(server.hamqthLookups + server.qrzLookups, 6);
    EXPECT_LE(ahead, 0);
}

TEST_F(MassDownloadTest, CancelLeavesTheRestUntouchedAndSaves)
{
    server.hang << QStringLiteral("OK7MT");
    MassDownload run(callbooks);
    QSignalSpy finished(&run, &MassDownload::finished);
    QSignalSpy saved(&book.events(), &zvk::LogEvents::logSaved);
    QObject::connect(&run, &MassDownload::progress, [&](int done, int) {
        if (done == 1)
            QMetaObject::invokeMethod(&run, &MassDownload::cancel, Qt::QueuedConnection);
    });
    run.start();
    spinUntil([&] { return !finished.isEmpty(); });
    ASSERT_EQ(finished.size(), 1);
    EXPECT_TRUE(finished[0][0].toBool());
    EXPECT_EQ(saved.size(), 1);
    EXPECT_EQ(cell(col::Nombre, 1), QStringLiteral("FRED L"));
    // Row 2 keeps its typed name and gets no locator, and row 3 stays empty, yet the log is still
    // saved once.
    EXPECT_EQ(cell(col::Nombre, 2), QStringLiteral("TYPED"));
    EXPECT_EQ(cell(col::Locator, 2), QString());
    EXPECT_EQ(cell(col::Locator, 3), QString());
    EXPECT_FALSE(run.running());
}

TEST_F(MassDownloadTest, WithoutAConnectionTheRowsAreWalkedWithoutRequests)
{
    // Offline, the rows are still counted through to 3 with no request sent and nothing written.
    client.online = [] { return false; };
    MassDownload run(callbooks);
    QSignalSpy progress(&run, &MassDownload::progress);
    QSignalSpy finished(&run, &MassDownload::finished);
    run.start();
    spinUntil([&] { return !finished.isEmpty(); });
    EXPECT_EQ(progress.last()[0].toInt(), 3);
    EXPECT_TRUE(server.stub.requests.isEmpty());
    EXPECT_EQ(cell(col::Nombre, 1), QStringLiteral("TYPED"));
}

TEST_F(MassDownloadTest, AnEmptyLogEndsAtOnce)
{
    // Replacing the contacts with an empty list still has to produce a finished signal, with a
    // total of 0 and no look-ups.
    fillContacts(book, {});
    MassDownload run(callbooks);
    QSignalSpy finished(&run, &MassDownload::finished);
    run.start();
    spinUntil([&] { return !finished.isEmpty(); });
    EXPECT_EQ(run.total(), 0);
    EXPECT_EQ(server.hamqthLookups + server.qrzLookups, 0);
}
