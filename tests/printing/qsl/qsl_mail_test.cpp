// Mailing a card: address checks, the HTML and header encoding, the checks before a send
// and real sends to an SMTP server on 127.0.0.1 (implicit TLS, STARTTLS, refusals).
#include "printing/qsl/qsl_mail.h"
#include "core/log_columns.h"
#include "core/logbook.h"
#include "printing/qsl/qsl_log.h"
#include "support/logbook_fixtures.h"
#include "support/spanish_text.h"
#include "support/temp_folder.h"

#include "smtp_peer.h"
#include "support/offscreen_gui_main.h"

#include <QImageReader>
#include <QJsonArray>
#include <QTcpServer>
#include <QTcpSocket>
#include <QElapsedTimer>
#include <gtest/gtest.h>
#include <thread>

using namespace zvk::qsl;

namespace {

// The cases show a loose check: one "@" with text before it, a dot after it and at least two
// characters after the final dot, while spaces and an empty label before the dot pass.
TEST(Addresses, SimpleCheckFollowsItsFiveRules)
{
    const struct
    {
        const char *email;
        bool ok;
    } cases[] = {{"a@b.cd", true},          {"ab@c.de", true},      {"a@b.c", false},  {"@ab.cde", false},
                 {"ab@c@d.ef", false},      {"abc@defgh", false},   {"ab@cd.e", false}, {"ab@.cde", true},
                 {"a b@c d.ef", true},      {"", false},            {"x@y.z.ab", true}, {"x@y.ab.c", false}};
    for (const auto &c : cases)
        EXPECT_EQ(ValidarEmailSimple(QString::fromLatin1(c.email)), c.ok) << c.email;
}

// Unlike the simple check, commas, semicolons, spaces, quotes, angle brackets, line breaks, an
// empty domain label and a label ending in a hyphen all fail here; dots, "+" and several domain
// labels pass, and "ab@.cde" passes the simple check but not this one.
TEST(Addresses, SafeAddressRefusesAnythingThatCouldAddARecipientOrAHeader)
{
    const struct
    {
        const char *email;
        bool ok;
    } cases[] = {{"dx@example.org", true},
                 {"first.last+qsl@mail.example.co.uk", true},
                 {"a b@c.de", false},
                 {"a@b.de,c@d.ef", false},
                 {"a@b.de>\r\nBcc: c@d.ef", false},
                 {"a@b.de\nRCPT TO:<x@y.zz>", false},
                 {"\"a\"@b.de", false},
                 {"<a@b.de>", false},
                 {"ab@.cde", false},
                 {"a@b-.de", false},
                 {"a;b@c.de", false}};
    for (const auto &c : cases)
        EXPECT_EQ(direccionSegura(QString::fromLatin1(c.email)), c.ok) << c.email;
}

// Every setting, the port and the copy switch included, is given as text, so tests can pass values
// that do not parse.
MailSettings settings(const QString &host, const QString &port, const QString &user, const QString &password,
                      const QString &copy, const QString &own)
{
    MailSettings s;
    s.host = host;
    s.port = port;
    s.user = user;
    s.password = password;
    s.copy = copy;
    s.ownEmail = own;
    return s;
}

// Each value carries HTML markup, an ampersand or quotes so their escaping can be seen, while the
// address itself is sound.
zvk::Contact contact()
{
    zvk::Contact c;
    c.number = "00042";
    c.call = "EA4<b>XYZ";
    c.time = "12:34";
    c.date = "2024/05/06";
    c.band = "20M";
    c.mode = "SSB & \"CW\"";
    c.operatorCall = QStringLiteral("José <script>");
    c.email = "dx@example.org";
    return c;
}

TEST(MailText, HtmlEscapesEveryContactValue)
{
    // The second argument is the link placed in the closing paragraph.
    const QString h = htmlBody(contact(), QStringLiteral("https://www.zvk.es"));
    EXPECT_TRUE(h.startsWith("<html><head><style>  .documento {    width: 140mm;"));
    EXPECT_TRUE(h.contains(QStringLiteral("De:</td><td style=\"width: 37.2048%;\">José &lt;script&gt;</td></tr>")));
    EXPECT_TRUE(h.contains("Para:</td><td style=\"width: 37.2048%;\">EA4&lt;b&gt;XYZ</td>"));
    EXPECT_TRUE(h.contains("Modo:</td><td style=\"width: 37.2048%;\">SSB &amp; &quot;CW&quot;</td>"));
    // The picture is referenced as cid:Qsl, which checkReceived ties to the image part whose
    // Content-ID is <Qsl>.
    EXPECT_TRUE(h.contains("<img src=\"cid:Qsl\" class=\"documento\" alt=\"\">"));
    EXPECT_TRUE(h.contains("<a href=\"https://www.zvk.es\" target=\"_blank\">ZVKDesktop</a></p>"));
    EXPECT_TRUE(h.endsWith("</body></html>"));
    EXPECT_FALSE(h.contains("<script>"));
    // The rows come in their order.
    EXPECT_LT(h.indexOf("Para:"), h.indexOf("Fecha:"));
    EXPECT_LT(h.indexOf("Fecha:"), h.indexOf("Hora:"));
    EXPECT_LT(h.indexOf("Banda:"), h.indexOf("Modo:"));
}

TEST(MailText, HeaderWordsCarryNoLineBreakAndFoldLongValues)
{
    // The subject holds a CR LF followed by a Bcc header and 60 "ñ", so the encoded result must
    // both hide the break and fold.
    const QString nasty = QStringLiteral("Confirmación de QSO con EA1\r\nBcc: victim@example.org ") + QString(60, u'ñ');
    const QByteArray w = encodeHeaderWord(nasty);
    for (const QByteArray &line : w.split('\n')) {
        // Lines are split at LF and a trailing CR removed before measuring; 76 characters is the
        // MIME line limit.
        const QByteArray l = line.endsWith('\r') ? line.chopped(1) : line;
        EXPECT_LE(l.size(), 76);
        EXPECT_FALSE(l.contains("Bcc:"));
    }
    // Every break is a fold (CR LF followed by a blank).
    EXPECT_EQ(w.count("\r\n"), w.count("\r\n "));
    EXPECT_FALSE(w.contains('\r') && !w.contains("\r\n "));
}

TEST(MailPlanChecks, StopsWithTheRightMessageBeforeSending)
{
    // Sound settings with copy "0"; the operator "ABC" is accepted, while the next cases show two
    // characters are not.
    const MailSettings s = settings("smtp.example.org", "587", "user@example.org", "pw", "0", "me@example.org");
    zvk::Contact c = contact();
    c.operatorCall = "ABC";
    EXPECT_TRUE(planMail(s, c, "x").envelope.has_value());

    MailSettings blank = s;
    // A password of only blanks counts as missing, and the plan asks to open the settings.
    blank.password = "   ";
    const MailPlan p1 = planMail(blank, c, "x");
    EXPECT_EQ(p1.stop, QStringLiteral("La configuración SMTP está incompleta..."));
    EXPECT_TRUE(p1.openSettings);

    zvk::Contact shortOp = c;
    shortOp.operatorCall = "AB";
    EXPECT_EQ(planMail(s, shortOp, "x").stop, QStringLiteral("No existe el campo Operador o no es correcto para este QSO..."));

    zvk::Contact badMail = c;
    // A field holding two addresses is refused with the no-address message.
    badMail.email = "dx@example.org, other@example.org";
    EXPECT_EQ(planMail(s, badMail, "x").stop,
              QStringLiteral("No existe ninguna dirección de correo donde enviar la confirmación..."));

    // Blind copy only with RecibirCopiaSMTP 1 and a sound own address.
    const struct
    {
        const char *copy, *own;
        bool bcc;
    } copies[] = {{"1", "me@example.org", true}, {"0", "me@example.org", false}, {"1", "me@bad", false},
                  {"2", "me@example.org", false}, {"", "me@example.org", false}};
    // The copy becomes a Bcc only with the switch exactly "1" and a sound own address; "2", an
    // empty switch or "me@bad" give no Bcc, yet the plan still has an envelope.
    for (const auto &k : copies) {
        MailSettings m = s;
        m.copy = k.copy;
        m.ownEmail = k.own;
        const MailPlan p = planMail(m, c, "x");
        ASSERT_TRUE(p.envelope);
        EXPECT_EQ(p.envelope->bcc.isEmpty(), !k.bcc) << k.copy << " " << k.own;
    }
    const MailPlan ok = planMail(s, c, "x");
    // The subject keeps the call unescaped; only the HTML body escapes it.
    EXPECT_EQ(ok.envelope->subject, QStringLiteral("Confirmación de QSO con EA4<b>XYZ"));
    // The sender name is the operator and the sender address the SMTP user, not the own address.
    EXPECT_EQ(ok.envelope->fromName, "ABC");
    EXPECT_EQ(ok.envelope->from, "user@example.org");
}

TEST(MailPlanChecks, PortDecidesTheTransport)
{
    // Port 465 means TLS from the first byte; each other port tried, 25, 587, 26 and 2525, gets
    // STARTTLS.
    EXPECT_EQ(securityForPort(465), Security::ImplicitTls);
    for (int p : {25, 587, 26, 2525})
        EXPECT_EQ(securityForPort(p), Security::StartTls) << p;
    const MailSettings s = settings("smtp.example.org", "58x", "u@example.org", "pw", "0", "");
    // A port that does not read as a number gives no target at all.
    EXPECT_FALSE(targetFor(s).has_value());
    EXPECT_TRUE(tlsAvailable());
}

// --- Real sends ---------------------------------------------------------------------

Envelope envelopeFor(const QStringList &bcc = {})
{
    // With a Bcc list the copy switch is "1" and its first address becomes the own address; each
    // test sends to the target built by targetOn, not to this host and port.
    const MailSettings s = settings("127.0.0.1", "1", "user@example.org", "s3cret", bcc.isEmpty() ? "0" : "1",
                                    bcc.isEmpty() ? QString() : bcc[0]);
    MailPlan p = planMail(s, contact(), QStringLiteral("https://www.zvk.es"));
    EXPECT_TRUE(p.envelope.has_value());
    // A layout with only its sizes set; mailPicture with no background still gives the 1654 x 1063
    // JPEG that checkReceived reads back.
    CardLayout l;
    l.cardPx = QSize(517, 332);
    l.cardMm = QSizeF(140, 90);
    p.envelope->jpeg = mailPicture(l, nullptr);
    return *p.envelope;
}

SmtpTarget targetOn(const zvktest::SmtpPeer &peer, Security sec)
{
    SmtpTarget t;
    t.host = "127.0.0.1";
    t.port = peer.port();
    t.security = sec;
    t.user = "user@example.org";
    t.password = "s3cret";
    // The peer's certificate is given as the authority, so verification succeeds against the test
    // server without allowing self-signed certificates.
    t.caFile = peer.cert();
    t.timeoutSeconds = 60;
    return t;
}

void checkReceived(const zvktest::SmtpPeer &peer, bool withBcc)
{
    ASSERT_TRUE(peer.received(1));
    const QJsonObject env = peer.envelope(1);
    EXPECT_EQ(env["from"].toString(), "user@example.org");
    QStringList rcpt;
    for (const auto &v : env["rcpt"].toArray())
        rcpt << v.toString();
    // The blind copy is an envelope recipient only: it appears in rcpt, but the parsed message has
    // no Bcc and its whole JSON never names that address.
    EXPECT_EQ(rcpt, withBcc ? QStringList({"dx@example.org", "me@example.org"}) : QStringList{"dx@example.org"});
    EXPECT_TRUE(env["tls"].toBool());

    zvktest::TempFolder dir;
    const QString jpeg = dir.file("qsl.jpg");
    // parse writes the image part to the given file so its size can be read back.
    const QJsonObject m = peer.parse(1, jpeg);
    EXPECT_EQ(m["content_type"].toString(), "multipart/related");
    EXPECT_EQ(m["type_param"].toString(), "text/html");
    EXPECT_EQ(m["subject"].toString(), QStringLiteral("Confirmación de QSO con EA4<b>XYZ"));
    // The parsed From header gives the operator as a quoted display name before the user address,
    // while the HTML body shows it escaped.
    EXPECT_EQ(m["from"].toString(), QStringLiteral("\"José <script>\" <user@example.org>"));
    EXPECT_EQ(m["to"].toString(), "dx@example.org");
    EXPECT_FALSE(m["has_bcc"].toBool());
    EXPECT_FALSE(QJsonDocument(m).toJson().contains("me@example.org"));
    const QJsonArray parts = m["parts"].toArray();
    ASSERT_EQ(parts.size(), 2);
    EXPECT_EQ(parts[0].toObject()["type"].toString(), "text/html");
    EXPECT_TRUE(parts[0].toObject()["html"].toString().contains(QStringLiteral("José &lt;script&gt;")));
    EXPECT_EQ(parts[1].toObject()["type"].toString(), "image/jpeg");
    EXPECT_EQ(parts[1].toObject()["cid"].toString(), "<Qsl>");
    EXPECT_EQ(parts[1].toObject()["disposition"].toString(), "inline");
    EXPECT_EQ(parts[1].toObject()["filename"].toString(), "qsl.jpg");
    EXPECT_EQ(QImageReader(jpeg).size(), QSize(1654, 1063));
}

TEST(SmtpSend, ImplicitTlsDeliversTheCardWithAuth)
{
    zvktest::SmtpPeer peer("implicit");
    ASSERT_GT(peer.port(), 0);
    const SendResult r = sendMail(targetOn(peer, Security::ImplicitTls), envelopeFor());
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    checkReceived(peer, false);
    // The authentication log shows the log-in succeeded over TLS.
    EXPECT_TRUE(peer.authLog().contains("ok tls=True"));
}

TEST(SmtpSend, StartTlsDeliversWithABlindCopyOnlyInTheEnvelope)
{
    zvktest::SmtpPeer peer("starttls");
    ASSERT_GT(peer.port(), 0);
    const SendResult r = sendMail(targetOn(peer, Security::StartTls), envelopeFor({"me@example.org"}));
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    checkReceived(peer, true);
}

TEST(SmtpSend, FailuresSayWhyAndNeverShowThePassword)
{
    zvktest::SmtpPeer starttls("starttls");
    ASSERT_GT(starttls.port(), 0);
    // Refused log-in.
    SmtpTarget wrong = targetOn(starttls, Security::StartTls);
    wrong.password = "wrong-pass-123";
    SendResult r = sendMail(wrong, envelopeFor());
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.contains(QStringLiteral("rechazado"))) << r.error.toStdString();
    // A refused log-in says why without quoting the password, and no message is accepted.
    EXPECT_FALSE(r.error.contains("wrong-pass-123"));
    EXPECT_FALSE(starttls.received(1));

