#pragma once
// Where the callbooks are and which account logs in to them. Every value is a setting of
// the configuration store with a default: the program's own callbook account and the
// services' public hosts. The password is only ever handed to the log-in request.
#include <QString>
#include <QUrl>

namespace zvk {
class ConfigStore;
}

namespace zvk::callbook {

enum class Service { HamQth, Qrz };

// The service's name as the program shows it ("HamQTH", "QRZ").
QString serviceName(Service s);

struct Settings
{
    static constexpr const char *kUserKey = "CallbookUsuario";
    static constexpr const char *kPasswordKey = "CallbookClave";
    static constexpr const char *kHamQthHostKey = "ServidorHamQTH";
    static constexpr const char *kQrzHostKey = "ServidorQRZ";
    static constexpr const char *kQrzWebKey = "WebQRZ";
    static constexpr const char *kHamQthWebKey = "WebHamQTH";
    static constexpr const char *kMyeQslWebKey = "WebMyeQSL";

    QString user;
    QString password;
    QUrl hamqthBase; // XML service, e.g. https://www.hamqth.com
    QUrl qrzBase;    // XML service, e.g. https://xmldata.qrz.com
    QUrl qrzWeb, hamqthWeb, myeqslWeb; // the web sites opened for a call

    // The defaults: the program's callbook account and the services' public hosts.
    static Settings defaults();
    // The defaults overridden by every key of an open store that holds a value.
    static Settings load(const ConfigStore &store);

    QUrl base(Service s) const { return s == Service::HamQth ? hamqthBase : qrzBase; }
};

// A base the requests may go to: the services' one address rule (https, or plain http to
// this computer's loopback address only; services/http_get.h).
bool acceptableBase(const QUrl &base);

} // namespace zvk::callbook
