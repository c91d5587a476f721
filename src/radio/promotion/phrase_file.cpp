/*
 * Reads and writes the fixed 14-line phrase layout through the shared text-file helpers, and turns
 * the outcome of a read into a message for the operator.
 */
#include "radio/promotion/phrase_file.h"

#include "platform/text_file.h"

#include <QStringList>

namespace zvk::promotion {

QString PhraseFileResult::problem(const QString &path) const
{
    // An unreadable file is reported before a short one; a complete file gives an empty message.
    if (!readable)
        return QStringLiteral("No se puede leer el fichero de promoción %1: %2").arg(path, error);
    if (linesRead < kPhraseFileLines)
        return QStringLiteral("El fichero de promoción %1 está incompleto: tiene %2 de %3 líneas; "
                              "las que faltan quedan vacías.")
            .arg(path)
            .arg(linesRead)
            .arg(kPhraseFileLines);
    return {};
}

PhraseFileResult readPhraseFile(const QString &path)
{
    PhraseFileResult r;
    const auto lines = textfile::readLines(path, &r.error);
    if (!lines)
        return r;
    r.readable = true;
    // Lines beyond 14 are ignored; a shorter file fills only its first linesRead entries. Example:
    // 9 lines give all 7 phrases plus captions 1 and 2.
    r.linesRead = int(std::min<qsizetype>(lines->size(), kPhraseFileLines));
    for (int i = 0; i < r.linesRead; ++i) {
        if (i < kPhrases)
            r.set.phrases[size_t(i)] = lines->at(i);
        else
            r.set.captions[size_t(i - kPhrases)] = lines->at(i);
    }
    return r;
}

bool writePhraseFile(const QString &path, const PhraseSet &set, QString *error)
{
    QStringList lines;
    for (const QString &p : set.phrases)
        lines << p;
    for (const QString &c : set.captions)
        lines << c;
    // All 14 lines are always written, phrases first and captions after, matching the order the
    // reader expects.
    return textfile::writeAtomic(path, textfile::joinCrLf(lines), error);
}

} // namespace zvk::promotion
