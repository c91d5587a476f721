#pragma once
// The promotion screen's texts: call signs spelled word by word (ICAO or colloquial
// Spanish alphabet) and the variables of a phrase.
#include <QString>

namespace zvk::promotion {

enum class Alphabet { Icao, Coloquial };

// Spells a text within double quotes: letters a-z are upper-cased first; a blank gives
// one blank, a digit, A-Z or Ñ its word, any other character nothing; one blank follows
// every character but the last ("EA1" -> "\"ECHO ALFA UNO\"").
QString deletreaicao(const QString &text);
QString deletreaespanol(const QString &text);
QString deletrea(const QString &text, Alphabet alphabet);

// The values a phrase's variables take.
struct PhraseValues
{
    QString mycall;   // the log's call sign
    QString call;     // the worked station's call (entry field)
    QString operador; // the operator's name
};

// Replaces, in this order and ignoring letter case: <MYCALL> (own call, spelled),
// <CALL> (worked call, spelled), <OPERADOR> (operator), <NOMBRE> (operator, spelled),
// <MIINDI> (own call), <SUINDI> (worked call).
QString sustituyemacrospromocion(const QString &phrase, const PhraseValues &values,
                                 Alphabet alphabet);

// The "Ayuda" text of the control panel, one line per variable.
QString textoAyuda();

} // namespace zvk::promotion
