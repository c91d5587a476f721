/*
 * Holds pages of placed items (text, pictures, frames) measured in tenths of a millimetre, and
 * paints them on any paged device. Text documents are laid out against a one-pixel image whose
 * resolution makes one layout unit equal one page unit. flowText splits a long document into
 * page-high slices that share one document, each slice remembering its top. paint scales the
 * painter from page units to the device's resolution and sets each page's paper size before
 * drawing it; writePdf runs paint through a QSaveFile, so a failed write does not replace the
 * target file.
 */
#include "printing/page_document.h"

#include "platform/error_texts.h"

#include <QAbstractTextDocumentLayout>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <cmath>

namespace zvk::printing {

QPaintDevice *layoutDevice()
{
    // Built once and shared by every document made through newTextDocument.
    static QImage device = [] {
        QImage img(1, 1, QImage::Format_RGB32);
        const int dotsPerMetre = 10000; // 254 dpi: one dot is 0.1 mm
        img.setDotsPerMeterX(dotsPerMetre);
        img.setDotsPerMeterY(dotsPerMetre);
        return img;
    }();
    return &device;
}

std::unique_ptr<QTextDocument> newTextDocument()
{
    auto doc = std::make_unique<QTextDocument>();
    // Set before any text goes in, so the layout measures in page units; margin 0 puts the text
    // exactly at its item's rect.
    doc->documentLayout()->setPaintDevice(layoutDevice());
    doc->setDocumentMargin(0);
    return doc;
}

int PageDocument::newPage()
{
    // The new page takes the document's current paper; its index is returned.
    m_pages.push_back(Page{m_paper, {}});
    return pageCount() - 1;
}

void PageDocument::addText(int page, const QRect &rect, std::shared_ptr<const QTextDocument> doc, const QRect &clip)
{
    PageItem item;
    item.kind = PageItem::Text;
    item.rect = rect;
    item.clip = clip;
    item.text = std::move(doc);
    at(page).items.push_back(std::move(item));
}

void PageDocument::addText(int page, const QRect &rect, std::function<std::shared_ptr<const QTextDocument>()> make,
                           const QRect &clip)
{
    PageItem item;
    item.kind = PageItem::Text;
    item.rect = rect;
    item.clip = clip;
    // The document is made only when the item is painted, and again at each paint.
    item.makeText = std::move(make);
    at(page).items.push_back(std::move(item));
}

void PageDocument::addPicture(int page, const QRect &rect, const QImage &picture, const QRect &clip)
{
    PageItem item;
    item.kind = PageItem::Picture;
    item.rect = rect;
    item.clip = clip;
    item.picture = picture;
    at(page).items.push_back(std::move(item));
}

void PageDocument::addFrame(int page, const QRect &rect, const QColor &pen)
{
    PageItem item;
    item.kind = PageItem::Frame;
    item.rect = rect;
    item.pen = pen;
    at(page).items.push_back(std::move(item));
}

int PageDocument::flowText(const QRect &area, std::shared_ptr<QTextDocument> doc)
{
    // The slices go on the last page, so one page must exist first.
    if (m_pages.empty())
        newPage();
    // The width is set before the height is read, so lines wrap at the area's width.
    doc->setTextWidth(area.width());
    QAbstractTextDocumentLayout *layout = doc->documentLayout();
    const int docHeight = int(std::ceil(layout->documentSize().height()));
    std::shared_ptr<const QTextDocument> shared = doc;
    int pages = 1;
    int sliceTop = 0;
    auto emitSlice = [&](int bottom) {
        PageItem item;
        item.kind = PageItem::Text;
        // A slice is never taller than the area, even when a single line is.
        item.rect = QRect(area.x(), area.y(), area.width(), std::min(bottom - sliceTop, area.height()));
        item.text = shared;
        item.textTop = sliceTop;
        at(pageCount() - 1).items.push_back(std::move(item));
    };
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        const qreal blockTop = layout->blockBoundingRect(b).top();
        QTextLayout *tl = b.layout();
        for (int i = 0; i < tl->lineCount(); ++i) {
            const QTextLine line = tl->lineAt(i);
            const int top = int(std::floor(blockTop + line.y()));
            const int bottom = int(std::ceil(blockTop + line.y() + line.height()));
            // A line crossing the slice's bottom starts the next slice at its own top, unless it
            // is the slice's first line; that line stays and is cut at the area's bottom. With an
            // area 2770 high, a line from 2760 to 2800 ends slice [0, 2760) and starts the next
            // page at 2760.
            if (bottom - sliceTop > area.height() && top > sliceTop) {
                emitSlice(top);
                newPage();
                ++pages;
                sliceTop = top;
            }
        }
    }
    // The last slice reaches the document's end; the max keeps its height from going negative.
    emitSlice(std::max(docHeight, sliceTop));
    return pages;
}

