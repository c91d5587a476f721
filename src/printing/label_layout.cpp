/*
 * Lays out sheets of labels, one per group of queue rows. It reads a template listing element
 * files and their offsets, places the labels in slots across pages from the sheet model, and adds
 * each element to out.pages. An element is either the logo picture or a deferred rich-text
 * document. Text elements come from an ElementPrototype parsed once per file, filled with
 * placeholderTexts in order and cached for recent fills. Unreadable files are reported in
 * out.problems and skipped rather than stopping the layout.
 */
#include "printing/label_layout.h"

#include "platform/numbers.h"
#include "platform/text_file.h"
#include "printing/rich_text.h"

#include <QDir>
#include <QFileInfo>
#include <QAbstractTextDocumentLayout>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QTextDocument>
#include <algorithm>
#include <deque>
#include <map>
#include <memory>

namespace zvk::labels {

QString rightAlign(const QString &text, int width)
{
    // A text already as wide as asked, or wider, comes back uncut; "20" at width 4 becomes "  20".
    if (text.size() >= width)
        return text;
    return QString(width - text.size(), u' ') + text;
}

namespace {
const QString kContactKeys[6] = {QStringLiteral("mo"), QStringLiteral("da"), QStringLiteral("ut"),
                                 QStringLiteral("ba"), QStringLiteral("rs"), QStringLiteral("qs")};
constexpr int kMaxContacts = 7;

QString cellOf(const std::vector<QString> &row, int col)
{
    // Columns the row lacks read as empty.
    return col < int(row.size()) ? row[size_t(col)] : QString();
}
} // namespace

// "[mo1]" .. "[qs7]": the placeholder of key k for contact number num (1-based).
const QString &contactPlaceholder(int k, int num)
{
    // Built once, number-major, so key k of contact num sits at (num-1)*6+k: k 2, num 3 gives
    // index 14, "[ut3]". num must be 1 to 7 and k 0 to 5.
    static const std::vector<QString> all = [] {
        std::vector<QString> v;
        for (int n = 1; n <= kMaxContacts; ++n)
            for (const QString &key : kContactKeys)
                v.push_back(u'[' + key + QString::number(n) + u']');
        return v;
    }();
    return all[size_t((num - 1) * 6 + k)];
}

QList<QPair<QString, QString>> placeholderTexts(const LabelFill &fill)
{
    QList<QPair<QString, QString>> out;
    out.reserve(6 * kMaxContacts + 5);
    const int n = int(fill.contacts.size());
    for (int i = 0; i < n; ++i) {
        const auto &c = fill.contacts[size_t(i)];
        // Mode and band are padded on the left to 4 characters, the report to 3.
        const QString values[6] = {rightAlign(cellOf(c, qcol::Modo), 4), cellOf(c, qcol::Fecha),
                                   cellOf(c, qcol::UTC), rightAlign(cellOf(c, qcol::Banda), 4),
                                   rightAlign(cellOf(c, qcol::RST), 3), cellOf(c, qcol::QSL)};
        for (int k = 0; k < 6; ++k) {
            // Contacts beyond the seventh get their placeholder built here, outside the table.
            const QString key = i + 1 <= kMaxContacts ? contactPlaceholder(k, i + 1)
                                                      : u'[' + kContactKeys[k] + QString::number(i + 1) + u']';
            out.append({key, values[k]});
        }
    }
    // The other station's call and the route come from the last contact of the group; with no
    // contacts they are empty.
    const std::vector<QString> last = n > 0 ? fill.contacts.back() : std::vector<QString>();
    const QString route = cellOf(last, qcol::Via);
    out.append({QStringLiteral("[MIINDI]"), fill.miIndi + u' '});
    out.append({QStringLiteral("[SUINDI]"), cellOf(last, qcol::Para)});
    out.append({QStringLiteral("[mensaje]"), fill.mensaje});
    // The route marker is inserted only when there is a route.
    out.append({QStringLiteral("[VIA]"), route.isEmpty() ? QString() : QStringLiteral(" via>> ")});
    out.append({QStringLiteral("[VIAQRZ]"), route});
    // These come after the real values. Since replacement follows list order, slots already filled
    // are gone, and only unused slots 2 to 7 are blanked. Slot 1 is never blanked here.
    static const int removalOrder[6] = {5, 4, 3, 2, 1, 0}; // qs, rs, ba, ut, da, mo
    for (int num = 2; num <= kMaxContacts; ++num)
        for (int k : removalOrder)
            out.append({contactPlaceholder(k, num), QString()});
    return out;
}

int replaceAll(QTextDocument &doc, const QString &search, const QString &replace)
{
    int count = 0;
    QTextCursor from(&doc);
    for (;;) {
        // find without flags ignores letter case.
        QTextCursor found = doc.find(search, from);
        if (found.isNull())
            break;
        if (replace.isEmpty()) {
            found.removeSelectedText();
        } else {
            const QTextCharFormat format = found.charFormat();
            // The inserted text takes the format found at the placeholder, so it keeps the
            // placeholder's style.
            found.insertText(replace, format);
        }
        // After the insert, the cursor sits past the new text, so a replacement that holds its own
        // search text is not matched again and the loop ends.
        from = found;
        ++count;
    }
    return count;
}

void fillPlaceholders(QTextDocument &doc, const LabelFill &fill)
{
    fillPlaceholders(doc, placeholderTexts(fill));
}

void fillPlaceholders(QTextDocument &doc, const QList<QPair<QString, QString>> &texts)
{
    // Only the placeholders the text holds are searched for in the document: the text is
    // read once, and again only after a replacement changed it (a filled text may itself
    // hold a later placeholder). The search ignores letter case, as the document's does.
    QString text = doc.toRawText();
    for (const auto &[search, replace] : texts) {
        if (!text.contains(search, Qt::CaseInsensitive))
            continue;
        if (replaceAll(doc, search, replace) > 0)
            text = doc.toRawText();
    }
}

std::optional<LabelTemplate> readTemplate(const QString &path, QString *problem)
{
    // Returns nullopt, and also stores the reason when the caller gave somewhere to put it.
    auto fail = [&](const QString &why) {
        if (problem)
            *problem = why;
        return std::nullopt;
    };
    QString err;
    const auto lines = textfile::readLines(path, &err);
    if (!lines)
        return fail(QStringLiteral("no se puede leer (%1)").arg(err));
    if (lines->isEmpty())
        return fail(QStringLiteral("está vacía"));
    const auto k = toInt32(lines->at(0).trimmed());
    if (!k || *k < 0)
        return fail(QStringLiteral("la línea 1 no es un número de elementos"));
    // Each element takes three lines after the count, so 2 elements need 5 lines. The count is
    // widened to 64 bits for the message.
    if (lines->size() < 1 + 3 * qsizetype(*k))
        return fail(QStringLiteral("faltan líneas: %1 elementos piden %2 líneas").arg(*k).arg(1 + 3 * qint64(*k)));
    LabelTemplate t;
    for (int j = 0; j < *k; ++j) {
        LabelTemplate::Element e;
        // Each element is a name line followed by its x and y lines. Backslashes become slashes
        // before the path is checked.
        e.name = lines->at(3 * j + 1).trimmed();
        e.name.replace(u'\\', u'/');
        const auto x = toInt32(lines->at(3 * j + 2).trimmed());
        const auto y = toInt32(lines->at(3 * j + 3).trimmed());
        if (!x || !y)
            return fail(QStringLiteral("el elemento %1 (%2) no tiene posición numérica").arg(j + 1).arg(e.name));
        const auto beyond = [](int v) { return v < -kMaxElementOffset || v > kMaxElementOffset; };
        if (beyond(*x) || beyond(*y))
            return fail(QStringLiteral("el elemento %1 (%2) está fuera de la etiqueta (%3, %4)")
                            .arg(j + 1)
                            .arg(e.name)
                            .arg(*x)
                            .arg(*y));
        const QString clean = QDir::cleanPath(e.name);
        // The name must be relative and, once cleaned, stay inside the folder: "a/../../x" cleans
        // to "../x" and is refused.
        if (e.name.isEmpty() || QDir::isAbsolutePath(e.name) || clean.startsWith(QStringLiteral("..")))
            return fail(QStringLiteral("el elemento %1 (%2) no está en la carpeta etiquetas").arg(j + 1).arg(e.name));
        e.name = clean;
        e.x = *x;
        e.y = *y;
        // Logo detection is by a ".bmp" suffix, matched with letter case.
        e.logo = e.name.endsWith(QStringLiteral(".bmp"));
        t.elements << e;
    }
    return t;
}

QSize paperFor(const SheetModel &model)
{
    // The paper grows, if need be, to hold at least one label and its margins.
    return model.paper.expandedTo(QSize(model.margenx + model.ancho, model.margeny + model.alto));
}

std::vector<LabelSlot> labelSlots(const SheetModel &model, int start, int count)
{
    const QSize paper = paperFor(model);
    std::vector<LabelSlot> places;
    int L = model.margenx, T = model.margeny, page = 0;
    auto advance = [&] {
        L += model.ancho + model.gutterX;
        // Wraps when the next label would pass the paper's width. With paper 210, margin 10, label
        // 60 and gutter 5, labels sit at 10, 75 and 140, and the next step (205) wraps.
        if (paper.width() < L + model.ancho) {
            L = model.margenx;
            T += model.alto + model.gutterY;
            // A new page starts when the new row would reach the paper's bottom or go past it.
            if (T + model.alto >= paper.height()) {
                T = model.margeny;
                ++page;
            }
        }
    };
    // start is 1-based: start - 1 slots are skipped, so a partly used sheet is continued.
    for (int i = 1; i < start; ++i)
        advance();
    for (int i = 0; i < count; ++i) {
        places.push_back({page, QPoint(L, T)});
        advance();
    }
    return places;
}

namespace {

// A label element's rich text, parsed once. Each label's document is a copy of it,
// filled and then laid out once. Labels whose placeholders give the same texts share
// one laid-out document (a footer with the sender's call is the same on every label);
// the last few are kept.
class ElementPrototype
{
public:
    static std::shared_ptr<const ElementPrototype> parse(QByteArrayView rtf, QString *error)
    {
        auto p = std::make_shared<ElementPrototype>();
        p->m_doc = std::make_unique<QTextDocument>();
        p->m_doc->setUndoRedoEnabled(false);
        p->m_doc->setDocumentMargin(0);
        if (!printing::readRtf(rtf, *p->m_doc, error))
            return nullptr;
        // The raw text is kept so filled can predict which replacements a fill will make without
        // touching a document.
        p->m_text = p->m_doc->toRawText();
        p->m_fragment = QTextDocumentFragment(p->m_doc.get());
        return p;
    }

