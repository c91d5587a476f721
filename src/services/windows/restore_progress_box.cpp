/*
 * Shows a restore's stage and progress, read every 100 ms from the shared RestoreProgress, until
 * its owner calls finish. Until then reject and closeEvent refuse to close it, so Escape and the
 * title bar's close button do nothing.
 */
#include "services/windows/restore_progress_box.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QVBoxLayout>

namespace zvk::services {

RestoreProgressBox::RestoreProgressBox(std::shared_ptr<const backup::RestoreProgress> progress, QWidget *parent)
    : QDialog(parent), m_progress(std::move(progress))
{
    setObjectName(QStringLiteral("RestoreProgressBox"));
    setWindowTitle(QStringLiteral("Recuperar Copia de Seguridad"));
    Label1 = new QLabel(QStringLiteral("Abriendo la copia de seguridad..."), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setTextFormat(Qt::PlainText);
    // As wide as its longest text, so the box keeps its size while the figures change.
    Label1->setMinimumWidth(Label1->fontMetrics().horizontalAdvance(
        QStringLiteral("Escribiendo los libros de guardia: 8.888 de 8.888 MB")));
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    // The bar counts in thousandths, so progress below one percent still moves it.
    ProgressBar1->setRange(0, 1000);
    ProgressBar1->setValue(0);
    auto *v = new QVBoxLayout(this);
    v->addWidget(Label1);
    v->addWidget(ProgressBar1);
    m_timer.setInterval(100);
    connect(&m_timer, &QTimer::timeout, this, &RestoreProgressBox::refresh);
    m_timer.start();
}

void RestoreProgressBox::refresh()
{
    const QLocale es(QLocale::Spanish, QLocale::Spain);
    const qint64 total = m_progress->total;
    // done is clamped to total, so neither the text nor the bar goes past the end.
    const qint64 done = std::min(m_progress->done.load(), total);
    if (m_progress->stage == backup::RestoreProgress::Checking) {
        // While checking, the label keeps its previous text until the entry total is known.
        if (total > 0)
            Label1->setText(QStringLiteral("Comprobando la copia: %1 de %2 entradas").arg(es.toString(done), es.toString(total)));
    } else {
        constexpr qint64 kMb = 1024 * 1024;
        // Megabytes round up: 1 byte shows as 1 MB and 1,048,577 bytes as 2 MB, written in the
        // Spanish locale's number format.
        Label1->setText(QStringLiteral("Escribiendo los libros de guardia: %1 de %2 MB")
                            .arg(es.toString((done + kMb - 1) / kMb), es.toString((total + kMb - 1) / kMb)));
    }
    // For example 300 done of 1200 gives 250; a zero total leaves the bar at 0 instead of dividing
    // by zero.
    ProgressBar1->setValue(total > 0 ? int(done * 1000 / total) : 0);
}

void RestoreProgressBox::finish()
{
    // m_done is set before close so that closeEvent lets this close through.
    m_done = true;
    m_timer.stop();
    close();
}

void RestoreProgressBox::reject()
{
    if (m_done)
        QDialog::reject();
}

void RestoreProgressBox::closeEvent(QCloseEvent *e)
{
    if (!m_done) {
        e->ignore();
        return;
    }
    QDialog::closeEvent(e);
}

} // namespace zvk::services
