#pragma once
// "Exportar Log": the open log as ADIF, Cabrillo 3.0 or CSV into an editable text area,
// then saved to a file chosen by the operator.
#include "core/windows/form_window.h"

#include <QDialog>
#include <QString>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class TForm9 : public zvk::FormWindow<QDialog, &zvk::Forms::Form9, zvk::OnShow::FormShow>
{
    Q_OBJECT
public:
    explicit TForm9(QWidget *parent = nullptr);

    QLineEdit *Edit1 = nullptr;        // range
    QLineEdit *Edit2 = nullptr;        // CLUB
    QLineEdit *Edit3 = nullptr;        // CONCURSO
    QComboBox *ComboBox1 = nullptr;    // MODO
    QComboBox *ComboBox2 = nullptr;    // POWER
    QComboBox *ComboBox3 = nullptr;    // ESTACION
    QComboBox *ComboBox4 = nullptr;    // TRANSMISOR
    QPlainTextEdit *Memo1 = nullptr;   // soapbox
    QCheckBox *CheckBox1 = nullptr;    // "Todo en CSV"
    QPlainTextEdit *Memo2 = nullptr;   // the generated file
    QPushButton *SpeedButton3 = nullptr, *SpeedButton1 = nullptr, *SpeedButton5 = nullptr; // ADIF, Cabrillo, CSV
    QPushButton *SpeedButton2 = nullptr; // "&Guardar Fichero"
    QPushButton *SpeedButton4 = nullptr; // "&Cerrar"

    // The kind of the generated text: "ADI", "LOG" or "CSV" (empty before the first).
    QString tipo;

    void FormShow();
    void SpeedButton3Click();
    void SpeedButton1Click();
    void SpeedButton5Click();
    void SpeedButton2Click();
};
