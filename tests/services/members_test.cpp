// The members' log-in: the success token as a word, the order of the evaluation, and the
// request against a local HTTP server.
#include "http_peer.h"
#include "services/members.h"
#include "support/qt_printers.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <gtest/gtest.h>

using namespace zvk;
using members::Reply;

namespace {

TEST(MembersLogin, Evaluation)
{
    // The cases show that "OK" counts only as a whole, upper-case word and beats "0". "ERROR" also
    // beats "0". Case matters: "Imposible" maps to Imposible, but "IMPOSIBLE" maps to Nothing.
    const std::pair<const char *, Reply> cases[] = {
        {"OK", Reply::Connected},
        {"OK\r\n", Reply::Connected},
        {" OK 0", Reply::Connected}, // "OK" wins over "0"
        {"BIENVENIDO, OK", Reply::Connected},
        {"NOT OK", Reply::Connected}, // the reply holds "OK": the service's own word counts
        {"<HTML><BODY>404 NOT FOUND. BOOK</BODY></HTML>", Reply::NoRights},
        {"OKAY", Reply::Nothing},
        {"TOKEN CADUCADO", Reply::Nothing},
        {"1OK", Reply::Nothing},
        {"IMPOSIBLE", Reply::Nothing},
        {"Imposible", Reply::Imposible},
        {"ERROR", Reply::Error},
        {"ERROR 0", Reply::Error},
        {"MIEMBRO 0", Reply::NoRights},
        {"CONECTADO", Reply::Nothing},
        {"", Reply::Nothing},
    };
    for (const auto &[text, reply] : cases)
        EXPECT_EQ(int(members::evaluate(QString::fromUtf8(text))), int(reply)) << text;
}

TEST(MembersLogin, RequestAgainstTheService)
{
    zvktest::HttpPeer peer;
    members::Login login;
    login.host = peer.host();
    // Sends one log-in and runs the event loop until the callback fires or 30 seconds pass; on
    // timeout it returns an empty string.
    auto ask = [&](const QString &user, const QString &pass) {
        QString got;
        bool done = false;
        login.request(user, pass, [&](const QString &r) {
            got = r;
            done = true;
        });
        QDeadlineTimer deadline(30000);
        while (!done && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        return got;
    };
    peer.reply("/desktop_entra.php", "ok");
    // The served "ok" comes back to the callback upper-cased.
    EXPECT_EQ(ask("EA4ABC", "p&w=1 2"), "OK"); // upper-cased
    // The password is percent-encoded in the query: & becomes %26, = becomes %3D and the space
    // becomes %20.
    EXPECT_EQ(peer.requests().last(), "/desktop_entra.php?u=EA4ABC&p=p%26w%3D1%202");
    peer.reply("/desktop_entra.php", "Not found", 404);
    // A 404 status reaches the callback as "Imposible", whatever the body says.
    EXPECT_EQ(ask("EA4ABC", "x"), "Imposible");
    peer.reply("/desktop_entra.php", "error");
    EXPECT_EQ(ask("", ""), "ERROR");
    // Empty credentials are still sent, as empty query values.
    EXPECT_EQ(peer.requests().last(), "/desktop_entra.php?u=&p=");
}

} // namespace
