#pragma once
// The main window: the log grid, the entry panel, the contact, statistics and contest
// panels, the menus, the status bar, the clock and the tray messages. Its child controls
// and fields are public: the other windows read and write them.
#include "core/add_road.h"
#include "core/windows/form_window.h"
#include "core/config_store.h"
#include "core/grid_file.h"
#include "core/log_index.h"
#include "core/logbook.h"
#include "core/logbook_config.h"
#include "platform/grid_rows_model.h"
#include "platform/string_grid.h"
#include "platform/string_grid_view.h"
#include "platform/timer.h"
#include "platform/tray_icon.h"
#include "platform/widgets.h"

#include <QMainWindow>
#include <functional>
#include <memory>
#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListView;
class QMenu;
class QPushButton;
class QToolButton;

// A view over the open log book (zvk::LogBook): the log grid, the score grid, the
// numbering, the contest state and the lists shown here are the log book's own; the
// fields of the same names below are references to them.
class TForm1 : public zvk::FormWindow<QMainWindow, &zvk::Forms::Form1>
{
    Q_OBJECT
    zvk::LogBook &m_log;

public:
    // Creating the window runs its creation step: titles, settings from config.ini
    // (opened here and held until the window closes).
    explicit TForm1(QWidget *parent = nullptr);
    ~TForm1() override;

    // " 1.2.3.4": the program's version, each number in decimal, with a leading blank;
    // empty when the program carries no version.
    static QString GetAppVersion();

    // Makes the tray icon visible with a balloon and starts the 5 s hide timer (a second
    // message within those 5 s does not restart it).
    void MensajeTray(zvk::TrayIcon *TrayIcon, const QString &titulo, const QString &mensaje);

    // Writes / reads a string grid in the grid file format. A failed save leaves the
    // previous file intact, tells the operator and returns false. A failed load leaves the
    // grid as it was and returns Failed; the caller says what it was opening.
    bool SaveStringGrid(const zvk::StringGrid *grid, const QString &FileName);
    zvk::GridLoadResult LoadStringGrid(zvk::StringGrid *grid, const QString &FileName);
    // Hands a save of the log grid to `rutazvd` to the event loop (the add road, the
    // station link and deleting a contact save this way).
    void guardaLogEnSegundoPlano();

    // The configuration store of the running program (open from creation to close).
    zvk::ConfigStore *config() const { return m_config.get(); }
    // The open log book this window shows.
    zvk::LogBook &logBook() const { return m_log; }

    // Stores a setting; a failed write is told to the operator once per operation.
    bool guarda(const QString &key, const QString &value);

    // ---- Layout ----------------------------------------------------------------------
    QWidget *Panel1 = nullptr;  // top bar
    QWidget *Panel2 = nullptr;  // bottom band
    QWidget *Panel3 = nullptr;  // entry panel
    QWidget *Panel4 = nullptr;  // log panel (logo, open log, score)
    QWidget *Panel5 = nullptr;  // right column
    QWidget *Panel11 = nullptr; // contest panel

    // Log grid (model and view) and score grid.
    const zvk::StringGrid *StringGrid1 = nullptr; // the log book's grid, to read
    zvk::StringGridView *StringGrid1View = nullptr;
    zvk::StringGrid *StringGrid2 = nullptr;
    zvk::StringGridView *StringGrid2View = nullptr;

    // Top bar.
    QLabel *Label33 = nullptr; // UTC clock
    QComboBox *ComboBox4 = nullptr;
    QComboBox *ComboBox5 = nullptr;
    QToolButton *SpeedButton2 = nullptr, *SpeedButton3 = nullptr, *SpeedButton4 = nullptr,
                *SpeedButton5 = nullptr, *SpeedButton6 = nullptr, *SpeedButton7 = nullptr,
                *SpeedButton8 = nullptr, *SpeedButton9 = nullptr, *SpeedButton11 = nullptr,
                *SpeedButton12 = nullptr;
    QPushButton *Button3 = nullptr; // hidden

    // Statistics panel.
    QLabel *Label37 = nullptr, *Label34 = nullptr, *Label42 = nullptr, *Label44 = nullptr,
           *Label46 = nullptr, *Label61 = nullptr, *Label64 = nullptr, *Label65 = nullptr,
           *Label57 = nullptr, *Label58 = nullptr, *Label59 = nullptr;
    QPushButton *Button1 = nullptr; // hidden: refreshes the statistics

