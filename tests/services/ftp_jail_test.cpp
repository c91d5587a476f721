// The FTP server's plain pieces: control lines, the path jail over the logs folder (text
// and file system, symbolic links included), the listing line and the account settings.
#include "services/ftp_jail.h"
#include "services/station_ftp_settings.h"

#include "core/config_store.h"
#include "support/temp_folder.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace zvk::services;
using zvktest::TempFolder;

TEST(FtpCommandLine, VerbAndArgument)
{
    // Each case is one raw control line with the verb expected from it, upper-cased, and the
    // argument expected with it; an empty expected verb means the line must be refused. For
    // example, "RETR  two blanks" loses only the single blank after the verb, so its argument
    // keeps one leading blank.
    struct Case
    {
        QByteArray line;
        const char *verb;
        QByteArray argument;
    } cases[] = {
        {"USER zvk", "USER", "zvk"},
        {"user zvk", "USER", "zvk"},
        {"PASV", "PASV", ""},
        {"pwd", "PWD", ""},
        {"RETR my log.zvd", "RETR", "my log.zvd"},
        {"RETR  two blanks", "RETR", " two blanks"},
        {"CWD ", "CWD", ""},
        {"LIST -la", "LIST", "-la"},
        {"RETR caf\xc3\xa9.zvd", "RETR", "caf\xc3\xa9.zvd"},
        // Not commands: empty, too short or long, not letters, NUL / CR / LF inside.
        {"", "", ""},
        {"PA", "", ""},
        {"PASSS x", "", ""},
        {"US3R zvk", "", ""},
        {" USER zvk", "", ""},
        {QByteArray("RETR a\0b", 8), "", ""},
        {"RETR a\rb", "", ""},
        {"RETR a\nb", "", ""},
        {"\xff\xf4\xff\xf2" "ABOR", "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        const FtpCommand got = parseFtpCommand(c.line);
        EXPECT_EQ(got.verb, QByteArray(c.verb));
        // A refused line's argument is left unchecked, because the cases give it no meaning.
        if (!got.verb.isEmpty()) {
            EXPECT_EQ(got.argument, c.argument);
        }
    }
}

// Each case resolves an argument against a current virtual folder under "/logs" and maps the
// result onto the root folder. For example, cwd "/logs/sub" with ".." gives "/logs" and then
// "/data/logs". "../logs/a.zvd" is refused even though it ends inside, because it leaves the jail
// on the way. The cases also show that backslashes count as separators, that "C:" is only a
// relative name, and that "/Logs" does not match "/logs" because case matters.
TEST(FtpJail, PathsInsideAndOutside)
{
    const QString root = QStringLiteral("/data/logs");
    struct Case
    {
        const char *cwd;
        const char *arg;
        // When virtualPath is null, localPath is null too and goes unused.
        const char *virtualPath; // nullptr: refused
        const char *localPath;
    } cases[] = {
        {"/logs", "", "/logs", "/data/logs"},
        {"/logs", ".", "/logs", "/data/logs"},
        {"/logs", "a.zvd", "/logs/a.zvd", "/data/logs/a.zvd"},
        {"/logs", "./a.zvd", "/logs/a.zvd", "/data/logs/a.zvd"},
        {"/logs", "/logs/a.zvd", "/logs/a.zvd", "/data/logs/a.zvd"},
        {"/logs", "/logs//a.zvd", "/logs/a.zvd", "/data/logs/a.zvd"},
        {"/logs", "\\logs\\a.zvd", "/logs/a.zvd", "/data/logs/a.zvd"},
        {"/logs", "sub/../a.zvd", "/logs/a.zvd", "/data/logs/a.zvd"},
        {"/logs/sub", "..", "/logs", "/data/logs"},
        {"/logs/sub", "b.zde", "/logs/sub/b.zde", "/data/logs/sub/b.zde"},
        {"/logs", "my log.zvd", "/logs/my log.zvd", "/data/logs/my log.zvd"},
        {"/logs", "caf\xc3\xa9.zvd", "/logs/caf\xc3\xa9.zvd", "/data/logs/caf\xc3\xa9.zvd"},
        // Leaving the jail, at the end or on the way.
        {"/logs", "..", nullptr, nullptr},
        {"/logs", "../config.ini", nullptr, nullptr},
        {"/logs", "..\\config.ini", nullptr, nullptr},
        {"/logs", "../logs/a.zvd", nullptr, nullptr},
        {"/logs", "sub/../../config.ini", nullptr, nullptr},
        {"/logs", "/", nullptr, nullptr},
        {"/logs", "\\", nullptr, nullptr},
        {"/logs", "/config.ini", nullptr, nullptr},
        {"/logs", "/etc/passwd", nullptr, nullptr},
        {"/logs", "/etc/../logs/a.zvd", nullptr, nullptr},
        {"/logs", "/Logs/a.zvd", nullptr, nullptr},
        {"/logs", "C:\\config.ini", "/logs/C:/config.ini", "/data/logs/C:/config.ini"},
        // Hidden names and control characters are never served.
        {"/logs", ".hidden.zvd", nullptr, nullptr},
        {"/logs", ".ssh/id_rsa", nullptr, nullptr},
        {"/logs", "...", nullptr, nullptr},
        {"/logs", "a\x01.zvd", nullptr, nullptr},
        {"/logs", "a\x7f.zvd", nullptr, nullptr},
        {"/logs", "a\xc2\x85.zvd", nullptr, nullptr}, // NEL, a C1 control character
        // A current folder that is not the jail's gives nothing.
        {"/", "a.zvd", nullptr, nullptr},
        {"logs", "a.zvd", nullptr, nullptr},
        {"/etc", "a.zvd", nullptr, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.cwd) + " + " + c.arg);
        const auto got = resolveInJail(root, QString::fromUtf8(c.cwd), QString::fromUtf8(c.arg));
        if (!c.virtualPath) {
            // gtest only evaluates the streamed message when the expectation fails, and that
            // happens only when got holds a value, so the dereference there never touches an empty
            // optional.
            EXPECT_FALSE(got.has_value()) << got->localPath.toStdString();
            continue;
        }
        // The test stops at the first missing result, so the dereferences below always have a
        // value.
        ASSERT_TRUE(got.has_value());
        EXPECT_EQ(got->virtualPath, QString::fromUtf8(c.virtualPath));
        EXPECT_EQ(got->localPath, QString::fromUtf8(c.localPath));
    }
}