    // The certificate is checked: without the test's authority it is refused, unless a
    // self-signed certificate is allowed.
    SmtpTarget noCa = targetOn(starttls, Security::StartTls);
    // With no CA file the peer's certificate cannot be verified and the send fails with a
    // certificate error; allowSelfSigned then lets the same send through.
    noCa.caFile.clear();
    r = sendMail(noCa, envelopeFor());
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.contains(QStringLiteral("certificado"))) << r.error.toStdString();
    noCa.allowSelfSigned = true;
    EXPECT_TRUE(sendMail(noCa, envelopeFor()).ok);

    // A server that offers no STARTTLS never sees the log-in.
    zvktest::SmtpPeer plain("plain");
    ASSERT_GT(plain.port(), 0);
    // The client requires STARTTLS and this peer does not offer it, so the send stops before
    // authentication and nothing is delivered.
    r = sendMail(targetOn(plain, Security::StartTls), envelopeFor());
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.contains(QStringLiteral("STARTTLS"))) << r.error.toStdString();
    EXPECT_TRUE(plain.authLog().isEmpty());
    EXPECT_FALSE(plain.received(1));
}

// The failures an operator meets are said in Spanish, the reason in the program's words
// (curl's own text, "Failed to connect to 127.0.0.1 port ... Couldn't connect to server",
// never reaches the message).
TEST(SmtpSend, FailuresAreSaidInSpanish)
{
    // Listening on port 0 lets the system choose a free port; closing it before the send leaves a
    // port that refuses the connection.
    QTcpServer probe; // a port nothing listens on once it is closed
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    SmtpTarget closed;
    closed.host = "127.0.0.1";
    closed.port = probe.serverPort();
    closed.user = "user@example.org";
    closed.password = "pw";
    closed.timeoutSeconds = 30;
    probe.close();
    SendResult r = sendMail(closed, envelopeFor());
    EXPECT_FALSE(r.ok);
    // The whole message is fixed Spanish text with the reason in brackets.
    EXPECT_EQ(r.error, QStringLiteral("no se puede conectar con el servidor (conexión rehusada)"));

    zvktest::SmtpPeer starttls("starttls");
    ASSERT_GT(starttls.port(), 0);
    SmtpTarget wrong = targetOn(starttls, Security::StartTls);
    wrong.password = "wrong-pass-123";
    r = sendMail(wrong, envelopeFor());
    EXPECT_FALSE(r.ok);
    // After the Spanish text the message quotes the server's reply, here a 5xx code.
    EXPECT_TRUE(r.error.startsWith(QStringLiteral("el servidor ha rechazado el usuario o la contraseña (respuesta del servidor 5")))
        << r.error.toStdString();
    // englishWords must find no English words in the message.
    EXPECT_TRUE(zvktest::englishWords(r.error).isEmpty()) << r.error.toStdString();
}

