#include "core/config_store.h"

#include "platform/prompter.h"

namespace zvk {

ConfigStore::ConfigStore(QString iniPath, Prompter *prompter) : m_path(std::move(iniPath)), m_prompter(prompter) {}

void ConfigStore::open()
{
    m_ini = std::make_unique<IniFile>(m_path, true);
}

void ConfigStore::close()
{
    m_ini.reset();
}

QString ConfigStore::leekey(const QString &nombre) const
{
    if (!m_ini) {
        if (m_prompter)
            m_prompter->message(QString::fromUtf8(kReadFailure));
        return QString();
    }
    return m_ini->read(QString::fromLatin1(kSection), nombre);
}

bool ConfigStore::grabakey(const QString &nombre, const QString &dato)
{
    if (!m_ini) {
        m_lastError = QStringLiteral("Unable to write to ") + m_path;
        return false;
    }
    QString err;
    if (!m_ini->write(QString::fromLatin1(kSection), nombre, dato, &err)) {
        m_lastError = QStringLiteral("Unable to write to ") + m_path + QStringLiteral(": ") + err;
        return false;
    }
    return true;
}

} // namespace zvk
