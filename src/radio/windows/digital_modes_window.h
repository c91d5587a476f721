#pragma once
// "Modos digitales": keyboard digital-mode contacts through the modem layer. Mode and
// speed, AFC, squelch, transmit level, the receive and transmit text windows, the TX key
// and the twelve macro buttons; it holds the frequency presets panel.
#include "radio/macro_set.h"
#include "radio/tx_state.h"

#include <QWidget>
#include <array>
#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QTextEdit;
class QTimer;

namespace zvk {
class PresetsPanel;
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

class TForm11 : public QWidget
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
    // Macro buttons 1..12: SpeedButton1, 2, 4, 5, 6, 7, 9, 10, 11, 12, 13, 14.
    std::array<QPushButton *, zvk::radio::kMacroCount> macros{};
    zvk::PresetsPanel *presets = nullptr;

    int punterotx = 0;
    bool pulsoinicial = false;
    zvk::radio::MacroSet macroSet;
    // Where the default macro set is read from at every show.
    QString macroFile;
    // What the macro variables expand to (unset: only the date and time).
    std::function<zvk::radio::MacroValues()> valoresMacro;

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
    // Disarms the macro auto-repeat when it is armed; true when it was (unset: never armed).
    std::function<bool()> desarmaAuto;
    void BtnTuneClick();
    void Timer2Timer();
    // The modem's push-to-talk.
    void VARIPTT(int wTX);
    // Releases the keying when the window closes (timers, modem back to receive, port and
    // rig); `confirm`: wait until the rig says it is in receive (program end).
    void sueltaTransmisor(bool confirm = false);
    // The link dialog was accepted: the next keying opens the newly chosen port.
    void cierraPuertoSerie();

signals:
    void modoPrincipalCambiado(const QString &mode);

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
    QTimer *m_timer3 = nullptr;
    QTimer *m_timer5 = nullptr;
};
