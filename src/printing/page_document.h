#pragma once
// The page document: pages of positioned text and pictures, in tenths of a millimetre
// from the paper's top-left corner. Label sheets and the log printout are built as one of
// these; the same pages are then shown by the preview, sent to a printer or written as
// PDF, so what the operator sees is what prints.
//
// Rich text is laid out at 254 dots per inch (one unit = 0.1 mm) by layoutDevice(), so a
// document's sizes are paper sizes whatever device draws it.
#include <QColor>
#include <QImage>
#include <QPageRanges>
#include <QRect>
#include <QSize>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class QPainter;
class QPagedPaintDevice;
class QPaintDevice;
class QTextDocument;

namespace zvk::printing {

// Tenths of a millimetre per inch.
inline constexpr int kUnitsPerInch = 254;

// The paint device every rich text of a page document is laid out for (254 dpi).
QPaintDevice *layoutDevice();
// A new rich-text document laid out in tenths of a millimetre.
std::unique_ptr<QTextDocument> newTextDocument();

// The pages a print dialog asked for: all of them, the pages of a range ("2-3,5"), or
// the page shown.
struct PageChoice
{
    enum Range { All, Pages, Current };
    Range range = All;
    QPageRanges pages; // Pages: 1-based
    int current = 0;   // Current: 1-based
};
// The 0-based indexes of the pages to print, in page order, each once; pages beyond the
// document are left out, so a choice may give none.
std::vector<int> pagesToPrint(const PageChoice &choice, int pageCount);

struct PageItem
{
    enum Kind { Text, Picture, Frame };
    Kind kind = Text;
    QRect rect;   // where the item stands on the page
    QRect clip;   // drawing never leaves this rectangle (null: the page)
    std::shared_ptr<const QTextDocument> text; // Text
    // Text without `text`: builds the laid-out document when the page is drawn; it is
    // freed after drawing.
    std::function<std::shared_ptr<const QTextDocument>()> makeText;
    int textTop = 0;    // Text: the document's y shown at rect.top()
    QImage picture;     // Picture: stretched into rect
    QColor pen = Qt::black; // Frame
};

struct Page
{
    QSize paper; // width x height
    std::vector<PageItem> items;
};

class PageDocument
{
public:
    explicit PageDocument(QSize paper = QSize(2100, 2970)) : m_paper(paper) {}

    // The paper of pages added from now on.
    void setPaper(QSize paper) { m_paper = paper; }
    QSize paper() const { return m_paper; }

    int pageCount() const { return int(m_pages.size()); }
    const Page &page(int i) const { return m_pages.at(size_t(i)); }
    // Adds an empty page and returns its index.
    int newPage();
    void clear() { m_pages.clear(); }

    // Places a laid-out rich text at rect's top-left corner, cut to `clip`.
    void addText(int page, const QRect &rect, std::shared_ptr<const QTextDocument> doc, const QRect &clip = {});
    // The same with a document built by `make` each time the page is drawn.
    void addText(int page, const QRect &rect, std::function<std::shared_ptr<const QTextDocument>()> make,
                 const QRect &clip = {});
    // Places a picture stretched into rect, cut to `clip`.
    void addPicture(int page, const QRect &rect, const QImage &picture, const QRect &clip = {});
    // An outline along rect's edges (no fill).
    void addFrame(int page, const QRect &rect, const QColor &pen = Qt::black);
    // Flows a rich text through `area` of the last page and of as many new pages as it
    // needs, breaking between lines; the text's width is set to the area's. Returns the
    // number of pages it touched. A document without a page starts one.
    int flowText(const QRect &area, std::shared_ptr<QTextDocument> doc);

    // Draws one page; the painter's units are tenths of a millimetre from the paper's
    // top-left corner.
    void paintPage(int i, QPainter &painter) const;
    // Sends every page to a paged device (printer or PDF writer), each page at its own
    // paper size, full page without margins. False when the device cannot be painted on.
    bool paint(QPagedPaintDevice &device) const;
    // The same with only the pages `pages` (0-based indexes, in the order given); false
    // also when none is given.
    bool paint(QPagedPaintDevice &device, const std::vector<int> &pages) const;
    // Writes the pages as a PDF file.
    bool writePdf(const QString &path, const QString &title, QString *error = nullptr) const;

private:
    Page &at(int i) { return m_pages.at(size_t(i)); }
    QSize m_paper;
    std::vector<Page> m_pages;
};

} // namespace zvk::printing
