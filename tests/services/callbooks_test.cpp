// Look-ups that fill contacts of the open log: which cells, which contact (whatever
// happened to the log meanwhile), and the add road's look-up step.
#include "services/callbooks.h"

#include "services/callbook_fixture.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace zvk::callbook;
using namespace zvktest;
namespace col = zvk::logcol;

// Each TEST_F gets a fresh book, server, client and callbooks.
class CallbookLookUps : public ::testing::Test, public CallbookFixture
{
};

TEST_F(CallbookLookUps, HamQthLookUpFillsTheContact)
{
    logIn();
    fillContacts(book, {QStringLiteral("EA1AA"), QStringLiteral("OK7MT")});
    QSignalSpy locator(&callbooks, &zvk::callbook::Callbooks::locatorFound);
    QSignalSpy changed(&book.events(), &zvk::LogEvents::contactChanged);
    // Only row 2 is looked up; row 1 must stay empty.
    callbooks.lookUpHamQth(2);
    waitIdle();
    EXPECT_EQ(cell(col::Nombre, 2), QStringLiteral("PETR"));
    EXPECT_EQ(cell(col::Direccion1, 2), QStringLiteral("17. LISTOPADU 1065 & CO"));
    EXPECT_EQ(cell(col::Direccion2, 2), QStringLiteral("NERATOVICE"));
    EXPECT_EQ(cell(col::CP, 2), QStringLiteral("27711"));
    EXPECT_EQ(cell(col::Pais, 2), QStringLiteral("CZECH REPUBLIC"));
    EXPECT_EQ(cell(col::Locator, 2), QStringLiteral("JO70GG"));
    EXPECT_EQ(cell(col::Email, 2), QStringLiteral("PETR@OK7MT.COM"));
    EXPECT_EQ(cell(col::QslInfo, 2), QStringLiteral("LoTW+Bureau+eQSL"));
    EXPECT_EQ(cell(col::Nombre, 1), QString());
    // locatorFound fires once, with the locator and a true flag.
    ASSERT_EQ(locator.size(), 1);
    EXPECT_EQ(locator[0][0].toString(), QStringLiteral("JO70GG"));
    EXPECT_TRUE(locator[0][1].toBool()); // the locator label follows too
    // One contactChanged lists only row 2 and the eight filled columns in column order.
    ASSERT_EQ(changed.size(), 1);
    const auto change = changed[0][0].value<zvk::ContactChange>();
    EXPECT_EQ(change.rows, QList<int>{2});
    EXPECT_EQ(change.columns, QList<int>({col::Nombre, col::Direccion1, col::Direccion2, col::CP, col::Pais,
                                          col::Locator, col::Email, col::QslInfo}));
}

TEST_F(CallbookLookUps, QrzLookUpIsCompletedByHamQth)
{
    logIn();
    // The server also has a HamQTH record for the QRZ call, so HamQTH runs after QRZ on the same
    // contact.
    server.hamqth[QStringLiteral("AA7BQ")] = recordedReply(QStringLiteral("hamqth_search.xml"));
    fillContacts(book, {QStringLiteral("AA7BQ")});
    // The preset postcode is replaced on this road, while the preset e-mail survives because
    // HamQTH only fills empty cells there.
    zvktest::setField(book, col::CP, 1, QStringLiteral("99999"));
    zvktest::setField(book, col::Email, 1, QStringLiteral("KEPT@X.ES"));
    callbooks.lookUpQrz(1);
    waitIdle();
    EXPECT_EQ(cell(col::Nombre, 1), QStringLiteral("FRED L"));           // QRZ first
    EXPECT_EQ(cell(col::Direccion1, 1), QStringLiteral("8711 E PINNACLE PEAK RD 193"));
    EXPECT_EQ(cell(col::Direccion2, 1), QStringLiteral("SCOTTSDALE"));
    EXPECT_EQ(cell(col::Pais, 1), QStringLiteral("UNITED STATES"));
    EXPECT_EQ(cell(col::CP, 1), QStringLiteral("27711"));                // HamQTH replaces it
    EXPECT_EQ(cell(col::Email, 1), QStringLiteral("KEPT@X.ES"));
    EXPECT_EQ(cell(col::Locator, 1), QStringLiteral("JO70GG"));
    EXPECT_EQ(cell(col::QslInfo, 1), QStringLiteral("LoTW+Bureau+eQSL"));
}

