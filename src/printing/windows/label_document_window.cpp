/*
 * Shows a label sheet as pages. The dialog receives a job, its groups and its queue from the queue
 * window, lays the labels out into a paged preview with a tab per page, and prints them. Printing
 * is enabled only once a layout has run. Closing the dialog in any way empties the preview.
 */
#include "printing/windows/label_document_window.h"

#include "core/windows/forms.h"
#include "platform/front_window.h"
#include "platform/data_folder.h"
#include "platform/prompter.h"
#include "platform/widgets.h"
#include "printing/windows/label_queue_window.h"
#include "printing/windows/page_preview.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace zvk;

// The dialog stays above other windows and registers itself in the program's form set when it is
// built.
TForm29::TForm29(QWidget *parent) : FormWindow(parent, Qt::Window | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("Form29"));
    app().forms.Form29 = this;
    setWindowTitle(QStringLiteral("Documento de etiquetas"));
    setModal(true);
    SpeedButton1 = named<QToolButton>("SpeedButton1");
    SpeedButton1->setText(QStringLiteral("&Generar etiquetas"));
    SpeedButton2 = named<QToolButton>("SpeedButton2");
    SpeedButton2->setText(QStringLiteral("Imprimir Etiquetas"));
    SpeedButton2->setEnabled(false);
    Button1 = named<QPushButton>("Button1");
    // Button1 stays hidden; SpeedButton1 clicks it, so layout always runs through Button1Click.
    Button1->hide();
    PrintPreview1 = named<printing::PagePreview>("PrintPreview1");
    TabSet1 = named<QTabBar>("TabSet1");
    auto *bar = new QHBoxLayout;
    bar->addWidget(SpeedButton1);
    bar->addWidget(SpeedButton2);
    bar->addStretch();
    auto *v = new QVBoxLayout(this);
    v->addLayout(bar);
    v->addWidget(printing::scrollingPreview(PrintPreview1), 1);
    v->addWidget(TabSet1);
    v->addWidget(Button1);
    resize(560, 760);

    connect(SpeedButton1, &QToolButton::clicked, this, &TForm29::SpeedButton1Click);
    connect(SpeedButton2, &QToolButton::clicked, this, &TForm29::SpeedButton2Click);
    connect(Button1, &QPushButton::clicked, this, &TForm29::Button1Click);
    connect(TabSet1, &QTabBar::currentChanged, this, &TForm29::TabSet1Change);
    connect(PrintPreview1, &printing::PagePreview::changed, this, &TForm29::syncTabs);
}

double TForm29::screenDpi() const
{
    // Before the window is placed this falls back to the primary screen, and to 96 when there is
    // no screen at all.
    const QScreen *s = screen() ? screen() : QGuiApplication::primaryScreen();
    return s ? s->logicalDotsPerInch() : 96.0;
}

void TForm29::SpeedButton1Click()
{
    Button1->click();
}

void TForm29::Button1Click()
{
    if (!app().folder)
        return;
    // A copy gets the folder and DPI, so m_job keeps what the request gave and each generation
    // uses the current screen.
    labels::LabelJob job = m_job;
    job.programFolder = app().folder->root();
    job.screenDpi = screenDpi();
    labels::LabelDocument doc = labels::layoutLabels(job, m_groups, m_queue);
    PrintPreview1->setDocument(std::move(doc.pages));
    // Printing is offered after any layout, even one that reported problems; these are shown one
    // per line.
    SpeedButton2->setEnabled(true);
    if (!doc.problems.isEmpty() && app().prompter)
        app().prompter->message(doc.problems.join(u'\n'));
}

void TForm29::SpeedButton2Click()
{
    // A model whose paper width is below 2100 gets the A5 reminder and any other gets A4. The
    // reminder shows even while a print is busy, and then nothing more happens.
    const bool a5 = labels::sheetModel(m_job.model).paper.width() < 2100;
    if (Prompter *p = app().prompter)
        p->message(a5 ? QString::fromUtf8("Recuerda seleccionar el tamaño del papel A5 en tu impresora...")
                      : QString::fromUtf8("Recuerda seleccionar el tamaño del papel A4 en tu impresora..."));
    if (PrintPreview1->busy())
        return;
    // The print job's title uses the open log's call, or the job's own call when that is empty.
    QString call = logCall ? logCall() : QString();
    if (call.isEmpty())
        call = m_job.miIndi;
    PrintPreview1->print(QStringLiteral("Etiquetas ") + call, printerSetup);
}

void TForm29::muestra(const labels::LabelRequest &request)
{
    m_job = request.job;
    m_groups = request.groups;
    // Each request replaces the previous job, groups and queue before the dialog runs modally.
    m_queue.replaceAll(request.queue);
    zvk::front::exec(this);
}

void zvk::printing::wireLabelWindows(TForm28 *queue, TForm29 *document)
{
    // UniqueConnection keeps repeated wiring from delivering one request twice.
    if (queue && document)
        QObject::connect(queue, &TForm28::etiquetasPedidas, document, &TForm29::muestra, Qt::UniqueConnection);
}

void TForm29::TabSet1Change(int index)
{
    // Tabs count from 0 and pages from 1.
    if (index >= 0)
        PrintPreview1->setCurrentPage(index + 1);
}

void TForm29::syncTabs()
{
    printing::syncPageTabs(TabSet1, PrintPreview1);
}

void TForm29::FormClose()
{
    PrintPreview1->clear();
}

void TForm29::closeEvent(QCloseEvent *e)
{
    // Closing from the window frame comes through here, while accept, reject or Escape come
    // through done. Both paths release the preview's pages.
    FormClose();
    QDialog::closeEvent(e);
}

void TForm29::done(int r)
{
    FormClose();
    QDialog::done(r);
}
