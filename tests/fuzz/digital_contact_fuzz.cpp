// Words picked from the received text: a call taken has only letters, digits and '/',
// a locator taken is a Maidenhead locator, a text has no control character or break, and
// the exchange never grows by more than its padding.
#include "fuzz/fuzz_support.h"
#include "radio/digital_contact.h"

#include <QRegularExpression>

using namespace zvk;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString word = QString::fromUtf8(fuzz::bytesOf(data, size));
    if (const auto call = radio::limpiaIndicativo(word)) {
        FUZZ_CHECK_MSG(!call->isEmpty() && call->size() <= radio::kMaxCallLength, word);
        for (QChar c : *call)
            FUZZ_CHECK_MSG((c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'/', word);
        FUZZ_CHECK_MSG(radio::limpiaIndicativo(*call) == call, word);
    }
    if (const auto loc = radio::limpiaLocator(word)) {
        static const QRegularExpression grid(QStringLiteral("^[A-R]{2}[0-9]{2}([A-X]{2}([0-9]{2})?)?$"));
        FUZZ_CHECK_MSG(grid.match(*loc).hasMatch(), word);
    }
    const QString text = radio::limpiaTexto(word);
    FUZZ_CHECK_MSG(text.size() <= radio::kMaxTextLength && text == text.trimmed(), word);
    for (QChar c : text)
        FUZZ_CHECK_MSG(c.unicode() >= 0x20 && c.category() != QChar::Separator_Paragraph
                           && c.category() != QChar::Separator_Line && c.category() != QChar::Other_Control,
                       word);
    const QString x = radio::normalizaIntercambio(word);
    FUZZ_CHECK_MSG(x.size() <= word.trimmed().size() + 2, word);
    return 0;
}
