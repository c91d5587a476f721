// Label layout: sheet geometry per model, placeholders, templates and element files, and
// where the labels land on paper (checked in the PDF with pdftotext, and in pixels).
#include "printing/label_layout.h"
#include "printing/rich_text.h"
#include "platform/text_file.h"
#include "support/printing_fixtures.h"
#include "support/run_tool.h"
#include "support/temp_folder.h"
#include "support/source_paths.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QPainter>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextDocument>
#include <gtest/gtest.h>

using namespace zvk;
using namespace zvk::labels;

namespace {

// A program folder holding the shipped label templates, elements and logo.
class ProgramFolder
{
public:
    ProgramFolder()
    {
        const QString from = zvktest::sourceData("/etiquetas");
        QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString f = it.next();
            const QString to = t.file(QStringLiteral("etiquetas/") + QDir(from).relativeFilePath(f));
            QDir().mkpath(QFileInfo(to).absolutePath());
            QFile::copy(f, to);
        }
    }
    QString path() const { return t.path(); }
    QString file(const QString &rel) const { return t.file(rel); }
    void write(const QString &rel, const QByteArray &b) const { t.write(rel, b); }
    QByteArray read(const QString &rel) const { return t.read(rel); }

private:
    zvktest::TempFolder t;
};

// A queue of n entries of distinct calls CALL1.., one label each.
std::unique_ptr<StringGrid> queueOfCalls(int n, const QString &route = {})
{
    auto q = std::make_unique<StringGrid>();
    initQueue(*q);
    q->setRowCount(n + 1);
    for (int r = 0; r < n; ++r) {
        q->setRowCells(r, {"SI", QStringLiteral("CALL%1").arg(r + 1), route, "2024/03/05", "14:07", "20M", "SSB",
                          "59", "PSE", ""});
    }
    return q;
}

std::unique_ptr<QTextDocument> plain(const QString &text)
{
    auto doc = printing::newTextDocument();
    doc->setPlainText(text);
    return doc;
}

} // namespace

TEST(LabelGeometry, LabelsPerPageForEveryModel)
{
    const int perPage[15] = {24, 24, 24, 16, 44, 21, 21, 8, 8, 8, 8, 8, 8, 8, 8};
    for (int m = 0; m < 15; ++m) {
        const SheetModel &model = sheetModel(m);
        const auto places = labelSlots(model, 1, perPage[m] + 1);
        EXPECT_EQ(places[size_t(perPage[m] - 1)].page, 0) << m;
        EXPECT_EQ(places[size_t(perPage[m])].page, 1) << m;
        const QSize paper = paperFor(model);
        for (const LabelSlot &s : places) {
            EXPECT_LE(s.topLeft.x() + model.ancho, paper.width()) << m;
            EXPECT_LE(s.topLeft.y() + model.alto, paper.height()) << m;
        }
    }
}

TEST(LabelGeometry, StartPositionSkipsLabels)
{
    const auto p0 = labelSlots(sheetModel(0), 5, 1);
    EXPECT_EQ(p0[0].topLeft, QPoint(700, 85 + 350)); // second row, second column
    for (int m = 7; m < 15; ++m) {
        const auto p = labelSlots(sheetModel(m), 2, 2);
        EXPECT_EQ(p[0].topLeft, QPoint(39 + 750 + 39, 25)) << m;
        EXPECT_EQ(p[1].topLeft, QPoint(39, 25 + 480 + 35)) << m;
    }
}

TEST(LabelGeometry, GenericSheetsKeepTheirOwnPaper)
{
    // The two columns of a 75 x 50 sheet need 157.8 mm: more than an A5 page holds.
    for (int m = 7; m < 15; ++m)
        EXPECT_EQ(paperFor(sheetModel(m)), QSize(1600, 2156)) << m;
    SheetModel tooWide = sheetModel(0);
    tooWide.ancho = 2200;
    EXPECT_EQ(paperFor(tooWide).width(), 2200);
}