TEST(SmtpSend, DroppedAndSilentServersFail)
{
    // A peer that accepts and hangs up at once, and one that never answers.
    QTcpServer drop, silent;
    ASSERT_TRUE(drop.listen(QHostAddress::LocalHost, 0));
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    // The drop server aborts each accepted connection at once; the silent one has no handler and
    // never sends a greeting, so its client waits out the 3-second timeout.
    QObject::connect(&drop, &QTcpServer::newConnection, [&] { drop.nextPendingConnection()->abort(); });
    SmtpTarget t;
    t.host = "127.0.0.1";
    t.user = "user@example.org";
    t.password = "pw";
    t.timeoutSeconds = 3;
    SendResult r1, r2;
    t.port = drop.serverPort();
    // Each blocking send runs on its own thread, because this thread must run the event loop that
    // delivers the servers' newConnection signals.
    std::thread a([&] { r1 = sendMail(t, envelopeFor()); });
    SmtpTarget t2 = t;
    t2.port = silent.serverPort();
    std::thread b([&] { r2 = sendMail(t2, envelopeFor()); });
    // Serve the accepts on this thread while the sends run.
    QElapsedTimer timer;
    timer.start();
    // A result is pending while it is neither ok nor carries an error; the loop ends when both are
    // done or after 60 seconds.
    while ((!r1.ok && r1.error.isEmpty()) || (!r2.ok && r2.error.isEmpty())) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        if (timer.elapsed() > 60000)
            break;
    }
    a.join();
    b.join();
    EXPECT_FALSE(r1.ok);
    EXPECT_FALSE(r1.error.isEmpty());
    EXPECT_FALSE(r2.ok);
    // The silent server's failure is reported as a timeout.
    EXPECT_TRUE(r2.error.contains(QStringLiteral("tiempo agotado"))) << r2.error.toStdString();
}

} // namespace

