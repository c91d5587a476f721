/*
 * Draws one page of a PageDocument at a time, scaled to the widget's width, and prints chosen
 * pages. setDocument and setCurrentPage emit changed, which syncPageTabs uses to rebuild a tab
 * bar. fitHeight sets a minimum height from the paper's shape, so inside scrollingPreview the page
 * scrolls vertically. print sizes the printer to the first page's paper and maps the printer's
 * range choice to page numbers.
 */
#include "printing/windows/page_preview.h"
#include "platform/front_window.h"

#include <QPageLayout>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollArea>
#include <QTabBar>

namespace zvk::printing {

PagePreview::PagePreview(QWidget *parent) : QWidget(parent)
{
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(160, 160, 160));
    setPalette(p);
    setMinimumSize(200, 260);
}

void PagePreview::setDocument(PageDocument doc)
{
    m_doc = std::move(doc);
    // Page numbers start at 1; 0 means there is no page, and paintEvent then draws nothing.
    m_page = m_doc.pageCount() > 0 ? 1 : 0;
    fitHeight();
    update();
    emit changed();
}

void PagePreview::clear()
{
    setDocument(PageDocument());
}

void PagePreview::setCurrentPage(int page)
{
    if (page < 1 || page > m_doc.pageCount() || page == m_page)
        return;
    m_page = page;
    update();
    emit changed();
}

void PagePreview::fitHeight()
{
    const int margin = 8;
    // Paper is in tenths of a millimetre (print divides by 10), so the default is 210 by 297 mm.
    // With a width of 316, pageWidth is 316-16-4=296 and the minimum height is
    // 20+296*2970/2100=438.
    QSize paper = m_doc.pageCount() > 0 ? m_doc.page(std::max(0, m_page - 1)).paper : QSize(2100, 2970);
    const int pageWidth = std::max(1, width() - 2 * margin - 4);
    setMinimumHeight(2 * margin + 4 + pageWidth * paper.height() / std::max(1, paper.width()));
}

void PagePreview::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    fitHeight();
}

void PagePreview::paintEvent(QPaintEvent *)
{
    if (m_page < 1)
        return;
    const Page &page = m_doc.page(m_page - 1);
    const int margin = 8;
    // The extra 4 pixels leave room for the shadow offset drawn below.
    const qreal scale = qreal(width() - 2 * margin - 4) / page.paper.width();
    const QRectF paper(margin, margin, page.paper.width() * scale, page.paper.height() * scale);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(paper.translated(4, 4), QColor(64, 64, 64));
    p.fillRect(paper, Qt::white);
    p.save();
    p.translate(paper.topLeft());
    p.scale(scale, scale);
    m_doc.paintPage(m_page - 1, p);
    p.restore();
    p.setPen(QPen(QColor(0, 0, 128), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(paper);
}

bool PagePreview::print(const QString &title, const std::function<bool(QPrinter &)> &setup)
{
    // Returns false while a print is running or when there are no pages.
    if (m_busy || m_doc.pageCount() == 0)
        return false;
    QPrinter printer(QPrinter::HighResolution);
    printer.setFullPage(true);
    const QSize paper = m_doc.page(0).paper;
    // Every page is printed on the first page's paper size, with no margins.
    printer.setPageLayout(QPageLayout(QPageSize(QSizeF(paper.width() / 10.0, paper.height() / 10.0),
                                                QPageSize::Millimeter),
                                      QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    bool accepted = false;
    if (setup) {
        accepted = setup(printer);
    } else {
        QPrintDialog dialog(&printer, this);
        dialog.setMinMax(1, m_doc.pageCount());
        dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, true);
        accepted = zvk::front::exec(&dialog) == QDialog::Accepted;
    }
    if (!accepted)
        return false;
    PageChoice choice;
    switch (printer.printRange()) {
    case QPrinter::PageRange:
        choice.range = PageChoice::Pages;
        choice.pages = printer.pageRanges();
        break;
    case QPrinter::CurrentPage:
        choice.range = PageChoice::Current;
        choice.current = m_page;
        break;
    case QPrinter::AllPages:
    case QPrinter::Selection: // a preview has nothing selected: the whole document
        break;
    }
    // An empty page list, for example a range outside the document, prints nothing and returns
    // false.
    const std::vector<int> pages = pagesToPrint(choice, m_doc.pageCount());
    if (pages.empty())
        return false;
    printer.setDocName(title);
    printer.setFullPage(true);
    m_busy = true;
    const bool ok = m_doc.paint(printer, pages);
    m_busy = false;
    return ok;
}

QWidget *scrollingPreview(PagePreview *preview)
{
    auto *area = new QScrollArea;
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setWidget(preview);
    return area;
}

void syncPageTabs(QTabBar *tabs, const PagePreview *preview)
{
    // Blocks the tab signals, so rebuilding the tabs does not send page changes back to the
    // preview.
    const QSignalBlocker block(tabs);
    while (tabs->count() > preview->pageCount())
        tabs->removeTab(tabs->count() - 1);
    while (tabs->count() < preview->pageCount())
        tabs->addTab(QString::number(tabs->count() + 1));
    if (preview->currentPage() > 0)
        tabs->setCurrentIndex(preview->currentPage() - 1);
}

} // namespace zvk::printing
