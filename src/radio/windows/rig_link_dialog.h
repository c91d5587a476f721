#pragma once
// The transceiver link dialog: how the digital-modes window keys the transmitter (the
// radio's VOX, a serial port's DTR or RTS line, or CAT through the rig link), and where
// the rig-control daemon rigctld listens (or which rig model it is started for).
//
// Keys: "Transceiver" (link item index), "Comport" (serial port item index), "PortBool"
// (keyed line item index), each as decimal text, a missing key reading as "0";
// "ComportName" (the serial port's system name, which wins over "Comport" when stored); and the
// rigctld keys of rig_settings.h.
#include "core/windows/form_window.h"

#include <QDialog>

class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class TForm12 : public zvk::FormWindow<QDialog, &zvk::Forms::Form12>
{
    Q_OBJECT
public:
    explicit TForm12(QWidget *parent = nullptr);

    enum Link { Vox = 0, PuertoSerie = 1, Cat = 2 };

    QGroupBox *RadioGroup1 = nullptr; // "Selección de Transceptor"
    QButtonGroup *RadioGroup1Items = nullptr;
    QComboBox *ComboBox1 = nullptr;   // serial port
    QComboBox *ComboBox2 = nullptr;   // keyed line
    QLineEdit *EditRigHost = nullptr, *EditRigPort = nullptr, *EditRigModel = nullptr,
              *EditRigDevice = nullptr;
    QLabel *LabelRigctld = nullptr;
    QPushButton *Button1 = nullptr; // "Aceptar"
    QPushButton *Button2 = nullptr; // "Cancelar"
    QPushButton *Button3 = nullptr; // "Configurar CAT"

    // The link item chosen (RadioGroup1's ItemIndex).
    int itemIndex() const;
    void setItemIndex(int i);

    void Button1Click(); // "Aceptar"
    void Button2Click(); // "Cancelar"
    void Button3Click(); // "Configurar CAT"

    // The rigctld program that "Configurar CAT" checks (tests point it elsewhere).
    QString rigctldProgram = QStringLiteral("rigctld");

private:
    void fillPorts();
    // The shared keying choice follows what the dialog shows.
    void publicaEleccion();
};
