#pragma once
// What every way a contact comes into the log (ADIF and Cabrillo import, other programs
// over the interface, the station link) does alike with its texts:
//
// - a call holds call-sign characters only: letters A-Z (any case), digits, '/' and '-';
//   anything else refuses the contact;
// - control characters (NUL, CR, LF, TAB and the other C0 characters, DEL and the C1
//   range) in any other field become blanks, so no line break or NUL ever reaches a log
//   cell.
#include <QString>
#include <QStringView>

namespace zvk::fieldtext {

bool isCallSignText(QStringView call);

// Every control character of `text` as a blank.
QString blankedControls(QString text);

// True when `text` holds a control character.
bool hasControls(QStringView text);

} // namespace zvk::fieldtext
