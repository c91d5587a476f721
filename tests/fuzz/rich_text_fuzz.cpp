// The RTF reader over any bytes: reading never fails hard, and whatever document of
// printable text it reads, our RTF writer writes it so that it reads back to the same text.
#include "fuzz/fuzz_support.h"
#include "printing/rich_text.h"

#include <QGuiApplication>
#include <QTextDocument>

using namespace zvk;

namespace {

void ensureApp()
{
    if (QCoreApplication::instance())
        return;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "rich_text_fuzz";
    static char *argv[] = {name, nullptr};
    new QGuiApplication(argc, argv);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    ensureApp();
    QTextDocument doc;
    QString error;
    const bool ok = printing::readRtf(fuzz::bytesOf(data, size), doc, &error);
    if (!ok)
        FUZZ_CHECK(!error.isEmpty());
    const QString text = doc.toPlainText();
    // Control characters (a raw NUL in the text) are no text our documents hold.
    for (QChar c : text)
        if (c.unicode() < 0x20 && c != u'\t' && c != u'\n')
            return 0;

    const QByteArray written = printing::writeRtf(doc);
    QTextDocument back;
    QString error2;
    FUZZ_CHECK_MSG(printing::readRtf(written, back, &error2), error2);
    FUZZ_CHECK_MSG(back.toPlainText() == text,
                   QStringLiteral("'%1' came back as '%2'").arg(text, back.toPlainText()));
    return 0;
}
