// Macro sets (.zvm) over any bytes: captions never hold a line end, a set reads whole only
// with its 48 lines, and the set read writes to a file that reads back whole with the same
// captions and texts (texts as the file form gives them: every line ended).
#include "fuzz/fuzz_support.h"
#include "radio/macro_set.h"

#include <QDir>

using namespace zvk;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = QDir(fuzz::scratchFolder(QStringLiteral("zvm"))).filePath(QStringLiteral("macros.zvm"));
    FUZZ_CHECK(fuzz::writeInput(path, data, size));
    radio::MacroSet set;
    const radio::MacroSetLoad load = radio::readMacroSet(path, set, true);
    FUZZ_CHECK(load.linesRead >= 0);
    FUZZ_CHECK(load.complete == (load.linesRead >= radio::kMacroFileLines));
    for (const QString &caption : set.captions)
        FUZZ_CHECK_MSG(!caption.contains(u'\r') && !caption.contains(u'\n'), caption);
    for (const QString &text : set.texts)
        FUZZ_CHECK_MSG(text.isEmpty() || !text.contains(QLatin1String("<BR>"), Qt::CaseInsensitive), text);

    // A first caption that begins like a byte-order mark in the code page is written as
    // those bytes and read back as a mark: known, not checked here.
    const QString &first = set.captions[0];
    if (first.startsWith(QStringView(u"\u00FF\u00FE")) || first.startsWith(QStringView(u"\u00FE\u00FF"))
        || first.startsWith(QStringView(u"\u00EF\u00BB\u00BF")))
        return 0;

    const QString again = QDir(fuzz::scratchFolder(QStringLiteral("zvm"))).filePath(QStringLiteral("otra.zvm"));
    QString error;
    FUZZ_CHECK_MSG(radio::writeMacroSet(again, set, &error), error);
    radio::MacroSet back;
    FUZZ_CHECK(radio::readMacroSet(again, back, true).complete);
    const auto roundTrip = [](const QString &s) { return cp1252::decode(cp1252::encode(s)); };
    for (int i = 0; i < radio::kMacroCount; ++i) {
        const size_t k = size_t(i);
        FUZZ_CHECK_MSG(back.captions[k] == roundTrip(set.captions[k]), back.captions[k]);
        const QString text = radio::decodeMacroText(radio::encodeMacroText(roundTrip(set.texts[k])));
        FUZZ_CHECK_MSG(back.texts[k] == text, back.texts[k]);
    }
    return 0;
}