    std::shared_ptr<const QTextDocument> filled(const LabelFill &fill, int width) const
    {
        // The replacements that will be made, in order: the document's text follows them
        // as fillPlaceholders' does (letter case ignored, the search going on after each
        // inserted text), so they decide the filled document.
        const QList<QPair<QString, QString>> texts = placeholderTexts(fill);
        QStringList made;
        QString text = m_text;
        for (const auto &[search, replace] : texts) {
            if (!text.contains(search, Qt::CaseInsensitive))
                continue;
            text.replace(search, replace, Qt::CaseInsensitive);
            // Only the replacements that will happen go into the key, so fills differing only in
            // unused placeholders share one document.
            made << search << replace;
        }
        const qsizetype replacements = made.size();
        // The width ends the key, since the layout depends on it.
        made << QString::number(width);
        for (const auto &[key, doc] : m_recent)
            if (key == made)
                return doc;
        auto doc = std::make_shared<QTextDocument>();
        doc->setUndoRedoEnabled(false); // filled once, never undone
        doc->setDocumentMargin(0);
        QTextCursor(doc.get()).insertFragment(m_fragment);
        for (qsizetype i = 0; i < replacements; i += 2)
            replaceAll(*doc, made[i], made[i + 1]);
        // Laid out against the printing layout device, so the line breaks match the printed
        // output.
        doc->documentLayout()->setPaintDevice(printing::layoutDevice());
        // A word longer than the line (a long route) breaks where the line ends.
        QTextOption wrap = doc->defaultTextOption();
        wrap.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        doc->setDefaultTextOption(wrap);
        doc->setTextWidth(width);
        std::shared_ptr<const QTextDocument> done = std::move(doc);
        // At most kRecent documents are kept; the oldest is dropped first. The cache is mutable
        // because filled is const and is shared by many callbacks.
        if (m_recent.size() >= kRecent)
            m_recent.pop_front();
        m_recent.emplace_back(std::move(made), done);
        return done;
    }

private:
    static constexpr size_t kRecent = 4;
    std::unique_ptr<QTextDocument> m_doc; // no layout: copied, never drawn
    QTextDocumentFragment m_fragment;     // all of it, as copied into each label's
    QString m_text;
    // Each entry pairs the key of search/replace texts and width with the document it produced.
    mutable std::deque<std::pair<QStringList, std::shared_ptr<const QTextDocument>>> m_recent;
};

// The logo: the operator's own, else the program's.
std::optional<QImage> loadLogo(const QString &logos)
{
    // The operator's logo is tried first.
    for (const char *name : {"personal.bmp", "_ZVK.bmp"}) {
        QImage img;
        if (img.load(QDir(logos).filePath(QString::fromLatin1(name))))
            return img;
    }
    return std::nullopt;
}

} // namespace

LabelDocument layoutLabels(const LabelJob &job, const std::vector<Group> &groups, const StringGrid &queue)
{
    LabelDocument out;
    const SheetModel &model = sheetModel(job.model);
    out.pages.setPaper(paperFor(model));
    // The first page exists before the template is read, so even a failed layout has one page.
    out.pages.newPage();

    const QString tplRel = templatePath(model);
    QString why;
    const auto tpl = readTemplate(QDir(job.programFolder).filePath(tplRel), &why);
    if (!tpl) {
        out.problems << QStringLiteral("Plantilla de etiquetas %1: %2").arg(tplRel, why);
        return out;
    }
    const QDir etiquetas(QDir(job.programFolder).filePath(QStringLiteral("etiquetas")));

    // Each element file is read and parsed once; a missing or damaged one is reported once.
    std::map<QString, std::shared_ptr<const ElementPrototype>> elementFiles;
    // Failed files are stored as null, so each is reported only once. References into the std::map
    // stay valid as later entries are added.
    auto elementPrototype = [&](const QString &name) -> const std::shared_ptr<const ElementPrototype> & {
        auto it = elementFiles.find(name);
        if (it != elementFiles.end())
            return it->second;
        QString err;
        std::shared_ptr<const ElementPrototype> proto;
        auto bytes = textfile::readBytes(etiquetas.filePath(name), &err);
        if (!bytes) {
            out.problems << QStringLiteral("Elemento de etiqueta etiquetas/%1: no se puede leer (%2)").arg(name, err);
        } else {
            QString rtfErr;
            proto = ElementPrototype::parse(*bytes, &rtfErr);
            if (!proto)
                out.problems << QStringLiteral("Elemento de etiqueta etiquetas/%1: %2").arg(name, rtfErr);
        }
        return elementFiles.emplace(name, std::move(proto)).first->second;
    };
    // The outer optional records whether loading was tried; the inner one holds the image or its
    // absence.
    std::optional<std::optional<QImage>> logo;
    auto logoPicture = [&]() -> const std::optional<QImage> & {
        if (!logo) {
            logo = loadLogo(etiquetas.filePath(QStringLiteral("logos")));
            if (!*logo)
                out.problems << QStringLiteral("Logotipo: no se puede leer etiquetas/logos/personal.bmp ni etiquetas/logos/_ZVK.bmp");
        }
        return *logo;
    };

    const std::vector<LabelSlot> places = labelSlots(model, std::max(1, job.start), int(groups.size()));
    for (size_t g = 0; g < groups.size(); ++g) {
        const LabelSlot &slot = places[g];
        // Pages are added up to the slot's page.
        while (out.pages.pageCount() <= slot.page)
            out.pages.newPage();
        const QRect label(slot.topLeft, QSize(model.ancho, model.alto));

        LabelFill fill;
        fill.miIndi = job.miIndi;
        fill.mensaje = job.mensaje;
        for (int r : groups[g].rows) {
            // Each queue row is copied into kCount columns, in the column order the qcol indices
            // name.
            std::vector<QString> row(qcol::kCount);
            for (int c = 0; c < qcol::kCount; ++c)
                row[size_t(c)] = queue.cell(c, r);
            fill.contacts.push_back(std::move(row));
        }
        // Shared, so every deferred element of this label reads the same fill without copying it.
        const auto sharedFill = std::make_shared<const LabelFill>(std::move(fill));

        for (const LabelTemplate::Element &e : tpl->elements) {
            // The element starts 24 units right of its offset and its text wraps at the
            // label's right edge, so nothing runs into the next label or off the paper.
            const QRect rect(label.left() + e.x + 24, label.top() + e.y, std::max(1, model.ancho - e.x - 24),
                             model.alto);
            if (e.logo) {
                const auto &pic = logoPicture();
                if (!pic)
                    continue;
                const double dpi = job.screenDpi > 0 ? job.screenDpi : 96;
                // The picture is scaled from pixels to units at the screen's dpi, or 96 when none
                // is given; 192 pixels at 96 dpi become 2 inches of units.
                const QSize size(qRound(pic->width() * printing::kUnitsPerInch / dpi),
                                 qRound(pic->height() * printing::kUnitsPerInch / dpi));
                out.pages.addPicture(slot.page, QRect(rect.topLeft(), size), *pic, label);
                continue;
            }
            const auto &proto = elementPrototype(e.name);
            // A missing or damaged element was already reported and is left out of the label.
            if (!proto)
                continue;
            // The element's document is filled and laid out only when its page is drawn,
            // and freed after: a sheet of thousands of labels never holds them all.
            out.pages.addText(slot.page, rect,
                              [proto, filled = sharedFill, width = rect.width()] { return proto->filled(*filled, width); },
                              label);
        }
        if (job.frame)
            out.pages.addFrame(slot.page, label);
        // Labels are counted whether or not their elements could be drawn.
        ++out.labels;
    }
    return out;
}

} // namespace zvk::labels