TEST(LabelPlaceholders, EveryPlaceholderIsFilled)
{
    LabelFill fill;
    fill.miIndi = "EA4ZZZ";
    fill.mensaje = "Tnx QSO";
    fill.contacts = {{"SI", "EA1AAA", "", "2024/01/02", "10:00", "2M", "CW", "5", "PSE", ""},
                     {"SI", "ea1aaa", "EA1VIA", "2024/01/03", "11:30", "160M", "RTTY", "599", "TNX", ""}};
    struct Case
    {
        const char *in;
        const char *out;
    };
    const Case cases[] = {
        {"[mo1]|[mo2]", "  CW|RTTY"},
        {"[ba1]|[ba2]", "  2M|160M"},
        {"[rs1]|[rs2]", "  5|599"},
        {"[da1] [ut1] [da2] [ut2]", "2024/01/02 10:00 2024/01/03 11:30"},
        {"[qs1] [qs2]", "PSE TNX"},
        {"[MIINDI]|", "EA4ZZZ |"},
        {"[SUINDI][VIA][VIAQRZ]", "ea1aaa via>> EA1VIA"},
        {"[mensaje] [Mensaje] [MENSAJE]", "Tnx QSO Tnx QSO Tnx QSO"},
        {"<[mo3][da3][ut3][ba3][rs3][qs3][mo7][qs7]>", "<>"},
        {"[mo8]", "[mo8]"},
    };
    for (const Case &c : cases) {
        auto doc = plain(QString::fromUtf8(c.in));
        fillPlaceholders(*doc, fill);
        EXPECT_EQ(doc->toPlainText(), QString::fromUtf8(c.out)) << c.in;
    }

    LabelFill noRoute = fill;
    noRoute.contacts.resize(1);
    noRoute.mensaje.clear();
    auto doc = plain("[SUINDI][VIA][VIAQRZ]|[mensaje]|[mo2]");
    fillPlaceholders(*doc, noRoute);
    EXPECT_EQ(doc->toPlainText(), QStringLiteral("EA1AAA||"));

    // Placeholders are filled in their order, so a text that holds a later placeholder
    // is filled in turn, and one that holds an earlier one is left as it stands.
    LabelFill nested = fill;
    nested.mensaje = "[viaqrz]/[mo1]";
    auto nestedDoc = plain("[mensaje]");
    fillPlaceholders(*nestedDoc, nested);
    EXPECT_EQ(nestedDoc->toPlainText(), QStringLiteral("EA1VIA/[mo1]"));
}

TEST(LabelPlaceholders, ReplacementKeepsTheFormatAndFindsEveryCopy)
{
    auto doc = printing::newTextDocument();
    ASSERT_TRUE(printing::readRtf("{\\rtf1 plain {\\b [mensaje]} end [mensaje][mensaje]}", *doc));
    const int n = replaceAll(*doc, "[MENSAJE]", QString(40, u'x'));
    EXPECT_EQ(n, 3);
    EXPECT_EQ(doc->toPlainText(), QStringLiteral("plain ") + QString(40, u'x') + QStringLiteral(" end ")
                                      + QString(80, u'x'));
    QTextCursor c(doc.get());
    c.setPosition(8);
    EXPECT_EQ(c.charFormat().fontWeight(), QFont::Bold);
    c.setPosition(6 + 40 + 5 + 2);
    EXPECT_NE(c.charFormat().fontWeight(), QFont::Bold);
}

TEST(LabelTemplates, ShippedTemplatesAreSound)
{
    ProgramFolder f;
    for (int m = 0; m < 15; ++m) {
        const SheetModel &model = sheetModel(m);
        QString why;
        const auto t = readTemplate(f.file(templatePath(model)), &why);
        ASSERT_TRUE(t) << m << " " << why.toStdString();
        bool logo = false;
        QSet<int> contacts;
        for (const auto &e : t->elements) {
            logo = logo || e.logo;
            if (e.logo)
                continue;
            const QByteArray rtf = *textfile::readBytes(f.file("etiquetas/" + e.name));
            auto doc = printing::newTextDocument();
            ASSERT_TRUE(printing::readRtf(rtf, *doc)) << e.name.toStdString();
            for (int n = 1; n <= 7; ++n)
                if (doc->toPlainText().contains(QStringLiteral("[mo%1]").arg(n)))
                    contacts << n;
        }
        EXPECT_EQ(logo, QString::fromLatin1(model.caption).endsWith(QStringLiteral("Logo"))) << m;
        EXPECT_EQ(contacts.size(), model.qsos) << m;
    }
}

