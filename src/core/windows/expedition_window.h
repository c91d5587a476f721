#pragma once
// The expedition window "Configuración de la Expedición": creates a log book (name,
// municipality, call, operators, contest settings typed or imported from a contest
// definition) and holds the open log's configuration (`Memo1`, path in `Label6`) for
// every writer of the .zde.
#include "core/windows/form_window.h"
#include "core/logbook_config.h"

#include <QDialog>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

class TForm4 : public zvk::FormWindow<QDialog, &zvk::Forms::Form4, zvk::OnShow::FormShowFromCode>
{
    Q_OBJECT
public:
    explicit TForm4(QWidget *parent = nullptr);

    // Controls.
    QLineEdit *Edit1, *Edit2, *Edit3, *Edit4, *Edit5;
    QListWidget *ListBox1;
    QPushButton *Button1, *Button2;
    QComboBox *ComboBox1, *ComboBox2, *ComboBox3, *ComboBox4, *ComboBox5, *ComboBox6, *ComboBox7;
    QCheckBox *CheckBox1, *CheckBox2, *CheckBox3, *CheckBox4, *CheckBox5;
    QPushButton *SpeedButton1, *SpeedButton2, *SpeedButton4, *SpeedButton5;
    QLabel *Label6; // hidden: the path of the open log's .zde ("---" while none)

    // The open log's configuration (the open log book's own): its lines and path. Every
    // writer of the .zde changes these lines and saves them with Memo1.save().
    zvk::LogBookConfig &Memo1;
    QStringList Memo2; // reading buffer of a contest definition
    QStringList Memo3; // writing buffer of a contest definition

    int importar = 0;
    int limpio = 0;

    // Sets the open log's .zde path in Memo1 and Label6 together.
    void setConfigPath(const QString &path);

    // Handlers.
    void FormShow();
    void Button1Click();
    void Button2Click();
    void ComboBox1Change();
    void CheckBox4Click();
    void CheckBox5Click();
    void SpeedButton1Click(); // "C&rear"
    void SpeedButton2Click(); // "&Cancelar"
    void SpeedButton4Click(); // "Importar Concurso"
    void SpeedButton5Click(); // "Exportar Concurso"
    void incompatible();

    // Reads a contest definition's lines into the window (import, or the re-read after
    // writing when `readBack`).
    void leeConcurso(const QStringList &lines, bool readBack);


private:
    zvk::ExpeditionSettings settings() const;
    void setContestControls(bool on);
};
