#pragma once
// A throwaway SMTP server (Debian's python3-aiosmtpd) on 127.0.0.1 with a certificate
// made for the test by `openssl req`, and the parser of what it received.
#include "support/python_peer.h"
#include "support/temp_folder.h"
#include "support/source_paths.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QString>

namespace zvktest {

class SmtpPeer
{
public:
    // mode: "implicit", "starttls" or "plain". A holding server keeps its reply to each
    // mail until release().
    enum Reply { AtOnce, Held };
    explicit SmtpPeer(const QString &mode, Reply reply = AtOnce)
    {
        QDir().mkpath(outDir());
        QProcess ossl;
        ossl.start(QStringLiteral("openssl"),
                   {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj", "/CN=localhost",
                    "-addext", "subjectAltName=IP:127.0.0.1,DNS:localhost", "-keyout", key(), "-out", cert()});
        ossl.waitForFinished(60000);
        QStringList args{mode, cert(), key(), outDir()};
        if (reply == Held)
            args << QStringLiteral("hold");
        m_peer.start(zvktest::testsPath("/printing/qsl/smtp_peer.py"), args);
    }
    // A held reply goes out now.
    bool release() const
    {
        QFile f(outDir() + QStringLiteral("/release"));
        return f.open(QIODevice::WriteOnly);
    }
    int port() const { return m_peer.port(); }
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
        p.start(kPython, {zvktest::testsPath("/printing/qsl/mail_parse.py"), eml(n), jpeg});
        p.waitForFinished(60000);
        return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
    }

private:
    TempFolder m_dir;
    PythonPeer m_peer;
};

} // namespace zvktest
