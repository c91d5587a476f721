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
class TForm19;
class TForm48;
class TForm49;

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

    // The open log's configuration (the open log book's own, shown here): its lines and
    // path. The log book's operations write it.
    const zvk::LogBookConfig &Memo1;
    QStringList Memo2; // reading buffer of a contest definition
    QStringList Memo3; // writing buffer of a contest definition

    int importar = 0;
    int limpio = 0;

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

    void setImportar(int v) { importar = v; }
    // The mode picker's "Aceptar": writes the definition of this window's contest with
    // the first `bands` picked bands and `modes`, then reads it back.
    void exportaConcurso(int bands, const QStringList &modes);

signals:
    // "Exportar Concurso" with a contest named: the band picker comes up over `over`.
    void contestExportAsked(QWidget *over);
    // The modes ticked were taken into the definition.
    void contestModesTaken();
    // The definition was written.
    void contestExported();
    // A log book was created (and is now the open one).
    void creado();


private:
    zvk::ExpeditionSettings settings() const;
    void setContestControls(bool on);
    // Shows the configuration of the log book just opened.
    void muestraLogAbierto();
    bool m_creating = false;
};

namespace zvk {
// The log-book windows follow each other's signals: the pickers of "Exportar Concurso"
// and the expedition window that writes the definition, the browser that closes once a
// log book is created. Any window may be missing; each connection is made once.
void wireLogBookWindows(const Forms &forms);
} // namespace zvk
