#pragma once
// The main window's controls that show MainView (core/main_view.h), and the one routine
// that keeps them following it. The main window hands its own controls to it; nobody
// else holds them. A control left null is skipped.
class QAction;
class QComboBox;
class QLabel;
class QObject;
class QWidget;

namespace zvk {
class EntryPanel;
class MainView;
class PanelStatusBar;

struct MainViewControls
{
    QWidget *window = nullptr;            // its caption
    QWidget *Panel3 = nullptr;            // entry panel
    QWidget *Panel11 = nullptr;           // contest panel
    QLabel *Label40 = nullptr, *Label49 = nullptr, *Label50 = nullptr, *Label67 = nullptr, *Label68 = nullptr;
    QComboBox *ComboBox1 = nullptr;       // bands
    QComboBox *ComboBox2 = nullptr;       // modes
    QComboBox *ComboBox3 = nullptr;       // operators
    QComboBox *ComboBox4 = nullptr, *ComboBox5 = nullptr; // sort pickers
    QWidget *Edit1 = nullptr;             // call
    QAction *RecalcularPuntos1 = nullptr, *IntercambiodeLog1 = nullptr, *ModosDigitales1 = nullptr,
            *PromocinRadio1 = nullptr, *PermitirQSOExterno1 = nullptr, *Sincronizar1 = nullptr,
            *Master1 = nullptr, *Esclavo1 = nullptr, *Desactivado1 = nullptr;
    PanelStatusBar *StatusBar1 = nullptr;
};

// Shows every change of `view` in `c` for as long as `context` lives. The band, mode and
// operator lists are written without running their handlers, and `entry` (the entry
// panel's model) is told what they show afterwards.
void mirrorMainView(MainView &view, EntryPanel &entry, const MainViewControls &c, QObject *context);

} // namespace zvk
