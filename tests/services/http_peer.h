#pragma once
// A local HTTP server (python3 http.server) on 127.0.0.1 serving recorded replies: the
// test puts a reply file at the request's path and reads back the request lines.
#include "support/python_peer.h"
#include "support/temp_folder.h"
#include "support/source_paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <QUrl>

namespace zvktest {

class HttpPeer
{
public:
    HttpPeer() { m_peer.start(zvktest::testsPath("/services/http_peer.py"), {m_dir.path()}); }
    int port() const { return m_peer.port(); }
    QUrl host() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port())); }
    // Serves `body` at `path` ("/qslcard/importADIF.cfm").
    void reply(const QString &path, const QByteArray &body, int status = 200) const
    {
        const QString file = m_dir.path() + path;
        QDir().mkpath(QFileInfo(file).path());
        QFile f(file);
        if (f.open(QIODevice::WriteOnly))
            f.write(body);
        QFile::remove(file + QStringLiteral(".status"));
        if (status != 200)
            m_dir.write(path.mid(1) + QStringLiteral(".status"), QByteArray::number(status));
    }
    // Serves a recorded reply of tests/services/replies.
    void replyRecorded(const QString &path, const QString &recorded) const { reply(path, recorded_(recorded)); }
    static QByteArray recorded_(const QString &name)
    {
        QFile f(zvktest::testsPath("/services/replies/") + name);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("missing recorded reply");
    }
    // The reply at `path` comes only after `seconds`.
    void hang(const QString &path, int seconds) const
    {
        m_dir.write(path.mid(1) + QStringLiteral(".hang"), QByteArray::number(seconds));
    }
    QStringList requests() const
    {
        return QString::fromLatin1(m_dir.read(QStringLiteral("requests.log"))).split('\n', Qt::SkipEmptyParts);
    }

private:
    TempFolder m_dir;
    PythonPeer m_peer;
};

} // namespace zvktest
