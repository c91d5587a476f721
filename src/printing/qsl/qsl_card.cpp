/*
 * Turns the overprint settings and one contact into a CardLayout of named, positioned texts plus a
 * checker mark, then draws that layout with QPainter. buildLayout fixes every measure in card
 * pixels. paintCard draws at those coordinates, and renderCard, mailPicture and printCard only set
 * a scale (and, for pictures, a density) before calling it. Settings numbers are read through
 * num(), so an unreadable value falls back to a default and an oversized one is clamped before it
 * reaches a painter.
 */
#include "printing/qsl/qsl_card.h"

#include "platform/numbers.h"

#include <QBuffer>
#include <QFont>
#include <QImageWriter>
#include <QPainter>
#include <QPainterPath>
#include <QPrinter>
#include <algorithm>
#include <cmath>

namespace zvk::qsl {
namespace {

// A number of the settings within what a card can hold (the designer's fields may hold
// any whole number while it is typed); `fallback` when it does not read.
int num(const QString &t, int limit, int fallback)
{
    const auto v = toInt32(t);
    // Negative values are allowed too: with a limit of 500, 900 becomes 500 and -900 becomes -500.
    return v ? std::clamp(*v, -limit, limit) : fallback;
}
int pixels(const QString &t, int fallback) { return num(t, kMaxPixels, fallback); }
int points(const QString &t, int fallback) { return num(t, kMaxPoints, fallback); }

const char *const kFamilies[] = {"Tahoma", "Times New Roman", "Courier New"};

QFont fontFor(const CardLayout &l, int pointSize)
{
    QFont f(l.family);
    // Points become pixels at the layout's density: 8 pt at 96 dpi is 8 * 96 / 72 = 10.67, so 11
    // pixels. setPixelSize keeps text in card pixels whatever the device, and the clamp keeps the
    // size at least 1.
    const double px = std::round(double(pointSize) * l.dpi / 72.0);
    f.setPixelSize(int(std::clamp(px, 1.0, 100000.0)));
    f.setBold(l.bold);
    return f;
}

} // namespace

// Divides by 26: 140 mm at 96 dpi gives 140 * 96 / 26 = 516.9, so 517 pixels.
int mmToScreenPixels(int mm, int dpi)
{
    return int(roundHalfEven(double(mm) * dpi / 26.0));
}

QSize sizeAtDpi(int dpi, double widthMm, double heightMm)
{
    // Example: 140 x 90 mm at 300 dpi gives 1653.5 and 1063.0, so 1654 x 1063, the mailed
    // picture's size.
    return QSize(int(roundHalfEven(dpi * widthMm / 25.4)), int(roundHalfEven(dpi * heightMm / 25.4)));
}

QSize canvasWindowSize(const QSize &cardPx)
{
    // Example: a 517 x 332 card gives 517 x 402 (332 plus two 35-pixel buttons), both inside the
    // bounds.
    return QSize(std::clamp(cardPx.width(), 400, 1050), std::clamp(cardPx.height() + 2 * kCanvasButtonHeight, 300, 800));
}

QString customFieldText(const QString &text, const Contact &c)
{
    // Only these exact strings are replaced; the comparison is case-sensitive and untrimmed, so
    // "país" prints as typed.
    if (text == QStringLiteral("Dirección 2"))
        return c.city;
    if (text == QStringLiteral("País"))
        return c.country;
    if (text == QStringLiteral("C.P."))
        return c.postcode;
    return text;
}

const CardElement *CardLayout::element(const QString &name) const
{
    // Linear search; the first element with that name wins, and null comes back when none has it.
    for (const CardElement &e : texts)
        if (e.name == name)
            return &e;
    return nullptr;
}

CardLayout buildLayout(const QslSettings &s, const Contact &c, const QString &ownCall, int dpi)
{
    CardLayout l;
    // A zero or negative dpi falls back to 96, so later divisions by dpi stay defined.
    l.dpi = dpi > 0 ? dpi : 96;
    l.picture = s.picture;
    if (s.eqsl) {
        // The picture fills the canvas's card area (1034 x 728 outer, less frame and buttons).
        l.cardPx = QSize(1024, 623);
        l.cardMm = QSizeF(140, 90);
    } else if (s.cardSize == 1) {
        l.cardPx = QSize(mmToScreenPixels(150, l.dpi), mmToScreenPixels(100, l.dpi));
        l.cardMm = QSizeF(150, 100);
    } else {
        l.cardPx = QSize(mmToScreenPixels(140, l.dpi), mmToScreenPixels(90, l.dpi));
        l.cardMm = QSizeF(140, 90);
    }
    // An out-of-range font index falls back to the first family.
    l.family = QString::fromLatin1(kFamilies[s.fontIndex >= 0 && s.fontIndex < 3 ? s.fontIndex : 0]);
    static const QColor colours[] = {QColor(0, 0, 0), QColor(255, 255, 255), QColor(255, 0, 0)};
    // An out-of-range colour index falls back to red, the third entry.
    l.color = colours[s.colorIndex >= 0 && s.colorIndex < 3 ? s.colorIndex : 2];
    l.bold = s.bold;

    const int other = points(s.otherSize, 8);
    const auto place = [](CardElement &e, const FieldPlace &p) {
        e.visible = p.shown;
        e.pos = QPoint(pixels(p.horizontal, 0), pixels(p.vertical, 0));
    };
    // Indexed by the fixed-field enum, so this order must follow that enum's values.
    const QString texts[kFixedCount] = {ownCall, c.call, c.date, c.time, c.band, c.mode, c.rstSent, c.name,
                                        QStringLiteral("TNX"), QStringLiteral("PSE"), s.note1Text, s.note2Text};
    // Label1..Label10 are the fixed fields up to PSE, Label11..13 the custom fields and
    // Label14, Label15 the notes.
    for (int f = 0; f <= Pse; ++f) {
        CardElement e;
        e.name = QStringLiteral("Label%1").arg(f + 1);
        e.text = texts[f];
        // The own-call and Para fields have their own size settings; every other fixed field
        // shares the "other" size, 8 points when it does not read.
        e.pointSize = f == MiIndicativo ? points(s.ownCallSize, 8) : f == Para ? points(s.paraSize, 8) : other;
        place(e, s.fixed[size_t(f)]);
        l.texts.push_back(e);
    }
    for (int k = 0; k < 3; ++k) {
        CardElement e;
        e.name = QStringLiteral("Label%1").arg(11 + k);
        // A custom text naming a contact column prints that column's value; any other prints as
        // typed.
        e.text = customFieldText(s.customText[size_t(k)], c);
        e.pointSize = other;
        place(e, s.custom[size_t(k)]);
        l.texts.push_back(e);
    }
    for (int n = 0; n < 2; ++n) {
        CardElement e;
        e.name = QStringLiteral("Label%1").arg(14 + n);
        e.text = n == 0 ? s.note1Text : s.note2Text;
        e.pointSize = points(n == 0 ? s.note1Size : s.note2Size, 8);
        // Only notes get a width, so only they wrap; an unreadable width gives 200 card pixels.
        e.width = pixels(n == 0 ? s.note1Width : s.note2Width, 200);
        // Notes take their places from the fixed-field entries at Nota1 and the one after it.
        place(e, s.fixed[size_t(Nota1 + n)]);
        l.texts.push_back(e);
    }
    l.checkerVisible = s.checker.shown;
    l.checkerPos = QPoint(pixels(s.checker.horizontal, 0), pixels(s.checker.vertical, 0));
    return l;
}

QImage checkerImage()
{
    QImage img(33, 32, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(QColor(0, 140, 0), 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    QPainterPath tick;
    tick.moveTo(5, 17);
    tick.lineTo(13, 26);
    tick.lineTo(28, 6);
    p.drawPath(tick);
    return img;
}

void paintCard(QPainter &p, const CardLayout &l, const QImage *picture)
{
    const QRect area(QPoint(0, 0), l.cardPx);
    // The drawing order sets the stacking: picture first, then the checker, then the texts on top.
    if (picture && !picture->isNull())
        p.drawImage(area, *picture);
    if (l.checkerVisible) {
        // Built once on first use and reused for every later card.
        static const QImage checker = checkerImage();
        p.drawImage(l.checkerPos, checker);
    }
    p.setPen(l.color);
    for (const CardElement &e : l.texts) {
        if (!e.visible || e.text.isEmpty())
            continue;
        const QFont f = fontFor(l, e.pointSize);
        p.setFont(f);
        const QFontMetrics fm(f);
        // A width of 0 still gives a wrapping box, one pixel wide; the 100000-pixel height lets
        // wrapped text run down without being cut by the box.
        if (e.width >= 0) {
            const QRect box(e.pos, QSize(std::max(1, e.width), 100000));
            p.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, e.text);
        } else {
            // pos is the top-left corner, so the baseline is moved down by the font's ascent.
            p.drawText(QPoint(e.pos.x(), e.pos.y() + fm.ascent()), e.text);
        }
    }
}

QImage renderCard(const CardLayout &l, const QImage *picture, QSize size)
{
    QImage img(size, QImage::Format_RGB32);
    img.fill(Qt::white);
    if (l.cardMm.width() > 0 && l.cardMm.height() > 0) {
        // Density from the paper card: 1654 pixels over 140 mm gives 1654 * 1000 / 140 = 11814
        // dots per metre.
        img.setDotsPerMeterX(int(std::lround(size.width() * 1000.0 / l.cardMm.width())));
        img.setDotsPerMeterY(int(std::lround(size.height() * 1000.0 / l.cardMm.height())));
    }
    // An empty card area returns the white image unpainted, which also keeps the scale below from
    // dividing by zero.
    if (l.cardPx.isEmpty())
        return img;
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // Maps card pixels onto the image; width and height scale separately, so a different aspect
    // ratio stretches the card.
    p.scale(double(size.width()) / l.cardPx.width(), double(size.height()) / l.cardPx.height());
    paintCard(p, l, picture);
    return img;
}

QByteArray toJpeg(const QImage &image, int quality)
{
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    QImageWriter w(&buf, "jpeg");
    w.setQuality(quality);
    // On a write failure the partly filled buffer is dropped and empty bytes come back.
    if (!w.write(image))
        return {};
    return bytes;
}

bool isBlankCard(const CardLayout &l, const QImage *picture)
{
    // A loaded picture alone makes the card worth sending; the checker mark does not count as
    // content.
    if (picture && !picture->isNull())
        return false;
    return std::none_of(l.texts.begin(), l.texts.end(),
                        [](const CardElement &e) { return e.visible && !e.text.trimmed().isEmpty(); });
}

QByteArray mailPicture(const CardLayout &l, const QImage *picture)
{
    QImage card = renderCard(l, picture, kMailPictureSize);
    // Replaces renderCard's paper density with 300 dpi: 300 / 0.0254 = 11811 dots per metre on
    // both axes.
    const int dotsPerMetre = int(std::lround(kMailDpi / 0.0254));
    card.setDotsPerMeterX(dotsPerMetre);
    card.setDotsPerMeterY(dotsPerMetre);
    return toJpeg(card, kMailJpegQuality);
}

bool printCard(QPrinter &printer, const CardLayout &l, const QImage *picture)
{
    // Checked before begin(), so an empty layout opens no print job.
    if (l.cardPx.isEmpty())
        return false;
    QPainter p;
    if (!p.begin(&printer))
        return false;
    // Painter origin is the printable area's top-left corner; one card pixel (a screen
    // pixel of the canvas) prints as 1/dpi inch, so a layout tuned on paper lands where
    // it was measured.
    const double scale = double(printer.resolution()) / l.dpi;
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // Example: a 600 dpi printer and a 96 dpi layout give a scale of 6.25.
    p.scale(scale, scale);
    // The clip keeps a picture or a wrapped note from painting past the card area onto the rest of
    // the page.
    p.setClipRect(QRect(QPoint(0, 0), l.cardPx));
    paintCard(p, l, picture);
    // end() reports whether the page was finished, and that is the function's result.
    return p.end();
}

} // namespace zvk::qsl