// The file system's side: only log books whose real path stays inside the logs folder.
TEST(FtpJail, ServesLogBooksWhoseRealPathIsInside)
{
    // The tree has files above logs, a sibling folder logs2, and a subfolder inside logs. Links
    // are added with absolute, relative and dangling targets, along with a device and a FIFO. Each
    // entry lets a single rule decide whether it is served.
    TempFolder t;
    QDir(t.path()).mkpath(QStringLiteral("logs/sub"));
    QDir(t.path()).mkpath(QStringLiteral("logs2"));
    t.write(QStringLiteral("config.ini"), "[section 1]\n");
    t.write(QStringLiteral("secret.zvd"), "outside");
    t.write(QStringLiteral("logs2/other.zvd"), "beside");
    t.write(QStringLiteral("logs/a.zvd"), "grid");
    t.write(QStringLiteral("logs/A.ZDE"), "config");
    t.write(QStringLiteral("logs/notes.txt"), "text");
    t.write(QStringLiteral("logs/sub/b.zde"), "config");
    const QString logs = t.file(QStringLiteral("logs"));
    auto link = [&](const QString &target, const QString &name) {
        ASSERT_TRUE(QFile::link(target, logs + QLatin1Char('/') + name)) << name.toStdString();
    };
    link(t.file(QStringLiteral("config.ini")), QStringLiteral("cfg.zvd"));
    // A relative link target is resolved from the link's own folder, so "../secret.zvd" points at
    // the file beside logs, outside the jail.
    link(QStringLiteral("../secret.zvd"), QStringLiteral("up.zvd"));
    link(t.file(QStringLiteral("logs2/other.zvd")), QStringLiteral("beside.zvd"));
    link(QStringLiteral("a.zvd"), QStringLiteral("same.zvd"));
    link(QStringLiteral("notes.txt"), QStringLiteral("notes.zvd"));
    link(QStringLiteral("missing.zvd"), QStringLiteral("dangling.zvd"));
    // A link to the folder above logs lets "parent/secret.zvd" reach outside through a folder
    // rather than through a file link.
    link(t.path(), QStringLiteral("parent"));
    link(QStringLiteral("sub"), QStringLiteral("inside"));
    link(QStringLiteral("/dev/zero"), QStringLiteral("zero.zvd"));
    // The named pipe carries a log book suffix, but the case table expects it to be refused, the
    // same as the link to /dev/zero.
    ASSERT_EQ(::mkfifo(QFile::encodeName(logs + QStringLiteral("/pipe.zvd")).constData(), 0600), 0);

    // By these cases, the suffix check ignores case (A.ZDE is served), and links whose real target
    // stays in logs are served (same.zvd, inside/b.zde). notes.zvd is refused because its target
    // notes.txt has no log book suffix, so the real path decides, not the link's name. A folder
    // such as sub is not a servable file.
    struct FileCase
    {
        const char *name;
        bool served;
    } files[] = {
        {"a.zvd", true},        {"A.ZDE", true},         {"sub/b.zde", true},     {"same.zvd", true},
        {"inside/b.zde", true}, {"notes.txt", false},    {"cfg.zvd", false},      {"up.zvd", false},
        {"beside.zvd", false},  {"notes.zvd", false},    {"dangling.zvd", false}, {"parent/secret.zvd", false},
        {"zero.zvd", false},    {"missing.zvd", false},  {"sub", false},          {"pipe.zvd", false},
    };
    for (const FileCase &c : files) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(servableFile(logs, logs + QLatin1Char('/') + QLatin1String(c.name)).has_value(), c.served);
    }
    struct FolderCase
    {
        const char *name;
        bool served;
    } folders[] = {
        {"", true}, {"sub", true}, {"inside", true}, {"parent", false}, {"a.zvd", false}, {"none", false},
    };
    for (const FolderCase &c : folders) {
        SCOPED_TRACE(c.name);
        // An empty name stands for the logs folder itself. A file (a.zvd) and a missing path are
        // not servable folders.
        const QString path = *c.name ? logs + QLatin1Char('/') + QLatin1String(c.name) : logs;
        EXPECT_EQ(servableFolder(logs, path).has_value(), c.served);
    }
}

