/*
 * Tests ConfigStore against a real file in a temporary folder. Each test constructs a store on a
 * path, calls open(), then reads keys with leekey and writes them with grabakey, checking both the
 * returned values and the exact bytes left on disk. ScriptedPrompter collects every message the
 * store shows the user, so a test can assert on warnings. After close(), reads warn and writes
 * fail; an unwritable path fails writes even while the store is open.
 */
#include "core/config_store.h"
#include "platform/prompter.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

using namespace zvk;

TEST(ConfigStore, ReadsAndWritesKeysOfTheOneSection)
{
    zvktest::TempFolder t;
    ScriptedPrompter p;
    ConfigStore store(t.file("config.ini"), &p);
    store.open();
    EXPECT_EQ(store.leekey("Callsign"), QString());
    EXPECT_TRUE(store.grabakey("Callsign", "EA4ABC"));
    EXPECT_TRUE(store.grabakey("windows", "0"));
    // Keys are matched without regard to case: "callsign" finds the "Callsign" written above.
    EXPECT_EQ(store.leekey("callsign"), QStringLiteral("EA4ABC"));
    // The file gets a "[section 1]" header and CRLF line ends, and keys appear in the order they
    // were first written.
    EXPECT_EQ(t.read("config.ini"), QByteArray("[section 1]\r\nCallsign=EA4ABC\r\nwindows=0\r\n"));
    EXPECT_TRUE(p.messages.isEmpty());
}

TEST(ConfigStore, ClosedStoreWarnsOnReadAndFailsWrites)
{
    zvktest::TempFolder t;
    ScriptedPrompter p;
    ConfigStore store(t.file("config.ini"), &p);
    store.open();
    ASSERT_TRUE(store.grabakey("Name", "Ana"));
    store.close();
    EXPECT_EQ(store.leekey("Name"), QString());
    // A read on a closed store warns exactly once, with the kReadFailure text.
    ASSERT_EQ(p.messages.size(), 1);
    EXPECT_EQ(p.messages[0], QString::fromUtf8(ConfigStore::kReadFailure));
    EXPECT_FALSE(store.grabakey("Name", "Eva"));
    EXPECT_TRUE(store.lastError().startsWith("Unable to write to "));
}

TEST(ConfigStore, UnwritableFileKeepsTheOldValue)
{
    zvktest::TempFolder t;
    // A null prompter is accepted; this test checks only lastError.
    ConfigStore store(t.file("sub/config.ini"), nullptr); // folder missing: cannot write
    store.open();
    EXPECT_FALSE(store.grabakey("Name", "Eva"));
    EXPECT_FALSE(store.lastError().isEmpty());
    // A failed write stores nothing, so the key still reads as empty.
    EXPECT_EQ(store.leekey("Name"), QString());
}

// A settings file written by another editor with a byte-order mark keeps its encoding, and
// with it every character of the keys that were not written.
TEST(ConfigStore, WritingKeepsTheEncodingTheFileWasReadIn)
{
    const QString text = QStringLiteral("[section 1]\r\nName=Łukasz Ωmega €\r\nLocator=KO02\r\n");
    struct Case
    {
        const char *what;
        QByteArray bytes;
        QByteArray mark;
    };
    // Builds the UTF-16 bytes by hand from each QChar, low byte first for LE; this is enough
    // because every character of text fits in one 16-bit unit.
    QByteArray le("\xFF\xFE", 2), be("\xFE\xFF", 2);
    for (const QChar c : text) {
        le += char(c.unicode() & 0xFF);
        le += char(c.unicode() >> 8);
        be += char(c.unicode() >> 8);
        be += char(c.unicode() & 0xFF);
    }
    const Case cases[] = {
        {"UTF-8 with a mark", QByteArray("\xEF\xBB\xBF") + text.toUtf8(), QByteArray("\xEF\xBB\xBF")},
        {"UTF-16 LE", le, QByteArray("\xFF\xFE", 2)},
        {"UTF-16 BE", be, QByteArray("\xFE\xFF", 2)},
    };
    for (const Case &c : cases) {
        zvktest::TempFolder t;
        t.write("config.ini", c.bytes);
        ScriptedPrompter p;
        ConfigStore store(t.file("config.ini"), &p);
        store.open();
        ASSERT_TRUE(store.grabakey("Locator", "KO02md")) << c.what;
        ASSERT_TRUE(store.grabakey("Callsign", "SP5ŁAB")) << c.what;
        EXPECT_TRUE(t.read("config.ini").startsWith(c.mark)) << c.what;
        // Name was never written, yet it survives the rewrite with its non-Latin characters
        // intact.
        EXPECT_EQ(store.leekey("Name"), QStringLiteral("Łukasz Ωmega €")) << c.what;
        EXPECT_EQ(store.leekey("Locator"), QStringLiteral("KO02md")) << c.what;
        EXPECT_EQ(store.leekey("Callsign"), QStringLiteral("SP5ŁAB")) << c.what;
    }

    // Without a mark the file stays in the code page, as the program writes it.
    zvktest::TempFolder t;
    // The literal is split after \xF1 because "\xF1a" would be read as the single hex escape F1A.
    t.write("config.ini", "[section 1]\r\nName=Bego\xF1" "a\r\n");
    ScriptedPrompter p;
    ConfigStore store(t.file("config.ini"), &p);
    store.open();
    ASSERT_TRUE(store.grabakey("Locator", "IN73"));
    // The unmarked byte F1 comes back unchanged, and the new key is appended after it.
    EXPECT_EQ(t.read("config.ini"), QByteArray("[section 1]\r\nName=Bego\xF1" "a\r\nLocator=IN73\r\n"));
}
