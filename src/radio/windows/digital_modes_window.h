#pragma once
// "Modos digitales": keyboard digital-mode contacts through the modem layer. Mode and
// speed, AFC, squelch, transmit level, the receive and transmit text windows, the TX key
// and the twelve macro buttons; it holds the frequency presets panel.
#include "radio/macro_set.h"

#include <QWidget>
#include <array>
#include <functional>
#include <memory>

class PskReporterBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QTextEdit;
class QTimer;

namespace zvk {
class PresetsPanel;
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
    PskReporterBox *pskrmap = nullptr; // group "PSK RMAP"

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
    QTimer *m_timer3 = nullptr;
    QTimer *m_timer5 = nullptr;
};
