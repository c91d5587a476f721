#pragma once
// The configuration store: every setting of the program is one string value of the
// section "section 1" in config.ini, read and written one key at a time, straight to
// the file. Switches are "TRUE"/"FALSE", "1"/"0" or "true"/"false" by key (see the keys'
// owners); absent keys read as the empty text.
//
// The file is private to the user (mode 0600): it holds service passwords.
#include "platform/ini_file.h"

#include <QString>
#include <functional>
#include <memory>

namespace zvk {
class Prompter;

class ConfigStore
{
public:
    static constexpr const char *kSection = "section 1";
    static constexpr const char *kReadFailure =
        "No se ha podido acceder al registro. Cierre y vuelva a abrir el programa...";

    ConfigStore(QString iniPath, Prompter *prompter);

    // The store object exists between open() (main window creation) and close().
    void open();
    void close();
    bool isOpen() const { return m_ini != nullptr; }
    QString path() const { return m_path; }

    // Reads a key; the empty text when absent. On a closed store shows the read-failure
    // message and gives the empty text.
    QString leekey(const QString &nombre) const;
    // Writes a key. Returns false when the store is closed or the file cannot be written;
    // the value is then lost and lastError() tells why.
    bool grabakey(const QString &nombre, const QString &dato);

    const QString &lastError() const { return m_lastError; }

private:
    QString m_path;
    Prompter *m_prompter;
    std::unique_ptr<IniFile> m_ini;
    QString m_lastError;
};

} // namespace zvk