    // Contact panel: prefix, entity, ITU, CQ, continent, locator, distance, initial
    // bearing, DXCC number, final bearing, mean bearing, local time.
    QLabel *Label1 = nullptr, *Label2 = nullptr, *Label3 = nullptr, *Label4 = nullptr,
           *Label5 = nullptr, *Label6 = nullptr, *Label7 = nullptr, *Label8 = nullptr,
           *Label22 = nullptr, *Label24 = nullptr, *Label26 = nullptr, *Label28 = nullptr;

    // Contest panel.
    QLabel *Label67 = nullptr; // score
    QLabel *Label68 = nullptr;

    // Search panel.
    QLineEdit *Edit6 = nullptr;
    QListView *ListBox1 = nullptr;
    // The calls ListBox1 shows: earlier contacts by the beginning of their call.
    zvk::GridRowsModel *listaLlamadas() const { return m_listaLlamadas; }

    // Entry panel.
    QLineEdit *Edit1 = nullptr; // call
    QToolButton *SpeedButton10 = nullptr; // "QRZ" beside the call: the callbooks open its page
    QComboBox *ComboBox1 = nullptr; // band
    QLineEdit *Edit2 = nullptr; // received report
    QLineEdit *Edit3 = nullptr; // sent report
    QLineEdit *Edit4 = nullptr; // frequency (kHz)
    QComboBox *ComboBox2 = nullptr; // mode
    QComboBox *ComboBox3 = nullptr; // operator
    QLineEdit *MaskEdit1 = nullptr; // time
    QLineEdit *MaskEdit2 = nullptr; // date
    QCheckBox *CheckBox1 = nullptr; // "En Tiempo Real"
    QLineEdit *Edit5 = nullptr; // received exchange
    QCheckBox *CheckBox2 = nullptr; // Enter in the call field adds at once
    QToolButton *SpeedButton1 = nullptr; // "&Añadir QSO"
    QLabel *Label39 = nullptr; // added-contact notice
    // Enter path lines: call -> reports -> add, and call -> add.
    QWidget *Shape2 = nullptr, *Shape8 = nullptr, *Shape9 = nullptr;
    QWidget *Shape5 = nullptr, *Shape6 = nullptr, *Shape7 = nullptr;

    // Log panel.
    QLabel *Image1 = nullptr; // logo
    QLabel *Label40 = nullptr, *Label49 = nullptr, *Label50 = nullptr;

    zvk::PanelStatusBar *StatusBar1 = nullptr;
    zvk::Timer *Timer1 = nullptr, *Timer2 = nullptr, *Timer3 = nullptr;
    zvk::TrayIcon *TrayIcon1 = nullptr, *TrayIcon2 = nullptr, *TrayIcon3 = nullptr,
                  *TrayIcon4 = nullptr;

    // ---- Menus -----------------------------------------------------------------------
    QMenu *General1 = nullptr, *ProcesarLog1 = nullptr, *ModosDigitales1 = nullptr,
          *Herramientas1 = nullptr, *Ayuda1 = nullptr, *Conexiones1 = nullptr,
          *Sincronizar1 = nullptr, *PromocinRadio1 = nullptr, *TamanoLog1 = nullptr;
    QMenu *PopupMenu1 = nullptr; // grid context menu
    QMenu *PopupMenu2 = nullptr; // options
    QMenu *PopupMenu3 = nullptr; // label queue
    // "&General"
    QAction *Nuevo1 = nullptr, *Abrir1 = nullptr, *Guardar1 = nullptr, *AbrirCrear1 = nullptr,
            *Estacion1 = nullptr, *AccesoeQSL1 = nullptr, *AccesoZVK1 = nullptr,
            *Master1 = nullptr, *Esclavo1 = nullptr, *Desactivado1 = nullptr,
            *PermitirQSOExterno1 = nullptr, *EnviaUDP1 = nullptr, *Correo1 = nullptr,
            *ConfigurarCAT1 = nullptr, *Salir1 = nullptr;
    // "&Procesar Log"
    QAction *ImportarADIF2 = nullptr, *ImportarCabrillo2 = nullptr, *ExportarLog1 = nullptr,
            *ImprimirLog1 = nullptr, *RecalcularPuntos1 = nullptr,
            *DescargaMasivadeDB1 = nullptr, *Reenumerarlog1 = nullptr,
            *DescargaMasivadeQRZ1 = nullptr; // hidden and disabled; same handler as DescargaMasivadeDB1
    // "&Modos Digitales"
    QAction *Mostrar1 = nullptr, *Macros1 = nullptr, *Configuracion1 = nullptr;
    // "&Herramientas"
    QAction *ConfirmarPrintQSL1 = nullptr, *ControldeEntidadesDXCC1 = nullptr,
            *ControldeDivisionesCB1 = nullptr, *CopiasdeSeguridadenlaNube1 = nullptr,
            *CopiadeSeguridadenDisco1 = nullptr, *Control1 = nullptr, *Pantalla1 = nullptr,
            *UsarCodigoICAO1 = nullptr, *UsarCodigoColoquial1 = nullptr, *Etiquetas1 = nullptr,
            *DXSpiderCluster1 = nullptr, *LocatorCalculator1 = nullptr;
    // "Ayuda"
    QAction *ElZVK1 = nullptr, *Acercade1 = nullptr;
    // Options menu.
    QAction *EnviareQSL1 = nullptr, *DatosdeQRZcom1 = nullptr, *DatosdeQRZcom2 = nullptr,
            *DatosdeMyeQSL1 = nullptr, *ActivarComentario1 = nullptr;
    // Grid context menu.
    QAction *ImportarADIF1 = nullptr /* "&Editar QSO" */, *ImportarCabrillo1 = nullptr /* "Eli&minar QSO" */,
            *DescargaQRZ1 = nullptr,
            *DescargaHamQTH1 = nullptr, *EnviarleeQSL1 = nullptr, *EnviarleMyeQSL1 = nullptr,
            *eQSLEnviada1 = nullptr, *eQSLRecibida1 = nullptr, *QSLEnviada1 = nullptr,
            *QSLRecibida1 = nullptr, *EnviaraColadeImpresion1 = nullptr,
            *ConfirmarImprimirQSL1 = nullptr, *VerenQRZ1 = nullptr, *VerenHamQTH1 = nullptr,
            *VerenMyeQSL1 = nullptr, *VerColumnasenelLog1 = nullptr;
    std::vector<QAction *> Fuentes; // "Fuente 8" .. "Fuente 18"

