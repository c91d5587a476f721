/*
 * Runs a callbook MassDownload over the log and shows its progress. DescargaMasivadeQRZ1Click asks
 * through the prompter, then shows the window application-modal. showEvent resets the bar and
 * queues the run's start, so the run begins only after the show has finished. Progress reports set
 * the bar, the run's finished signal hides the window, and the button, the close box and reject
 * each cancel the run.
 */
#include "services/windows/mass_download_window.h"

#include "platform/front_window.h"
#include "core/windows/forms.h"
#include "platform/prompter.h"
#include "platform/widgets.h"
#include "services/mass_download.h"

#include <QCloseEvent>
#include <algorithm>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

TForm47::TForm47(zvk::callbook::Callbooks &callbooks, QWidget *parent)
    : FormWindow(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint),
      m_run(new zvk::callbook::MassDownload(callbooks, this))
{
    setObjectName(QStringLiteral("Form47"));
    zvk::app().forms.Form47 = this;
    setWindowTitle(QStringLiteral("Importando"));
    Label1 = zvk::plainLabel(QStringLiteral("Procesando espere..."), "Label1");
    Label3 = zvk::plainLabel(QString::fromUtf8("Si el proceso no avanza compruebe su conexión a Internet."), "Label3");
    ProgressBar1 = zvk::named<QProgressBar>("ProgressBar1");
    // A 0..0 range makes the bar show a busy indicator until the first progress report.
    ProgressBar1->setRange(0, 0);
    Button1 = zvk::named<QPushButton>("Button1", QStringLiteral("&Cancelar"));
    auto *l = new QVBoxLayout(this);
    l->addWidget(Label1);
    l->addWidget(ProgressBar1);
    l->addWidget(Label3);
    l->addWidget(Button1, 0, Qt::AlignRight);
    setFixedSize(sizeHint().expandedTo(QSize(380, 120)));

    connect(m_run, &zvk::callbook::MassDownload::progress, this, [this](int done, int total) {
        ProgressBar1->setRange(0, total);
        // done is clamped to the range, so 12 of 10 shows a full bar. A total of 0 keeps the bar
        // busy.
        ProgressBar1->setValue(std::clamp(done, 0, total));
    });
    connect(m_run, &zvk::callbook::MassDownload::finished, this, [this] { hide(); });
    connect(Button1, &QPushButton::clicked, m_run, &zvk::callbook::MassDownload::cancel);
}

void TForm47::DescargaMasivadeQRZ1Click()
{
    zvk::Prompter *p = zvk::app().prompter;
    // With no prompter, or a "no" answer, the window is not shown and nothing starts.
    if (!p || !p->askYesNo(QString::fromUtf8(kQuestion)))
        return;
    setWindowModality(Qt::ApplicationModal);
    zvk::front::show(this);
}

void TForm47::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // Each show returns the bar to busy, so a new run does not start from the last run's values.
    ProgressBar1->setRange(0, 0);
    ProgressBar1->setValue(0);
    // The run starts once the window is up.
    QMetaObject::invokeMethod(m_run, &zvk::callbook::MassDownload::start, Qt::QueuedConnection);
}

void TForm47::closeEvent(QCloseEvent *e)
{
    // Closing the window through its close box cancels the run.
    m_run->cancel();
    QDialog::closeEvent(e);
}

void TForm47::reject()
{
    // Escape and other rejections go through here and also cancel.
    m_run->cancel();
    QDialog::reject();
}
