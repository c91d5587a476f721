// The card: sizes at screen densities, what each element shows, the drawn pictures and
// the print path (checked with poppler's pdftotext and pdfinfo).
#include "printing/qsl/qsl_card.h"

#include "support/offscreen_gui_main.h"
#include "support/temp_folder.h"

#include <QBuffer>
#include <QImageReader>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <tuple>

using namespace zvk::qsl;

namespace {

TEST(CardSizes, MillimetresToScreenPixelsAtCommonDensities)
{
    const struct
    {
        int mm, dpi, px;
    } cases[] = {{140, 96, 517}, {117, 96, 432}, {90, 96, 332}, {150, 96, 554}, {127, 96, 469}, {100, 96, 369},
                 {140, 120, 646}, {117, 120, 540}, {90, 120, 415}, {150, 120, 692}, {127, 120, 586},
                 {100, 120, 462}, {140, 144, 775}, {117, 144, 648}, {90, 144, 498}, {150, 144, 831},
                 {127, 144, 703}, {100, 144, 554}, {13, 2, 1}, {39, 2, 3}};
    for (const auto &c : cases)
        EXPECT_EQ(mmToScreenPixels(c.mm, c.dpi), c.px) << c.mm << " mm at " << c.dpi;
    // sizeAtDpi converts millimetres at a given density: 140 / 25.4 × 300 ≈ 1653.5 gives 1654, and
    // 90 / 25.4 × 300 ≈ 1063.0 gives 1063, so here the result is the rounded plain conversion.
    EXPECT_EQ(sizeAtDpi(300, 140, 90), QSize(1654, 1063));

    // The canvas window keeps within 400-1050 x 300-800.
    const struct
    {
        // Each window takes the card's width and its height plus 70, then is held to the bounds:
        // 517 x 332 gives 517 x 402, 200 x 100 is raised to 400 x 300, and 1108 x 738 is cut to
        // 1050 x 800.
        QSize card, window;
    } windows[] = {{{517, 332}, {517, 402}}, {{554, 369}, {554, 439}}, {{1108, 738}, {1050, 800}},
                   {{200, 100}, {400, 300}}, {{1024, 623}, {1024, 693}}};
    for (const auto &w : windows)
        EXPECT_EQ(canvasWindowSize(w.card), w.window);
    // 150 mm at 192 pixels per inch gives the 1108-pixel width used in the clamped window case
    // above, so that case is a real card at a high density.
    EXPECT_EQ(mmToScreenPixels(150, 192), 1108);
    // The mail picture size is the same 140 x 90 mm at 300 dpi that sizeAtDpi gives.
    EXPECT_EQ(kMailPictureSize, QSize(1654, 1063));
}

// Builds the contact through fromCells from a 30-cell row; only the cells set here hold text and
// the rest stay empty, so the tests below show which cell each card element reads.
zvk::Contact contact()
{
    std::vector<QString> row(30);
    row[0] = "00007";
    row[1] = "EA4XYZ";
    row[2] = "12:34";
    row[3] = "2024/05/06";
    row[4] = "20M";
    row[5] = "SSB";
    row[6] = "59";
    row[12] = "OPERADOR12";
    row[19] = "Nombre19";
    row[21] = "Calle 21";
    row[22] = "28001";
    row[23] = QStringLiteral("España");
    row[25] = "dx@example.org";
    return zvk::Contact::fromCells(row);
}

// Only the exact names "Dirección 2", "País" and "C.P." are replaced by the contact's address,
// country and postcode; the same words in other case, or any other text, are shown as typed.
TEST(CardContent, CustomFieldRuleIsExact)
{
    const struct
    {
        QString text, shown;
    } cases[] = {{QStringLiteral("Dirección 2"), "Calle 21"}, {QStringLiteral("País"), QStringLiteral("España")},
                 {"C.P.", "28001"}, {QStringLiteral("dirección 2"), QStringLiteral("dirección 2")},
                 {"PAIS", "PAIS"}, {"c.p.", "c.p."}, {"Gracias", "Gracias"}};
    for (const auto &c : cases)
        EXPECT_EQ(customFieldText(c.text, contact()), c.shown) << c.text.toStdString();
}

// Every fixed field is shown, field f at vertical 20 + 15f and horizontal 30 + f; FieldPlace takes
// the vertical first, so field 1 lands at x 31, y 35. The second custom field is hidden, and the
// first two both name the postcode.
QslSettings shownAll()
{
    QslSettings s;
    for (int f = 0; f < kFixedCount; ++f)
        s.fixed[size_t(f)] = FieldPlace{QString::number(20 + 15 * f), QString::number(30 + f), true};
    s.custom[0] = FieldPlace{"250", "300", true};
    s.custom[1] = FieldPlace{"260", "300", false};
    s.custom[2] = FieldPlace{"270", "300", true};
    s.customText = {"C.P.", "C.P.", "Libre"};
    s.note1Text = "Nota";
    return s;
}

TEST(CardContent, EachElementShowsItsSource)
{
    const CardLayout l = buildLayout(shownAll(), contact(), "EA1OWN", 96);
    const struct
    {
        const char *name;
        QString text;
    } cases[] = {{"Label1", "EA1OWN"}, {"Label2", "EA4XYZ"}, {"Label3", "2024/05/06"}, {"Label4", "12:34"},
                 {"Label5", "20M"}, {"Label6", "SSB"}, {"Label7", "59"}, {"Label8", "Nombre19"},
                 {"Label9", "TNX"}, {"Label10", "PSE"}, {"Label11", "28001"}, {"Label12", "28001"},
                 {"Label13", "Libre"}, {"Label14", "Nota"}};
    for (const auto &c : cases) {
        const CardElement *e = l.element(QString::fromLatin1(c.name));
        ASSERT_NE(e, nullptr) << c.name;
        EXPECT_EQ(e->text, c.text) << c.name;
    }
    // Label12 still holds the postcode text, but its place has the shown flag off.
    EXPECT_FALSE(l.element("Label12")->visible); // shown switch off: nothing whatever the text
    EXPECT_EQ(l.element("Label2")->pos, QPoint(31, 35));
    // The default card size at 96 gives 517 x 332, which the size table lists as 140 and 90 mm;
    // colour index 0 is red and font index 0 is Tahoma.
    EXPECT_EQ(l.cardPx, QSize(517, 332));
    EXPECT_EQ(l.color, QColor(255, 0, 0));
    EXPECT_EQ(l.family, "Tahoma");

    QslSettings big = shownAll();
    big.cardSize = 1;
    big.colorIndex = 1;
    big.fontIndex = 1;
    // Card size 1 at 144 gives 831 x 554, the size table's 150 and 100 mm at that density.
    EXPECT_EQ(buildLayout(big, contact(), "X", 144).cardPx, QSize(831, 554));
    EXPECT_EQ(buildLayout(big, contact(), "X", 96).color, QColor(255, 255, 255));
    EXPECT_EQ(buildLayout(big, contact(), "X", 96).family, "Times New Roman");
    big.eqsl = true;
    // With eqsl set, the card's pixel size no longer follows the screen density.
    EXPECT_EQ(buildLayout(big, contact(), "X", 144).cardPx, buildLayout(big, contact(), "X", 96).cardPx);

    // A position that does not read is taken as 0, never a crash.
    QslSettings bad = shownAll();
    bad.fixed[Para].vertical = "-";
    // The unreadable vertical of the Para field becomes 0 while its horizontal 31 stays as it was.
    EXPECT_EQ(buildLayout(bad, contact(), "X", 96).element("Label2")->pos, QPoint(31, 0));
}

TEST(CardContent, NumbersBeyondACardAreBroughtToItsEdge)
{
    // What the designer's fields may hold while they are typed.
    QslSettings huge = shownAll();
    huge.fixed[MiIndicativo].vertical = "2147483647";
    huge.fixed[MiIndicativo].horizontal = "-2147483648";
    huge.ownCallSize = "30000000";
    huge.otherSize = "-30000000";
    huge.note1Width = "2147483647";
    huge.checker.horizontal = "2147483647";
    // The clamping holds at 96, 600 and 2400 pixels per inch, and renderCard still returns exactly
    // the asked size with positions, point sizes and widths at their limits.
    for (const int dpi : {96, 600, 2400}) {
        const CardLayout l = buildLayout(huge, contact(), "EA1OWN", dpi);
        const CardElement *own = l.element("Label1");
        // The horizontal INT_MIN is brought to -kMaxPixels and the vertical INT_MAX to kMaxPixels;
        // the point is (x, y), so the horizontal comes first here.
        EXPECT_EQ(own->pos, QPoint(-kMaxPixels, kMaxPixels));
        EXPECT_EQ(own->pointSize, kMaxPoints);
        EXPECT_EQ(l.element("Label3")->pointSize, -kMaxPoints);
        EXPECT_EQ(l.element("Label14")->width, kMaxPixels);
        EXPECT_EQ(l.checkerPos.x(), kMaxPixels);
        const QImage img = renderCard(l, nullptr, QSize(280, 180));
        EXPECT_EQ(img.size(), QSize(280, 180));
    }
}

// Counts the clearly red pixels of a picture within a rectangle.
int redPixels(const QImage &img, const QRect &r)
{
    int n = 0;
    // The loop bounds clip the rectangle to the picture, so a rectangle partly or wholly outside
    // counts only pixels that exist and never reads out of range.
    for (int y = std::max(0, r.top()); y <= std::min(img.height() - 1, r.bottom()); ++y)
        for (int x = std::max(0, r.left()); x <= std::min(img.width() - 1, r.right()); ++x) {
            const QColor c = img.pixelColor(x, y);
            // The bool adds 1 or 0; the thresholds keep antialiased edges and the blue background
            // out of the count.
            n += c.red() > 180 && c.green() < 90 && c.blue() < 90;
        }
    return n;
}

TEST(CardPictures, MailPictureIsTheWholeCardScaledTo1654By1063)
{
    QslSettings s;
    s.fixed[Para] = FieldPlace{"200", "300", true};
    s.paraSize = "20";
    const CardLayout l = buildLayout(s, contact(), "EA1OWN", 96);
    QImage background(100, 60, QImage::Format_RGB32);
    background.fill(QColor(0, 0, 255));
    // The background is only 100 x 60 pixels, so the checks below see it stretched to the whole
    // picture rather than copied at its size.
    const QByteArray jpeg = mailPicture(l, &background);
    // QBuffer takes a non-const pointer, but the buffer is only read here.
    QBuffer buf(const_cast<QByteArray *>(&jpeg));
    QImageReader reader(&buf, "jpeg");
    const QImage img = reader.read();
    ASSERT_FALSE(img.isNull());
    EXPECT_EQ(img.size(), QSize(1654, 1063));
    // The call sits where the card puts it, scaled: card (300, 200) of 517 x 332.
    const double k = 1654.0 / 517;
    // With k ≈ 3.199 the call's box starts near (959, 640) and spans about 479 x 127 pixels; y
    // uses 1063 / 332 because the two axes scale separately.
    const QRect where(int(300 * k), int(200 * 1063.0 / 332), int(150 * k), int(40 * k));
    EXPECT_GT(redPixels(img, where), 200);
    // The top-left 280 x 180 card pixels, scaled by k to about 895 x 575, hold no red text.
    EXPECT_EQ(redPixels(img, QRect(0, 0, int(280 * k), int(180 * k))), 0);
    // The picture fills the card.
    EXPECT_GT(img.pixelColor(5, 5).blue(), 200);
    EXPECT_GT(img.pixelColor(1648, 1057).blue(), 200);
    // Quality 85 and 90 give different files.
    EXPECT_NE(toJpeg(img, kMailJpegQuality).size(), toJpeg(img, kSavedJpegQuality).size());
}

// The density a JPEG's JFIF header states: (units, x, y); units 1 is dots per inch.
std::tuple<int, int, int> jfifDensity(const QByteArray &jpeg)
{
    // SOI, then the APP0 segment: FF E0, length, "JFIF\0", version (2), units, X, Y.
    if (jpeg.size() < 18 || !jpeg.startsWith("\xFF\xD8\xFF\xE0") || jpeg.mid(6, 5) != QByteArray("JFIF\0", 5))
        return {-1, -1, -1};
    // JFIF fields are big-endian 16-bit values built from two bytes read as unsigned; after the
    // length at 4 and the version at 11, units sit at byte 13, X at 14 and Y at 16.
    const auto u16 = [&](int at) { return (uchar(jpeg[at]) << 8) | uchar(jpeg[at + 1]); };
    return {uchar(jpeg[13]), u16(14), u16(16)};
}

TEST(CardPictures, JpegHeaderStatesThePictureDensity)
{
    QslSettings s;
    s.fixed[Para] = FieldPlace{"20", "30", true};
    // The mailed card is 140 x 90 mm at 300 dpi whatever the card size or the screen.
    for (int cardSize : {0, 1})
        for (int dpi : {96, 144}) {
            s.cardSize = cardSize;
            // Rendered with no background for both card sizes and both screen densities.
            const QByteArray jpeg = mailPicture(buildLayout(s, contact(), "EA1OWN", dpi), nullptr);
            EXPECT_EQ(jfifDensity(jpeg), std::make_tuple(1, 300, 300)) << cardSize << " " << dpi;
            QBuffer buf(const_cast<QByteArray *>(&jpeg));
            const QImage back = QImageReader(&buf, "jpeg").read();
            // Read back, Qt's dots per metre times 0.0254 metres per inch rounds to 300.
            EXPECT_EQ(qRound(back.dotsPerMeterX() * 0.0254), 300);
        }
    // A picture of the card at another size states the density that prints it at the
    // card's millimetres: 1400 pixels over 140 mm are 100 dots per centimetre (units 2).
    s.cardSize = 0;
    // 1400 x 900 pixels for the 140 x 90 mm card, ten pixels per millimetre.
    const QImage card = renderCard(buildLayout(s, contact(), "EA1OWN", 96), nullptr, QSize(1400, 900));
    EXPECT_EQ(jfifDensity(toJpeg(card, kSavedJpegQuality)), std::make_tuple(2, 100, 100));
}

// Runs a program and returns its standard output as UTF-8 after at most 60 seconds; a program that
// cannot start gives an empty string, so the checks on its output fail rather than crash.
QString run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

TEST(CardPrint, PdfHoldsOnePageWithTheTextsAtTheirPlacesInMillimetres)
{
    // The same card designed on a 96 and on a 144 pixels-per-inch screen prints alike:
    // one canvas pixel is 1/dpi inch on paper, so 300 pixels at 96 are 225 pt (79.4 mm).
    for (const int dpi : {96, 144}) {
        SCOPED_TRACE(dpi);
        zvktest::TempFolder dir;
        // Scales a 96-based position to the test's density, so at 144 the 200 and 300 become 300
        // and 450 and the text lands at the same place on paper.
        const auto px = [dpi](int at96) { return QString::number(at96 * dpi / 96); };
        QslSettings s;
        s.fixed[MiIndicativo] = FieldPlace{px(20), px(40), true};
        s.fixed[Para] = FieldPlace{px(200), px(300), true};
        s.fixed[Tnx] = FieldPlace{px(250), px(100), true};
        // Pse is hidden, so its word must be absent from the PDF.
        s.fixed[Pse] = FieldPlace{"0", "0", false};
        const CardLayout l = buildLayout(s, contact(), "EA1OWN", dpi);
        const QString pdf = dir.file("card.pdf");
        {
            // The printer lives in its own block so it is destroyed before pdfinfo and pdftotext
            // read the file.
            QPrinter printer(QPrinter::HighResolution);
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            // A 150 x 100 mm page with 5 mm left and top margins, the margin added to the word
            // positions below.
            printer.setPageLayout(QPageLayout(QPageSize(QSizeF(150, 100), QPageSize::Millimeter),
                                              QPageLayout::Portrait, QMarginsF(5, 5, 0, 0), QPageLayout::Millimeter));
            ASSERT_TRUE(printCard(printer, l));
        }
        const QString info = run("pdfinfo", {pdf});
        EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+1\\n"))) << info.toStdString();

        const QString text = run("pdftotext", {"-layout", pdf, "-"});
        EXPECT_TRUE(text.contains("EA1OWN"));
        EXPECT_TRUE(text.contains("EA4XYZ"));
        EXPECT_TRUE(text.contains("TNX"));
        EXPECT_FALSE(text.contains("PSE"));

        // Word boxes in points: a pixel at 96 per inch is 0.75 pt; plus the 5 mm margin.
        const QString bbox = run("pdftotext", {"-bbox", pdf, "-"});
        const auto wordAt = [&](const QString &word) -> QPointF {
            // pdftotext -bbox writes each word as an element with xMin and yMin attributes; the
            // pattern takes the first element whose text is exactly the word, and a missing word
            // gives (-1, -1) so the checks fail.
            const QRegularExpression re(QStringLiteral("xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\"[^>]*>%1<").arg(word));
            const auto m = re.match(bbox);
            return m.hasMatch() ? QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()) : QPointF(-1, -1);
        };
        const double ptPerPx = 72.0 / 96;
        // 5 / 25.4 × 72 ≈ 14.17 points.
        const double margin = 5 / 25.4 * 72;
        const QPointF call = wordAt("EA4XYZ");
        EXPECT_NEAR(call.x(), margin + 225, 1.5);
        EXPECT_NEAR(call.x(), margin + 300 * ptPerPx, 1.5);
        // The y tolerance is wider because yMin is the top of the word's box, not the point where
        // the text was placed.
        EXPECT_NEAR(call.y(), margin + 200 * ptPerPx, 4.0);
        const QPointF own = wordAt("EA1OWN");
        // The own call sits at horizontal 40 and vertical 20: 30 and 15 points plus the margin.
        EXPECT_NEAR(own.x(), margin + 40 * ptPerPx, 1.5);
        EXPECT_NEAR(own.y(), margin + 20 * ptPerPx, 4.0);
    }
}

} // namespace

ZVK_OFFSCREEN_GUI_TEST_MAIN()
