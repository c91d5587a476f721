#pragma once
// Label layout: the groups of the label queue drawn as labels on the pages of the chosen
// sheet model, from the model's label template.
//
// Label template (.lab), one value per line: K, the number of elements; then for each
// element its file name (relative to the folder "etiquetas"), its X and its Y offset from
// the label's top-left corner (tenths of a millimetre). An element whose name ends in
// ".bmp" (lower case) is the logo slot; any other is a rich-text file with placeholders.
// Every element is drawn 24 units right of its offset, as tall as the label, its text
// wrapped at the label's right edge (a word longer than the line breaks inside it), and
// never outside its label.
//
// Labels go left to right, top to bottom: after a label L grows by the label width (and
// the column gutter); when the next label would leave the paper's width, L returns to
// margenx and T grows by the label height (and the row gutter); when that next row would
// not end above the paper's bottom, the next label starts a new page. A page is only
// started when a label goes on it, so no empty page follows the last label.
#include "printing/label_queue.h"
#include "printing/page_document.h"

#include <QImage>
#include <QList>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

class QTextDocument;

namespace zvk::labels {

// Right-aligns a text to `width` characters with leading blanks; longer texts unchanged.
QString rightAlign(const QString &text, int width);

// What fills one label's placeholders.
struct LabelFill
{
    QString miIndi;                          // the sender's call
    QString mensaje;                         // the message
    std::vector<std::vector<QString>> contacts; // queue rows of the group, in order
};

// The placeholders and their texts, in the order they are replaced: the six of each
// contact (mo, da, ut, ba, rs, qs), then [MIINDI], [SUINDI], [mensaje], [VIA], [VIAQRZ],
// then the contact placeholders of contacts 2 to 7 that are left, replaced by nothing.
QList<QPair<QString, QString>> placeholderTexts(const LabelFill &fill);
// Replaces every occurrence of `search` (letter case ignored) by `replace`, which takes
// the character format of the text it replaces; the search goes on after the inserted
// text. Returns the number of replacements.
int replaceAll(QTextDocument &doc, const QString &search, const QString &replace);
// Fills every placeholder of the document.
void fillPlaceholders(QTextDocument &doc, const LabelFill &fill);
// The same with the placeholder texts of a fill already worked out.
void fillPlaceholders(QTextDocument &doc, const QList<QPair<QString, QString>> &texts);

struct LabelTemplate
{
    struct Element
    {
        QString name; // relative to "etiquetas", '/' separators
        int x = 0, y = 0;
        bool logo = false;
    };
    QList<Element> elements;
};
// An element's offset lies within ±kMaxElementOffset (a metre): no label reaches further.
inline constexpr int kMaxElementOffset = 10000;
// Reads a template. nullopt with the reason when the file is missing, its count or an
// offset is not a whole number, an offset lies beyond kMaxElementOffset, lines are
// missing, or an element names a file outside the folder "etiquetas".
std::optional<LabelTemplate> readTemplate(const QString &path, QString *problem = nullptr);

// The paper a model's labels are laid out on: the model's sheet, made larger where a
// label would not fit on it.
QSize paperFor(const SheetModel &model);

struct LabelSlot
{
    int page = 0;     // 0-based
    QPoint topLeft;   // the label's top-left corner
};
// Where `count` labels go, the first at start position `start` (1-based; positions before
// it are left free).
std::vector<LabelSlot> labelSlots(const SheetModel &model, int start, int count);

struct LabelJob
{
    int model = 0;
    int start = 1;
    bool frame = false;
    QString miIndi;
    QString mensaje = QString::fromLatin1(kDefaultMessage);
    QString programFolder; // holds "etiquetas" and "etiquetas/logos"
    double screenDpi = 96; // the logo's pixels are screen pixels
};

struct LabelDocument
{
    printing::PageDocument pages;
    int labels = 0;
    QStringList problems; // each names the file it is about
};

// What the label document is asked to lay out: the job as the queue window sets it, the
// queue's groups and the queue itself.
struct LabelRequest
{
    LabelJob job;
    std::vector<Group> groups;
    GridData queue;
};

// Lays out one label per group (in the groups' order) from the model's template.
// A missing or damaged element or logo is reported and left out, the rest still prints;
// a missing or damaged template is reported and no label is drawn. The document always
// holds at least one page.
LabelDocument layoutLabels(const LabelJob &job, const std::vector<Group> &groups, const StringGrid &queue);

} // namespace zvk::labels