TEST(LabelTemplates, DamagedTemplatesAreRefusedWithTheReason)
{
    zvktest::TempFolder t;
    struct Case
    {
        const char *what;
        QByteArray text;
        bool ok;
    };
    const Case cases[] = {
        {"sound", "2\r\nlogos\\personal.bmp\r\n0\r\n10\r\nLOGO.BMP\r\n5\r\n6\r\n", true},
        {"count not a number", "dos\r\n", false},
        {"lines missing", "2\r\na.rtf\r\n0\r\n0\r\n", false},
        {"count past any file", "999999999\r\na.rtf\r\n0\r\n0\r\n", false},
        {"offset not a number", "1\r\na.rtf\r\nx\r\n0\r\n", false},
        {"offset beyond any label", "1\r\na.rtf\r\n2147483647\r\n0\r\n", false},
        {"negative offset beyond any label", "1\r\na.rtf\r\n0\r\n-10001\r\n", false},
        {"the lowest whole number", "1\r\na.rtf\r\n-2147483648\r\n0\r\n", false},
        {"offsets at a metre", "2\r\nlogos\\personal.bmp\r\n-10000\r\n10000\r\nLOGO.BMP\r\n5\r\n6\r\n", true},
        {"leaves the folder", "1\r\n..\\..\\secreto.rtf\r\n0\r\n0\r\n", false},
        {"absolute", "1\r\n/etc/passwd\r\n0\r\n0\r\n", false},
        {"empty", "", false},
    };
    for (const Case &c : cases) {
        t.write("t.lab", c.text);
        QString why;
        const auto tpl = readTemplate(t.file("t.lab"), &why);
        EXPECT_EQ(bool(tpl), c.ok) << c.what;
        EXPECT_EQ(why.isEmpty(), c.ok) << c.what;
        if (tpl && c.ok) {
            ASSERT_EQ(tpl->elements.size(), 2);
            EXPECT_EQ(tpl->elements[0].name, QStringLiteral("logos/personal.bmp"));
            EXPECT_TRUE(tpl->elements[0].logo);
            EXPECT_FALSE(tpl->elements[1].logo); // upper-case .BMP is a rich-text element
            EXPECT_EQ(tpl->elements[1].x, 5);
        }
    }
    EXPECT_FALSE(readTemplate(t.file("none.lab")));
}

TEST(LabelDocumentLayout, PagesFollowTheLabelsWithoutAnEmptyLastPage)
{
    ProgramFolder f;
    struct Case
    {
        int model, labels, start, pages;
    };
    const Case cases[] = {{0, 24, 1, 1}, {0, 25, 1, 2}, {0, 0, 1, 1}, {4, 44, 1, 1}, {7, 8, 1, 1},
                          {7, 9, 1, 2},  {5, 21, 1, 1}, {3, 16, 2, 2}};
    for (const Case &c : cases) {
        const auto qp = queueOfCalls(c.labels);
    const StringGrid &q = *qp;
        LabelJob job;
        job.model = c.model;
        job.start = c.start;
        job.programFolder = f.path();
        const LabelDocument doc = layoutLabels(job, groupQueue(q, sheetModel(c.model).qsos), q);
        EXPECT_EQ(doc.labels, c.labels) << c.model << "/" << c.labels;
        EXPECT_EQ(doc.pages.pageCount(), c.pages) << c.model << "/" << c.labels;
        EXPECT_TRUE(doc.problems.isEmpty()) << doc.problems.join("; ").toStdString();
    }
}

