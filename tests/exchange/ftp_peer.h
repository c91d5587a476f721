#pragma once
// A throwaway FTP store (Debian's python3-pyftpdlib) on 127.0.0.1 with its own account
// and root folder, for the members' backup store.
#include "exchange/ftp_store.h"
#include "support/temp_folder.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>

namespace zvktest {

class FtpPeer
{
public:
    FtpPeer()
    {
        m_server.start(QStringLiteral("/usr/bin/python3"),
                       {QStringLiteral(ZVK_TESTS_DIR "/exchange/ftp_peer.py"), root.path(), "socio", "clave-de-prueba"});
        if (!m_server.waitForStarted(30000))
            return;
        QByteArray line;
        while (!line.contains('\n') && m_server.waitForReadyRead(30000))
            line += m_server.readAllStandardOutput();
        const auto m = QRegularExpression(QStringLiteral("PORT (\\d+)")).match(QString::fromLatin1(line));
        if (m.hasMatch())
            port = m.captured(1).toInt();
    }
    ~FtpPeer()
    {
        m_server.closeWriteChannel();
        if (!m_server.waitForFinished(10000)) {
            m_server.kill();
            m_server.waitForFinished(5000);
        }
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
    QProcess m_server;
};

} // namespace zvktest
