#pragma once
// The rig's operating mode as the windows see it: one bit of a 32-bit word, each with the
// text the panel shows; and the translation to and from the mode names of Hamlib.
//
// A value outside the table (none read yet, or a Hamlib mode such as RTTY that has no bit)
// shows as "FSK".
#include <QString>
#include <QtGlobal>
#include <optional>

namespace zvk::rigmode {

constexpr quint32 kCw = 0x00800000;     // "CW"   Hamlib CW
constexpr quint32 kCwR = 0x01000000;    // "CW"   Hamlib CWR
constexpr quint32 kUsb = 0x02000000;    // "USB"  Hamlib USB
constexpr quint32 kLsb = 0x04000000;    // "LSB"  Hamlib LSB
constexpr quint32 kDigU = 0x08000000;   // "DIG/U" Hamlib PKTUSB
constexpr quint32 kDigL = 0x10000000;   // "DIG/L" Hamlib PKTLSB
constexpr quint32 kAm = 0x20000000;     // "AM"   Hamlib AM
constexpr quint32 kFm = 0x40000000;     // "FM"   Hamlib FM
constexpr quint32 kOther = 0;           // any other Hamlib mode

// Transmit state words.
constexpr quint32 kTx = 0x00400000;
constexpr quint32 kRx = 0x00200000;

// The panel's text of a mode bit ("FSK" for any other value).
QString nombremodo(quint32 bits);
// The bit of a mode button's text ("CW", "USB", "LSB", "DIG/U", "DIG/L", "AM", "FM").
std::optional<quint32> bitForButton(const QString &text);
// The bit of a Hamlib mode name (kOther when it has none).
quint32 fromHamlib(const QString &mode);
// The Hamlib mode name written for a bit; nullopt for a value outside the table.
std::optional<QString> toHamlib(quint32 bits);

} // namespace zvk::rigmode