ZVK_OFFSCREEN_GUI_TEST_MAIN()

namespace {

TEST(MailedCards, MarkTheContactInItsOwnLogBookOnly)
{
    using zvk::qsl::MailedCard;
    using zvk::qsl::MailedCardMarks;
    zvktest::TempFolder t;
    // Two log books whose first contacts share the number 00001.
    ASSERT_TRUE(zvktest::writeLogBook(t.file("A.zde"), {"EA4XYZ", "F5AAA"}));
    ASSERT_TRUE(zvktest::writeLogBook(t.file("B.zde"), {"DL1ABC", "G4BBB"}));
    zvk::LogBook book;
    // The keeper follows the given LogBook, so opening a file is what applies its waiting marks.
    MailedCardMarks marks(book);
    QList<MailedCard> applied, missing;
    // waitingApplied reports, on opening, the waiting cards marked and those not found; both are
    // gathered here.
    QObject::connect(&marks, &MailedCardMarks::waitingApplied, [&](const QList<MailedCard> &m, const QList<MailedCard> &n) {
        applied += m;
        missing += n;
    });
    const auto sent = [&](int row) { return book.grid().cell(zvk::logcol::QslEnv, row); };
    // The card names A.zvd while the book opens A.zde, and it still counts as A's log book.
    const MailedCard toA{t.file("A.zvd"), "00001", "EA4XYZ"};
    const MailedCard renumbered{t.file("A.zvd"), "00002", "EA4XYZ"}; // 00002 is F5AAA
    const MailedCard gone{t.file("A.zvd"), "00009", "ON4CCC"};

    ASSERT_TRUE(book.open(t.file("A.zde")).log);
    // Marking sets QslEnv to "Y" and QslVia to "Email" in the grid.
    EXPECT_EQ(marks.mark(toA), MailedCardMarks::Result::Marked);
    EXPECT_EQ(sent(1), "Y");
    EXPECT_EQ(book.grid().cell(zvk::logcol::QslVia, 1), "Email");
    // Number and call must both match: 00002 is F5AAA, so a card for EA4XYZ under that number
    // marks nothing.
    EXPECT_EQ(marks.mark(renumbered), MailedCardMarks::Result::NotFound);
    EXPECT_TRUE(sent(2).isEmpty());

    // Another log book is open when the reply comes: it is left alone.
    ASSERT_TRUE(book.open(t.file("B.zde")).log);
    // With B open, a card for A waits, even one for a contact A does not hold; it is checked only
    // when A opens.
    EXPECT_EQ(marks.mark(toA), MailedCardMarks::Result::Waiting);
    EXPECT_EQ(marks.mark(gone), MailedCardMarks::Result::Waiting);
    EXPECT_TRUE(sent(1).isEmpty());
    EXPECT_EQ(marks.waiting().size(), 2);
    // Opening B again marks nothing; opening A marks its contact and names the one gone.
    ASSERT_TRUE(book.open(t.file("B.zde")).log);
    EXPECT_TRUE(applied.isEmpty());
    EXPECT_TRUE(sent(1).isEmpty());
    ASSERT_TRUE(book.open(t.file("A.zde")).log);
    EXPECT_EQ(sent(1), "Y");
    EXPECT_EQ(applied, QList<MailedCard>{toA});
    // The card for 00009 ON4CCC is reported missing and leaves the waiting list.
    EXPECT_EQ(missing, QList<MailedCard>{gone});
    EXPECT_TRUE(marks.waiting().isEmpty());
}

} // namespace

