#pragma once
// Settings of the program's network services read from the configuration store: a text
// with its default, a port (1..65535, anything else gives the default) and whether a
// service keeps to this machine; and the logs folder they bring log books into.
#include "core/config_store.h"
#include "core/windows/forms.h"
#include "core/windows/messages.h"
#include "platform/data_folder.h"
#include "platform/numbers.h"
#include "platform/prompter.h"

#include <QHostAddress>
#include <QString>

namespace zvk::services {

inline QString serviceSetting(const char *key, const char *fallback)
{
    const QString v = app().config ? app().config->leekey(QString::fromLatin1(key)) : QString();
    return v.isEmpty() ? QString::fromLatin1(fallback) : v;
}

inline quint16 servicePort(const char *key, quint16 fallback)
{
    return toPort(serviceSetting(key, "").trimmed()).value_or(fallback);
}

// Every address, unless the setting `localOnlyKey` is "TRUE": then 127.0.0.1 alone.
inline QHostAddress serviceAddress(const char *localOnlyKey)
{
    return serviceSetting(localOnlyKey, "FALSE").compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0
               ? QHostAddress(QHostAddress::LocalHost)
               : QHostAddress(QHostAddress::Any);
}

// Writes a setting of a service's switch. A failed write is told, once until a write
// succeeds again (the switch's handler goes on).
inline bool guardaAjuste(const QString &key, const QString &value)
{
    static bool told = false;
    if (!app().config)
        return false;
    if (app().config->grabakey(key, value)) {
        told = false;
        return true;
    }
    if (!told)
        saySettingNotSaved(key, app().config->lastError());
    told = true;
    return false;
}

// The folder of the log books.
inline QString logsDir()
{
    return app().folder ? app().folder->logsDir() : QStringLiteral("logs");
}

} // namespace zvk::services