    // ---- Public fields -----------------------------------------------------------------
    QString &rutazvd;              // grid file of the open log book; empty when none
    zvk::ContestState &contest;    // the open log's contest state
    int maximizado = 0;            // 1 when the window is maximised
    QString ComentarioPermanente;  // the kept comment
    QString Permanente = QStringLiteral("0"); // "1" when the kept comment goes into new contacts
    QString idhamqth, claveqrz;    // callbook sessions
    QString ficheroimporta;        // file chosen for a Cabrillo import

    // ---- Hooks of the services built on this window ------------------------------------
    // Callbook log-ins at first show: each starts a log-in and hands the session text to
    // `done` when it has an answer (shorter than 6 characters means the log-in failed).
    // Unset: the log-in fails.
    using SesionCallbook = std::function<void(std::function<void(const QString &session)> done)>;
    SesionCallbook sesionhamqth, sesionqrz;
    // The transmit level to store as PWR at close (the digital-modes window's level bar).
    std::function<QString()> nivelTransmision;
    // The close asks the windows that remember their place to store it, and the end
    // stops the services, through the program's events (zvk::ProgramEvents).
    // Selects the band that holds a frequency in hertz (the band plan); the rig link's
    // frequency changes come here. A frequency in no band leaves the band as it is.
    void seleccionaBandaDeFrecuencia(qint64 hz);
    // The log's band list (the default one while no log book gives its own).
    QStringList bandList() const;
    // Switching the kept comment on or off is told through ProgramEvents::keptCommentSwitched.

    // ---- Log books and contests --------------------------------------------------------
    const double &fc;              // point-correction factor of the open log (0 = none)
    qint64 &progresivo;        // the number the next contact takes
    const QStringList &bandas, &modos; // bands (tokens) and modes picked for a contest definition
    // "Recalcular Puntos": rescores the whole log into the score grid (contest panel
    // shown only) and sets the score label.
    void RecalcularPuntos1Click();
    // Scores the contact of row `inicio` into the score grid and sets the score label.
    void recalcula(const QString &indi, const QString &banda, const QString &fecha,
                   const QString &matricula, int inicio);
    // The received exchange of a column-7 text.
    static QString damematri(const QString &dato);
    // The totals of the score grid (column 8) from the band columns.
    void sumapuntos();
    void sumamultiplicador();
    // Connects the log-book windows (browser, expedition window, pickers, contest panel)
    // to this window: done once the window exists, by the start-up sequence.
    void conectaLibros();

    // The creation, first-show and close steps (also reachable from tests).
    void FormCreate();
    void FormShow();
    // Runs the close steps; returns true when the program may end.
    bool FormCloseQuery();
    // The close's question, and the one asked instead when the log could not be saved.
    static constexpr const char *kExitQuestion = "¿De verdad quieres salir?";
    static constexpr const char *kUnsavedExitQuestion =
        "El log no se ha podido guardar: los contactos que no están en el fichero se perderán si sales.\n"
        "¿De verdad quieres salir?";
    void ActivarComentario1Click();
    void Image1DblClick();
    void Timer1Timer();
    void General1Open();

