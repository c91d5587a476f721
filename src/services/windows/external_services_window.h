#pragma once
// The external-services window: credential fields of the members' service and eQSL (the
// QRZ and MyeQSL groups are hidden), and "Aceptar", which logs in to the HamQTH XML
// service with the program's callbook account and evaluates the reply (decodifica, also
// used by other windows). Passwords are only ever shown masked.
#include "core/windows/form_window.h"

#include <QDialog>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace zvk::callbook {
class CallbookLink;
}

class TForm42 : public zvk::FormWindow<QDialog, &zvk::Forms::Form42>
{
    Q_OBJECT
public:
    TForm42(zvk::callbook::CallbookLink *link, QWidget *parent = nullptr);

    QGroupBox *GroupBox1, *GroupBox2, *GroupBox3, *GroupBox4;
    QLineEdit *Edit1, *Edit2;          // "Acceso a ZVK": user (upper case), password
    QLineEdit *Edit7, *Edit8, *Edit10; // eQSL: user, password, default comment
    QLineEdit *Edit3, *Edit4;          // QRZ (hidden): the callbook account
    QLineEdit *Edit5, *Edit6, *Edit9;  // MyeQSL (hidden)
    QPushButton *Button1;              // "Aceptar"
    QPlainTextEdit *Memo1;             // the reply buffer (hidden)

    void Button1Click();
    void decodifica();
    // Shows the eQSL account saved elsewhere (the access window's "&Guardar").
    void muestraEqsl(const QString &user, const QString &password, const QString &comment);

protected:
    void showEvent(QShowEvent *e) override;

private:
    zvk::callbook::CallbookLink *m_link;
};
