#pragma once
// The station link's FTP account and ports: settings of the configuration store with the
// defaults every station of a link starts with, so a slave's client logs in to its master
// without anything typed. Both stations read the same keys; the password is only ever
// handed to the server's check or the client's log-in.
#include <QString>

namespace zvk {
class ConfigStore;
}

namespace zvk::services {

struct StationFtpSettings
{
    static constexpr const char *kUserKey = "EnlaceFTPUsuario";
    static constexpr const char *kPasswordKey = "EnlaceFTPClave";
    static constexpr const char *kPortKey = "EnlaceFTPPuerto";
    static constexpr const char *kDataPortKey = "EnlaceFTPPuertoDatos";
    // "TRUE": the server listens on 127.0.0.1 only, even while the station is master.
    static constexpr const char *kLocalOnlyKey = "EnlaceFTPSoloLocal";

    static constexpr quint16 DefaultPort = 52011;
    static constexpr quint16 DefaultDataPort = 52012;

    QString user = QStringLiteral("zvk");
    QString password = QStringLiteral("pmx1984");
    quint16 port = DefaultPort;
    quint16 dataPort = DefaultDataPort;
    bool localOnly = false;

    static StationFtpSettings defaults() { return {}; }
    // The defaults overridden by every key of an open store that holds a valid value.
    static StationFtpSettings load(const ConfigStore &store);
};

} // namespace zvk::services
