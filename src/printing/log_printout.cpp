/*
 * Builds the log printout as a list of styled lines, turns those lines into a rich-text document
 * and flows it over A4 pages. logPrintoutLines gives the heading, rules, title and one padded line
 * per contact; printoutDocument makes one paragraph per line in the fixed-width font;
 * layoutPrintout hands the document to PageDocument::flowText inside printArea.
 */
#include "printing/log_printout.h"

#include "core/log_columns.h"

#include <QLocale>
#include <QTextCursor>
#include <QTextDocument>

namespace zvk::printing {

QString rellena(const QString &text, int width)
{
    if (text.size() > width)
        return text;
    // For example, rellena("RST", 5) gives "RST" plus three blanks, 8 characters, so every column
    // that fits ends in at least one blank.
    return text + QString(width - text.size() + 1, u' ');
}

namespace {
struct Column
{
    const char *title;
    int logColumn;
    int width;
};
// Columns in print order; their widths add up to 80, so a line whose cells all fit is 87
// characters long.
constexpr Column kColumns[] = {
    {"INDICAT.", logcol::Distintivo, 20}, {"FECHA", logcol::Fecha, 12}, {"UTC", logcol::UTC, 8},
    {"MODO", logcol::Modo, 10},           {"BANDA", logcol::Banda, 10}, {"RST", logcol::RstE, 5},
    {"OPERADOR", logcol::Operador, 15},
};
} // namespace

QString exportedStamp(const QDateTime &now)
{
    const QLocale loc = QLocale::system();
    return loc.toString(now.date(), QLocale::ShortFormat) + u' ' + loc.toString(now.time(), QLocale::LongFormat);
}

QList<PrintLine> logPrintoutLines(const StringGrid &log, const QString &call, const QString &name,
                                  const QString &exported)
{
    QList<PrintLine> lines;
    lines.append({QStringLiteral("Libro de Guardia de ") + call, 13, true, kDarkGrey});
    lines.append({QStringLiteral("Referencia: ") + name, 10, false, kDarkGrey});
    lines.append({QStringLiteral("Exportado : ") + exported + QStringLiteral(" por ZVK Desktop"), 10, false, kDarkGrey});
    const QString rule(88, u'-');
    lines.append({rule, 10, false, Qt::black});
    QString title;
    for (const Column &c : kColumns)
        title += rellena(QString::fromLatin1(c.title), c.width);
    lines.append({title, 10, false, Qt::black});
    lines.append({rule, 10, false, Qt::black});
    // Skips row 0 and the grid's last row.
    for (int r = 1; r <= log.rowCount() - 2; ++r) {
        QString line;
        for (const Column &c : kColumns)
            line += rellena(log.cell(c.logColumn, r), c.width);
        lines.append({line, 10, false, Qt::black});
    }
    return lines;
}

std::unique_ptr<QTextDocument> printoutDocument(const QList<PrintLine> &lines)
{
    auto doc = newTextDocument();
    QFont base(QString::fromLatin1(kPrintFont));
    base.setStyleHint(QFont::TypeWriter);
    base.setPointSize(10);
    doc->setDefaultFont(base);
    QTextCursor cursor(doc.get());
    bool first = true;
    for (const PrintLine &l : lines) {
        QTextCharFormat f;
        f.setFontFamilies(QStringList{QString::fromLatin1(kPrintFont)});
        f.setFontStyleHint(QFont::TypeWriter);
        f.setFontPointSize(l.pointSize);
        f.setFontWeight(l.bold ? QFont::Bold : QFont::Normal);
        f.setForeground(l.color);
        // The empty document already holds one paragraph; the first line styles it instead of
        // adding a new paragraph, which would leave a blank line at the top.
        if (!first)
            cursor.insertBlock(QTextBlockFormat(), f);
        else
            cursor.setBlockCharFormat(f);
        cursor.insertText(l.text, f);
        first = false;
    }
    return doc;
}

QRect printArea()
{
    // 100 units (10 mm) from each edge. QRect's second corner is inclusive, hence the - 1: the
    // area runs from 100 to 1999 across, a width of 1900.
    return QRect(QPoint(100, 100), QPoint(kA4.width() - 100 - 1, kA4.height() - 100 - 1));
}

PageDocument layoutPrintout(std::shared_ptr<QTextDocument> doc)
{
    PageDocument pages(kA4);
    pages.flowText(printArea(), std::move(doc));
    return pages;
}

} // namespace zvk::printing