TEST(FtpListing, LinesClientsParse)
{
    // "now" is fixed in UTC so that the choice between time and year in each line does not depend
    // on the real clock.
    const QDateTime now(QDate(2025, 8, 19), QTime(12, 0), Qt::UTC);
    // A recent entry shows hour and minute, and the day is padded to two places ("Aug  1 09:05").
    // The size is right-aligned in its field.
    EXPECT_EQ(listingLine(QStringLiteral("EA4ZZ 2025.zvd"), false, 1234, QDateTime(QDate(2025, 8, 1), QTime(9, 5), Qt::UTC), now),
              QByteArray("-r--r--r--   1 zvk      zvk              1234 Aug  1 09:05 EA4ZZ 2025.zvd"));
    // An entry from 2019, years before "now", shows the year in place of the time (" 2019").
    EXPECT_EQ(listingLine(QStringLiteral("old.zde"), false, 7, QDateTime(QDate(2019, 12, 24), QTime(9, 5), Qt::UTC), now),
              QByteArray("-r--r--r--   1 zvk      zvk                 7 Dec 24  2019 old.zde"));
    // A folder is listed as dr-xr-xr-x with size 0, even though 4096 is passed. Files are listed
    // as read-only -r--r--r--.
    EXPECT_EQ(listingLine(QStringLiteral("sub"), true, 4096, QDateTime(QDate(2025, 8, 19), QTime(10, 0), Qt::UTC), now),
              QByteArray("dr-xr-xr-x   1 zvk      zvk                 0 Aug 19 10:00 sub"));
    // The path is wrapped in double quotes, and each quote inside it is doubled: say "hi" becomes
    // "say ""hi""".
    EXPECT_EQ(quotedPath(QStringLiteral("/logs/say \"hi\"")), QByteArray("\"/logs/say \"\"hi\"\"\""));
}

TEST(StationFtpSettings, DefaultsAndStoredValues)
{
    const StationFtpSettings d = StationFtpSettings::defaults();
    EXPECT_EQ(d.user, QStringLiteral("zvk"));
    EXPECT_EQ(d.password, QStringLiteral("pmx1984"));
    EXPECT_EQ(d.port, 52011);
    EXPECT_EQ(d.dataPort, 52012);
    EXPECT_FALSE(d.localOnly);
    TempFolder temp;
    // A fresh config file with no keys stored, so load must fall back to the defaults.
    zvk::ConfigStore store(temp.file(QStringLiteral("config.ini")), nullptr);
    store.open();
    EXPECT_EQ(StationFtpSettings::load(store).password, d.password);
    store.grabakey(QString::fromLatin1(StationFtpSettings::kUserKey), QStringLiteral("ea4zz"));
    store.grabakey(QString::fromLatin1(StationFtpSettings::kPasswordKey), QStringLiteral("s3cret"));
    // 70000 lies above 65535, the largest TCP port.
    store.grabakey(QString::fromLatin1(StationFtpSettings::kDataPortKey), QStringLiteral("70000"));
    store.grabakey(QString::fromLatin1(StationFtpSettings::kPortKey), QStringLiteral("2121"));
    // The upper-case "TRUE" is expected to load as true, as the check of localOnly shows.
    store.grabakey(QString::fromLatin1(StationFtpSettings::kLocalOnlyKey), QStringLiteral("TRUE"));
    const StationFtpSettings s = StationFtpSettings::load(store);
    EXPECT_EQ(s.user, QStringLiteral("ea4zz"));
    EXPECT_EQ(s.password, QStringLiteral("s3cret"));
    EXPECT_EQ(s.port, 2121);
    EXPECT_EQ(s.dataPort, 52012); // out of range: the default stays
    EXPECT_TRUE(s.localOnly);
}
