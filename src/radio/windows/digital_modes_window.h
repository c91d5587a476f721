#pragma once
// "Modos digitales": keyboard digital-mode contacts through the modem layer. Mode and
// speed, AFC, squelch, transmit level, the receive and transmit text windows, the TX key
// and the twelve macro buttons; it holds the frequency presets panel.
#include "core/windows/form_window.h"
#include "radio/macro_set.h"
#include "radio/tx_state.h"

#include <QWidget>
#include <array>
#include <functional>
#include <memory>

class PskReporterBox;
class QBoxLayout;
class QComboBox;
class QLabel;
class QMenu;
class QAction;
class QLineEdit;
class QPushButton;
class QSlider;
class QTextEdit;
class QTimer;

namespace zvk {
class DigitalContactPanel;
class PresetsPanel;
class SignalGauge;
class TXMMVLvl;
class TXMMVView;
class TransmitNotices;
class StatusLamp;
namespace radio {
class TxKeying;
} // namespace radio
namespace modem {
class ModemControl;
class ModemEngine;
} // namespace modem
} // namespace zvk

// One row of the mode list: its text, the modem's mode number and the main mode it gives.
struct DigitalModeEntry {
    const char *text;
    int wMode;
    const char *mainMode;
};
const std::array<DigitalModeEntry, 11> &digitalModeTable();
// The speed texts offered for a modem mode and the one selected after a mode change.
QStringList digitalModeSpeeds(int wMode, int *selected);
// The signal meter's value from the modem's S/N figure (its low byte, signed).
int signalMeterValue(int wSN);

class TForm11 : public zvk::FormWindow<QWidget, &zvk::Forms::Form11>
{
    Q_OBJECT
public:
    // Takes ownership of the engine (the sound-card modem in the program).
    explicit TForm11(std::unique_ptr<zvk::modem::ModemEngine> engine, QWidget *parent = nullptr);
    ~TForm11() override;

    zvk::modem::ModemControl *VARI = nullptr;

    QPushButton *BtnActive = nullptr; // "&ON Digi" / "&OFF Digi"
    QPushButton *BtnAFC = nullptr;
    QPushButton *BtnTX = nullptr;
    QLabel *Label7 = nullptr;         // "RX" / "TX"
    QLabel *LabelSonido = nullptr;    // why nothing is transmitted (no sound card), while so
    QComboBox *CBMode = nullptr;
    QComboBox *CBSpeed = nullptr;
    QSlider *TrackBar2 = nullptr;     // squelch 0..20
    QLabel *Label11 = nullptr;
    QSlider *TrackBar3 = nullptr;     // transmit level 0..32767, top = full
    QLabel *Label9 = nullptr;         // signal meter text
    QLabel *Label4 = nullptr;         // carrier
    QLabel *Label14 = nullptr;        // speed
    QTextEdit *RichEdit1 = nullptr;   // receive
    QTextEdit *RichEdit2 = nullptr;   // transmit
    QLineEdit *Edit2 = nullptr;       // worked call
    // The contact group "DATOS": Edit2 and the fields below, "Añadir QSO" (F12) and
    // "Limpia QSO", the pick menu, palabrarx and senalrx.
    zvk::DigitalContactPanel *datos = nullptr;
    QLineEdit *Edit3 = nullptr, *Edit4 = nullptr, *Edit5 = nullptr, *Edit6 = nullptr,
              *Edit7 = nullptr;       // name, locator, city, country, exchange
    QPushButton *SpeedButton8 = nullptr; // "Añadir QSO"
    // Macro buttons 1..12: SpeedButton1, 2, 4, 5, 6, 7, 9, 10, 11, 12, 13, 14.
    std::array<QPushButton *, zvk::radio::kMacroCount> macros{};
    zvk::PresetsPanel *presets = nullptr;
    PskReporterBox *pskrmap = nullptr; // group "PSK RMAP"

    int punterotx = 0;
    bool pulsoinicial = false;
    zvk::radio::MacroSet macroSet;
    // Where the default macro set is read from at every show.
    QString macroFile;
    // What the macro variables expand to: the open log, the station, the entry panel.
    zvk::radio::MacroValues valoresMacro() const;

    void BtnActiveClick();
    void BtnTXClick();
    void CBModeChange();
    void CBSpeedChange();
    void macroClick(int n); // 1..12
    void Timer3Timer();
    void Timer5Timer();
    // The main window's mode field the current mode gives.
    QString modoPrincipal() const;

