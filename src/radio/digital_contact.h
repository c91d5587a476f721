#pragma once
// The rules of the digital-modes window's contact data: the received exchange as it is
// logged, and the words picked out of the received text made fit for the contact fields.
//
// Text picked from the air is outside input: a call or a locator is taken only when it
// can be one (anything else is refused, never "repaired" into a different call), and a
// name, city or country loses its line breaks and control characters.
#include "core/follow_on_services.h"

#include <QString>
#include <optional>

namespace zvk::radio {

// The exchange without blanks around it; a whole number of 1 digit becomes "00" + it, of
// 2 digits "0" + it; anything else stays as it is ("7" -> "007", " 12 " -> "012",
// "123", "A5").
QString normalizaIntercambio(const QString &text);

// A picked call: every blank removed, the punctuation that text puts around a word
// ("EA1ABC," "<EA1ABC>") dropped, upper case. Nothing when what is left holds a character
// that cannot be in a call (only letters, digits and '/') or is too long to be one.
constexpr int kMaxCallLength = 20;
std::optional<QString> limpiaIndicativo(const QString &picked);

// A picked locator, cleaned as a call; nothing unless it is a 4, 6 or 8 character
// Maidenhead locator (AA00, AA00AA, AA00AA00).
std::optional<QString> limpiaLocator(const QString &picked);

// A picked name, city, country or exchange: control characters and line or paragraph
// breaks become blanks, blanks collapsed and trimmed, cut to kMaxTextLength.
constexpr int kMaxTextLength = 100;
QString limpiaTexto(const QString &picked);

// What a call-sign look-up brings for the contact fields (empty: nothing came).
struct DatosCallbook
{
    QString nombre;  // Edit3
    QString locator; // Edit4
    QString ciudad;  // Edit5
    QString pais;    // Edit6
};
// The fields from the callbooks' values (name, city, country and locator columns), taken
// in their order: a value that replaces overwrites, any other fills only an empty field.
// A locator that is not one is dropped.
DatosCallbook datosDeCallbook(const CallbookValues &values);

} // namespace zvk::radio