// Each element is parsed once and copied for every label, and labels whose placeholders
// give the same texts share one document: every label's document is still the one that
// reading the element file and filling it gives, on every model, with and without a route,
// and with a message that itself holds placeholders.
TEST(LabelDocumentLayout, EachLabelsTextIsTheElementFileFilledForIt)
{
    ProgramFolder f;
    auto q = std::make_unique<StringGrid>();
    initQueue(*q);
    const QList<QStringList> rows = {
        {"SI", "EA1AAA", "", "2024/01/02", "10:00", "2M", "CW", "5", "PSE", ""},
        {"SI", "EA1AAA", "", "2024/01/03", "11:30", "160M", "RTTY", "599", "TNX", ""},
        {"SI", "DL1BBB", "DL0QSL", "2024/02/03", "12:00", "20M", "SSB", "59", "TNX", ""},
        {"SI", "dl1bbb", "", "2024/02/04", "12:01", "20M", "FT8", "-05", "PSE", ""},
        {"SI", "K1CCC", "", "2024/02/05", "13:00", "40M", "CW", "599", "PSE", ""},
    };
    q->setRowCount(int(rows.size()) + 1);
    for (int r = 0; r < int(rows.size()); ++r)
        q->setRowCells(r, std::vector<QString>(rows[r].begin(), rows[r].end()));
    for (int model : {0, 2, 3, 5, 7}) {
        for (const QString &mensaje : {QStringLiteral("Tnx QSO"), QStringLiteral("[viaqrz]/[mo1] [MIINDI]")}) {
            LabelJob job;
            job.model = model;
            job.miIndi = "EA4ZZZ";
            job.mensaje = mensaje;
            job.programFolder = f.path();
            const std::vector<Group> groups = groupQueue(*q, sheetModel(model).qsos);
            const LabelDocument doc = layoutLabels(job, groups, *q);
            ASSERT_TRUE(doc.problems.isEmpty()) << doc.problems.join("; ").toStdString();
            const auto tpl = readTemplate(f.file(templatePath(sheetModel(model))));
            ASSERT_TRUE(tpl);
            QStringList elements;
            for (const auto &e : tpl->elements)
                if (!e.logo)
                    elements << e.name;
            std::vector<std::shared_ptr<const QTextDocument>> made;
            for (int p = 0; p < doc.pages.pageCount(); ++p)
                for (const printing::PageItem &item : doc.pages.page(p).items)
                    if (item.kind == printing::PageItem::Text)
                        made.push_back(item.makeText());
            ASSERT_EQ(made.size(), groups.size() * size_t(elements.size())) << model;
            for (size_t g = 0; g < groups.size(); ++g) {
                LabelFill fill;
                fill.miIndi = job.miIndi;
                fill.mensaje = job.mensaje;
                for (int r : groups[g].rows)
                    fill.contacts.push_back(q->rowCells(r));
                for (int e = 0; e < elements.size(); ++e) {
                    auto expected = printing::newTextDocument();
                    ASSERT_TRUE(printing::readRtf(f.read(QStringLiteral("etiquetas/") + elements[e]), *expected));
                    fillPlaceholders(*expected, fill);
                    const QTextDocument &got = *made[g * size_t(elements.size()) + size_t(e)];
                    expected->setTextWidth(got.textWidth());
                    EXPECT_EQ(got.toHtml().toStdString(), expected->toHtml().toStdString()) << "model " << model << " label " << g << " " << elements[e].toStdString();
                    EXPECT_EQ(got.size(), expected->size()) << "model " << model << " label " << g << " " << elements[e].toStdString();
                }
            }
        }
    }
}

TEST(LabelDocumentLayout, MissingFilesAreNamedAndTheRestPrints)
{
    ProgramFolder f;
    const auto qp = queueOfCalls(3);
    const StringGrid &q = *qp;
    LabelJob job;
    job.model = 1; // cabecera, qsos3, pie
    job.programFolder = f.path();

    QFile::remove(f.file("etiquetas/qsos3.rtf"));
    LabelDocument doc = layoutLabels(job, groupQueue(q, 3), q);
    ASSERT_EQ(doc.problems.size(), 1);
    EXPECT_TRUE(doc.problems[0].contains(QStringLiteral("etiquetas/qsos3.rtf")));
    EXPECT_EQ(doc.labels, 3);
    EXPECT_EQ(doc.pages.page(0).items.size(), 6u); // two elements on each label

    f.write("etiquetas/qsos3.rtf", "{\\rtf1 sin cerrar");
    doc = layoutLabels(job, groupQueue(q, 3), q);
    ASSERT_EQ(doc.problems.size(), 1);
    EXPECT_TRUE(doc.problems[0].contains(QStringLiteral("qsos3.rtf")));

    job.model = 0; // with the logo slot
    QFile::remove(f.file("etiquetas/logos/_ZVK.bmp"));
    doc = layoutLabels(job, groupQueue(q, 1), q);
    EXPECT_TRUE(doc.problems.join(' ').contains(QStringLiteral("personal.bmp")));
    EXPECT_EQ(doc.labels, 3);

    QFile::remove(f.file("etiquetas/etiq35x70_3q.lab"));
    job.model = 1;
    doc = layoutLabels(job, groupQueue(q, 3), q);
    ASSERT_EQ(doc.problems.size(), 1);
    EXPECT_TRUE(doc.problems[0].contains(QStringLiteral("etiquetas/etiq35x70_3q.lab")));
    EXPECT_EQ(doc.labels, 0);
    EXPECT_EQ(doc.pages.pageCount(), 1);

    // An offset past any label: the template is refused, nothing is placed.
    f.write("etiquetas/etiq35x70_3q.lab", "1\r\ncabecera.rtf\r\n2147483647\r\n0\r\n");
    doc = layoutLabels(job, groupQueue(q, 3), q);
    ASSERT_EQ(doc.problems.size(), 1);
    EXPECT_TRUE(doc.problems[0].contains(QStringLiteral("fuera de la etiqueta"))) << doc.problems[0].toStdString();
    EXPECT_EQ(doc.labels, 0);
    EXPECT_TRUE(doc.pages.page(0).items.empty());
}

