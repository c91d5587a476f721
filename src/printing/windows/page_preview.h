#pragma once
// The print preview: one page of a page document at a time, zoomed to the widget's width,
// the paper outlined in navy with a 4-pixel shadow; and the printing of its pages.
#include "printing/page_document.h"

#include <QWidget>
#include <functional>

class QPrinter;
class QTabBar;

namespace zvk::printing {

class PagePreview : public QWidget
{
    Q_OBJECT
public:
    explicit PagePreview(QWidget *parent = nullptr);

    void setDocument(PageDocument doc);
    const PageDocument &document() const { return m_doc; }
    void clear();

    int pageCount() const { return m_doc.pageCount(); }
    int currentPage() const { return m_page; } // 1-based; 0 without pages
    void setCurrentPage(int page);
    // True while a print of the document runs.
    bool busy() const { return m_busy; }

    // Runs the printer set-up (`setup`, a print dialog unless given) and, when accepted,
    // prints the pages it chose (all, a range, or the page shown) under the job title.
    // False when cancelled, busy, or when the choice holds none of the document's pages.
    bool print(const QString &title, const std::function<bool(QPrinter &)> &setup = {});

    QSize sizeHint() const override { return QSize(420, 560); }

signals:
    // The pages or the current page changed.
    void changed();

protected:
    void paintEvent(QPaintEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    // Tall enough for the whole page at the current width (the preview scrolls).
    void fitHeight();
    PageDocument m_doc;
    int m_page = 0;
    bool m_busy = false;
};

// Page tabs captioned "1" to n for the preview's n pages (added or removed at the end),
// the current page's tab selected; no change signal is sent.
void syncPageTabs(QTabBar *tabs, const PagePreview *preview);

// A preview inside a scroll area, so a page taller than the window can be scrolled.
QWidget *scrollingPreview(PagePreview *preview);

} // namespace zvk::printing
