#pragma once
// The main window's label and log-printing entries: the grid's "Enviar a Cola de
// &Impresión", the Tools ▸ "&Etiquetas" submenu, the hidden "&Generar etiquetas de QSL" of
// "&Procesar Log", the label menu (PopupMenu3) and "Imprimir &Log". The main window hands
// over its menus once, when the entries are made; the handlers read the open log through
// OpenLogReads and keep the main window's names.
#include "platform/string_grid.h"

#include <QObject>
#include <QPointer>
#include <functional>

class QAction;
class QMenu;
class QWidget;
class TForm18;
class TForm28;

namespace zvk::printing {

// How the entries read the open log (questions asked on each click).
struct OpenLogReads
{
    std::function<const StringGrid *()> logGrid; // the open log (null: none)
    std::function<int()> selectedRow;            // the log grid's selected row
    std::function<QString()> logCall;            // the open log's call (Label40)
    std::function<QString()> logName;            // the open log's name
};

// The main window's menus the entries go into; used while the entries are made, not kept.
struct MainWindowMenus
{
    QAction *enviarACola = nullptr;   // grid menu: "Enviar a Cola de &Impresión"
    QAction *etiquetas = nullptr;     // Tools: "&Etiquetas" (given its submenu here)
    QMenu *procesarLog = nullptr;     // "&Procesar Log" (gets the hidden entry)
    QMenu *labelMenu = nullptr;       // PopupMenu3
    QAction *imprimirLog = nullptr;   // "Imprimir &Log"
};

class PrintingMenus : public QObject
{
    Q_OBJECT
public:
    PrintingMenus(const OpenLogReads &log, const MainWindowMenus &menus, TForm28 *queue, TForm18 *logPrint,
                  QObject *parent = nullptr);

    QMenu *Etiquetas1 = nullptr;
    QAction *EtiquetartodoelLibroActual1 = nullptr;
    QAction *AbrirEtiquetado1 = nullptr;
    QAction *GeneraretiquetasdeQSL1 = nullptr;
    QAction *Etiquetartodoellibroactual2 = nullptr;
    QAction *AbrirColadeImpresin1 = nullptr;
    QAction *LimiparColadeImpresin1 = nullptr;

    void EnviaraColadeImpresin1Click();
    void GeneraretiquetasdeQSL1Click();
    void AbrirEtiquetado1Click();
    void Etiquetartodoellibroactual2Click();
    void AbrirColadeImpresin1Click();
    void LimiparColadeImpresin1Click();
    void ImprimirLog1Click();

private:
    void setStationCall();
    OpenLogReads m_log;
    QPointer<TForm28> m_queue;
    QPointer<TForm18> m_logPrint;
};

} // namespace zvk::printing
