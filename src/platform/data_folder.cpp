#include "platform/data_folder.h"

#include "platform/text_file.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace zvk {

DataFolder::DataFolder(QString root) : m_root(QDir::cleanPath(std::move(root))) {}

QString DataFolder::defaultRoot()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return QDir(base).filePath(QStringLiteral("ZVK Desktop"));
}

QString DataFolder::shippedDefaults()
{
    const QString env = qEnvironmentVariable("ZVK_DATA_DIR");
    if (!env.isEmpty())
        return env;
    const QString appDir = QCoreApplication::applicationDirPath();
    const QString installed = QDir(appDir).filePath(QStringLiteral("../share/zvk-desktop"));
    return QDir::cleanPath(installed);
}

QString DataFolder::file(const QString &name) const
{
    return m_root + u'/' + name;
}

bool DataFolder::prepare(const QString &defaults, QString *error) const
{
    QDir dir;
    for (const QString &d : {m_root, logsDir(), tmpDir()}) {
        if (!dir.mkpath(d)) {
            if (error)
                *error = QStringLiteral("No se puede crear la carpeta ") + d;
            return false;
        }
    }
    // Temporaries of writes that a crash or kill ended (config.ini, log books).
    for (const QString &d : {m_root, logsDir()})
        textfile::sweepFolderTemporaries(d);
    if (defaults.isEmpty() || !QFileInfo(defaults).isDir())
        return true;
    const QDir src(defaults);
    QDirIterator it(defaults, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString from = it.next();
        const QString rel = src.relativeFilePath(from);
        if (rel.startsWith(QStringLiteral("tools/")) || rel.startsWith(u'.'))
            continue;
        const QString to = file(rel);
        if (QFileInfo::exists(to))
            continue;
        dir.mkpath(QFileInfo(to).absolutePath());
        if (!QFile::copy(from, to)) {
            if (error)
                *error = QStringLiteral("No se puede copiar ") + rel;
            return false;
        }
        QFile::setPermissions(to, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                      | QFileDevice::ReadOther);
    }
    return true;
}

} // namespace zvk
