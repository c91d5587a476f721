/*
 * Builds a log book wired to a callbook client and the Callbooks look-up layer, both pointed at an
 * in-process CallbookServer. Members are built in declaration order, so the server exists before
 * settingsFor reads its base URL, and book and client exist before callbooks takes them. Tests
 * fill rows with fillContacts, preset sessions with logIn, start look-ups, then call waitIdle to
 * pump the Qt event loop until nothing is pending.
 */
#pragma once
// A log book with a few contacts, the callbooks pointed at the local stand-in services.
#include "core/log_columns.h"
#include "core/logbook.h"
#include "platform/string_grid.h"
#include "services/callbook_server.h"
#include "services/callbooks.h"
#include "support/logbook_setup.h"
#include "support/temp_folder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <functional>

namespace zvktest {

// Each turn waits up to 20 ms for new events. On timeout it returns silently, so callers must
// assert on the state they waited for.
inline void spinUntil(const std::function<bool()> &done, int ms = 15000)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
}

inline zvk::callbook::Settings settingsFor(const CallbookServer &server)
{
    // Both services get the same base URL; the server tells them apart by request path.
    zvk::callbook::Settings s = zvk::callbook::Settings::defaults();
    s.user = QString::fromLatin1(CallbookServer::kUser);
    s.password = QString::fromLatin1(CallbookServer::kPassword);
    s.hamqthBase = QUrl(server.base());
    s.qrzBase = QUrl(server.base());
    return s;
}

// Contacts "00001".."0000n" with the given calls, then the entry row.
inline void fillContacts(zvk::StringGrid &grid, const QStringList &calls)
{
    // Row 0 is the title and the last row is the entry row, so n calls need n+2 rows.
    grid.setRowCount(int(calls.size()) + 2);
    for (int i = 0; i < calls.size(); ++i) {
        // Width 5, base 10, zero padding: row 12 gets "00012".
        grid.setCell(zvk::logcol::Numeral, i + 1, QStringLiteral("%1").arg(i + 1, 5, 10, QLatin1Char('0')));
        grid.setCell(zvk::logcol::Distintivo, i + 1, calls[i]);
        grid.setCell(zvk::logcol::Banda, i + 1, QStringLiteral("20M"));
    }
}

inline void fillContacts(zvk::LogBook &book, const QStringList &calls)
{
    rewriteLog(book, [&](zvk::StringGrid &g) { fillContacts(g, calls); });
}

struct CallbookFixture
{
    CallbookFixture()
        : client(settingsFor(server)), callbooks(book, client)
    {
        // The client's online check always succeeds in these tests.
        client.online = [] { return true; };
        book.rutazvd = temp.file(QStringLiteral("LOG.zvd"));
    }
    // Both services logged in with the stand-ins' sessions.
    void logIn()
    {
        callbooks.setSession(zvk::callbook::Service::HamQth, QString::fromLatin1(CallbookServer::kHamQthSession));
        callbooks.setSession(zvk::callbook::Service::Qrz, QString::fromLatin1(CallbookServer::kQrzKey));
    }
    void waitIdle()
    {
        // Gives up after spinUntil's default of 15 seconds.
        spinUntil([this] { return callbooks.pending() == 0; });
    }
    QString cell(int col, int row) const { return book.grid().cell(col, row); }

    TempFolder temp;
    CallbookServer server;
    zvk::LogBook book;
    zvk::callbook::Client client;
    zvk::callbook::Callbooks callbooks;
};

} // namespace zvktest