TEST(LabelDocumentLayout, ElementsStandAtTheirOffsetsInThePdf)
{
    ProgramFolder f;
    // Template: one element at X 100, Y 50 that names the worked call.
    f.write("etiquetas/etiq35x70_3q.lab", "1\r\nsolo.rtf\r\n100\r\n50\r\n");
    f.write("etiquetas/solo.rtf", "{\\rtf1{\\fonttbl{\\f0 Courier New;}}\\f0\\fs20 [SUINDI]\\par}");
    const auto qp = queueOfCalls(2);
    const StringGrid &q = *qp;
    LabelJob job;
    job.model = 1;
    job.start = 5;
    job.programFolder = f.path();
    const LabelDocument doc = layoutLabels(job, groupQueue(q, 3), q);
    ASSERT_EQ(doc.labels, 2);
    ASSERT_TRUE(doc.pages.writePdf(f.file("l.pdf"), "Etiquetas"));

    const auto words = zvktest::pdfWords(f.file("l.pdf"));
    ASSERT_EQ(words.size(), 2u);
    // Groups print newest first: CALL2 at start position 5 (second row, second column),
    // CALL1 at position 6.
    const struct
    {
        const char *call;
        int L, T;
    } expected[] = {{"CALL2", 700, 435}, {"CALL1", 1400, 435}};
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(words[i].text, QString::fromLatin1(expected[i].call));
        EXPECT_NEAR(words[i].xMin, zvktest::unitsToPoints(expected[i].L + 100 + 24), 1.0) << i;
        // The text's line starts at the element's top; its glyphs a little below.
        EXPECT_GE(words[i].yMin, zvktest::unitsToPoints(expected[i].T + 50) - 1.0) << i;
        EXPECT_LE(words[i].yMin, zvktest::unitsToPoints(expected[i].T + 50 + 30)) << i;
    }
}

TEST(LabelDocumentLayout, TextStaysInsideItsLabel)
{
    ProgramFolder f;
    // A long route and a tall element: both would run into the neighbouring labels.
    f.write("etiquetas/etiq35x70_3q.lab", "1\r\nlargo.rtf\r\n300\r\n200\r\n");
    QByteArray rtf = "{\\rtf1\\fs40 [VIAQRZ]\\par ";
    for (int i = 0; i < 20; ++i)
        rtf += "linea\\par ";
    rtf += "}";
    f.write("etiquetas/largo.rtf", rtf);
    const auto qp = queueOfCalls(1, QString(60, u'W'));
    const StringGrid &q = *qp;
    LabelJob job;
    job.model = 1;
    job.start = 2; // the middle of the first row
    job.programFolder = f.path();
    const LabelDocument doc = layoutLabels(job, groupQueue(q, 3), q);
    ASSERT_EQ(doc.pages.pageCount(), 1);

    QImage page(2100, 2970, QImage::Format_RGB32);
    page.fill(Qt::white);
    {
        QPainter p(&page);
        doc.pages.paintPage(0, p);
    }
    auto inked = [&](const QRect &r) {
        for (int y = r.top(); y <= r.bottom(); y += 2)
            for (int x = r.left(); x <= r.right(); x += 2)
                if (page.pixel(x, y) != qRgb(255, 255, 255))
                    return true;
        return false;
    };
    const QRect label(700, 85, 700, 350);
    EXPECT_TRUE(inked(label));
    EXPECT_FALSE(inked(QRect(1400, 85, 700, 350)));  // the label to the right
    EXPECT_FALSE(inked(QRect(700, 435, 700, 350)));  // the label below
}

