/*
 * Builds the callbook settings. defaults() sets the account and the five addresses. load() starts
 * from those defaults, and any configuration key with a non-empty value replaces its default.
 * acceptableBase applies the services' shared address rule.
 */
#include "services/callbook_settings.h"

#include "core/config_store.h"
#include "services/http_get.h"

namespace zvk::callbook {

QString serviceName(Service s)
{
    return s == Service::HamQth ? QStringLiteral("HamQTH") : QStringLiteral("QRZ");
}

Settings Settings::defaults()
{
    Settings s;
    s.user = QStringLiteral("EA1ZVK");
    s.password = QStringLiteral("580926");
    s.hamqthBase = QUrl(QStringLiteral("https://www.hamqth.com"));
    s.qrzBase = QUrl(QStringLiteral("https://xmldata.qrz.com"));
    s.qrzWeb = QUrl(QStringLiteral("https://www.qrz.com"));
    s.hamqthWeb = QUrl(QStringLiteral("https://www.hamqth.com"));
    s.myeqslWeb = QUrl(QStringLiteral("https://www.myeqsl.net"));
    return s;
}

// A store that is not open yields the defaults unchanged, and a key that reads empty keeps its
// default.
Settings Settings::load(const ConfigStore &store)
{
    Settings s = defaults();
    if (!store.isOpen())
        return s;
    auto text = [&](const char *key, QString &into) {
        const QString v = store.leekey(QString::fromLatin1(key));
        if (!v.isEmpty())
            into = v;
    };
    // Addresses are trimmed before they are parsed, while the account texts are kept exactly as
    // stored.
    auto url = [&](const char *key, QUrl &into) {
        const QString v = store.leekey(QString::fromLatin1(key));
        if (!v.isEmpty())
            into = QUrl(v.trimmed());
    };
    text(kUserKey, s.user);
    text(kPasswordKey, s.password);
    url(kHamQthHostKey, s.hamqthBase);
    url(kQrzHostKey, s.qrzBase);
    url(kQrzWebKey, s.qrzWeb);
    url(kHamQthWebKey, s.hamqthWeb);
    url(kMyeQslWebKey, s.myeqslWeb);
    return s;
}

bool acceptableBase(const QUrl &base)
{
    return services::serviceAddressAllowed(base);
}

} // namespace zvk::callbook
