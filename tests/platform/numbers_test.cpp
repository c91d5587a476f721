// Ports read from settings and fields: the one number rule, within 1..65535.
#include "platform/numbers.h"

#include <gtest/gtest.h>

namespace {

TEST(Numbers, PortIsAWholeNumberFromOneTo65535)
{
    const struct {
        const char *text;
        std::optional<quint16> port;
    } cases[] = {
        {"52011", 52011}, {" 4532", 4532}, {"+25", 25},  {"1", 1},           {"65535", 65535},
        {"0", std::nullopt}, {"65536", std::nullopt}, {"-1", std::nullopt}, {"", std::nullopt},
        {"abc", std::nullopt}, {"12a", std::nullopt}, {"4532 ", std::nullopt}, {"99999999999999999999", std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(zvk::toPort(QString::fromLatin1(c.text)), c.port) << c.text;
}

} // namespace
