// The character codes of the modes: PSK varicode, MFSK varicode, Baudot with the US figures.
#include "radio/modem/baudot.h"
#include "radio/modem/mfsk.h"
#include "radio/modem/varicode.h"
#include "support/qt_print.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace zvk::modem;

namespace {

// Writes the low `length` bits, most significant first. For example, bits 0b101 with length 4
// gives "0101".
QString bitsOf(uint32_t bits, int length)
{
    QString s;
    for (int i = length - 1; i >= 0; --i)
        s += (bits >> i) & 1 ? u'1' : u'0';
    return s;
}

} // namespace

TEST(PskVaricode, PublishedCodesAndTheExtendedPage)
{
    struct Case
    {
        uint8_t byte;
        const char *code;
    };
    const Case cases[] = {{' ', "1"},          {'e', "11"},          {'E', "1110111"},     {'\r', "11111"},
                          {'\n', "11101"},     {'z', "111010101"},   {'0', "10110111"},    {0, "1010101011"},
                          {127, "1110110101"}, {128, "1110111101"},  {143, "10101010101"}, {232, "101010101011"}};
    for (const Case &c : cases) {
        const auto code = varicode::encodeByte(c.byte);
        EXPECT_EQ(bitsOf(code.bits, code.length), QString(c.code)) << int(c.byte);
    }
    QSet<QString> seen;
    for (int b = 0; b < 256; ++b) {
        const auto code = varicode::encodeByte(uint8_t(b));
        const QString s = bitsOf(code.bits, code.length);
        // Every code starts and ends with 1 and never contains "00", so two zeros can only be the
        // gap between characters. The loop also checks that all 256 codes are distinct and that
        // decodeBits inverts each one.
        EXPECT_TRUE(s.startsWith('1') && s.endsWith('1') && !s.contains("00")) << b;
        EXPECT_FALSE(seen.contains(s)) << b;
        seen.insert(s);
        EXPECT_EQ(varicode::decodeBits(code.bits, code.length), std::optional<uint8_t>(uint8_t(b)));
    }
}

TEST(PskVaricode, DecoderNeedsAGapOnBothSidesAndDropsOverlongRuns)
{
    varicode::Decoder d;
    QString out;
    // Pushes each '0'/'1' character as one bit and appends any character the decoder completes.
    auto feed = [&](const char *bits) {
        for (const char *p = bits; *p; ++p)
            if (auto c = d.push(*p - '0'))
                out += *c;
    };
    // The decoder has seen no earlier gap, so this first "11" is not taken as a character.
    feed("11" "00");   // no gap before it: not a character
    EXPECT_EQ(out, "");
    // With a gap now seen, "11" gives 'e' and "1011" gives 'a'.
    feed("11" "00" "1011" "00");
    EXPECT_EQ(out, "ea");
    // Sixteen ones is longer than any code, so the run is dropped rather than decoded, and the
    // following "101" still gives 't'.
    feed("1111111111111111" "00");   // a steady carrier
    feed("101" "00");
    EXPECT_EQ(out, "eat");
    // A longer run of zeros still separates: "1" gives the space and "11" gives 'e'.
    feed("1" "0000000" "11" "00");
    EXPECT_EQ(out, "eat e");
}

TEST(MfskVaricode, CodesAreSelfSeparating)
{
    struct Case
    {
        uint8_t byte;
        const char *code;
    };
    for (const Case &c : {Case{' ', "100"}, Case{'e', "1000"}, Case{'A', "10111100"}, Case{'\r', "10101100"},
                         Case{'Z', "110111000"}}) {
        const auto code = mfskvaricode::encodeByte(c.byte);
        EXPECT_EQ(bitsOf(code.bits, code.length), QString(c.code)) << int(c.byte);
    }
    QSet<QString> seen;
    for (int b = 0; b < 256; ++b) {
        const auto code = mfskvaricode::encodeByte(uint8_t(b));
        const QString s = bitsOf(code.bits, code.length);
        // Every code starts with 1 and ends in "00", with no "001" inside, so a 1 after two zeros
        // always begins the next code.
        EXPECT_TRUE(s.startsWith('1') && s.endsWith("00") && !s.contains("001")) << b;
        EXPECT_FALSE(seen.contains(s)) << b;
        seen.insert(s);
    }
    // A text's codes back to back, the next code's first 1 closing each one.
    mfskvaricode::Decoder d;
    QString out;
    const QByteArray text = "\rCQ de EA4ZVK\r";
    for (char ch : text) {
        const auto code = mfskvaricode::encodeByte(uint8_t(ch));
        // Bits go out most significant first, the order the decoder expects.
        for (int i = code.length - 1; i >= 0; --i)
            if (auto c = d.push((code.bits >> i) & 1))
                out += *c;
    }
    EXPECT_EQ(out, "CQ de EA4ZVK");   // the first is lost to framing, the last not yet closed
    // A single 1 is the start of a next code and closes the pending carriage return.
    if (auto c = d.push(1))
        out += *c;
    EXPECT_EQ(out, "CQ de EA4ZVK\r");
}