TEST(LabelDocumentLayout, LongCallAndManagerStayWholeInsideTheirOwnBoxOnEveryModel)
{
    ProgramFolder f;
    const QString call = QStringLiteral("EA8/DL1VERYLONGCALL/P");
    for (int model = 0; model < int(sheetModels().size()); ++model) {
        SCOPED_TRACE(model);
        const SheetModel &m = sheetModel(model);
        // A full group: as many contacts of the long call as the model's label holds.
        auto q = std::make_unique<StringGrid>();
        initQueue(*q);
        q->setRowCount(m.qsos + 1);
        for (int r = 0; r < m.qsos; ++r)
            q->setRowCells(r, {"SI", call, "EA4QSL", "2024/03/05", "14:07", "70CM", "RTTY", "599", "PSE", ""});
        LabelJob job;
        job.model = model;
        job.miIndi = QStringLiteral("EA4ZVK");
        job.programFolder = f.path();
        const LabelDocument doc = layoutLabels(job, groupQueue(*q, m.qsos), *q);
        ASSERT_EQ(doc.labels, 1);
        EXPECT_TRUE(doc.problems.isEmpty()) << doc.problems.join('\n').toStdString();
        ASSERT_TRUE(doc.pages.writePdf(f.file("l.pdf"), "Etiquetas"));

        const auto words = zvktest::pdfWords(f.file("l.pdf"));
        QStringList texts;
        for (const auto &w : words)
            texts << w.text;
        // Nothing cut: the call, the route and the manager come out whole, the table once.
        EXPECT_TRUE(texts.contains(call)) << texts.join(' ').toStdString();
        EXPECT_TRUE(texts.contains("via>>")) << texts.join(' ').toStdString();
        EXPECT_TRUE(texts.contains("EA4QSL")) << texts.join(' ').toStdString();
        EXPECT_EQ(texts.count("Date"), 1);
        EXPECT_EQ(texts.count("RTTY"), m.qsos);
        EXPECT_TRUE(texts.contains("EA4ZVK"));

        const LabelSlot slot = labelSlots(m, 1, 1).front();
        const QRectF label(zvktest::unitsToPoints(slot.topLeft.x()), zvktest::unitsToPoints(slot.topLeft.y()),
                           zvktest::unitsToPoints(m.ancho), zvktest::unitsToPoints(m.alto));
        std::vector<QRectF> boxes;
        for (const auto &w : words) {
            const QRectF box(QPointF(w.xMin, w.yMin), QPointF(w.xMax, w.yMax));
            EXPECT_TRUE(label.contains(box)) << w.text.toStdString();
            boxes.push_back(box.adjusted(0.4, 0.4, -0.4, -0.4));
        }
        // No text over another.
        for (size_t i = 0; i < boxes.size(); ++i)
            for (size_t j = i + 1; j < boxes.size(); ++j)
                EXPECT_FALSE(boxes[i].intersects(boxes[j]))
                    << words[i].text.toStdString() << " over " << words[j].text.toStdString();
    }
}

TEST(LabelDocumentLayout, LongTextWrapsInsideItsLabelInEveryColumn)
{
    ProgramFolder f;
    // A message of many words and a route without a blank, longer than any label line.
    QStringList words;
    for (int i = 1; i <= 10; ++i)
        words << QStringLiteral("palabra%1").arg(i);
    const QString route = QStringLiteral("EA4") + QString(40, u'Q');
    for (int model : {1, 6}) {
        SCOPED_TRACE(model);
        const SheetModel &m = sheetModel(model);
        const int columns = (paperFor(m).width() - m.margenx + m.gutterX) / (m.ancho + m.gutterX);
        const auto qp = queueOfCalls(columns, route);
        LabelJob job;
        job.model = model;
        job.mensaje = words.join(u' ');
        job.programFolder = f.path();
        const LabelDocument doc = layoutLabels(job, groupQueue(*qp, m.qsos), *qp);
        ASSERT_EQ(doc.labels, columns); // the first row, the last label in the last column
        ASSERT_TRUE(doc.pages.writePdf(f.file("l.pdf"), "Etiquetas"));
        const auto found = zvktest::pdfWords(f.file("l.pdf"));
        const std::vector<LabelSlot> places = labelSlots(m, 1, columns);
        const QSizeF paper(zvktest::unitsToPoints(paperFor(m).width()), zvktest::unitsToPoints(paperFor(m).height()));
        for (int c = 0; c < columns; ++c) {
            const QRectF label(zvktest::unitsToPoints(places[size_t(c)].topLeft.x()),
                               zvktest::unitsToPoints(places[size_t(c)].topLeft.y()), zvktest::unitsToPoints(m.ancho),
                               zvktest::unitsToPoints(m.alto));
            QStringList seen; // the label's words in reading order
            for (const auto &w : found) {
                const QRectF box(QPointF(w.xMin, w.yMin), QPointF(w.xMax, w.yMax));
                if (!label.intersects(box.adjusted(0.5, 0.5, -0.5, -0.5)))
                    continue;
                EXPECT_TRUE(label.contains(box)) << "column " << c + 1 << ": " << w.text.toStdString();
                EXPECT_LE(w.xMax, paper.width()) << w.text.toStdString();
                seen << w.text;
            }
            // Every word of the message and the whole route are on the label, wrapped.
            for (const QString &word : words)
                EXPECT_TRUE(seen.contains(word)) << "column " << c + 1 << " lacks " << word.toStdString();
            // The route's pieces, in the order they were read, make the whole route.
            static const QRegularExpression piece(QStringLiteral("^(EA4)?Q+$"));
            EXPECT_EQ(seen.filter(piece).join(QString()), route) << "column " << c + 1 << ": " << seen.join(u' ').toStdString();
        }
    }
}

