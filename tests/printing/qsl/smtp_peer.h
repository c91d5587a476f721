#pragma once
// A throwaway SMTP server (Debian's python3-aiosmtpd) on 127.0.0.1 with a certificate
// made for the test by `openssl req`, and the parser of what it received.
#include "support/temp_folder.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QString>

namespace zvktest {

inline const QString kPython = QStringLiteral("/usr/bin/python3");

class SmtpPeer
{
public:
    // mode: "implicit", "starttls" or "plain".
    explicit SmtpPeer(const QString &mode)
    {
        QDir().mkpath(outDir());
        QProcess ossl;
        ossl.start(QStringLiteral("openssl"),
                   {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj", "/CN=localhost",
                    "-addext", "subjectAltName=IP:127.0.0.1,DNS:localhost", "-keyout", key(), "-out", cert()});
        ossl.waitForFinished(60000);
        m_server.start(kPython, {QStringLiteral(ZVK_TESTS_DIR "/printing/qsl/smtp_peer.py"), mode, cert(), key(),
                                 outDir()});
        if (!m_server.waitForStarted(30000))
            return;
        QByteArray line;
        while (!line.contains('\n') && m_server.waitForReadyRead(30000))
            line += m_server.readAllStandardOutput();
        const auto m = QRegularExpression(QStringLiteral("PORT (\\d+)")).match(QString::fromLatin1(line));
        if (m.hasMatch())
            m_port = m.captured(1).toInt();
    }
    ~SmtpPeer()
    {
        m_server.closeWriteChannel();
        if (!m_server.waitForFinished(10000)) {
            m_server.kill();
            m_server.waitForFinished(5000);
        }
    }
    int port() const { return m_port; }
    QString cert() const { return m_dir.file(QStringLiteral("cert.pem")); }
    QString key() const { return m_dir.file(QStringLiteral("key.pem")); }
    QString outDir() const { return m_dir.file(QStringLiteral("out")); }
    QString eml(int n) const { return outDir() + QStringLiteral("/mail-%1.eml").arg(n); }
    bool received(int n) const { return QFile::exists(eml(n)); }
    QJsonObject envelope(int n) const
    {
        QFile f(outDir() + QStringLiteral("/mail-%1.json").arg(n));
        return f.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(f.readAll()).object() : QJsonObject();
    }
    QString authLog() const { return QString::fromLatin1(m_dir.read(QStringLiteral("out/auth.log"))); }
    // The mail parsed by Python's email package; the card picture is written to `jpeg`.
    QJsonObject parse(int n, const QString &jpeg) const
    {
        QProcess p;
        p.start(kPython, {QStringLiteral(ZVK_TESTS_DIR "/printing/qsl/mail_parse.py"), eml(n), jpeg});
        p.waitForFinished(60000);
        return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
    }

private:
    TempFolder m_dir;
    QProcess m_server;
    int m_port = 0;
};

} // namespace zvktest