TEST(MfskInterleaver, ReverseAfterForwardGivesTheBitsBackAfterItsDelay)
{
    // With these arguments, running forward then reverse delays every symbol by 30 positions, as
    // delay below states.
    MfskInterleaver fwd(4, 10, true), rev(4, 10, false);
    std::vector<std::array<float, 4>> sent, got;
    for (int n = 0; n < 80; ++n) {
        // The four lanes repeat every 2, 4, 6 and 10 symbols, so a mixed-up lane or a wrong delay
        // would produce mismatches.
        std::array<float, 4> s{float(n % 2), float((n / 2) % 2), float((n / 3) % 2), float((n / 5) % 2)};
        sent.push_back(s);
        fwd.apply(s.data());
        rev.apply(s.data());
        got.push_back(s);
    }
    const int delay = 10 * 3;
    // The first 30 outputs come out of the interleavers' initial state and are not compared.
    for (int n = delay; n < 80; ++n)
        EXPECT_EQ(got[size_t(n)], sent[size_t(n - delay)]) << n;
}

// The figures case amateur RTTY programs use (the US teletype's), both ways.
TEST(Baudot, FiguresAreTheUsTeletypes)
{
    struct Case
    {
        char16_t ch;
        uint8_t code;   // in the figures case
    };
    const Case cases[] = {{u'\'', 11}, {u'"', 17}, {u';', 30}, {u'$', 9},  {u'!', 13}, {u'#', 20},
                          {u'&', 26},  {u'-', 3},  {u'?', 25}, {u':', 14}, {u'(', 15}, {u')', 18},
                          {u'.', 28},  {u',', 12}, {u'/', 29}, {u'3', 1},  {u'5', 16}, {u'0', 22}};
    for (const Case &c : cases) {
        baudot::Encoder enc;
        // A fresh encoder starts in letters, so each figure costs a kFigures shift followed by its
        // code.
        EXPECT_EQ(enc.encode(QChar(c.ch)), (QVector<uint8_t>{baudot::kFigures, c.code})) << char(c.ch);
        baudot::Decoder dec;
        dec.push(baudot::kFigures);
        EXPECT_EQ(dec.push(c.code), std::optional<QChar>(QChar(c.ch))) << char(c.ch);
    }
    // ITA2's + and = have no place; the bell (figures 5) prints nothing.
    EXPECT_FALSE(baudot::canSend(QChar(u'+')));
    EXPECT_FALSE(baudot::canSend(QChar(u'=')));
    baudot::Decoder dec;
    dec.push(baudot::kFigures);
    // The bell code prints nothing and leaves the decoder in figures, so the following 9 still
    // decodes as '$'.
    EXPECT_EQ(dec.push(5), std::nullopt);
    EXPECT_EQ(dec.push(9), std::optional<QChar>(u'$'));
}

TEST(Baudot, ShiftsAndUnshiftOnSpace)
{
    baudot::Encoder enc;
    baudot::Decoder dec;
    QString out;
    const QString text = "rst 599 599 40.4N-3.7W? (OK) it's \"$5\"; ok\r\n";
    int codes = 0;
    for (QChar c : text)
        for (uint8_t code : enc.encode(c)) {
            ++codes;
            if (auto ch = dec.push(code))
                out += *ch;
        }
    // Baudot has one letter case, so the text comes back upper-cased.
    EXPECT_EQ(out, text.toUpper());
    // Characters Baudot cannot send produce no codes and are dropped.
    EXPECT_TRUE(enc.encode(QChar(u'@')).isEmpty());
    EXPECT_TRUE(enc.encode(QChar(u'ñ')).isEmpty());
    EXPECT_FALSE(baudot::canSend(QChar(u'%')));
    // A receiver that falls back to letters on a space.
    dec.reset();
    dec.push(baudot::kFigures);
    EXPECT_EQ(dec.push(0x10), std::optional<QChar>(u'5'));
    EXPECT_EQ(dec.push(0x04), std::optional<QChar>(u' '));
    // After the space, the decoder is back in letters, so 0x10 now reads as 'T' rather than '5'.
    EXPECT_EQ(dec.push(0x10), std::optional<QChar>(u'T'));
}
