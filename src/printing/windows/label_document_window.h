#pragma once
// The label document window: lays the queue's groups out as labels on the sheets of the
// chosen model, shows the pages with tabs and prints them.
#include "core/windows/form_window.h"
#include "printing/label_layout.h"

#include <QDialog>
#include <functional>

class QPrinter;
class TForm28;
class QTabBar;
class QToolButton;
class QPushButton;

namespace zvk::printing {
class PagePreview;
}

class TForm29 : public zvk::FormWindow<QDialog, &zvk::Forms::Form29>
{
    Q_OBJECT
public:
    explicit TForm29(QWidget *parent = nullptr);

    QToolButton *SpeedButton1 = nullptr; // "&Generar etiquetas"
    QToolButton *SpeedButton2 = nullptr; // "Imprimir Etiquetas"
    QPushButton *Button1 = nullptr;      // hidden: generates
    zvk::printing::PagePreview *PrintPreview1 = nullptr;
    QTabBar *TabSet1 = nullptr;

    // The open log's call, for the print job's title.
    std::function<QString()> logCall;
    // The printer set-up (a print dialog unless set).
    std::function<bool(QPrinter &)> printerSetup;
    // The pixels per inch of the screen the logo is measured on.
    double screenDpi() const;

    // Shows the window (modal) for the labels of `request`.
    void muestra(const zvk::labels::LabelRequest &request);

    void SpeedButton1Click();
    void SpeedButton2Click();
    void Button1Click();
    void TabSet1Change(int index);
    void FormClose();

protected:
    void closeEvent(QCloseEvent *e) override;
    void done(int r) override;

private:
    void syncTabs();
    zvk::labels::LabelJob m_job;
    std::vector<zvk::labels::Group> m_groups;
    zvk::StringGrid m_queue{0, 0};
};

namespace zvk::printing {
// The label document follows the queue window's requests.
void wireLabelWindows(TForm28 *queue, TForm29 *document);
} // namespace zvk::printing