namespace {

// Waiting marks outlive the program: a second keeper on the same file (the next start)
// finds them, and marks the contact when its log book opens; the file holds a mark until
// the log that carries it has been saved, and is gone once nothing waits.
TEST(MailedCards, WaitingMarksAreKeptInTheirFileUntilTheirLogIsSaved)
{
    using zvk::qsl::MailedCard;
    using zvk::qsl::MailedCardMarks;
    zvktest::TempFolder t;
    ASSERT_TRUE(zvktest::writeLogBook(t.file("A.zde"), {"EA4XYZ", "F5AAA"}));
    ASSERT_TRUE(zvktest::writeLogBook(t.file("B.zde"), {"DL1ABC", "G4BBB"}));
    const QString kept = t.file(MailedCardMarks::kWaitingFile);
    const MailedCard toA{t.file("A.zvd"), "00002", "F5AAA"};
    const auto onDisk = [&] { return MailedCardMarks::fromFileText(t.read(MailedCardMarks::kWaitingFile)); };
    {
        zvk::LogBook book;
        MailedCardMarks marks(book);
        // keepIn names the file for waiting marks; a mark is in it right after mark returns.
        marks.keepIn(kept);
        ASSERT_TRUE(book.open(t.file("B.zde")).log);
        EXPECT_EQ(marks.mark(toA), MailedCardMarks::Result::Waiting);
        EXPECT_TRUE(marks.keepError().isEmpty()) << marks.keepError().toStdString();
        EXPECT_EQ(onDisk(), QList<MailedCard>{toA});
    } // the program ends with the mark waiting

    // The next start: B open first, A later.
    zvk::LogBook book;
    ASSERT_TRUE(book.open(t.file("B.zde")).log);
    // A new keeper on the same file reads the waiting card on keepIn, even though B was opened
    // before it existed.
    MailedCardMarks marks(book);
    marks.keepIn(kept);
    EXPECT_EQ(marks.waiting(), QList<MailedCard>{toA});
    EXPECT_TRUE(book.grid().cell(zvk::logcol::QslEnv, 2).isEmpty());
    // Opening A applies the card to row 2, F5AAA's contact.
    ASSERT_TRUE(book.open(t.file("A.zde")).log);
    EXPECT_EQ(book.grid().cell(zvk::logcol::QslEnv, 2), "Y");
    EXPECT_EQ(book.grid().cell(zvk::logcol::QslVia, 2), "Email");
    EXPECT_TRUE(marks.waiting().isEmpty());
    // Marked in the grid but not yet in A's file: still kept, and made again when A opens
    // without having been saved.
    EXPECT_EQ(onDisk(), QList<MailedCard>{toA});
    // A is reopened without a save, and the mark is made again.
    ASSERT_TRUE(book.open(t.file("A.zde")).log);
    EXPECT_EQ(book.grid().cell(zvk::logcol::QslEnv, 2), "Y");
    ASSERT_TRUE(book.save());
    // Once the log that carries the mark is saved and nothing else waits, the file is removed.
    EXPECT_FALSE(QFile::exists(kept));

    // A mark made in the open log is kept until that log is saved too.
    const MailedCard first{t.file("A.zvd"), "00001", "EA4XYZ"};
    // A mark made directly in the open log is written to the file too, and the next save removes
    // it.
    EXPECT_EQ(marks.mark(first), MailedCardMarks::Result::Marked);
    EXPECT_EQ(onDisk(), QList<MailedCard>{first});
    ASSERT_TRUE(book.save());
    EXPECT_FALSE(QFile::exists(kept));
    // When the program ends, a card is kept for the next opening even for the open log.
    marks.programEnding();
    EXPECT_EQ(marks.mark(first), MailedCardMarks::Result::Waiting);
    EXPECT_EQ(onDisk(), QList<MailedCard>{first});
}

// The file read back: entries that are no card are left out, a file that is no list gives
// none.
TEST(MailedCards, KeptFileReadsOnlyWholeCards)
{
    using zvk::qsl::MailedCard;
    using zvk::qsl::MailedCardMarks;
    // The path holds a non-ASCII letter, a space and quotes, which toFileText and fromFileText
    // must carry through unchanged.
    const QList<MailedCard> cards{{"/l/A.zvd", "00001", "EA4XYZ"}, {"/l/Ñandú \"x\".zvd", "7", "DL1ABC"}};
    EXPECT_EQ(MailedCardMarks::fromFileText(MailedCardMarks::toFileText(cards)), cards);
    // Only objects with a non-empty log and both other fields survive: a numeric log, a bare
    // string, an empty log and a missing log are dropped, and number "1" is kept as written.
    EXPECT_EQ(MailedCardMarks::fromFileText(R"([{"log":"/l/A.zvd","number":"1","call":"X"},{"log":7},"x",)"
                                            R"({"log":"","number":"1","call":"Y"},{"number":"2","call":"Z"}])"),
              (QList<MailedCard>{{"/l/A.zvd", "1", "X"}}));
    // Empty text, broken JSON and an object that is no list all give an empty list.
    for (const char *bad : {"", "{", "{\"log\":\"a\"}", "not json"})
        EXPECT_TRUE(MailedCardMarks::fromFileText(bad).isEmpty()) << bad;
}

} // namespace