TEST_F(CallbookLookUps, AServiceNotLoggedInIsNotAsked)
{
    logIn();
    bool hamqthShown = false; // the status panel does not show HamQTH connected
    // Only QRZ counts as logged in. The HamQTH look-up is never sent, and the QRZ look-up is not
    // completed by HamQTH, so the locator stays empty.
    callbooks.loggedIn = [&](Service s) { return s == Service::Qrz || hamqthShown; };
    fillContacts(book, {QStringLiteral("AA7BQ"), QStringLiteral("OK7MT")});
    callbooks.lookUpQrz(1);
    callbooks.lookUpHamQth(2);
    waitIdle();
    EXPECT_EQ(cell(col::Nombre, 1), QStringLiteral("FRED L"));
    EXPECT_EQ(cell(col::Locator, 1), QString());
    EXPECT_EQ(cell(col::Nombre, 2), QString());
    EXPECT_EQ(server.hamqthLookups, 0);
}

TEST_F(CallbookLookUps, FailedLookUpsLeaveTheCellsAlone)
{
    logIn();
    // The timeouts are shortened so the unanswered look-up gives up well within waitIdle's 15
    // seconds.
    client.setTimeouts({{3000, 3000}, {3000, 400}});
    server.hamqth[QStringLiteral("EA1BAD")] = recordedReply(QStringLiteral("malformed.xml"));
    server.hamqth[QStringLiteral("EA1WEB")] = recordedReply(QStringLiteral("error_page.html"));
    server.hang << QStringLiteral("EA1HANG");
    // The four calls cover malformed XML, an HTML page, no answer at all, and not found.
    const QStringList calls = {QStringLiteral("EA1BAD"), QStringLiteral("EA1WEB"), QStringLiteral("EA1HANG"),
                               QStringLiteral("NOCALL")};
    fillContacts(book, calls);
    for (int r = 1; r <= calls.size(); ++r) {
        zvktest::setField(book, col::Nombre, r, QStringLiteral("ANTES"));
        zvktest::setField(book, col::QslInfo, r, QStringLiteral("Bureau"));
        callbooks.lookUpHamQth(r);
    }
    waitIdle();
    for (int r = 1; r <= calls.size(); ++r) {
        EXPECT_EQ(cell(col::Nombre, r), QStringLiteral("ANTES")) << r;
        EXPECT_EQ(cell(col::QslInfo, r), QStringLiteral("Bureau")) << r;
        EXPECT_EQ(cell(col::Locator, r), QString()) << r;
    }
}

TEST_F(CallbookLookUps, AnExpiredSessionIsRenewedAndKept)
{
    // The stale session gets the expired reply. One log-in and a retried look-up follow, the new
    // session is stored, and sessionChanged fires once.
    callbooks.setSession(Service::HamQth, QStringLiteral("old-session-id"));
    QSignalSpy sessions(&callbooks, &zvk::callbook::Callbooks::sessionChanged);
    fillContacts(book, {QStringLiteral("OK7MT")});
    callbooks.lookUpHamQth(1);
    waitIdle();
    EXPECT_EQ(cell(col::Nombre, 1), QStringLiteral("PETR"));
    EXPECT_EQ(callbooks.session(Service::HamQth), QString::fromLatin1(CallbookServer::kHamQthSession));
    EXPECT_EQ(sessions.size(), 1);
    EXPECT_EQ(server.hamqthLogins, 1);
}

