/*
 * Puts the label and log-printing entries into the main window's menus and sends their clicks to
 * the label queue window and the log printout window. The constructor adds entries only to the
 * menus it is given non-null and connects each entry to one handler; the menus themselves are not
 * kept. Each handler asks OpenLogReads afresh, so it works on the log open at the time of the
 * click. A handler returns without effect when its window has been destroyed (the QPointer members
 * then read null) or when no log is open.
 */
#include "printing/windows/printing_menus.h"

#include "printing/windows/label_queue_window.h"
#include "printing/windows/log_print_window.h"

#include <QAction>
#include <QMenu>

namespace zvk::printing {

namespace {
// The menu owns the new action. The caption is read as UTF-8 because captions such as "Impresión"
// carry accented letters, and the object name is read as Latin-1.
QAction *item(QMenu *menu, const char *name, const char *caption)
{
    QAction *a = menu->addAction(QString::fromUtf8(caption));
    a->setObjectName(QString::fromLatin1(name));
    return a;
}
} // namespace

PrintingMenus::PrintingMenus(const OpenLogReads &log, const MainWindowMenus &menus, TForm28 *queue, TForm18 *logPrint,
                             QObject *parent)
    : QObject(parent), m_log(log), m_queue(queue), m_logPrint(logPrint)
{
    if (menus.etiquetas) {
        Etiquetas1 = new QMenu;
        Etiquetas1->setObjectName(QStringLiteral("Etiquetas1Menu"));
        // The submenu is made without a parent, so it is tied to this object's lifetime through
        // destroyed and deleteLater.
        connect(this, &QObject::destroyed, Etiquetas1, &QObject::deleteLater);
        // This entry and the hidden "Generar etiquetas" entry below both run
        // GeneraretiquetasdeQSL1Click.
        EtiquetartodoelLibroActual1 = item(Etiquetas1, "EtiquetartodoelLibroActual1", "&Etiquetar todo el Libro Actual");
        AbrirEtiquetado1 = item(Etiquetas1, "AbrirEtiquetado1", "&Abrir Etiquetado");
        menus.etiquetas->setMenu(Etiquetas1);
        connect(EtiquetartodoelLibroActual1, &QAction::triggered, this, &PrintingMenus::GeneraretiquetasdeQSL1Click);
        connect(AbrirEtiquetado1, &QAction::triggered, this, &PrintingMenus::AbrirEtiquetado1Click);
    }
    if (menus.procesarLog) {
        GeneraretiquetasdeQSL1 = item(menus.procesarLog, "GeneraretiquetasdeQSL1", "&Generar etiquetas de QSL");
        // It is hidden but still connected, so triggering it in code runs the same handler as the
        // visible entries.
        GeneraretiquetasdeQSL1->setVisible(false);
        connect(GeneraretiquetasdeQSL1, &QAction::triggered, this, &PrintingMenus::GeneraretiquetasdeQSL1Click);
    }
    if (menus.labelMenu) {
        Etiquetartodoellibroactual2 = item(menus.labelMenu, "Etiquetartodoellibroactual2", "&Etiquetar todo el libro actual");
        AbrirColadeImpresin1 = item(menus.labelMenu, "AbrirColadeImpresin1", "&Abrir Cola de Impresión");
        LimiparColadeImpresin1 = item(menus.labelMenu, "LimiparColadeImpresin1", "&Limpiar Cola de Impresión");
        connect(Etiquetartodoellibroactual2, &QAction::triggered, this, &PrintingMenus::Etiquetartodoellibroactual2Click);
        connect(AbrirColadeImpresin1, &QAction::triggered, this, &PrintingMenus::AbrirColadeImpresin1Click);
        connect(LimiparColadeImpresin1, &QAction::triggered, this, &PrintingMenus::LimiparColadeImpresin1Click);
    }
    if (menus.enviarACola)
        connect(menus.enviarACola, &QAction::triggered, this, &PrintingMenus::EnviaraColadeImpresin1Click);
    if (menus.imprimirLog)
        connect(menus.imprimirLog, &QAction::triggered, this, &PrintingMenus::ImprimirLog1Click);
    // A queue that has no log question of its own gets the same one these handlers use, so both
    // read the log through the session.
    if (m_queue && !m_queue->logGrid)
        m_queue->logGrid = m_log.logGrid;
}

void PrintingMenus::setStationCall()
{
    // When no logCall question was given, an empty call is passed.
    if (m_queue)
        m_queue->setStationCall(m_log.logCall ? m_log.logCall() : QString());
}

void PrintingMenus::EnviaraColadeImpresin1Click()
{
    const StringGrid *log = m_log.logGrid ? m_log.logGrid() : nullptr;
    // The selectedRow question is required as well as an open log, because the contact appended is
    // the grid's selected row.
    if (!m_queue || !log || !m_log.selectedRow)
        return;
    m_queue->appendContact(*log, m_log.selectedRow());
    setStationCall();
    m_queue->showQueue();
}

void PrintingMenus::GeneraretiquetasdeQSL1Click()
{
    const StringGrid *log = m_log.logGrid ? m_log.logGrid() : nullptr;
    if (!m_queue || !log)
        return;
    m_queue->labelWholeLog(*log);
    setStationCall();
    m_queue->showQueue();
}

void PrintingMenus::AbrirEtiquetado1Click()
{
    if (!m_queue)
        return;
    setStationCall();
    m_queue->showQueue();
}

// Forwards to the whole-log labelling, so all three "Etiquetar" entries and the hidden one act the
// same.
void PrintingMenus::Etiquetartodoellibroactual2Click()
{
    GeneraretiquetasdeQSL1Click();
}

// Forwards to AbrirEtiquetado1Click, which refreshes the station call before showing the queue.
void PrintingMenus::AbrirColadeImpresin1Click()
{
    AbrirEtiquetado1Click();
}

void PrintingMenus::LimiparColadeImpresin1Click()
{
    if (!m_queue)
        return;
    // Unlike the other queue entries, clearing does not refresh the station call.
    m_queue->clearQueue();
    m_queue->showQueue();
}

void PrintingMenus::ImprimirLog1Click()
{
    const StringGrid *log = m_log.logGrid ? m_log.logGrid() : nullptr;
    if (!m_logPrint || !log)
        return;
    // A missing call or name question gives an empty string.
    m_logPrint->ImprimirLog(*log, m_log.logCall ? m_log.logCall() : QString(),
                            m_log.logName ? m_log.logName() : QString());
}

} // namespace zvk::printing
