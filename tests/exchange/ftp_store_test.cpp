// The members' FTP store against pyftpdlib on 127.0.0.1 with a throwaway account:
// upload, list, download, delete; names and folders that could leave their place.
#include "exchange/ftp_peer.h"
#include "exchange/ftp_store.h"
#include "support/qt_printers.h"
#include "support/spanish_text.h"
#include "support/temp_folder.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <gtest/gtest.h>

using namespace zvk;
using zvktest::FtpPeer;
using zvktest::TempFolder;

namespace {

// Each test gets a fresh FtpPeer, a server on its own root folder, and a local TempFolder holding
// the logbook pair DIA.zde and DIA.zvd; members are built in declaration order, so the server is
// up before the local files exist.
class Store : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A port of 0 means the server never reported one, and the ASSERT stops the test before
        // any store call is aimed at port 0.
        ASSERT_GT(peer.port, 0);
        QDir(local.path()).mkdir("logs");
        local.write("logs/DIA.zde", "DIA\r\ncfg\r\n");
        // The explicit length 7 keeps the embedded zero byte, and the zero, 0xff and CRLF line
        // ends in the pair would show any transfer that is not byte-exact.
        local.write("logs/DIA.zvd", QByteArray("\x00\x01grid\xff", 7));
    }
    FtpPeer peer;
    TempFolder local;
};

