/*
 * Reads and writes the four rigctld keys, and builds the argument list for a daemon the program
 * starts itself. load keeps the defaults for a blank host or a port that toPort does not accept.
 * It takes model and device trimmed, with no further checks.
 */
#include "radio/rig_settings.h"

#include "core/config_store.h"
#include "platform/numbers.h"

namespace zvk {

RigSettings RigSettings::load(const ConfigStore &store)
{
    RigSettings s;
    const QString host = store.leekey(QString::fromLatin1(kHostKey)).trimmed();
    if (!host.isEmpty())
        s.host = host;
    // Only a value that toPort accepts replaces kDefaultPort.
    if (const auto port = toPort(store.leekey(QString::fromLatin1(kPortKey))))
        s.port = *port;
    s.model = store.leekey(QString::fromLatin1(kModelKey)).trimmed();
    s.device = store.leekey(QString::fromLatin1(kDeviceKey)).trimmed();
    return s;
}

bool RigSettings::save(ConfigStore &store) const
{
    bool ok = store.grabakey(QString::fromLatin1(kHostKey), host);
    // The write comes before && ok, so every key is tried even after an earlier write fails; the
    // result is true only if all four succeed.
    ok = store.grabakey(QString::fromLatin1(kPortKey), QString::number(port)) && ok;
    ok = store.grabakey(QString::fromLatin1(kModelKey), model) && ok;
    ok = store.grabakey(QString::fromLatin1(kDeviceKey), device) && ok;
    return ok;
}

bool RigSettings::startsDaemon() const { return !model.isEmpty(); }

QStringList RigSettings::daemonArguments() const
{
    const auto number = toWholeNumber(model);
    // The model must be a positive whole number without a leading '+': "2" gives "-m 2", while
    // "+2", "0" or "abc" give an empty list. startsDaemon can still be true then, and
    // RigctldLauncher::start reports the failure.
    if (!number || *number <= 0 || model.trimmed().startsWith(QLatin1Char('+')))
        return {};
    if (device.startsWith(QLatin1Char('-')) || host.startsWith(QLatin1Char('-')))
        return {};
    QStringList args{QStringLiteral("-m"), QString::number(*number)};
    if (!device.isEmpty())
        args << QStringLiteral("-r") << device;
    args << QStringLiteral("-T") << host << QStringLiteral("-t") << QString::number(port);
    return args;
}

} // namespace zvk