TEST(LabelsTool, QueuesGroupsAndWritesThePages)
{
    zvktest::TempFolder t;
    std::vector<zvktest::TestContact> contacts;
    for (int i = 0; i < 30; ++i)
        contacts.push_back({.call = i % 3 == 0 ? QStringLiteral("EA1AAA") : QStringLiteral("DL%1X").arg(i)});
    const QString zde = zvktest::writeTestLogBook(t.file("logs"), "Diario", "EA4ZVK", contacts);
    struct Case
    {
        QStringList args;
        const char *out;
    };
    const Case cases[] = {
        // 10 contacts of EA1AAA make 4 labels of 3, 20 other calls one each.
        {{"1", "1"}, "pages=1 labels=24\n"},
        {{"1", "2"}, "pages=2 labels=24\n"},
        {{"0", "1"}, "pages=2 labels=30\n"},
        {{"7", "1"}, "pages=4 labels=30\n"},
        {{"13", "3", "1", "4", "00007", "2"}, "pages=1 labels=2\n"},
    };
    for (const Case &c : cases) {
        QStringList args = {"labels", zde, c.args[0], c.args[1], t.file("l.pdf")};
        args += c.args.mid(2);
        const auto r = zvktest::runTool(args);
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_EQ(r.out, QString::fromLatin1(c.out)) << c.args.join(' ').toStdString();
        EXPECT_FALSE(r.err.contains(QStringLiteral("etiquetas"))) << r.err.toStdString();
    }
    const auto words = zvktest::pdfWords(t.file("l.pdf"));
    QStringList text;
    for (const auto &w : words)
        text << w.text;
    EXPECT_TRUE(text.contains("EA1AAA")) << text.join(' ').toStdString();
    EXPECT_TRUE(text.contains("EA4ZVK"));

    EXPECT_EQ(zvktest::runTool({"labels", zde, "15", "1", t.file("x.pdf")}).exitCode, 2);
    EXPECT_EQ(zvktest::runTool({"labels", zde, "0", "24", t.file("x.pdf")}).exitCode, 2);
    EXPECT_EQ(zvktest::runTool({"labels", zde, "0", "1", t.file("x.pdf"), "999"}).exitCode, 1);
}

TEST(LabelDocumentLayout, PdfPagesHaveTheSheetsPaper)
{
    ProgramFolder f;
    const auto qp = queueOfCalls(1);
    const StringGrid &q = *qp;
    const struct
    {
        int model;
        const char *size; // as pdfinfo prints it, in points
    } cases[] = {{0, "595 x 842"}, {7, "454 x 611"}};
    for (const auto &c : cases) {
        LabelJob job;
        job.model = c.model;
        job.programFolder = f.path();
        const LabelDocument doc = layoutLabels(job, groupQueue(q, 1), q);
        ASSERT_TRUE(doc.pages.writePdf(f.file("p.pdf"), "Etiquetas"));
        QProcess info;
        info.start(QStringLiteral("pdfinfo"), {f.file("p.pdf")});
        info.waitForFinished(60000);
        const QString out = QString::fromUtf8(info.readAllStandardOutput());
        EXPECT_TRUE(out.contains(QStringLiteral("Page size:       %1 pts").arg(QLatin1String(c.size)))) << out.toStdString();
    }
}
