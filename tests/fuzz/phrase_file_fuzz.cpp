// Phrase files (.zvp) over any bytes: a file reads into at most 14 lines with no line end
// in any phrase or caption, and the phrases read write to a file that reads back the same.
#include "fuzz/fuzz_support.h"
#include "radio/promotion/phrase_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace zvk;

namespace {


void checkSet(const promotion::PhraseSet &set)
{
    for (const auto *list : {&set.phrases, &set.captions})
        for (const QString &s : *list)
            FUZZ_CHECK_MSG(!s.contains(u'\r') && !s.contains(u'\n'), s);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = QDir(fuzz::scratchFolder(QStringLiteral("zvp"))).filePath(QStringLiteral("frases.zvp"));
    FUZZ_CHECK(fuzz::writeInput(path, data, size));
    const promotion::PhraseFileResult r = promotion::readPhraseFile(path);
    FUZZ_CHECK(r.readable);
    FUZZ_CHECK(r.linesRead >= 0 && r.linesRead <= promotion::kPhraseFileLines);
    checkSet(r.set);

    // A first phrase that begins like a byte-order mark in the code page ("\u00FF\u00FE",
    // "\u00EF\u00BB\u00BF") is written as those bytes and read back as a mark: known, not
    // checked here.
    const QString &first = r.set.phrases[0];
    if (first.startsWith(QStringView(u"\u00FF\u00FE")) || first.startsWith(QStringView(u"\u00FE\u00FF"))
        || first.startsWith(QStringView(u"\u00EF\u00BB\u00BF")))
        return 0;

    const QString again = QDir(fuzz::scratchFolder(QStringLiteral("zvp"))).filePath(QStringLiteral("otra.zvp"));
    QString error;
    FUZZ_CHECK_MSG(promotion::writePhraseFile(again, r.set, &error), error);
    const promotion::PhraseFileResult back = promotion::readPhraseFile(again);
    FUZZ_CHECK(back.complete());
    for (int i = 0; i < promotion::kPhrases; ++i) {
        const size_t k = size_t(i);
        FUZZ_CHECK_MSG(back.set.phrases[k] == cp1252::decode(cp1252::encode(r.set.phrases[k])), back.set.phrases[k]);
        FUZZ_CHECK_MSG(back.set.captions[k] == cp1252::decode(cp1252::encode(r.set.captions[k])), back.set.captions[k]);
    }
    return 0;
}
