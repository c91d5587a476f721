#pragma once
// The log printout: a heading block, a title line and one fixed-width line per contact,
// as rich text in the fixed-width font "Courier", saved as lista.rtf and laid out on A4
// pages with 10 mm left free on every side.
#include "printing/page_document.h"
#include "platform/string_grid.h"

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QString>
#include <memory>

class QTextDocument;

namespace zvk::printing {

// The text followed by width - length + 1 blanks when it has at most `width` characters;
// a longer text unchanged (nothing is cut).
QString rellena(const QString &text, int width);

struct PrintLine
{
    QString text;
    int pointSize = 10;
    bool bold = false;
    QColor color = Qt::black;
};

inline const QColor kDarkGrey(88, 88, 88);
inline constexpr const char *kPrintFont = "Courier";
inline constexpr const char *kListFile = "lista.rtf";

// The printout's lines: "Libro de Guardia de " + call, "Referencia: " + name,
// "Exportado : " + exported + " por ZVK Desktop", a rule of 88 "-", the title line, a
// rule, then one line per contact (log rows 1 to RowCount - 2, in the grid's order).
QList<PrintLine> logPrintoutLines(const StringGrid &log, const QString &call, const QString &name,
                                  const QString &exported);
// The local date and time as line 3 shows them (short date, long time of the locale).
QString exportedStamp(const QDateTime &now);

// The lines as a rich-text document (one paragraph per line, font "Courier").
std::unique_ptr<QTextDocument> printoutDocument(const QList<PrintLine> &lines);

// The A4 page and its print area (10 mm less on every side), tenths of a millimetre.
inline constexpr QSize kA4(2100, 2970);
QRect printArea();

// The document flowed over as many A4 pages as it needs.
PageDocument layoutPrintout(std::shared_ptr<QTextDocument> doc);

} // namespace zvk::printing