TEST_F(Store, UploadListDownloadDelete)
{
    ftpstore::Store store(peer.account());
    // The prefix is the date and time as yyyyMMdd_hhmm_, so 2025-01-02 09:30 gives 20250102_0930_.
    const QString prefix = ftpstore::uploadPrefix(QDateTime(QDate(2025, 1, 2), QTime(9, 30)));
    EXPECT_EQ(prefix, "20250102_0930_");
    // Only the .zvd path is passed, yet the next check finds both files stored, so upload takes
    // the .zde beside it too.
    auto r = store.upload("EA4ABC", local.file("logs/DIA.zvd"), prefix);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    // The member's folder was created; the pair is stored whole, no temporary left.
    EXPECT_EQ(peer.stored("EA4ABC"), QStringList({"20250102_0930_DIA.zde", "20250102_0930_DIA.zvd"}));
    // Comparing the stored bytes with the local ones shows the zero and 0xff bytes arrived
    // unchanged.
    EXPECT_EQ(peer.root.read("web/logs/EA4ABC/20250102_0930_DIA.zvd"), QByteArray("\x00\x01grid\xff", 7));

    // The same minute again replaces the pair.
    local.write("logs/DIA.zvd", "newer");
    // Uploading again with the same prefix overwrites the pair in place rather than adding a
    // second copy.
    ASSERT_TRUE(store.upload("EA4ABC", local.file("logs/DIA.zvd"), prefix).ok);
    EXPECT_EQ(peer.root.read("web/logs/EA4ABC/20250102_0930_DIA.zvd"), "newer");

    // A file written straight into the member's folder that lacks the prefix pattern; list must
    // leave it out.
    peer.root.write("web/logs/EA4ABC/notes.txt", "ignored");
    QStringList names;
    ASSERT_TRUE(store.list("EA4ABC", &names).ok);
    // Each stored pair is listed once, by its .zde name, which is the name download and remove
    // then take.
    EXPECT_EQ(names, QStringList({"20250102_0930_DIA.zde"}));

    // Download replaces the local pair, without the prefix.
    local.write("logs/DIA.zde", "old");
    local.write("logs/DIA.zvd", "old");
    QStringList written;
    // The stored .zde name selects the pair, and written receives the local names with the prefix
    // taken off.
    r = store.download("EA4ABC", "20250102_0930_DIA.zde", local.file("logs"), &written);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(written, QStringList({"DIA.zde", "DIA.zvd"}));
    EXPECT_EQ(local.read("logs/DIA.zde"), "DIA\r\ncfg\r\n");
    EXPECT_EQ(local.read("logs/DIA.zvd"), "newer");
    // Listing hidden entries as well proves no temporary or partial file was left beside the pair.
    EXPECT_EQ(QDir(local.file("logs")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList({"DIA.zde", "DIA.zvd"}));

    // Removing by the .zde name deletes both files of the pair but leaves notes.txt in place.
    ASSERT_TRUE(store.remove("EA4ABC", "20250102_0930_DIA.zde").ok);
    EXPECT_EQ(peer.stored("EA4ABC"), QStringList({"notes.txt"}));
    ASSERT_TRUE(store.list("EA4ABC", &names).ok);
    EXPECT_TRUE(names.isEmpty());
}

TEST_F(Store, ADownloadThatFailsHalfWayLeavesNothingInLogs)
{
    ftpstore::Store store(peer.account());
    // Only the configuration file is stored: the second get fails.
    QDir(peer.root.path()).mkpath("web/logs/EA4ABC");
    peer.root.write("web/logs/EA4ABC/20250102_0930_DIA.zde", "remote cfg");
    local.write("logs/DIA.zde", "mine");
    const auto r = store.download("EA4ABC", "20250102_0930_DIA.zde", local.file("logs"));
    EXPECT_FALSE(r.ok);
    // The local .zde still reads mine, so nothing in logs is replaced until both files have
    // arrived.
    EXPECT_EQ(local.read("logs/DIA.zde"), "mine");
    EXPECT_EQ(QDir(local.file("logs")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList({"DIA.zde", "DIA.zvd"}));

    // An oversized file is refused the same way.
    peer.root.write("web/logs/EA4ABC/20250102_0930_DIA.zvd", QByteArray(5000, 'g'));
    auto small = peer.account();
    small.maxFileBytes = 1000;
    // The 5000-byte .zvd is over the 1000-byte limit, so this download fails and the local pair is
    // again left alone.
    EXPECT_FALSE(ftpstore::Store(small).download("EA4ABC", "20250102_0930_DIA.zde", local.file("logs")).ok);
    EXPECT_EQ(local.read("logs/DIA.zde"), "mine");
}

TEST_F(Store, WrongAccountFailsAndChangesNothing)
{
    auto a = peer.account();
    a.password = "wrong";
    const auto r = ftpstore::Store(a).upload("EA4ABC", local.file("logs/DIA.zvd"), "20250102_0930_");
    EXPECT_FALSE(r.ok);
    // The error text must not echo the password that was tried.
    EXPECT_FALSE(r.error.contains("wrong"));
    // No member folder appears on the server, so the failed login wrote nothing.
    EXPECT_FALSE(QDir(peer.root.file("web/logs/EA4ABC")).exists());
    // Said in Spanish, with the server's reply (curl's English stays out).
    EXPECT_TRUE(r.error.startsWith(QStringLiteral("el servidor ha rechazado el usuario o la contraseña (respuesta del servidor 530)")))
        << r.error.toStdString();
    // englishWords returns the English words it finds in the text; an empty result means the
    // message is all Spanish.
    EXPECT_TRUE(zvktest::englishWords(r.error).isEmpty()) << r.error.toStdString();
}

TEST_F(Store, AServerThatIsNotThereIsSaidInSpanish)
{
    auto a = peer.account();
    // Listening on port 0 lets the system pick a free port; once the probe is closed, connecting
    // there is refused.
    QTcpServer probe; // a port nothing listens on once it is closed
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    a.host = QStringLiteral("ftp://127.0.0.1:%1").arg(probe.serverPort());
    probe.close();
    QStringList names;
    const auto r = ftpstore::Store(a).list("EA4ABC", &names);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, QStringLiteral("no se puede conectar con el servidor (conexión rehusada)"));
}

TEST_F(Store, MemberCallNamesOnlyItsOwnFolder)
{
    // Each call maps to a folder name: a slash becomes an underscore, dots, spaces, percent signs,
    // backslashes and Ñ are dropped, and letter case is kept, so ../EA1XX gives _EA1XX and ..
    // gives an empty name.
    const std::pair<const char *, const char *> folders[] = {
        {"EA4ABC", "EA4ABC"}, {"ea4abc", "ea4abc"}, {"Ea4Abc/p", "Ea4Abc_p"}, {"EA4ABC/P", "EA4ABC_P"},
        {"../EA1XX", "_EA1XX"}, {"..", ""},         {"/", "_"},                {"EA4 ABC%2F", "EA4ABC2F"},
        {"ÑA1", "A1"},         {"ea4\\x", "ea4x"},
    };
    for (const auto &[call, folder] : folders)
        EXPECT_EQ(ftpstore::memberFolder(QString::fromUtf8(call)), QString::fromUtf8(folder)) << call;

    ftpstore::Store store(peer.account());
    ASSERT_TRUE(store.upload("../EA1XX", local.file("logs/DIA.zvd"), "20250102_0930_").ok);
    EXPECT_EQ(peer.stored("_EA1XX").size(), 2);
    EXPECT_FALSE(QDir(peer.root.file("web/EA1XX")).exists());
    // With .. the folder name is empty, and the test requires list to fail rather than read
    // web/logs itself.
    EXPECT_FALSE(store.list("..", nullptr).ok);

    // A call typed in lower case finds the backups of its own folder on a server that tells
    // letter case apart, and not those of the upper-case one.
    ASSERT_TRUE(store.upload("ea4low", local.file("logs/DIA.zvd"), "20250102_0930_").ok);
    EXPECT_EQ(peer.stored("ea4low").size(), 2);
    EXPECT_TRUE(peer.stored("EA4LOW").isEmpty());
    // A second upload under the upper-case call, with another prefix, so the list below shows
    // whether the two folders get mixed.
    ASSERT_TRUE(store.upload("EA4LOW", local.file("logs/DIA.zvd"), "20250103_1000_").ok);
    QStringList names;
    ASSERT_TRUE(store.list("ea4low", &names).ok);
    EXPECT_EQ(names, QStringList{"20250102_0930_DIA.zde"});
}

TEST(StoredNames, OnlyPrefixedBareLogBookNames)
{
    // A stored name must be eight digits, an underscore, four digits, an underscore, a non-empty
    // base with no path in it, and end in .zde; each false case breaks exactly one of these.
    const std::pair<const char *, bool> cases[] = {
        {"20250102_0930_DIA.zde", true},   {"20250102_0930_DIA.zvd", false}, {"2025010_0930_DIA.zde", false},
        {"20250102_0930_../x.zde", false}, {"20250102_0930_a/b.zde", false}, {"20250102-0930_DIA.zde", false},
        {"20250102_0930_.zde", false},
    };
    for (const auto &[name, ok] : cases)
        EXPECT_EQ(ftpstore::isStoredName(QString::fromUtf8(name)), ok) << name;
    // localName takes off the fourteen-character prefix, leaving the logbook's own file name.
    EXPECT_EQ(ftpstore::localName("20250102_0930_LIBRO.zde"), "LIBRO.zde");
}

} // namespace
