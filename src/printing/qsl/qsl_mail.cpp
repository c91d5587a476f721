/*
 * Builds and sends the QSL confirmation mail. planMail checks the settings and the contact and
 * fills an Envelope whose HTML comes from htmlBody. buildMessage turns an envelope into a
 * multipart/related MIME message whose inline JPEG the HTML references as cid:Qsl. sendMail checks
 * the host and the addresses again, then hands the message to libcurl over SMTP with TLS required,
 * feeding it through readChunk. Addresses pass direccionSegura before they are written between
 * angle brackets into headers and SMTP commands.
 */
#include "printing/qsl/qsl_mail.h"

#include "platform/error_texts.h"
#include "platform/numbers.h"

#include <QDateTime>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <curl/curl.h>
#include <cstring>
#include <mutex>

namespace zvk::qsl {

bool ValidarEmailSimple(const QString &email)
{
    if (email.size() < 6)
        return false;
    const qsizetype at = email.indexOf(u'@');
    if (at < 1) // 1-based position 2 or later
        return false;
    const QString rest = email.mid(at + 1);
    // The text after the first '@' may hold no other, so the address has exactly one.
    if (rest.contains(u'@'))
        return false;
    const qsizetype dot = rest.lastIndexOf(u'.');
    if (dot < 0)
        return false;
    return rest.size() - dot - 1 >= 2;
}

bool direccionSegura(const QString &email)
{
    static const QRegularExpression re(QStringLiteral(
        "^[A-Za-z0-9!#$%&'*+/=?^_`{|}~.-]+@[A-Za-z0-9](?:[A-Za-z0-9-]*[A-Za-z0-9])?"
        "(?:\\.[A-Za-z0-9](?:[A-Za-z0-9-]*[A-Za-z0-9])?)+$"));
    // The pattern admits no spaces, angle brackets or line breaks; every domain label must start
    // and end with a letter or digit, and there must be at least two labels.
    return ValidarEmailSimple(email) && re.match(email).hasMatch();
}

QString escapeHtml(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        // Covers the five characters that matter in text and in quoted attribute values; all
        // others are copied unchanged.
        switch (c.unicode()) {
        case u'&': out += QLatin1String("&amp;"); break;
        case u'<': out += QLatin1String("&lt;"); break;
        case u'>': out += QLatin1String("&gt;"); break;
        case u'"': out += QLatin1String("&quot;"); break;
        case u'\'': out += QLatin1String("&#39;"); break;
        default: out += c;
        }
    }
    return out;
}

QString htmlBody(const Contact &c, const QString &makerSite)
{
    QString h = QStringLiteral(
        "<html><head><style>  .documento {    width: 140mm;    height: 90mm;    border: 1px solid #000;    "
        "display: block;  }</style></head><p>Este correo contiene una tarjeta QSL de confirmaci&oacute;n de un "
        "QSO que usted ha realizado acorde a los siguientes datos:</p><table style=\"width: 58.8583%; "
        "border-collapse: collapse; border-style: none;\" border=\"0\"><tbody><tr><td style=\"width: "
        "21.6535%;\">De:</td><td style=\"width: 37.2048%;\">");
    // Every contact value is escaped before it enters the markup; the labels are fixed text.
    h += escapeHtml(c.operatorCall) + QStringLiteral("</td></tr>");
    const std::pair<const char *, const QString *> rows[] = {
        {"Para:", &c.call}, {"Fecha:", &c.date}, {"Hora:", &c.time}, {"Banda:", &c.band}, {"Modo:", &c.mode}};
    for (const auto &[label, value] : rows)
        h += QStringLiteral("<tr><td style=\"width: 21.6535%;\">") + QLatin1String(label) +
             QStringLiteral("</td><td style=\"width: 37.2048%;\">") + escapeHtml(*value) +
             QStringLiteral("</td></tr>");
    h += QStringLiteral("</tbody></table>");
    h += QStringLiteral("<br><p>A continuaci&oacute;n se muestra la tarjeta QSL:</p>");
    // The cid must stay equal to the Content-ID "<Qsl>" that buildMessage writes, or the card will
    // not show inline.
    h += QStringLiteral("<img src=\"cid:Qsl\" class=\"documento\" alt=\"\">");
    h += QStringLiteral("<br><br><p>Puede responder a este email para corresponder con su confirmación.</p>");
    h += QStringLiteral("<p>Esta confirmaci&oacute;n ha sido generada y enviada a trav&eacute;s del <a href=\"") +
         escapeHtml(makerSite) + QStringLiteral("\" target=\"_blank\">ZVKDesktop</a></p>");
    h += QStringLiteral("</body></html>");
    return h;
}

