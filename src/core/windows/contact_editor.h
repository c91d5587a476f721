#pragma once
// The contact editor: changes one contact already in the log (call, time, date, band,
// mode, reports, frequency, operator, QSL state, the worked station's address data,
// comments and award references) and writes it back to its row and the grid file. It
// can fetch the station's data again from the callbooks that are logged in, through
// the log book's registered callbook service.
#include "core/windows/form_window.h"
#include "core/follow_on_services.h"

#include <QDialog>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QAction;
class QPlainTextEdit;
class QTabWidget;
class QToolButton;

class TForm5 : public zvk::FormWindow<QDialog, &zvk::Forms::Form5, zvk::OnShow::FormShow>
{
    Q_OBJECT
public:
    explicit TForm5(QWidget *parent = nullptr);

    static constexpr const char *kNoDots = "Mejor sin puntos ni decimales...";
    static constexpr const char *kAwardsFile = "diplomas.zvk";

    // Fills the editor from contact row `row`, makes it the edited row, shows page
    // "General" and shows the editor (modal). Nothing for the title and entry rows.
    void abre(int row);
    // The edited row (filaconsulta).
    int filaconsulta = -1;

    QTabWidget *PageControl1;
    // General
    QLineEdit *Edit1;     // call (column 1)
    QLineEdit *MaskEdit1; // time hh:nn (2)
    QLineEdit *MaskEdit2; // date yyyy/mm/dd (3)
    QLineEdit *Edit2;     // received report (7)
    QLineEdit *Edit3;     // sent report (6)
    QComboBox *ComboBox1; // band (4)
    QComboBox *ComboBox2; // mode (5)
    QLineEdit *Edit14;    // frequency kHz (29)
    QLineEdit *Edit4;     // operator (12)
    // QSL
    QCheckBox *CheckBox1; // "QSL Enviada" (14)
    QCheckBox *CheckBox2; // "QSL Recibida" (15)
    QComboBox *ComboBox3; // route (16)
    QCheckBox *CheckBox3; // "QSL Electrónica Enviada *" (17)
    QCheckBox *CheckBox4; // "QSL Electrónica Recibida *" (18)
    // Datos de contacto: columns 19 to 26
    QLineEdit *Edit5, *Edit6, *Edit7, *Edit8, *Edit9, *Edit10, *Edit11, *Edit12;
    QToolButton *SpeedButton4; // "Descargar Info"
    QToolButton *SpeedButton3; // the QRZ log-in button (disabled by the external-services window)
    QLabel *Label4;            // log-in state
    // Comentarios
    QPlainTextEdit *Memo3;     // (27)
    // Diplomas
    QListWidget *ListBox1;     // award references (28)
    QComboBox *ComboBox4;      // award list
    QLineEdit *Edit13;         // reference
    QToolButton *SpeedButton6; // "&Añadir Referencia"
    QToolButton *SpeedButton7; // "+Diploma"
    QMenu *PopupMenu1;
    QAction *EditarEntrada1, *EliminarEntrada1;
    // Buttons
    QToolButton *SpeedButton1; // "&Cancelar"
    QToolButton *SpeedButton2; // "&Guardar"

    // The award list as loaded from / written to "diplomas.zvk".
    QStringList diplomas;

    // Handlers.
    void FormCreate();
    void FormShow();
    void FormHide();
    void SpeedButton1Click();
    // Returns true when the contact was written.
    bool SpeedButton2Click();
    void SpeedButton4Click();
    void SpeedButton6Click();
    void SpeedButton7Click();
    void EditarEntrada1Click();
    void EliminarEntrada1Click();
    void Edit1Change();
    void ComboBox1Change();
    void Edit14Exit();

    // The field that shows a contact column 19..26 (null for others).
    QLineEdit *fieldOfColumn(int column) const;
    // Applies callbook values to the fields (replace, or only into an empty field).
    void aplicaValores(const zvk::CallbookValues &values);

protected:
    void hideEvent(QHideEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QString awardsPath() const;
    bool frequencyToBand(); // false: the frequency text is no number (a save stops)
    int m_opening = 0;      // which opening a callbook answer belongs to
};