    // ---- Contact panel: entity look-up, distance and bearings (main_window_contact.cpp) ----
    // Shows a call's entity (its CB division when `banda` is "11M") in the contact panel:
    // prefix, name, zones, continent, locator, DXCC, local time, bearings and distance.
    void damedatos(const QString &indi, const QString &banda);

    // ---- Contact entry (entry_panel.cpp), the add road (main_window_add_road.cpp) and the
    // log grid operations (main_window_grid.cpp) ---------------------------------------
    // Connects the entry panel, the search list, the grid's clicks and menus, the sort
    // pickers and the font entries to their handlers; run once at creation.
    void conectaEntrada();
    // Creates the entry panel's add road (main_window_add_road.cpp) and follows its steps.
    void creaAlta();
    // Shows what the add road announces of each contact it adds (statistics, save, the
    // first contact's columns, score, pickers, call field, notice, status, rescore).
    void siguePasosDelAlta();
    // Entry panel.
    void compruebapartereves(const QString &indi);
    void compruebabuscar(const QString &indi);
    void Edit1Change();
    void buscaEntidad(); // the contact panel for the call and band shown
    void Edit1Enter();
    void Edit1KeyPress(); // Enter
    void Edit2KeyPress(); // Enter
    void Edit3KeyPress(); // Enter
    void Edit5KeyPress(); // Enter
    void Edit2Change();
    void Edit3Change();
    void Edit4Change();
    void Edit4Exit();
    bool Edit4KeyPress(QChar key); // false: the character is dropped
    void ComboBox1Change();
    void ComboBox2Change();
    void CheckBox1Click();
    void CheckBox2Click();
    void CheckBox2MouseUp();
    void Edit6Change();
    void Edit6Enter();
    void ListBox1DblClick();
    // The add button. Callable from any thread: from another thread (the UDP listener)
    // the add runs later on this window's thread; hand the entry fields over there too.
    void SpeedButton1Click();
    // Log grid operations.
    void ComboBox4Change();
    void ComboBox5Change();
    void Reenumerarlog1Click();
    void ImportarCabrillo1Click(); // context entry "Eli&minar QSO"
    void ImportarADIF1Click();     // context entry "&Editar QSO"
    void eQSLEnviada1Click();
    void eQSLRecibida1Click();
    void QSLEnviada1Click();
    void QSLRecibida1Click();
    void FuenteClick(int size); // "Fuente 8" .. "Fuente 18"
    void StringGrid1Click();
    void StringGrid1DblClick();
    void StringGrid1MouseUp(Qt::MouseButton button, int col, int row, const QPoint &globalPos);
    void StringGrid1DrawCell();
    void Button1Click();
    void dameconfirmados();
    zvk::LogStatistics dameestadisticas() const;
    // Empties the log and the panels that show its contacts.
    void BorraLog();
    // The panels' part of BorraLog: statistics and contact panel "--", columns placed.
    void limpiaPaneles();
    // A call typed in another window (MainView::showCall): its entity, duplicate check
    // and earlier contacts; an empty call empties the earlier contacts.
    void muestraIndicativo(const QString &call, const QString &band);
    // A contact edited and saved (MainView::showEditedContact): the earlier contacts in
    // green, the add button back to plain "&Añadir QSO", the distance to `locator`.
    void muestraContactoEditado(const QString &locator);
    void AutoSizeCol(const zvk::StringGrid *grid, int column); // the log grid's column
    void VerColumnasenelLog1Click();

    const zvk::LogIndex *logIndex() const { return &m_log.index(); }
    zvk::AddRoad *addRoad() const { return m_addRoad; }

private:
    zvk::AddRoad *m_addRoad = nullptr;
    std::shared_ptr<zvk::AddRoadHost> m_addHost;
    QObject *m_entryEvents = nullptr;
    void marcaQsl(int col);
    void muestraDatosDeFila(int row); // the contact panel for a grid row, failures ignored
    // ---- end of contact entry ----------------------------------------------------------

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    zvk::GridRowsModel *m_listaLlamadas = nullptr;
    void buildLayout();
    void buildMenus();
    QWidget *buildTopBar();
    QWidget *buildRightColumn();
    QWidget *buildBottomBand();
    bool loadLogo(const QString &file);
    void applySettings();

    std::unique_ptr<zvk::ConfigStore> m_config;
    bool m_shown = false;
    bool m_closing = false;
    int m_writeFailures = 0;
};