// Between the request and its reply the log changes; the reply still fills its own
// contact, or nothing when that contact is gone.
TEST_F(CallbookLookUps, TheReplyFillsItsOwnContact)
{
    struct Case
    {
        const char *what;
        std::function<void(zvk::LogBook &)> change;
        int expectedRow; // where OK7MT's data must land; -1: nowhere
    };
    // Each case changes the log after the request is sent. The reply must follow its contact to
    // its new row, or fill nothing when the contact or the whole log is gone.
    const Case cases[] = {
        {"sorted", [](zvk::LogBook &b) {
             rewriteLog(b, [](zvk::StringGrid &g) {
                 // Only rows 1 to rowCount-2 are sorted, so the title and entry rows stay in
                 // place.
                 g.sortRows(1, g.rowCount() - 2, [](const auto &x, const auto &y) { return x[1] > y[1]; });
             });
         },
         1},
        {"deleted", [](zvk::LogBook &b) { b.deleteContact(3); }, -1},
        {"row above deleted", [](zvk::LogBook &b) { b.deleteContact(1); }, 2},
        {"log emptied", [](zvk::LogBook &b) { b.empty(); }, -1},
    };
    for (const Case &c : cases) {
        // Each case needs its own fixture because it alters the log.
        CallbookFixture f;
        f.logIn();
        fillContacts(f.book, {QStringLiteral("EA3CC"), QStringLiteral("EA2BB"), QStringLiteral("OK7MT")});
        f.callbooks.lookUpHamQth(3);
        c.change(f.book);
        f.waitIdle();
        const zvk::StringGrid &g = f.book.grid();
        // Only the expected row may get the name, and that row must still hold the looked-up call.
        for (int r = 1; r <= g.rowCount() - 2; ++r) {
            const bool mine = r == c.expectedRow;
            EXPECT_EQ(g.cell(col::Nombre, r), mine ? QStringLiteral("PETR") : QString()) << c.what << " row " << r;
            if (mine) {
                EXPECT_EQ(g.cell(col::Distintivo, r), QStringLiteral("OK7MT")) << c.what;
            }
        }
    }
}

TEST_F(CallbookLookUps, TwoLookUpsAtOnceFillTheirOwnRows)
{
    logIn();
    // The reply's lower-case locator must come out upper case.
    server.hamqth[QStringLiteral("EA4ZZ")] =
        "<HamQTH><search><nick>Luis</nick><grid>IN80dk</grid></search></HamQTH>";
    fillContacts(book, {QStringLiteral("OK7MT"), QStringLiteral("EA4ZZ")});
    callbooks.lookUpHamQth(1);
    callbooks.lookUpHamQth(2);
    waitIdle();
    EXPECT_EQ(cell(col::Nombre, 1), QStringLiteral("PETR"));
    EXPECT_EQ(cell(col::Nombre, 2), QStringLiteral("LUIS"));
    EXPECT_EQ(cell(col::Locator, 2), QStringLiteral("IN80DK"));
}

TEST_F(CallbookLookUps, MenuDownloadsEmptyTheirCellsFirst)
{
    logIn();
    fillContacts(book, {QStringLiteral("AA7BQ"), QStringLiteral("OK7MT")});
    // Every column from Nombre to QslInfo starts as X, so any cell a download clears or writes
    // shows up.
    for (int r : {1, 2})
        for (int c = col::Nombre; c <= col::QslInfo; ++c)
            zvktest::setField(book, c, r, QStringLiteral("X"));
    // Both downloads clear their cells before filling. QRZ supplies no postcode, e-mail or QSL
    // info, so those end empty.
    ASSERT_TRUE(callbooks.downloadQrz(1));
    ASSERT_TRUE(callbooks.downloadHamQth(2));
    waitIdle();
    EXPECT_EQ(cell(col::Nombre, 1), QStringLiteral("FRED L"));
    EXPECT_EQ(cell(col::CP, 1), QString());
    EXPECT_EQ(cell(col::Email, 1), QString());
    EXPECT_EQ(cell(col::QslInfo, 1), QString());
    EXPECT_EQ(cell(col::Locator, 1), QStringLiteral("X")); // the QRZ download keeps the locator
    EXPECT_EQ(cell(col::Nombre, 2), QStringLiteral("PETR"));
    EXPECT_EQ(cell(col::Email, 2), QStringLiteral("PETR@OK7MT.COM"));

    callbooks.loggedIn = [](Service) { return false; };
    // With no service logged in, the download is refused and the cells stay as they were.
    EXPECT_FALSE(callbooks.downloadHamQth(2));
    EXPECT_EQ(cell(col::Nombre, 2), QStringLiteral("PETR"));
    EXPECT_FALSE(callbooks.downloadQrz(0)); // the title row
}

