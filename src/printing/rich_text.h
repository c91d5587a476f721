#pragma once
// Rich text files (RTF) of the label elements and of the log printout.
//
// Reading covers what those files use: the font table (\fonttbl, \fN, \deffN), sizes
// (\fsN, half points), \b \i \ul with their "0" forms, the colour table (\colortbl with
// \redN \greenN \blueN; \cfN), paragraph alignment (\ql \qc \qr \qj), \par \pard \plain
// \line \tab, escaped \\ \{ \}, \~ (no-break blank), \'xx bytes of the code page and
// \uN with its \ucN fallback characters. Groups keep their formatting; destinations the
// text does not show ({\* ...}, \info, \stylesheet, \pict, field instructions, headers)
// are skipped; other control words are ignored.
//
// Writing produces one paragraph per text block, with a font table and a colour table of
// the fonts and colours used; characters outside ASCII are written as \'xx (code page)
// or \uN? when the code page cannot hold them.
#include <QByteArray>
#include <QString>

class QTextDocument;

namespace zvk::printing {

// Replaces the document's content by the rich text. False (the document then holds what
// was read up to the fault) with the reason in `error` when the bytes are not RTF or
// their groups do not close.
bool readRtf(QByteArrayView rtf, QTextDocument &doc, QString *error = nullptr);

// The document as RTF.
QByteArray writeRtf(const QTextDocument &doc);

} // namespace zvk::printing
