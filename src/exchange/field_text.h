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

// The mode a contact is logged with from ADIF's MODE and SUBMODE: the submode when there
// is one (MFSK FT4 is "FT4", PSK PSK31 "PSK31"), except SSB's sidebands (USB, LSB), which
// stay "SSB" as the log names that mode; else the mode.
QString loggedMode(const QString &mode, const QString &submode);

} // namespace zvk::fieldtext
