/*
 * Checks and cleans the texts of an incoming contact. isCallSignText accepts only ASCII letters,
 * digits, '/' and '-', and refuses empty text. hasControls and blankedControls look for characters
 * of Unicode category Other_Control, and blankedControls turns each one into a blank. loggedMode
 * picks the mode to log from a mode and a submode.
 */
#include "exchange/field_text.h"

namespace zvk::fieldtext {

namespace {
bool isControl(QChar c)
{
    return c.category() == QChar::Other_Control;
}
} // namespace

bool isCallSignText(QStringView call)
{
    if (call.isEmpty())
        return false;
    for (QChar c : call) {
        const char16_t u = c.unicode();
        if (!((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '/' || u == '-'))
            return false;
    }
    return true;
}

QString blankedControls(QString text)
{
    for (QChar &c : text)
        if (isControl(c))
            c = QLatin1Char(' ');
    return text;
}

bool hasControls(QStringView text)
{
    for (const QChar c : text)
        if (isControl(c))
            return true;
    return false;
}

QString loggedMode(const QString &mode, const QString &submode)
{
    const QString sub = submode.trimmed();
    if (sub.isEmpty())
        return mode;
    // The mode is compared trimmed and in any case, but it is returned as given, so "ssb " with
    // "lsb" returns "ssb ".
    if (mode.trimmed().compare(QLatin1String("SSB"), Qt::CaseInsensitive) == 0
        && (sub.compare(QLatin1String("USB"), Qt::CaseInsensitive) == 0
            || sub.compare(QLatin1String("LSB"), Qt::CaseInsensitive) == 0))
        return mode;
    return sub;
}

} // namespace zvk::fieldtext