    // ---- Transmit keying and transmit state (digital_modes_keying.cpp) ----
    zvk::StatusLamp *Shape1 = nullptr;      // lime while receiving, red while keyed
    QPushButton *BtnTune = nullptr;         // "TUNE"; the tone's seconds while it runs
    QLabel *Label12 = nullptr;              // hidden: the tone's seconds left
    QTimer *Timer2 = nullptr;               // tone countdown, every second
    zvk::radio::TuneCountdown cuentatune;
    zvk::radio::TxKeying *keying = nullptr; // VOX, serial line or CAT, as the link dialog says
    void BtnTuneClick();
    void Timer2Timer();
    // The modem's push-to-talk.
    void VARIPTT(int wTX);
    // Releases the keying when the window closes (timers, modem back to receive, port and
    // rig); `confirm`: wait until the rig says it is in receive (program end).
    void sueltaTransmisor(bool confirm = false);
    // The link dialog was accepted: the next keying opens the newly chosen port.
    void cierraPuertoSerie();
    // ---- Displays, zoom, notches, window geometry (digital_modes_views.cpp) -------------
    zvk::TXMMVLvl *LEVEL = nullptr;       // level meter with the squelch line
    zvk::TXMMVView *VIEW = nullptr;       // waterfall / spectrum / wave
    zvk::TXMMVView *XMMVView1 = nullptr;  // the strip above it
    zvk::SignalGauge *S_Meter = nullptr;  // signal meter, -26..11
    QLabel *Label28 = nullptr;            // the meter's value (hidden)
    QComboBox *WaveView = nullptr;        // "FFT", "WaterFall", "Sync", "Wave"
    QSlider *TrackBar1 = nullptr;         // zoom, 250..3000 Hz
    QMenu *PopupMenu2 = nullptr;          // notches of the waterfall
    QAction *SetNotch1 = nullptr;         // "&Set Notch"
    QAction *DeleteNotches1 = nullptr;    // "&Delete all Notches"
    QMenu *PopupMenu3 = nullptr;          // the transmit window's "Limpiar"
    QAction *Limpiar1 = nullptr;
    int frecuencianotch = 0;

    void WaveViewChange();
    void TrackBar1Change();
    void VIEWLMouseUp(int wFreq);
    void VIEWRMouseDown(int wFreq);
    void LEVELLMouseUp(int level);
    void Limpiar1Click();

    // ---- Macros (digital_modes_macros.cpp) ---------------------------------------------
    // Strip cells above the macro buttons: 0 "ZVKDESKTOP", 1..12 "F1".."F12".
    std::array<QLabel *, zvk::radio::kMacroCount + 1> celdasF{};
    QTimer *Timer4 = nullptr;        // auto-repeat of macro 1, every second
    int AutoTime = zvk::radio::kAutoTimeDefault; // seconds between repeats
    QString textomacro;              // the pressed macro's working text
    int cuentaauto = 0;              // seconds left before macro 1 goes again (armed: > 0)
    int botonauto = 0;               // the button armed for repetition
    QString textoauto;               // macro 1's caption, kept while it shows the count
    // Colour texts of each macro button as it is painted now (background, caption).
    std::array<QString, zvk::radio::kMacroCount> colorFondo{}, colorFuente{};
    // Hooks the program sets (each optional):
    std::function<QString(int n)> textoMacro;      // macro n's text (CR LF lines); unset: macroSet
    std::function<QString()> textoAutoTime;        // the editor's AUTO TIME text, read at show
    // With the CAT link the macros need the CAT panel connected (false: send nothing); a
    // macro sent while the modem receives first puts the rig into receive.
    bool compruebaCat();
    std::function<QString()> senalMacro;           // <SIGNAL>; unset: the meter's text

    void MacroAuto(int k);
    void RestAuto();
    void Timer4Timer();
    // BtnTX while the repeat runs: disarm, macro 1's own colours back, return to receive.
    void cancelaAuto();
    // The left button on the view strip: cancels a waiting repeat.
    void vistaClick();
    // A function key F1..F12.
    void teclaFuncion(int f);
    // Paints macro button n (1..12) with two colour texts; announced by macroPintada.
    void pintaMacro(int n, const QString &fondo, const QString &fuente);
    // The twelve macro buttons' captions.
    void ponTitulosMacro(const std::array<QString, zvk::radio::kMacroCount> &titulos);
    // The text with every macro variable expanded from the log, the station and the fields.
    QString sustituyemacros(const QString &text) const;

signals:
    void modoPrincipalCambiado(const QString &mode);
    // A click on the waterfall empties the contact: the contact fields and the main
    // window's exchange field are cleared by whoever holds them.
    void limpiarContacto();
    // The right button on macro button n (1-based): whoever edits macros opens it.
    void macroEditPedida(int n);
    // A pressed macro whose text says "CQ".
    void macroCqEnviada(const QString &textomacro);
    // Macro button n (1-based) now shows these colours (colour texts as "clSilver").
    void macroPintada(int n, const QString &fondo, const QString &fuente);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void rxChar(int index, const QString &s);
    void getTxChar();
    void txState(int state);
    void coloreaMacros();
    void iniciaManipulacion();
    void estadoTX(int wState);
    void lampara(bool tx);
    void pulsaTX();
    void paraTono();
    void sincronizaBotones();
    void avisa(const QString &text);
    // Passes over characters at the send pointer that the modem cannot send (marked as
    // not sent); false when nothing sendable is left.
    bool saltaNoEnviables(const QString &text);
    void quitaNoEnviables();
    int m_estadoTX = 0;
    bool m_tuneDown = true;
    void construyeMacros();
    void anadeMacro(const QString &text, const zvk::radio::MacroTags &tags);
    void pintaCelda(int i, unsigned rgb);
    void pintaMacroRgb(int n, unsigned fondo, unsigned fuente);
    void limpiaContacto();
    QTimer *m_timer3 = nullptr;
    QTimer *m_timer5 = nullptr;

    // digital_modes_views.cpp
    void montaVistas(QBoxLayout *outer, QBoxLayout *left, QBoxLayout *centre, QBoxLayout *bottom);
    void enciendeVistas();
    void muestraVistas();
    void guardaGeometria();
    void bandaLateral();
    void avisoModem(int code);
    // Shows (or hides) why nothing can be transmitted: the modem is on without a sound
    // card to play to. True when transmitting is possible.
    bool avisoSinSonido();
    int m_errorSonido = 0; // the playback error the modem reported, if any
    zvk::TransmitNotices *m_avisos = nullptr; // owned as a child
};
