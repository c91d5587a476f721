#pragma once
// The label print queue window: the queued contacts with their print marks, the sheet
// model, start position, sender's call, message and logo, the per-call list, the queue
// file, and "Preprocesar Cola", which groups the queue and opens the label document.
#include "core/windows/form_window.h"
#include "printing/label_layout.h"
#include "printing/label_queue.h"
#include "platform/string_grid.h"

#include <QDialog>
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QToolButton;

namespace zvk {
class StringGridView;
}

class TForm28 : public zvk::FormWindow<QDialog, &zvk::Forms::Form28, zvk::OnShow::FormShowFromCode>
{
    Q_OBJECT
public:
    explicit TForm28(QWidget *parent = nullptr);

    // The open log's grid, for "Mostrar Todos" and the per-call filter while no queue
    // file was opened. Null while no log is open.
    std::function<const zvk::StringGrid *()> logGrid;

    QToolButton *SpeedButton1 = nullptr; // open
    QToolButton *SpeedButton2 = nullptr; // save
    QToolButton *SpeedButton3 = nullptr; // clear
    QToolButton *SpeedButton4 = nullptr; // "Preprocesar Cola"
    QLineEdit *Edit2 = nullptr;          // the sender's call
    QLineEdit *Edit1 = nullptr;          // the message
    QComboBox *ComboBox1 = nullptr;      // sheet model
    QComboBox *ComboBox2 = nullptr;      // logo list (hidden)
    QCheckBox *CheckBox1 = nullptr;      // frame
    QSpinBox *SpinEdit1 = nullptr;       // start position
    QLabel *Image1 = nullptr;            // logo preview
    QPushButton *Button1 = nullptr;      // "Logo"
    QRadioButton *RadioButton1 = nullptr; // "Todos"
    QRadioButton *RadioButton2 = nullptr; // "Manual"
    QPushButton *Button2 = nullptr;      // "Mostrar Todos"
    zvk::StringGridView *StringGrid1 = nullptr; // the queue
    zvk::StringGridView *StringGrid3 = nullptr; // per-call list

    zvk::StringGrid &queue() { return *m_queue; }
    zvk::StringGrid &groups() { return *m_groups; }     // StringGrid2 (hidden)
    zvk::StringGrid &queueCopy() { return *m_copy; }    // StringGrid4 (hidden)
    const std::vector<zvk::labels::Group> &groupList() const { return m_groupList; }
    bool colaabierta = false;

    // The current sheet model, program-wide.
    static const zvk::labels::SheetModel &modeloetiqueta();
    int modelIndex() const;

    // Main-window handlers.
    void appendContact(const zvk::StringGrid &log, int row);  // "Enviar a Cola de &Impresión"
    void labelWholeLog(const zvk::StringGrid &log);           // "&Etiquetar todo el Libro Actual"
    void clearQueue();                                        // "&Limpiar Cola de Impresión"
    void setStationCall(const QString &call);
    // Shows the queue window (its show procedure runs when it was hidden) or brings it to
    // the front.
    void showQueue();

    // Window handlers.
    void FormShow();
    void RadioButton1Click();
    void RadioButton2Click();
    void StringGrid1DblClick(int row);
    void SpeedButton1Click();
    void SpeedButton2Click();
    void SpeedButton3Click();
    void SpeedButton4Click();
    void Button1Click();
    void Button2Click();
    void StringGrid3DblClick(int row);
    void ComboBox1Change(int index);
    void ComboBox2Change(int index);

signals:
    // "Generar documento": the label document lays these labels out.
    void etiquetasPedidas(const zvk::labels::LabelRequest &request);

protected:
    void closeEvent(QCloseEvent *e) override;

private:
    void rebuildPerCallList();
    void loadLogo(const QString &file);
    QString logosFolder() const;

    std::unique_ptr<zvk::StringGrid> m_queue, m_groups, m_copy, m_perCall;
    std::vector<zvk::labels::Group> m_groupList;
    QString m_lastFile;
    static int s_model;
};
