/*
 * Runs the log printout window and the program-wide opener. ImprimirLog builds a rich-text
 * document from the log grid and writes it as an RTF file in the data folder. It then lays the
 * document out into the page preview and shows the window modally. The page tabs and the preview
 * follow each other: a tab change sets the preview's page, and each preview change rebuilds the
 * tabs. TForm24 only forwards to openSafely with the data folder's root.
 */
#include "printing/windows/log_print_window.h"

#include "platform/front_window.h"
#include "core/windows/forms.h"
#include "platform/data_folder.h"
#include "platform/prompter.h"
#include "platform/text_file.h"
#include "platform/widgets.h"
#include "printing/log_printout.h"
#include "printing/rich_text.h"
#include "platform/safe_open.h"
#include "printing/windows/page_preview.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTabBar>
#include <QTextDocument>
#include <QTextEdit>
#include <QVBoxLayout>

using namespace zvk;

TForm18::TForm18(QWidget *parent) : FormWindow(parent)
{
    setObjectName(QStringLiteral("Form18"));
    app().forms.Form18 = this;
    setWindowTitle(QStringLiteral("Imprimir Log"));
    RichEdit1 = named<QTextEdit>("RichEdit1");
    RichEdit1->hide();
    PrintPreview = named<printing::PagePreview>("PrintPreview");
    PageNavigator = named<QTabBar>("PageNavigator");
    Button1 = named<QPushButton>("Button1", QStringLiteral("Print"));
    auto *bar = new QHBoxLayout;
    bar->addWidget(Button1);
    bar->addStretch();
    auto *v = new QVBoxLayout(this);
    v->addLayout(bar);
    v->addWidget(printing::scrollingPreview(PrintPreview), 1);
    v->addWidget(PageNavigator);
    v->addWidget(RichEdit1);
    resize(560, 780);
    connect(Button1, &QPushButton::clicked, this, &TForm18::Button1Click);
    connect(PageNavigator, &QTabBar::currentChanged, this, &TForm18::PageNavigatorChange);
    connect(PrintPreview, &printing::PagePreview::changed, this, &TForm18::PrintPreviewChange);
}

bool TForm18::ImprimirLog(const StringGrid &log, const QString &call, const QString &name)
{
    // The printout is stamped with the current date and time.
    const auto lines = printing::logPrintoutLines(log, call, name, printing::exportedStamp(QDateTime::currentDateTime()));
    m_doc = printing::printoutDocument(lines);
    // The hidden editor gets its own clone, parented to it, while m_doc stays the document that is
    // saved and laid out.
    RichEdit1->setDocument(m_doc->clone(RichEdit1));
    // With no data folder nothing is written and the window is still shown.
    if (app().folder) {
        const QString path = app().folder->file(QString::fromLatin1(printing::kListFile));
        QString err;
        if (!textfile::writeAtomic(path, printing::writeRtf(*m_doc), &err)) {
            if (app().prompter)
                app().prompter->message(QStringLiteral("No se puede escribir %1: %2").arg(path, err));
            return false;
        }
    }
    RenderRichEdit();
    // The call returns true only after the modal window closes.
    zvk::front::exec(this);
    return true;
}

void TForm18::RenderRichEdit()
{
    if (m_doc)
        PrintPreview->setDocument(printing::layoutPrintout(m_doc));
    else
        PrintPreview->clear();
}

void TForm18::Button1Click()
{
    // Clicks made while a print is running are ignored.
    if (PrintPreview->busy())
        return;
    PrintPreview->print(QStringLiteral("Logbook"), printerSetup);
}

void TForm18::PageNavigatorChange(int index)
{
    // Tab indexes start at 0 and pages at 1; -1 comes when the tabs are emptied.
    if (index >= 0)
        PrintPreview->setCurrentPage(index + 1);
}

void TForm18::PrintPreviewChange()
{
    printing::syncPageTabs(PageNavigator, PrintPreview);
}

TForm24::TForm24(QWidget *parent) : FormWindow(parent, Qt::Window)
{
    setObjectName(QStringLiteral("Form24"));
    app().forms.Form24 = this;
}

bool TForm24::Open(const QString &sCommand)
{
    // An empty base folder is passed when no data folder is set.
    return zvk::openSafely(sCommand, app().folder ? app().folder->root() : QString());
}
