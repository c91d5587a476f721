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
    EXPECT_EQ(store.leekey("callsign"), QStringLiteral("EA4ABC"));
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
    ASSERT_EQ(p.messages.size(), 1);
    EXPECT_EQ(p.messages[0], QString::fromUtf8(ConfigStore::kReadFailure));
    EXPECT_FALSE(store.grabakey("Name", "Eva"));
    EXPECT_TRUE(store.lastError().startsWith("Unable to write to "));
}

TEST(ConfigStore, UnwritableFileKeepsTheOldValue)
{
    zvktest::TempFolder t;
    ConfigStore store(t.file("sub/config.ini"), nullptr); // folder missing: cannot write
    store.open();
    EXPECT_FALSE(store.grabakey("Name", "Eva"));
    EXPECT_FALSE(store.lastError().isEmpty());
    EXPECT_EQ(store.leekey("Name"), QString());
}
