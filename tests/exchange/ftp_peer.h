#pragma once
// A throwaway FTP store (Debian's python3-pyftpdlib) on 127.0.0.1 with its own account
// and root folder, for the members' backup store.
#include "exchange/ftp_store.h"
#include "support/python_peer.h"
#include "support/temp_folder.h"
#include "support/source_paths.h"

#include <QDir>

namespace zvktest {

class FtpPeer
{
public:
    FtpPeer()
    {
        QDir(root.path()).mkpath(QStringLiteral("web/logs"));
        m_peer.start(zvktest::testsPath("/support/ftp_peer.py"), {root.path(), "socio", "clave-de-prueba"});
        port = m_peer.port();
    }
    zvk::ftpstore::Account account() const
    {
        zvk::ftpstore::Account a;
        a.host = QStringLiteral("ftp://127.0.0.1:%1").arg(port);
        a.user = "socio";
        a.password = "clave-de-prueba";
        a.timeoutSeconds = 30;
        return a;
    }
    QStringList stored(const QString &member) const
    {
        return QDir(root.file("web/logs/" + member)).entryList(QDir::Files, QDir::Name);
    }
    TempFolder root;
    int port = 0;

private:
    PythonPeer m_peer;
};

} // namespace zvktest
