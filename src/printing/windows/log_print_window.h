#pragma once
// The log printout window: the log as a heading, a title line and fixed-width contact
// lines, saved as lista.rtf in the program's folder, shown in pages and printed.
#include "core/windows/form_window.h"
#include "platform/string_grid.h"

#include <QDialog>
#include <functional>

class QPrinter;
class QPushButton;
class QTabBar;
class QTextEdit;

namespace zvk::printing {
class PagePreview;
}

class TForm18 : public zvk::FormWindow<QDialog, &zvk::Forms::Form18>
{
    Q_OBJECT
public:
    explicit TForm18(QWidget *parent = nullptr);

    QTextEdit *RichEdit1 = nullptr; // hidden: the printout's rich text
    zvk::printing::PagePreview *PrintPreview = nullptr;
    QTabBar *PageNavigator = nullptr;
    QPushButton *Button1 = nullptr; // "Print"

    // The printer set-up (a print dialog unless set).
    std::function<bool(QPrinter &)> printerSetup;

    // "Imprimir &Log": builds the printout of the log, writes lista.rtf, lays the pages
    // out and shows the window modally. False (window not shown, the operator told) when
    // lista.rtf cannot be written.
    bool ImprimirLog(const zvk::StringGrid &log, const QString &call, const QString &name);

    void RenderRichEdit();
    void Button1Click();
    void PageNavigatorChange(int index);
    void PrintPreviewChange();

private:
    std::shared_ptr<class QTextDocument> m_doc;
};

// The program-wide opener of web addresses and of the program's own files (never a
// shell). The window itself is never shown.
class TForm24 : public zvk::FormWindow<QWidget, &zvk::Forms::Form24>
{
    Q_OBJECT
public:
    explicit TForm24(QWidget *parent = nullptr);
    // Opens an http(s) address, or a file inside the program's folder; anything else is
    // refused. False when refused or not opened.
    static bool Open(const QString &sCommand);
};
