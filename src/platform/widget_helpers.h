#pragma once
// Small helpers the windows share: texts written in the source as UTF-8, a combo's text
// set from code, and the coloured path lines of the main window.
#include <QString>

class QComboBox;
class QWidget;

namespace zvk {

// A text written in the source as UTF-8 ("Añadir").
inline QString u8(const char *s)
{
    return QString::fromUtf8(s);
}

// Whether setting a combo's text from code lets the combo announce the change.
enum class ComboSignals { Emitted, Blocked };

// Sets a combo's text from code: the item that matches the text exactly (in any case with
// Qt::CaseInsensitive) when there is one, else the edit text of an editable combo; a
// combo that is not editable and has no such item is left as it was. Handlers tied to the
// operator's choices (activated, textEdited) never run; with ComboSignals::Blocked the
// combo's change signals do not run either. A null combo is ignored.
void setComboText(QComboBox *combo, const QString &text, ComboSignals announce = ComboSignals::Emitted,
                  Qt::CaseSensitivity match = Qt::CaseSensitive);

// Paints a path line (a thin bar whose background is filled) green while its path is
// active, red while it is not.
void paintPath(QWidget *line, bool active);

} // namespace zvk
