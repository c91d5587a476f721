#pragma once
// The log-book browser "Abrir Libro de Guardia": lists the log books of the logs folder,
// opens one (configuration, contacts, numbering, last band/mode/frequency/operator,
// correction factor, rescore), creates and deletes them, and brings log books in from a
// backup, the members' store or the station link's master.
#include "core/windows/form_window.h"

#include <QDialog>

class QLabel;
class QListWidget;
class QPushButton;

namespace zvk {
class Timer;
class TrayIcon;
} // namespace zvk

class TForm19 : public zvk::FormWindow<QDialog, &zvk::Forms::Form19, zvk::OnShow::FormShowFromCode>
{
    Q_OBJECT
public:
    explicit TForm19(QWidget *parent = nullptr);

    QLabel *Label1;
    QListWidget *ListBox1;        // NAME.zde entries
    QPushButton *SpeedButton1;    // "&Abrir Log"
    QPushButton *SpeedButton2;    // "&Eliminar"
    QPushButton *SpeedButton3;    // "C&rear nuevo log"
    QPushButton *Button2;         // "Importa Nube"
    QPushButton *Button3;         // "Importa PC"
    QPushButton *Button4;         // "Importa Master"
    zvk::TrayIcon *TrayIcon1;
    zvk::Timer *Timer1;

    // Re-reads the logs folder into the list.
    void FormShow();
    void ListBox1DblClick();
    void SpeedButton1Click();
    void SpeedButton2Click();
    void SpeedButton3Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();
    void Timer1Timer();

    // Starts the external-program interface for the open log (key QSOExterno "TRUE"):
    // status, menu tick and tray notice; a failure to listen is reported.
    static void activaApi();

protected:
    void closeEvent(QCloseEvent *e) override;

private:
    // The hourglass on the window, the list and "&Abrir Log" while a log opens.
    void setBusy(bool busy);
    QString selectedEntry() const;
};
