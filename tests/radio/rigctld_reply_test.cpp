// rigctld's replies read from its byte stream: echo, value lines and RPRT, lines that no
// request asked for, and the values taken from them.
#include "radio/rigctld_reply.h"

#include <gtest/gtest.h>

using namespace zvk::rigctld;

namespace {

// expect() after each reply arms the reader for the next one; without it a following reply would
// be dropped as unasked.
std::vector<Reply> readAll(ReplyReader &reader)
{
    std::vector<Reply> out;
    while (auto r = reader.next()) {
        out.push_back(*r);
        reader.expect();
    }
    return out;
}

TEST(RigctldReply, RepliesAreSplitAtTheirReportLine)
{
    ReplyReader reader;
    reader.expect();
    // One whole reply and the start of another; the echo and RPRT lines stay out of lines, and the
    // CR of each CRLF is removed.
    reader.append("get_freq:\r\nFrequency: 14074000\r\nRPRT 0\r\nget_mode:\nMode: USB\nPassband: 24");
    auto replies = readAll(reader);
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].lines, QStringList{QStringLiteral("Frequency: 14074000")});
    EXPECT_EQ(frequencyHz(replies[0]), 14074000);
    // Completes the cut line: "24" and "00" join into 2400, so a partial line is held until its
    // newline arrives.
    reader.append("00\nRPRT 0\n");
    replies = readAll(reader);
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(value(replies[0], QLatin1String("Mode")), QStringLiteral("USB"));
    EXPECT_EQ(value(replies[0], QLatin1String("Passband")), QStringLiteral("2400"));
    // Keys match whole: a prefix of "Passband" gives an empty string.
    EXPECT_EQ(value(replies[0], QLatin1String("Pass")), QString());
}

TEST(RigctldReply, LinesNoRequestAskedForAreDropped)
{
    ReplyReader reader;
    // Arrives before any expect(), so the reader throws it away and does not keep it for the next
    // request.
    reader.append("stray\nRPRT 0\n");
    EXPECT_FALSE(reader.next());
    reader.expect();
    reader.append("get_ptt:\nPTT: 1\nRPRT 0\n");
    const auto r = reader.next();
    ASSERT_TRUE(r);
    EXPECT_EQ(ptt(*r), true);
}

TEST(RigctldReply, ValuesOutOfRangeOrRefusedGiveNothing)
{
    const struct {
        const char *lines;
        int code;
        std::optional<qint64> hz;
    } cases[] = {
        {"Frequency: 7040000.5", 0, 7040000},    // half to even
        {"Frequency: 7040001.5", 0, 7040002},
        {"Frequency: nan", 0, std::nullopt},
        {"Frequency: -1", 0, std::nullopt},
        {"Frequency: 2e12", 0, std::nullopt},
        {"Frequency: 7040000", -11, std::nullopt}, // the daemon refused
    };
    // Rounding is half to even: 7040000.5 gives 7040000 and 7040001.5 gives 7040002; nan,
    // negative, 2e12 and a non-zero code all give nullopt.
    for (const auto &c : cases) {
        Reply r;
        r.lines << QString::fromLatin1(c.lines);
        r.code = c.code;
        EXPECT_EQ(frequencyHz(r), c.hz) << c.lines;
    }
    ReplyReader reader;
    reader.expect();
    reader.append("dump_state:\n1\nRPRT x\n");
    const auto r = reader.next();
    ASSERT_TRUE(r);
    // An unreadable RPRT code is read as -1, and no version is taken from such a reply.
    EXPECT_EQ(r->code, -1);
    EXPECT_FALSE(protocolVersion(*r));
}

TEST(RigctldReply, AReplyThatNeverEndsOverflows)
{
    ReplyReader reader;
    reader.expect();
    const QByteArray line(64 * 1024, 'x');
    // Seventeen 64 KiB lines without any RPRT line; no reply is ever completed, and by the end the
    // reader has overflowed.
    for (int i = 0; i <= 16; ++i) {
        reader.append(line + '\n');
        EXPECT_FALSE(reader.next());
    }
    EXPECT_TRUE(reader.overflowed());
    // clear() resets the overflow state.
    reader.clear();
    EXPECT_FALSE(reader.overflowed());
}

} // namespace