QByteArray encodeHeaderWord(const QString &text)
{
    // Control characters, CR and LF included, are dropped, so the text cannot break the header
    // line.
    QString clean;
    for (const QChar c : text)
        if (c.unicode() >= 0x20 && c.unicode() != 0x7F)
            clean += c;
    QList<QByteArray> words;
    QByteArray chunk;
    for (qsizetype i = 0; i < clean.size(); ++i) {
        // A surrogate pair is taken whole, so no chunk splits a character's UTF-8 bytes.
        qsizetype n = clean[i].isHighSurrogate() && i + 1 < clean.size() ? 2 : 1;
        const QByteArray ch = clean.mid(i, n).toUtf8();
        i += n - 1;
        // 45 bytes encode to 60 base64 characters; with the 12 characters of "=?utf-8?B?" and
        // "?=", each word is 72 characters, under the 75 allowed for an encoded word.
        if (chunk.size() + ch.size() > 45) {
            words << chunk;
            chunk.clear();
        }
        chunk += ch;
    }
    // Empty text still yields one empty encoded word, so the header always carries a value.
    if (!chunk.isEmpty() || words.isEmpty())
        words << chunk;
    QByteArray out;
    for (const QByteArray &w : words) {
        // Words after the first go on folded continuation lines: CRLF, then a space.
        if (!out.isEmpty())
            out += "\r\n ";
        out += "=?utf-8?B?" + w.toBase64() + "?=";
    }
    return out;
}

namespace {

QByteArray base64Lines(const QByteArray &data)
{
    const QByteArray b = data.toBase64();
    QByteArray out;
    out.reserve(b.size() + b.size() / 76 * 2 + 2);
    // The output is split into 76-character lines, each ending in CRLF: 100 bytes give 136 base64
    // characters, written as one line of 76 and one of 60.
    for (qsizetype i = 0; i < b.size(); i += 76)
        out += b.mid(i, 76) + "\r\n";
    return out;
}

QByteArray randomHex(int bytes)
{
    QByteArray r(bytes, Qt::Uninitialized);
    for (char &c : r)
        c = char(QRandomGenerator::global()->bounded(256));
    return r.toHex();
}

QByteArray addressList(const QStringList &list)
{
    QByteArray out;
    for (const QString &a : list) {
        if (!out.isEmpty())
            out += ", ";
        // sendMail checks every address with direccionSegura before it builds the message, and
        // that pattern admits only ASCII, so toLatin1 loses nothing there.
        out += '<' + a.toLatin1() + '>';
    }
    return out;
}

} // namespace

QByteArray buildMessage(const Envelope &e, const QByteArray &boundaryIn)
{
    // A caller may pass a fixed boundary; otherwise it is "=_zvk_" followed by 24 random hex
    // characters.
    const QByteArray boundary = boundaryIn.isEmpty() ? "=_zvk_" + randomHex(12) : boundaryIn;
    // The text after the first '@' becomes the Message-ID's domain; with no '@' the whole address
    // is used.
    const QByteArray domain = e.from.mid(e.from.indexOf(u'@') + 1).toLatin1();
    QByteArray m;
    m += "Date: " + QDateTime::currentDateTime().toString(Qt::RFC2822Date).toLatin1() + "\r\n";
    m += "From: ";
    if (!e.fromName.isEmpty())
        m += encodeHeaderWord(e.fromName) + ' ';
    m += '<' + e.from.toLatin1() + ">\r\n";
    // Bcc recipients are never written into the headers; sendMail adds them only as SMTP
    // recipients, so the copy stays hidden from the contact.
    m += "To: " + addressList(e.to) + "\r\n";
    m += "Subject: " + encodeHeaderWord(e.subject) + "\r\n";
    m += "Message-ID: <" + randomHex(16) + '@' + domain + ">\r\n";
    m += "MIME-Version: 1.0\r\n";
    m += "Content-Type: multipart/related; type=\"text/html\"; boundary=\"" + boundary + "\"\r\n";
    m += "\r\n";
    // The HTML part comes before the image part; both are base64 in 76-character lines, and the
    // closing boundary ends with "--".
    m += "--" + boundary + "\r\n";
    m += "Content-Type: text/html; charset=utf-8\r\n";
    m += "Content-Transfer-Encoding: base64\r\n\r\n";
    m += base64Lines(e.html.toUtf8());
    m += "--" + boundary + "\r\n";
    m += "Content-Type: image/jpeg; name=\"qsl.jpg\"\r\n";
    m += "Content-ID: <Qsl>\r\n";
    m += "Content-Disposition: inline; filename=\"qsl.jpg\"\r\n";
    m += "Content-Transfer-Encoding: base64\r\n\r\n";
    m += base64Lines(e.jpeg);
    m += "--" + boundary + "--\r\n";
    return m;
}

