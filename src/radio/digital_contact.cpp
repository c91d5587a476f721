/*
 * Makes text picked from received traffic fit for the contact fields. Calls and locators share one
 * path: blanks removed, surrounding punctuation trimmed, upper case, then a strict character rule
 * or pattern that refuses rather than alters. datosDeCallbook runs each callbook value through
 * limpiaTexto, and locators also through limpiaLocator, before merging them.
 */
#include "radio/digital_contact.h"

#include "core/log_columns.h"

#include <QRegularExpression>

namespace zvk::radio {

namespace {

// Only ASCII digits count, and empty text is no number.
bool isDigits(const QString &t)
{
    if (t.isEmpty())
        return false;
    for (QChar c : t)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

// Every blank (spaces, tabs, line and paragraph breaks, no-break spaces) removed.
QString withoutBlanks(const QString &t)
{
    QString out;
    out.reserve(t.size());
    for (QChar c : t)
        if (!c.isSpace() && c.category() != QChar::Other_Control)
            out += c;
    return out;
}

// The punctuation around a word in running text.
bool isWrapping(QChar c)
{
    static const QString marks = QStringLiteral(".,;:!?\"'()[]{}<>");
    return marks.contains(c);
}

QString unwrapped(const QString &t)
{
    int b = 0;
    int e = int(t.size());
    // Only the ends are trimmed: "(EA1ABC)." gives "EA1ABC", a mark inside the word stays, and
    // text made only of marks becomes empty.
    while (b < e && isWrapping(t.at(b)))
        ++b;
    while (e > b && isWrapping(t.at(e - 1)))
        --e;
    return t.mid(b, e - b);
}

} // namespace

QString normalizaIntercambio(const QString &text)
{
    const QString t = text.trimmed();
    if (isDigits(t)) {
        if (t.size() == 1)
            return QStringLiteral("00") + t;
        if (t.size() == 2)
            return QStringLiteral("0") + t;
    }
    return t;
}

std::optional<QString> limpiaIndicativo(const QString &picked)
{
    // Blanks go before the punctuation, so "EA1 ABC ," gives "EA1ABC"; the length limit applies to
    // the cleaned text.
    const QString call = unwrapped(withoutBlanks(picked)).toUpper();
    if (call.isEmpty() || call.size() > kMaxCallLength)
        return std::nullopt;
    bool alnum = false;
    for (QChar c : call) {
        const bool letter = c >= QLatin1Char('A') && c <= QLatin1Char('Z');
        const bool digit = c >= QLatin1Char('0') && c <= QLatin1Char('9');
        if (!letter && !digit && c != QLatin1Char('/'))
            return std::nullopt;
        // Text made only of '/' is refused here; non-ASCII letters already failed the check above.
        alnum = alnum || letter || digit;
    }
    if (!alnum)
        return std::nullopt;
    return call;
}

std::optional<QString> limpiaLocator(const QString &picked)
{
    static const QRegularExpression maidenhead(
        QStringLiteral("^[A-R]{2}[0-9]{2}(?:[A-X]{2}(?:[0-9]{2})?)?$"));
    const QString loc = unwrapped(withoutBlanks(picked)).toUpper();
    // Anchored: letters A..R, two digits, then optional letters A..X and optional digits, so
    // "ab12cd" is taken as "AB12CD" and a 5 or 7 character text is refused.
    if (!maidenhead.match(loc).hasMatch())
        return std::nullopt;
    return loc;
}

QString limpiaTexto(const QString &picked)
{
    QString out;
    out.reserve(picked.size());
    for (QChar c : picked) {
        const auto cat = c.category();
        const bool breakOrControl = c.unicode() < 0x20 || c.unicode() == 0x7F
                                    || cat == QChar::Other_Control || cat == QChar::Separator_Line
                                    || cat == QChar::Separator_Paragraph;
        out += breakOrControl ? QChar(u' ') : c;
    }
    out = out.simplified();
    // The result is trimmed after the cut, so it can end up shorter than kMaxTextLength.
    if (out.size() > kMaxTextLength)
        out = out.left(kMaxTextLength).trimmed();
    return out;
}

DatosCallbook datosDeCallbook(const CallbookValues &values)
{
    DatosCallbook d;
    for (const CallbookValue &v : values) {
        QString *field = nullptr;
        QString value = limpiaTexto(v.value).toUpper();
        switch (v.column) {
        case logcol::Nombre: field = &d.nombre; break;
        case logcol::Direccion2: field = &d.ciudad; break;
        case logcol::Pais: field = &d.pais; break;
        case logcol::Locator: {
            field = &d.locator;
            const auto loc = limpiaLocator(value);
            value = loc ? *loc : QString();
            break;
        }
        default: break;
        }
        // An empty or refused value never touches a field, even one marked to replace; "X"
        // followed by a replacing "Y" leaves "Y", and the reverse order also keeps "Y".
        if (!field || value.isEmpty())
            continue;
        if (v.replace || field->isEmpty())
            *field = value;
    }
    return d;
}

} // namespace zvk::radio