TEST_F(CallbookLookUps, TheAddRoadStepIsRegisteredForBothServices)
{
    logIn();
    // Registers this callbooks as the book's look-up step for both services and as its refetch.
    callbooks.registerFollowOns();
    fillContacts(book, {QStringLiteral("OK7MT")});
    ASSERT_NE(book.followOns().callbook(zvk::Callbook::HamQth), nullptr);
    ASSERT_NE(book.followOns().callbook(zvk::Callbook::Qrz), nullptr);
    EXPECT_EQ(book.followOns().callbookRefetch(), &callbooks);
    // Calling the registered step directly runs a normal HamQTH look-up on row 1.
    book.followOns().callbook(zvk::Callbook::HamQth)->lookUp(1);
    waitIdle();
    EXPECT_EQ(cell(col::Nombre, 1), QStringLiteral("PETR"));
    {
        // This object is destroyed at the end of the block, which clears the book's registration.
        zvk::callbook::Callbooks second(book, client);
        second.registerFollowOns();
    }
    EXPECT_EQ(book.followOns().callbook(zvk::Callbook::Qrz), nullptr); // unregistered when gone
}

TEST_F(CallbookLookUps, TheEditorFetchHandsBackValuesInOrder)
{
    logIn();
    server.hamqth[QStringLiteral("AA7BQ")] = recordedReply(QStringLiteral("hamqth_search.xml"));
    zvk::CallbookValues got;
    bool done = false;
    EXPECT_TRUE(callbooks.connected());
    // fetch answers through the callback instead of writing the log. The values come QRZ first,
    // then HamQTH.
    callbooks.fetch(QStringLiteral("AA7BQ"), [&](const zvk::CallbookValues &v) {
        got = v;
        done = true;
    });
    spinUntil([&] { return done; });
    ASSERT_TRUE(done);
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.front().column, int(col::Nombre));
    EXPECT_EQ(got.front().value, QStringLiteral("FRED L")); // QRZ's value comes first
    zvk::StringGrid g(col::kCount, 3);
    // Applying the values in order gives the QRZ name, plus the postcode and locator that only
    // HamQTH supplies.
    zvk::callbook::applyValues(g, 1, got);
    EXPECT_EQ(g.cell(col::Nombre, 1), QStringLiteral("FRED L"));
    EXPECT_EQ(g.cell(col::CP, 1), QStringLiteral("27711"));
    EXPECT_EQ(g.cell(col::Locator, 1), QStringLiteral("JO70GG"));

    client.online = [] { return false; };
    // connected is false when the client is offline, and also when no service is logged in.
    EXPECT_FALSE(callbooks.connected());
    client.online = [] { return true; };
    callbooks.loggedIn = [](Service) { return false; };
    EXPECT_FALSE(callbooks.connected());
    done = false;
    // Even when not connected, fetch still calls back, with an empty list, so a waiting editor is
    // never left hanging.
    callbooks.fetch(QStringLiteral("AA7BQ"), [&](const zvk::CallbookValues &v) {
        got = v;
        done = true;
    });
    spinUntil([&] { return done; });
    EXPECT_TRUE(done);
    EXPECT_TRUE(got.empty());
}