bool MailSettings::incomplete() const
{
    // A value made only of spaces counts as missing.
    for (const QString *k : {&host, &port, &user, &password})
        if (k->trimmed().isEmpty())
            return true;
    return false;
}

bool MailSettings::wantsCopy() const
{
    // The copy is sent only when the setting reads as 1 and the own address passes
    // direccionSegura.
    return toInt32(copy) == 1 && direccionSegura(ownEmail);
}

Security securityForPort(int port)
{
    // Port 465 means TLS from the first byte; any other port starts in plain text and upgrades
    // with STARTTLS, which sendMail then requires.
    return port == 465 ? Security::ImplicitTls : Security::StartTls;
}

std::optional<SmtpTarget> targetFor(const MailSettings &s)
{
    // A port text that does not read gives no target; the host is trimmed, but user and password
    // are kept as typed.
    const auto port = toPort(s.port);
    if (!port)
        return std::nullopt;
    SmtpTarget t;
    t.host = s.host.trimmed();
    t.port = *port;
    t.security = securityForPort(*port);
    t.user = s.user;
    t.password = s.password;
    t.allowSelfSigned = s.allowSelfSigned;
    t.caFile = s.caFile;
    return t;
}

MailPlan planMail(const MailSettings &s, const Contact &c, const QString &makerSite)
{
    MailPlan plan;
    // The checks run in this order and the first failure stops; openSettings is set only for the
    // two problems in the settings.
    if (s.incomplete()) {
        plan.stop = QStringLiteral("La configuración SMTP está incompleta...");
        plan.openSettings = true;
        return plan;
    }
    // An operator call shorter than three characters is refused; it becomes the sender's display
    // name.
    if (c.operatorCall.size() < 3) {
        plan.stop = QStringLiteral("No existe el campo Operador o no es correcto para este QSO...");
        return plan;
    }
    if (!direccionSegura(c.email)) {
        plan.stop = QStringLiteral("No existe ninguna dirección de correo donde enviar la confirmación...");
        return plan;
    }
    if (!direccionSegura(s.user)) {
        plan.stop = QStringLiteral("La dirección de correo de la configuración SMTP no es válida...");
        plan.openSettings = true;
        return plan;
    }
    Envelope e;
    e.from = s.user;
    e.fromName = c.operatorCall;
    // The JPEG is left empty here; the envelope carries only addresses, subject and HTML.
    e.to = QStringList{c.email};
    if (s.wantsCopy())
        e.bcc = QStringList{s.ownEmail};
    e.subject = QStringLiteral("Confirmación de QSO con ") + c.call;
    e.html = htmlBody(c, makerSite);
    plan.envelope = e;
    return plan;
}

// ---- SMTP through libcurl ----------------------------------------------------------

