#pragma once
// The master's address dialog of the station link (caption "IP"): the slave types the
// master's IP address. Enter in the field makes this station only a slave (the master role
// and its FTP server stop) and connects; "Aceptar" connects and leaves a master role as it
// is; closing the dialog without a connection switches the link off.
#include "core/windows/form_window.h"

#include <QDialog>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

class TForm50 : public zvk::FormWindow<QDialog, &zvk::Forms::Form50>
{
    Q_OBJECT
public:
    explicit TForm50(QWidget *parent = nullptr);

    QLabel *Label1 = nullptr;       // "Dirección IP:"
    QLineEdit *Edit1 = nullptr;     // the master's address
    QPushButton *Button1 = nullptr; // "Aceptar"

    // Whether the slave connection is open (unset: it is not).
    std::function<bool()> conectado;

    void Button1Click();
    void Edit1KeyPress(); // Enter
    bool FormCloseQuery();

signals:
    void soloEsclavo(const QString &address); // Enter
    void conecta(const QString &address);     // "Aceptar"
    void desactiva();                         // closed without a connection

protected:
    void done(int r) override;
    void closeEvent(QCloseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
};
