#pragma once
// Where the rig-control daemon listens, and whether the program starts it itself.
//
// Keys of config.ini (the configuration store, private to the user):
//   "RigctldHost"   host of rigctld (default "127.0.0.1")
//   "RigctldPort"   its TCP port (default 4532)
//   "RigctldModel"  Hamlib rig model number; when set, the program starts rigctld itself
//   "RigctldDevice" the rig's serial device for that rigctld ("/dev/ttyUSB0")
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace zvk {

class ConfigStore;

struct RigSettings
{
    static constexpr const char *kHostKey = "RigctldHost";
    static constexpr const char *kPortKey = "RigctldPort";
    static constexpr const char *kModelKey = "RigctldModel";
    static constexpr const char *kDeviceKey = "RigctldDevice";
    static constexpr quint16 kDefaultPort = 4532;

    QString host = QStringLiteral("127.0.0.1");
    quint16 port = kDefaultPort;
    QString model;  // empty: rigctld is run by the operator
    QString device;

    // Absent or unreadable keys keep the defaults.
    static RigSettings load(const ConfigStore &store);
    bool save(ConfigStore &store) const;

    // True when the program is to start rigctld itself (a model number is set).
    bool startsDaemon() const;
    // rigctld's arguments for these settings; empty when they cannot be used (a model
    // that is no number, a device that would read as an option).
    QStringList daemonArguments() const;
};

} // namespace zvk