namespace {

void globalInit()
{
    static std::once_flag once;
    // call_once limits curl_global_init to one call, even when sends start on several threads.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Upload
{
    // Not owned: the message must outlive the transfer.
    const QByteArray *data;
    qsizetype pos = 0;
};

size_t readChunk(char *buffer, size_t size, size_t nitems, void *userdata)
{
    auto *u = static_cast<Upload *>(userdata);
    const size_t room = size * nitems;
    const size_t left = size_t(u->data->size() - u->pos);
    // Copies at most what curl has room for; once pos reaches the end it returns 0, which curl
    // takes as the end of the upload.
    const size_t n = std::min(room, left);
    std::memcpy(buffer, u->data->constData() + u->pos, n);
    u->pos += qsizetype(n);
    return n;
}

bool plainHost(const QString &host)
{
    // Only a name of letters, digits, dots and hyphens, or a bracketed address literal, matches,
    // so characters such as '/', '@' or ':' cannot alter the URL built from it.
    static const QRegularExpression re(QStringLiteral("^(?:[A-Za-z0-9](?:[A-Za-z0-9.-]*[A-Za-z0-9])?|\\[[0-9A-Fa-f:.]+\\])$"));
    return re.match(host).hasMatch();
}

} // namespace

bool tlsAvailable()
{
    globalInit();
    const curl_version_info_data *v = curl_version_info(CURLVERSION_NOW);
    // True only when the loaded libcurl has TLS support; sending needs it, because TLS is required
    // below.
    return v && (v->features & CURL_VERSION_SSL);
}

SendResult sendMail(const SmtpTarget &t, const Envelope &e)
{
    SendResult r;
    if (!tlsAvailable()) {
        r.error = QStringLiteral("Error cargando OpenSSL...");
        return r;
    }
    // The port is checked here too, since an SmtpTarget can be filled directly.
    if (!plainHost(t.host) || t.port <= 0 || t.port > 65535) {
        r.error = QStringLiteral("el servidor SMTP \"%1\" no es válido").arg(t.host);
        return r;
    }
    // The sender is checked along with every recipient, before any network work.
    for (const QString &a : e.to + e.bcc + QStringList{e.from})
        if (!direccionSegura(a)) {
            r.error = QStringLiteral("la dirección \"%1\" no es válida").arg(a);
            return r;
        }
    const QByteArray message = buildMessage(e);
    CURL *curl = curl_easy_init();
    if (!curl) {
        r.error = QStringLiteral("no se puede iniciar el cliente de correo");
        return r;
    }
    // Implicit TLS uses the smtps scheme; the port always comes from the target.
    const QByteArray url = (t.security == Security::ImplicitTls ? QByteArray("smtps://") : QByteArray("smtp://")) +
                           t.host.toLatin1() + ':' + QByteArray::number(t.port);
    const QByteArray from = '<' + e.from.toLatin1() + '>';
    const QByteArray user = t.user.toUtf8();
    const QByteArray password = t.password.toUtf8();
    const QByteArray ca = t.caFile.toLocal8Bit();
    // curl keeps this list and reads from upload during curl_easy_perform, so both stay alive
    // until the cleanup below.
    curl_slist *rcpt = nullptr;
    for (const QString &a : e.to + e.bcc)
        rcpt = curl_slist_append(rcpt, ('<' + a.toLatin1() + '>').constData());
    Upload upload{&message};

    // Curl uses no signals, so its timeouts do not rely on SIGALRM in a multithreaded program.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    // CURLUSESSL_ALL makes the transfer fail, rather than go on in plain text, when STARTTLS is
    // refused; TLS 1.2 is the lowest version accepted.
    curl_easy_setopt(curl, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
    curl_easy_setopt(curl, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
    // allowSelfSigned turns off both the certificate check and the host-name check; otherwise both
    // are enforced.
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, t.allowSelfSigned ? 0L : 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, t.allowSelfSigned ? 0L : 2L);
    if (!ca.isEmpty())
        curl_easy_setopt(curl, CURLOPT_CAINFO, ca.constData());
    curl_easy_setopt(curl, CURLOPT_USERNAME, user.constData());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, password.constData());
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, from.constData());
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, rcpt);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, readChunk);
    curl_easy_setopt(curl, CURLOPT_READDATA, &upload);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    // The size tells curl the upload's length before the transfer starts.
    curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, curl_off_t(message.size()));
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 20L);
    // Connecting may take 20 seconds; the whole send is limited to timeoutSeconds, but never less
    // than one second.
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, long(std::max(1, t.timeoutSeconds)));
    // Limits the transfer to the two SMTP schemes.
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    curl_easy_setopt(curl, CURLOPT_VERBOSE, 0L);

    const CURLcode code = curl_easy_perform(curl);
    if (code == CURLE_OK) {
        r.ok = true;
    } else {
        // In the program's words: what failed, the system's reason and the server's reply
        // (curl's own text is English).
        long reply = 0, osError = 0;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply);
        curl_easy_getinfo(curl, CURLINFO_OS_ERRNO, &osError);
        // curlErrorText composes the error from curl's code, the server's last reply and the
        // system error number.
        r.error = curlErrorText(code, reply, osError);
    }
    // Freed on both paths, once the transfer no longer uses them.
    curl_slist_free_all(rcpt);
    curl_easy_cleanup(curl);
    return r;
}

} // namespace zvk::qsl