void PageDocument::paintPage(int i, QPainter &painter) const
{
    const Page &p = page(i);
    for (const PageItem &item : p.items) {
        painter.save();
        QRect clip = item.rect;
        // An item without its own clip is clipped to its rect alone.
        if (!item.clip.isNull())
            clip &= item.clip;
        switch (item.kind) {
        case PageItem::Text: {
            if ((!item.text && !item.makeText) || clip.isEmpty())
                break;
            const std::shared_ptr<const QTextDocument> doc = item.text ? item.text : item.makeText();
            // A maker that returns null draws nothing.
            if (!doc)
                break;
            painter.setClipRect(clip, Qt::IntersectClip);
            // Shifts the document up by the slice's top, so that top lands at the rect's top.
            painter.translate(item.rect.x(), item.rect.y() - item.textTop);
            QAbstractTextDocumentLayout::PaintContext ctx;
            ctx.palette.setColor(QPalette::Text, Qt::black);
            // Lines that only touch the slice's edges belong to the neighbouring slice.
            ctx.clip = QRectF(0, item.textTop + 0.5, item.rect.width(), item.rect.height() - 1.0);
            doc->documentLayout()->draw(&painter, ctx);
            break;
        }
        case PageItem::Picture:
            if (clip.isEmpty())
                break;
            painter.setClipRect(clip, Qt::IntersectClip);
            painter.drawImage(QRectF(item.rect), item.picture);
            break;
        case PageItem::Frame: {
            QPen pen(item.pen);
            // A width of 2 units, 0.2 mm once scaled; frames get no clip rect.
            pen.setWidth(2);
            painter.setPen(pen);
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(item.rect);
            break;
        }
        }
        painter.restore();
    }
}

namespace {
QPageLayout layoutFor(QSize paper)
{
    return QPageLayout(QPageSize(QSizeF(paper.width() / 10.0, paper.height() / 10.0), QPageSize::Millimeter),
                       paper.width() > paper.height() ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}
} // namespace

// The requested numbers are 1-based and the result is 0-based, in document order; numbers outside
// the document are ignored. A current page out of range gives an empty list.
std::vector<int> pagesToPrint(const PageChoice &choice, int pageCount)
{
    std::vector<int> out;
    switch (choice.range) {
    case PageChoice::All:
        for (int i = 0; i < pageCount; ++i)
            out.push_back(i);
        break;
    case PageChoice::Pages:
        for (int i = 0; i < pageCount; ++i)
            if (choice.pages.contains(i + 1))
                out.push_back(i);
        break;
    case PageChoice::Current:
        if (choice.current >= 1 && choice.current <= pageCount)
            out.push_back(choice.current - 1);
        break;
    }
    return out;
}

bool PageDocument::paint(QPagedPaintDevice &device) const
{
    // An empty document reports success without touching the device.
    if (m_pages.empty())
        return true;
    std::vector<int> all(m_pages.size());
    for (size_t i = 0; i < all.size(); ++i)
        all[i] = int(i);
    return paint(device, all);
}

bool PageDocument::paint(QPagedPaintDevice &device, const std::vector<int> &pages) const
{
    // Bad indices or an empty list fail before the painter begins, so the device is never started.
    for (int i : pages)
        if (i < 0 || i >= pageCount())
            return false;
    if (pages.empty())
        return false;
    // The first page's layout has to be set before begin, which opens that page; later pages set
    // theirs before newPage.
    device.setPageLayout(layoutFor(page(pages.front()).paper));
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    for (size_t n = 0; n < pages.size(); ++n) {
        const int i = pages[n];
        if (n > 0) {
            device.setPageLayout(layoutFor(page(i).paper));
            device.newPage();
        }
        painter.save();
        // Converts page units to the device's pixels, using the same kUnitsPerInch figure that
        // writePdf sets as the PDF's resolution.
        const qreal sx = device.logicalDpiX() / qreal(kUnitsPerInch);
        const qreal sy = device.logicalDpiY() / qreal(kUnitsPerInch);
        painter.scale(sx, sy);
        paintPage(i, painter);
        painter.restore();
    }
    return painter.end();
}

bool PageDocument::writePdf(const QString &path, const QString &title, QString *error) const
{
    if (m_pages.empty()) {
        if (error)
            *error = QStringLiteral("el documento no tiene páginas");
        return false;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = fileErrorText(file);
        return false;
    }
    {
        QPdfWriter pdf(&file);
        pdf.setResolution(kUnitsPerInch);
        pdf.setTitle(title);
        pdf.setCreator(QStringLiteral("ZVK Desktop"));
        if (!paint(pdf)) {
            // Discards what was written, so the target file keeps its earlier contents.
            file.cancelWriting();
            if (error)
                *error = QStringLiteral("no se puede dibujar el documento");
            return false;
        }
    }
    if (!file.commit()) {
        if (error)
            *error = fileErrorText(file);
        return false;
    }
    return true;
}

} // namespace zvk::printing
