// The code page (Windows-1252) every file and socket text goes through. Every byte decodes
// to one character and encodes back to itself; a decoded file (byte-order marks honoured)
// encodes to one byte per character, each character the code page holds coming back as
// itself and every other one (a surrogate pair counting as one) as '?'. The input is also
// read as UTF-16 units, so texts from anywhere are encoded.
#include "fuzz/fuzz_support.h"

#include <vector>

using namespace zvk;

namespace {

// Whether the code page holds a UTF-16 unit: it encodes to one byte that decodes back to it.
bool held(char16_t u)
{
    static const std::vector<bool> table = [] {
        std::vector<bool> t(0x10000);
        for (uint32_t v = 0; v < 0x10000; ++v) {
            const QChar c{char16_t(v)};
            const QByteArray one = cp1252::encode(QStringView(&c, 1));
            const QString back = cp1252::decode(one);
            t[v] = one.size() == 1 && back.size() == 1 && back[0] == c;
        }
        return t;
    }();
    return table[u];
}

// What encoding then decoding must give: the text with every character the code page
// cannot hold replaced by one '?'.
QString expectedRoundTrip(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            out += u'?';
            ++i;
            continue;
        }
        out += held(c.unicode()) ? c : QChar(u'?');
    }
    return out;
}

void checkText(QStringView text)
{
    const QByteArray bytes = cp1252::encode(text);
    const QString back = cp1252::decode(bytes);
    FUZZ_CHECK(back == expectedRoundTrip(text));

    QByteArray appended("prefix");
    cp1252::appendEncoded(appended, text);
    FUZZ_CHECK(appended == QByteArray("prefix") + bytes);

    std::vector<char> units(size_t(text.size()) + 1);
    const bool plain = cp1252::encodeUnitsChecked(units.data(), text);
    bool breaksOrSurrogates = false;
    for (const QChar c : text)
        if (c == u'\r' || c == u'\n' || c.isSurrogate())
            breaksOrSurrogates = true;
    FUZZ_CHECK(plain == !breaksOrSurrogates);
    if (plain)
        FUZZ_CHECK(QByteArrayView(units.data(), text.size()) == bytes);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView in = fuzz::bytesOf(data, size);

    const QString plain = cp1252::decode(in);
    FUZZ_CHECK(plain.size() == in.size());
    FUZZ_CHECK(cp1252::encode(plain) == in);

    checkText(cp1252::decodeAuto(in));

    QString units(qsizetype(size / 2), Qt::Uninitialized);
    for (size_t i = 0; i + 1 < size; i += 2)
        units[qsizetype(i / 2)] = QChar(char16_t(data[i] | (data[i + 1] << 8)));
    checkText(units);
    return 0;
}
