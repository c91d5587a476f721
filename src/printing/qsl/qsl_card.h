#pragma once
// The QSL card of one contact: where each piece of the contact's data goes on the card
// (from the overprint settings), and drawing it with QPainter onto the screen, a picture
// or a printer page. Every measure is in card pixels: screen pixels of a canvas at `dpi`
// pixels per inch; drawing elsewhere scales the whole card.
#include "core/contact.h"
#include "printing/qsl/qsl_settings.h"

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <vector>

class QPainter;
class QPrinter;

namespace zvk::qsl {

// The contact's columns the card and the mail use.
// The card's contact is a Contact (core/contact.h): number, call, time, date, band, mode,
// report sent, the station's operator for this contact, the worked operator's name,
// city (second address line), postcode, country and e-mail.

// Columns written when a card was mailed.
inline constexpr int kColQslEnviada = 14;
inline constexpr int kColQslVia = 16;

// Screen pixels for a length in millimetres: mm * dpi / 26, halves to even.
int mmToScreenPixels(int mm, int dpi);
// The pixel size of a bitmap of w x h millimetres at dpi dots per inch (halves to even).
QSize sizeAtDpi(int dpi, double widthMm, double heightMm);
// The mailed picture: 140 x 90 mm at 300 dpi.
inline constexpr int kMailDpi = 300;
inline constexpr QSize kMailPictureSize{1654, 1063};
inline constexpr int kMailJpegQuality = 85;
inline constexpr int kSavedJpegQuality = 90;

// The custom-field rule: "Dirección 2", "País" and "C.P." (exactly) stand for the
// contact's columns 21, 23 and 22; any other text stands for itself.
QString customFieldText(const QString &text, const Contact &c);

struct CardElement
{
    QString name;       // "Label1" .. "Label15"
    QString text;
    QPoint pos;         // top-left, card pixels
    bool visible = false;
    int pointSize = 8;
    int width = -1;     // notes: the width their text wraps in; -1 for one line
};

struct CardLayout
{
    int dpi = 96;
    QSize cardPx;       // the card area in card pixels
    QSizeF cardMm;      // the paper card it stands for
    QString family;
    QColor color;
    bool bold = false;
    std::vector<CardElement> texts; // Label1 .. Label15, in that order
    bool checkerVisible = false;
    QPoint checkerPos;
    QString picture;    // the card picture's file

    const CardElement *element(const QString &name) const;
};

// The canvas window's size for a card: the card area and two 35-pixel buttons below it,
// kept within 400-1050 x 300-800 pixels.
inline constexpr int kCanvasButtonHeight = 35;
QSize canvasWindowSize(const QSize &cardPx);

// The layout of the card of `contact` at `dpi`. `ownCall` is the call printed as the
// station's own (the operator field, else the configured call). Numbers of the settings
// that do not read leave that element where it was laid out before (at 0 for a position);
// numbers beyond what a card can hold (kMaxPixels, kMaxPoints) are brought to its edge.
CardLayout buildLayout(const QslSettings &s, const Contact &contact, const QString &ownCall, int dpi);

// The checker picture, 33 x 32 pixels.
QImage checkerImage();

// Draws the card at card-pixel coordinates; `picture` (may be null) is stretched over the
// card area.
void paintCard(QPainter &p, const CardLayout &layout, const QImage *picture);
// The card drawn into a picture of `size` pixels (the card area scaled to it). The
// picture's density is that of the paper card: `size` over the card's millimetres.
QImage renderCard(const CardLayout &layout, const QImage *picture, QSize size);
// A picture as JPEG bytes at a quality; empty on failure.
QByteArray toJpeg(const QImage &image, int quality);
// A card with neither its picture nor any shown text would go out as a blank white card:
// it is not mailed, and the operator is told this.
inline constexpr const char *kBlankCard =
    "No se envía la QSL: no se ha podido cargar su imagen y no muestra ningún dato del contacto. "
    "Cargue una QSL o active los campos en Configuración PrintQSL...";
bool isBlankCard(const CardLayout &layout, const QImage *picture);
// The mailed card: the card scaled to 1654 x 1063 pixels, JPEG at quality 85, its header
// saying 300 dots per inch.
QByteArray mailPicture(const CardLayout &layout, const QImage *picture);

// Prints the card alone onto the printer's page: its texts (and the picture when given)
// at the top-left corner of the printable area, one card pixel as 1/dpi inch. False when
// the printer cannot be started.
bool printCard(QPrinter &printer, const CardLayout &layout, const QImage *picture = nullptr);

} // namespace zvk::qsl
