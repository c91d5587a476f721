#pragma once
// Mailing a QSL card: the address check, the HTML body, the MIME message and the SMTP
// client (libcurl).
//
// Message: multipart/related; type="text/html" with two parts, the HTML body (text/html;
// charset=utf-8, base64) and the card (image/jpeg, Content-ID <Qsl>, inline, qsl.jpg,
// base64). Header values other than addresses (sender name, subject) go out as RFC 2047
// encoded words, so no CR or LF of a log value reaches the header block; addresses are
// checked by `direccionSegura` before anything is sent. A blind copy is only a recipient
// of the SMTP envelope, never a header.
//
// Transport: port 465 speaks TLS from the first byte; every other port starts plain and
// must upgrade with STARTTLS (a server that does not offer it is refused), so the log-in
// never crosses an unencrypted link. TLS 1.2 or later; the server's certificate is
// verified against the system's authorities (or a given authority file) unless the
// settings allow a self-signed certificate.
#include "printing/qsl/qsl_card.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace zvk::qsl {

// The address check of the mail form: at least 6 characters, a first "@" at position 2
// or later, no second "@", a "." after the "@" and at least 2 characters after the last ".".
bool ValidarEmailSimple(const QString &email);
// A plain addr-spec that can go into an envelope and a header as it stands: the simple
// check above plus only the usual address characters (no blanks, quotes, brackets,
// commas or line breaks).
bool direccionSegura(const QString &email);

// Escapes a value for HTML text (& < > " ').
QString escapeHtml(const QString &text);
// The HTML body of the mail for a contact (values escaped).
QString htmlBody(const Contact &c, const QString &makerSite);
// RFC 2047 "B" encoded words (UTF-8) for a header value, folded; control characters are
// dropped first.
QByteArray encodeHeaderWord(const QString &text);

// The mail settings (configuration keys SMTP, PuertoSMTP, CorreoSMTP, PasswordSMTP,
// RecibirCopiaSMTP; Email; SMTPPermitirAutofirmado; SMTPCertificadoCA).
struct MailSettings
{
    QString host, port, user, password, copy;
    QString ownEmail;
    bool allowSelfSigned = false;
    QString caFile; // extra authority to trust (empty: the system's)

    bool incomplete() const; // a key empty or only blanks
    bool wantsCopy() const;  // RecibirCopiaSMTP reads as 1 and Email is a sound address
};

enum class Security { ImplicitTls, StartTls };
Security securityForPort(int port);

struct Envelope
{
    QString from;
    QString fromName;
    QStringList to;  // header and envelope
    QStringList bcc; // envelope only
    QString subject;
    QString html;
    QByteArray jpeg;
};

// The whole message (headers and body) with CR LF line ends.
QByteArray buildMessage(const Envelope &e, const QByteArray &boundary = {});

struct SendResult
{
    bool ok = false;
    QString error; // why it failed, for the operator (never holds the password)
};

// What a send needs besides the message.
struct SmtpTarget
{
    QString host;
    int port = 0;
    Security security = Security::StartTls;
    QString user, password;
    bool allowSelfSigned = false;
    QString caFile;
    int timeoutSeconds = 60;
};

// True when this build can speak TLS at all.
bool tlsAvailable();
// Sends a built message; blocks until done (run it off the user-interface thread).
SendResult sendMail(const SmtpTarget &target, const Envelope &e);

// The checks before a send and the envelope of a contact's card, or the message that
// stops the send.
struct MailPlan
{
    std::optional<Envelope> envelope;
    QString stop;                 // the message shown when the send stops
    bool openSettings = false;    // incomplete settings: the settings window opens
};
MailPlan planMail(const MailSettings &s, const Contact &c, const QString &makerSite);
std::optional<SmtpTarget> targetFor(const MailSettings &s);

// The program maker's page linked at the foot of the mail.
inline constexpr const char *kSitioFabricante = "https://www.zvk.es";

} // namespace zvk::qsl
