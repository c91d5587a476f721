/*
 * Reads the station link's FTP settings from the configuration store, keeping each default unless
 * the store is open and holds a usable value.
 */
#include "services/station_ftp_settings.h"

#include "core/config_store.h"
#include "platform/numbers.h"

namespace zvk::services {

StationFtpSettings StationFtpSettings::load(const ConfigStore &store)
{
    StationFtpSettings s;
    if (!store.isOpen())
        return s;
    auto value = [&](const char *key) { return store.leekey(QString::fromLatin1(key)); };
    auto port = [&](const char *key, quint16 &into) {
        // A value that toPort rejects leaves the default port.
        if (const auto p = toPort(value(key).trimmed()))
            into = *p;
    };
    // An empty value keeps the built-in user or password.
    if (const QString v = value(kUserKey); !v.isEmpty())
        s.user = v;
    if (const QString v = value(kPasswordKey); !v.isEmpty())
        s.password = v;
    port(kPortKey, s.port);
    port(kDataPortKey, s.dataPort);
    // A missing key or any text other than TRUE (in any case) gives false.
    s.localOnly = value(kLocalOnlyKey).trimmed().compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0;
    return s;
}

} // namespace zvk::services
