#pragma once
// The system's 8-bit code page (Windows-1252), used for every file and socket text.
//
// Writing: a character the code page cannot hold becomes '?'.
// Reading: a byte-order mark (UTF-8, UTF-16 LE/BE) selects that encoding and is dropped;
// without one the bytes are Windows-1252.
#include <QByteArray>
#include <QString>
#include <QStringView>

namespace zvk::cp1252 {

QByteArray encode(QStringView text);
// Appends the encoding of `text` to `out` (no reallocation per call when `out` has room).
void appendEncoded(QByteArray &out, QStringView text);
// Writes one byte per UTF-16 unit of `text` at `dst` (the caller has made room for
// text.size() bytes) and returns true; returns false, the bytes written then being
// meaningless, when the text holds a line break or a surrogate pair.
bool encodeUnitsChecked(char *dst, QStringView text);
// Plain Windows-1252 decoding, no byte-order mark handling.
QString decode(QByteArrayView bytes);
// The same into `dst`, which has room for bytes.size() units.
void decodeTo(char16_t *dst, QByteArrayView bytes);
// Decoding with byte-order mark detection, for whole files and received texts.
QString decodeAuto(QByteArrayView bytes);
// True when the code page holds the character.
bool holds(QChar c);
// The text in capitals as the code page has them, character by character (the length
// stays): a character the code page holds whose capital it does not hold (ƒ, µ) stays as it
// is, so a text read from the code page and upper-cased is written back the same.
QString upper(QStringView text);

} // namespace zvk::cp1252
