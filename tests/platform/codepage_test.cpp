/*
 * Tests for the platform layer's text handling: the Windows-1252 code page and byte-order-mark
 * detection, atomic file writes, and the INI file reader and writer. Each test works in a fresh
 * zvktest::TempFolder and checks results by reading the bytes back from disk. The atomic-write
 * tests cover the temporaries a write leaves, kept permissions and writes through symbolic links,
 * and the INI tests cover how values are stored and when the file is read again.
 */
#include "platform/codepage.h"
#include "platform/ini_file.h"
#include "platform/text_file.h"
#include "support/temp_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace zvk;

TEST(CodePage, EncodesWindows1252AndReplacesWhatItCannotHold)
{
    EXPECT_EQ(cp1252::encode(u"Dirección ñ €"), QByteArray("Direcci\xF3n \xF1 \x80"));
    // A character the code page cannot hold becomes one '?' each, so two such characters give two
    // question marks.
    EXPECT_EQ(cp1252::encode(u"日本 ok"), QByteArray("?? ok"));
    // Every byte decodes to one character and encodes back to itself (the 5 undefined
    // positions included).
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    EXPECT_EQ(cp1252::encode(cp1252::decode(all)), all);
}

TEST(CodePage, ByteOrderMarkSelectsTheEncoding)
{
    struct Case
    {
        QByteArray bytes;
        QString text;
    };
    // The cases cover UTF-8, UTF-16 little- and big-endian, and no mark, which falls back to
    // Windows-1252; the UTF-16 literals pass their length 6 because they hold NUL bytes that the
    // char* constructor would stop at.
    const Case cases[] = {
        {QByteArray("\xEF\xBB\xBF" "Espa\xC3\xB1" "a"), QStringLiteral("España")},
        {QByteArray("\xFF\xFE" "E\0s\0", 6), QStringLiteral("Es")},
        {QByteArray("\xFE\xFF" "\0E\0s", 6), QStringLiteral("Es")},
        {QByteArray("Espa\xF1" "a"), QStringLiteral("España")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(cp1252::decodeAuto(c.bytes), c.text);
}

TEST(TextFile, AtomicWriteReplacesWholeFileAndFailsCleanly)
{
    zvktest::TempFolder t;
    const QString path = t.file("a.txt");
    ASSERT_TRUE(textfile::writeAtomic(path, "first version, longer\r\n"));
    ASSERT_TRUE(textfile::writeAtomic(path, "second\r\n"));
    EXPECT_EQ(t.read("a.txt"), QByteArray("second\r\n"));
    QString err;
    // A target inside folders that do not exist fails and must fill the error text.
    EXPECT_FALSE(textfile::writeAtomic(t.file("missing/dir/b.txt"), "x", &err));
    EXPECT_FALSE(err.isEmpty());
    // CRLF, LF and a lone CR each end a line.
    EXPECT_EQ(textfile::splitLines(QStringLiteral("a\r\nb\nc\rd")), (QStringList{"a", "b", "c", "d"}));
    // A final line end adds no empty last line, but the empty line before it is kept.
    EXPECT_EQ(textfile::splitLines(QStringLiteral("a\r\n\r\n")), (QStringList{"a", ""}));
}

TEST(TextFile, TemporariesLeftByAKilledWriteAreSweptByTheNextWrite)
{
    zvktest::TempFolder t;
    const QString path = t.file("log.zvd");
    const QString mark = QString::fromLatin1(textfile::kTemporaryMark);
    // What a write killed between creating its temporary and the rename leaves, beside
    // files that only look alike.
    t.write("log.zvd" + mark + "a1b2c3", "half a log");
    t.write("log.zvd" + mark + "zz", "another");
    t.write("other.zvd" + mark + "q", "x");
    t.write("log.zvd.backup", "kept");
    t.write("log.zvd", "old");
    // The write removes only its own file's temporaries (name plus mark); another file's temporary
    // and the .backup file stay.
    ASSERT_TRUE(textfile::writeAtomic(path, "new\r\n"));
    EXPECT_EQ(QDir(t.path()).entryList(QDir::Files),
              (QStringList{"log.zvd", "log.zvd.backup", "other.zvd" + mark + "q"}));
    EXPECT_EQ(t.read("log.zvd"), QByteArray("new\r\n"));
    // At start-up every temporary of the folder goes.
    EXPECT_EQ(textfile::sweepFolderTemporaries(t.path()), 1);
    EXPECT_EQ(QDir(t.path()).entryList(QDir::Files), (QStringList{"log.zvd", "log.zvd.backup"}));
}

TEST(TextFile, AtomicWriteKeepsPermissions)
{
    zvktest::TempFolder t;
    const QString shared = t.file("shared.txt");
    t.write("shared.txt", "x");
    const auto mode = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup;
    ASSERT_TRUE(QFile::setPermissions(shared, mode));
    ASSERT_TRUE(textfile::writeAtomic(shared, "y"));
    EXPECT_EQ(QFile::permissions(shared) & 0x7077, mode & 0x7077);
    const QString secret = t.file("secret.ini");
    // With the fourth argument true, the file is created for its owner only.
    ASSERT_TRUE(textfile::writeAtomic(secret, "z", nullptr, true));
    EXPECT_EQ(QFile::permissions(secret) & 0x7077, (QFileDevice::ReadOwner | QFileDevice::WriteOwner) & 0x7077);
}

// A file reached through a link (a log kept on another disk, linked into logs/) is written
// where the link points: the link stays a link, also through a chain of links and when
// the file it names is not there yet; the temporaries sit beside the real file.
TEST(TextFile, AWriteThroughALinkReplacesTheFileItNames)
{
    zvktest::TempFolder t;
    QDir(t.path()).mkpath("store");
    t.write("store/log.zvd", "old\r\n");
    ASSERT_TRUE(QFile::link(t.file("store/log.zvd"), t.file("log.zvd")));
    ASSERT_TRUE(QFile::link(t.file("log.zvd"), t.file("chain.zvd")));
    // A relative target is resolved from the link's folder, so "store/new.zvd" lands inside
    // store/.
    ASSERT_TRUE(QFile::link(QStringLiteral("store/new.zvd"), t.file("relative.zvd"))); // names no file yet
    struct Case
    {
        const char *link;
        const char *real;
    };
    for (const Case c : {Case{"log.zvd", "store/log.zvd"}, Case{"chain.zvd", "store/log.zvd"},
                         Case{"relative.zvd", "store/new.zvd"}}) {
        const QByteArray data = QByteArray("new through ") + c.link + "\r\n";
        ASSERT_TRUE(textfile::writeAtomic(t.file(QString::fromLatin1(c.link)), data)) << c.link;
        EXPECT_TRUE(QFileInfo(t.file(QString::fromLatin1(c.link))).isSymLink()) << c.link;
        EXPECT_EQ(t.read(QString::fromLatin1(c.real)), data) << c.link;
    }
    // No temporaries are left beside the real files.
    EXPECT_EQ(QDir(t.file("store")).entryList(QDir::Files), (QStringList{"log.zvd", "new.zvd"}));
    EXPECT_EQ(QDir(t.path()).entryList(QDir::Files | QDir::System),
              (QStringList{"chain.zvd", "log.zvd", "relative.zvd"}));
}

// Members are built in declaration order: path needs t, and ini needs path, so this order must
// stay.
class IniFileTest : public ::testing::Test
{
protected:
    zvktest::TempFolder t;
    QString path = t.file("config.ini");
    IniFile ini{path};
};

TEST_F(IniFileTest, FirstWriteCreatesTheSectionAndFileFormatIsKept)
{
    EXPECT_EQ(ini.read("section 1", "Callsign"), QString());
    ASSERT_TRUE(ini.write("section 1", "Callsign", "EA4ABC"));
    ASSERT_TRUE(ini.write("section 1", "Name", "José"));
    // Keys match without regard to case: this overwrites Callsign in place and stores the key as
    // last written.
    ASSERT_TRUE(ini.write("section 1", "callsign", "EA4XYZ")); // same key, other case
    // The file uses CRLF and Windows-1252 bytes, so é is a single byte.
    EXPECT_EQ(t.read("config.ini"), QByteArray("[section 1]\r\ncallsign=EA4XYZ\r\nName=Jos\xE9\r\n"));
    EXPECT_EQ(ini.read("section 1", "CALLSIGN"), QStringLiteral("EA4XYZ"));
    // A newly created INI file is not readable or writable by group or others.
    EXPECT_EQ(QFile::permissions(path) & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup),
              QFileDevice::Permissions());
}

TEST_F(IniFileTest, ValuesAreTrimmedUnquotedCutAndKeptOnOneLine)
{
    t.write("config.ini", "[other]\r\nA=no\r\n[section 1]\r\nA =  \"quoted value\"  \r\nB=x\r\n\r\n[z]\r\nC=1\r\n");
    // Spaces around '=' and the value are trimmed and the surrounding quotes removed.
    EXPECT_EQ(ini.read("section 1", "A"), QStringLiteral("quoted value"));
    ASSERT_TRUE(ini.write("section 1", "New", QString(3000, u'x')));
    // The 3000 characters are cut to kMaxValueLength.
    EXPECT_EQ(ini.read("section 1", "New").size(), IniFile::kMaxValueLength);
    ASSERT_TRUE(ini.write("section 1", "Multi", "one\r\ntwo"));
    // The CRLF is replaced by one space so the value stays on one line.
    EXPECT_EQ(ini.read("section 1", "Multi"), QStringLiteral("one two"));
    EXPECT_EQ(ini.read("z", "C"), QStringLiteral("1")); // other sections untouched
    EXPECT_EQ(ini.read("other", "A"), QStringLiteral("no"));
    ASSERT_TRUE(ini.write("section 1", "Empty", QString()));
    // find tells a key present with an empty value from a missing key, which read cannot.
    ASSERT_TRUE(ini.find("section 1", "Empty").has_value());
    EXPECT_EQ(ini.read("section 1", "Empty"), QString());
}

// Reading many keys of a large file reads it once; a write keeps what was read (and what
// it wrote), and a file changed by another program is read again.
TEST_F(IniFileTest, ALargeFileIsReadOnceForManyKeysAndAgainWhenItChanges)
{
    QByteArray big = "[section 1]\r\nCallsign=EA4ABC\r\n";
    for (int i = 0; i < 100'000; ++i)
        big += "Relleno" + QByteArray::number(i) + "=" + QByteArray(60, 'x') + "\r\n";
    big += "[Other]\r\nLast=1\r\n";
    t.write("config.ini", big);
    for (int i = 0; i < 200; ++i)
        ASSERT_EQ(ini.read("section 1", QStringLiteral("Relleno%1").arg(i * 400)).size(), 60);
    EXPECT_EQ(ini.read("SECTION 1", "callsign"), QStringLiteral("EA4ABC"));
    EXPECT_FALSE(ini.find("section 1", "Absent").has_value());
    EXPECT_EQ(ini.read("other", "last"), QStringLiteral("1"));
    // reads() counts file reads: all 204 lookups were served by one read.
    EXPECT_EQ(ini.reads(), 1);

    ASSERT_TRUE(ini.write("section 1", "Callsign", "EA4XYZ"));
    ASSERT_TRUE(ini.write("Other", "New", "\"dos\""));
    EXPECT_EQ(ini.read("section 1", "Callsign"), QStringLiteral("EA4XYZ"));
    EXPECT_EQ(ini.read("other", "new"), QStringLiteral("dos"));
    // Writes update the kept copy as well as the file, so reading after them needs no new read.
    EXPECT_EQ(ini.reads(), 1);
    // What a fresh reader finds is what the kept copy says.
    IniFile fresh(path);
    EXPECT_EQ(fresh.read("section 1", "Callsign"), QStringLiteral("EA4XYZ"));
    EXPECT_EQ(fresh.read("other", "new"), QStringLiteral("dos"));

    // A change made outside the IniFile is noticed, so the next lookup reads the file again and
    // the count becomes 2.
    t.write("config.ini", "[section 1]\r\nCallsign=EA1OTRO\r\n"); // another program's write
    EXPECT_EQ(ini.read("section 1", "Callsign"), QStringLiteral("EA1OTRO"));
    EXPECT_FALSE(ini.find("section 1", "Relleno5").has_value());
    EXPECT_EQ(ini.reads(), 2);
    QFile::remove(path);
    // With the file gone, the kept copy is dropped too.
    EXPECT_FALSE(ini.find("section 1", "Callsign").has_value());
    ASSERT_TRUE(ini.write("section 1", "Solo", "1"));
    // Writing to a missing file starts a new one holding only the section and key written.
    EXPECT_EQ(t.read("config.ini"), QByteArray("[section 1]\r\nSolo=1\r\n"));
    EXPECT_FALSE(ini.find("section 1", "Callsign").has_value());
}
