/*
 * Spells call signs and names word by word and fills in a phrase's variables. deletrea picks one
 * of two letter tables and shares the digit words and the Ñ word between them;
 * sustituyemacrospromocion calls it for the spelled variables, and the two named wrappers only fix
 * the alphabet.
 */
#include "radio/promotion/promotion_text.h"

#include <array>

namespace zvk::promotion {
namespace {

// Words for A..Z; the colloquial list differs only where it gives its own word.
constexpr std::array<const char *, 26> kIcao = {
    "ALFA", "BRAVO", "CHARLY", "DELTA", "ECHO", "FOSTROT", "GOLF", "HOTEL", "INDIA",
    "JULIET", "KILO", "LIMA", "MIKE", "NOVEMBER", "OSCAR", "PAPA", "QUEBEC", "ROMEO",
    "SIERRA", "TANGO", "UNIFORM", "VICTOR", "WHISKY", "XRAY", "YANKY", "ZULU"};
constexpr std::array<const char *, 26> kColoquial = {
    "ALFA", "BRAVO", "CHARLY", "DELTA", "ECO", "FLORIDA", "GOLF", "HOTEL", "INDIA",
    "JAPÓN", "KILO", "LIMA", "MAIK", "NOVEMBER", "OSCAR", "PAPA", "QUEBEC", "RADIO",
    "SIERRA", "TANGO", "UNIÓN", "VICTORIA", "WISKI", "XILÓFONO", "YANKY", "ZULU"};
constexpr std::array<const char *, 10> kDigits = {"CERO", "UNO", "DOS", "TRES", "CUATRO",
                                                  "CINCO", "SEIS", "SIETE", "OCHO", "NUEVE"};
constexpr char16_t kEnye = u'\u00D1';

} // namespace

QString deletrea(const QString &text, Alphabet alphabet)
{
    // Both tables have the same type, so the conditional yields a reference to one of them and
    // nothing is copied.
    const auto &letters = alphabet == Alphabet::Icao ? kIcao : kColoquial;
    QString out(u'"');
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Only ASCII a-z are upper-cased here; any other lower-case letter, such as ñ, produces no
        // word.
        char16_t c = text[i].unicode();
        if (c >= u'a' && c <= u'z')
            c = char16_t(c - u'a' + u'A');
        if (c == u' ')
            out += u' ';
        else if (c >= u'0' && c <= u'9')
            out += QString::fromUtf8(kDigits[size_t(c - u'0')]);
        else if (c >= u'A' && c <= u'Z')
            out += QString::fromUtf8(letters[size_t(c - u'A')]);
        else if (c == kEnye)
            out += QStringLiteral("ÑOÑO");
        // The blank follows characters that produced no word and blanks too. Example: "A B" gives
        // "ALFA", the blank for A, the blank for the space, and that space's own trailing blank,
        // so ALFA and BRAVO end up three blanks apart.
        if (i + 1 < text.size())
            out += u' ';
    }
    out += u'"';
    return out;
}

QString deletreaicao(const QString &text)
{
    return deletrea(text, Alphabet::Icao);
}

QString deletreaespanol(const QString &text)
{
    return deletrea(text, Alphabet::Coloquial);
}

QString sustituyemacrospromocion(const QString &phrase, const PhraseValues &values,
                                 Alphabet alphabet)
{
    QString s = phrase;
    // Each replacement scans the text left by the ones before it, so a value that holds a
    // variable's name is itself replaced by a later step.
    const auto rep = [&s](const char *name, const QString &value) {
        s.replace(QLatin1String(name), value, Qt::CaseInsensitive);
    };
    rep("<MYCALL>", deletrea(values.mycall, alphabet));
    rep("<CALL>", deletrea(values.call, alphabet));
    rep("<OPERADOR>", values.operador);
    rep("<NOMBRE>", deletrea(values.operador, alphabet));
    rep("<MIINDI>", values.mycall);
    rep("<SUINDI>", values.call);
    return s;
}

// The names listed here have to match the ones sustituyemacrospromocion replaces.
QString textoAyuda()
{
    return QStringLiteral("INFORMACIÓN DE MACROS DE PROMOCIÓN:\n"
                          "Cuando se pone una palabra en el macro entre < y >\n"
                          "se cambia por cierta información:\n"
                          "<MYCALL> Indicativo usado en la actividad (Deletreado)\n"
                          "<CALL> Indicativo del corresponsal (Deletreado)\n"
                          "<NOMBRE> Nombre del operador actual (Deletreado)\n"
                          "<OPERADOR> Nombre del operador actual\n"
                          "<MIINDI> Indicativo usado en la actividad\n"
                          "<SUINDI> Indicativo del corresponsal");
}

} // namespace zvk::promotion
