#pragma once
// The members' service log-in: the request, the evaluation of its reply, and the client
// that sends it. The reply counts as a log-in when it holds the service's success token
// "OK" as a word of its own (after upper-casing): "OK", "Bienvenido, OK", "OK 1" log in;
// "BOOK", "TOKEN" or a page whose text only hides the letters inside a word do not.
#include "services/http_get.h"

#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>

namespace zvk::members {

// The service's address (a setting; https by default).
inline constexpr const char *kHostKey = "ZVKHost";
inline constexpr const char *kDefaultHost = "https://www.zvkdesktop.es";
// What a failed request leaves in the reply buffer.
inline constexpr const char *kImposible = "Imposible";

// host + "/desktop_entra.php?u=" + user + "&p=" + password, both encoded.
QUrl loginUrl(const QUrl &host, const QString &user, const QString &password);

// True when the upper-cased reply holds "OK" with no letter or digit on either side.
bool isSuccess(const QString &upperReply);

enum class Reply {
    Connected,  // "OK": logged in
    Imposible,  // the request failed
    Error,      // wrong call sign or password
    NoRights,   // a supporter without the rights (the reply holds "0")
    Nothing     // none of these (the buffer's own "CONECTADO", the empty text)
};
// The evaluation's order: success token, "Imposible", "ERROR", the digit "0".
Reply evaluate(const QString &buffer);

// What the operator is told of a reply the evaluation does not understand (Nothing): the
// start of the reply, on one line.
QString notUnderstoodMessage(const QString &reply);

// Sends the log-in request; `done` receives the upper-cased reply, or "Imposible" when the
// request failed.
class Login : public QObject
{
    Q_OBJECT
public:
    explicit Login(QObject *parent = nullptr);
    QUrl host = QUrl(QString::fromLatin1(kDefaultHost));
    int timeoutMs = 20000;
    void request(const QString &user, const QString &password, std::function<void(const QString &reply)> done);

private:
    services::HttpGetter m_http;
};

} // namespace zvk::members
