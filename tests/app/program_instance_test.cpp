// Two real programs on one data folder: the second says so and ends without writing a
// byte of the folder the first holds; a lock left by a program that was killed is taken
// over by the next start, and one left by a program that closed is gone.
#include "platform/data_folder.h"
#include "platform/ini_file.h"
#include "support/child_process.h"
#include "support/temp_folder.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QThread>
#include <csignal>
#include <gtest/gtest.h>

namespace {

// Every file of the folder with a digest of its bytes (what a write would change).
QMap<QString, QByteArray> filesOf(const QString &root)
{
    QMap<QString, QByteArray> out;
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        const QByteArray bytes = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("?");
        out.insert(QDir(root).relativeFilePath(path), QCryptographicHash::hash(bytes, QCryptographicHash::Sha1));
    }
    return out;
}

class Instance
{
public:
    Instance(const QString &home, const QString &map) : m_map(map)
    {
        zvktest::dieWithTest(m_process);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ZVK_HOME"), home);
        env.insert(QStringLiteral("ZVK_WIDGET_MAP"), map);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        m_process.setProcessEnvironment(env);
        m_process.start(QStringLiteral(ZVK_PROGRAM), {});
    }
    ~Instance() { kill(); }

    qint64 pid() const { return m_process.processId(); }
    QByteArray map() const
    {
        QFile f(m_map);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    bool showsMainWindow() const { return map().contains("\tForm1\t"); }
    // Waits until `done` holds, or the program ended, or a minute passed.
    bool waitFor(const std::function<bool()> &done)
    {
        QDeadlineTimer deadline(60000);
        while (!done() && !deadline.hasExpired()) {
            if (m_process.state() == QProcess::NotRunning)
                return done();
            m_process.waitForReadyRead(100);
            m_err += m_process.readAllStandardError();
        }
        m_err += m_process.readAllStandardError();
        return done();
    }
    const QByteArray &errors() const { return m_err; }
    void kill()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.kill();
        m_process.waitForFinished(30000);
    }

private:
    QString m_map;
    QProcess m_process;
    QByteArray m_err;
};

} // namespace

TEST(ProgramInstances, ASecondProgramOnAFolderInUseSaysSoAndWritesNothing)
{
    zvktest::TempFolder home, maps;
    zvk::IniFile ini(home.file("config.ini"));
    // A station that is complete, so the station window does not ask for it.
    for (const auto &[k, v] : {std::pair{"Callsign", "EA1ABC"}, {"Name", "Ana"}, {"Locator", "IN73aa"},
                               {"Latitud", "43.021"}, {"Longitud", "-5.958"}})
        ini.write(QStringLiteral("section 1"), QString::fromLatin1(k), QString::fromLatin1(v));

    auto first = std::make_unique<Instance>(home.path(), maps.file("first.map"));
    ASSERT_TRUE(first->waitFor([&] { return first->showsMainWindow(); })) << first->errors().constData();
    const QByteArray lockFile = home.read(QString::fromLatin1(zvk::FolderLock::kFileName));
    EXPECT_TRUE(lockFile.startsWith(QByteArray::number(first->pid()) + '\n')) << lockFile.constData();
    // The first program is held still, so whatever changes in the folder now is the
    // second one's doing.
    ASSERT_EQ(::kill(pid_t(first->pid()), SIGSTOP), 0);
    const auto before = filesOf(home.path());

    Instance second(home.path(), maps.file("second.map"));
    const QByteArray told = QStringLiteral("ya la está usando otro ZVK Desktop (proceso %1)").arg(first->pid()).toUtf8();
    ASSERT_TRUE(second.waitFor([&] { return second.errors().contains(told) && !second.map().isEmpty(); }))
        << second.errors().constData();
    // The message is up as a box of its own, and nothing else of the program is.
    EXPECT_TRUE(second.map().startsWith("window\t")) << second.map().constData();
    EXPECT_FALSE(second.showsMainWindow());
    EXPECT_EQ(filesOf(home.path()), before);
    second.kill();

    // The first program killed leaves its lock behind; the next start takes it over.
    const qint64 killed = first->pid();
    first.reset();
    ASSERT_TRUE(home.read(QString::fromLatin1(zvk::FolderLock::kFileName)).startsWith(QByteArray::number(killed) + '\n'));
    Instance third(home.path(), maps.file("third.map"));
    ASSERT_TRUE(third.waitFor([&] { return third.showsMainWindow(); })) << third.errors().constData();
    EXPECT_TRUE(home.read(QString::fromLatin1(zvk::FolderLock::kFileName)).startsWith(QByteArray::number(third.pid()) + '\n'));
    EXPECT_FALSE(third.errors().contains("ya la está usando"));
}

// In one process: a lock held is refused to a second holder with the holder's process id,
// and a lock released is free again.
TEST(ProgramInstances, TheFolderLockNamesItsHolder)
{
    zvktest::TempFolder home;
    {
        zvk::FolderLock held(home.path());
        ASSERT_EQ(held.acquire(), zvk::FolderLock::Result::Taken);
        zvk::FolderLock other(home.path());
        EXPECT_EQ(other.acquire(), zvk::FolderLock::Result::InUse);
        EXPECT_EQ(other.ownerPid(), QCoreApplication::applicationPid());
        EXPECT_TRUE(zvk::FolderLock::inUseMessage(home.path(), other.ownerPid())
                        .contains(QString::number(QCoreApplication::applicationPid())));
    }
    zvk::FolderLock again(home.path());
    EXPECT_EQ(again.acquire(), zvk::FolderLock::Result::Taken);
    zvk::FolderLock nowhere(home.file("no/such/folder"));
    EXPECT_EQ(nowhere.acquire(), zvk::FolderLock::Result::NoLock);
}
