#pragma once
// The memory dialog "Frecuencia": one field for a frequency in kHz (digits only, at most
// 6); "Aceptar" stores it under the memory's key and shows it on the memory's button.
#include "core/windows/form_window.h"

#include <QDialog>
#include <QPointer>

class QAbstractButton;
class QLabel;
class QLineEdit;
class QPushButton;

class TForm39 : public zvk::FormWindow<QDialog, &zvk::Forms::Form39>
{
    Q_OBJECT
public:
    explicit TForm39(QWidget *parent = nullptr);

    QLabel *Label1 = nullptr;
    QLineEdit *Edit1 = nullptr;
    QPushButton *Button1 = nullptr; // "Aceptar"
    QPushButton *Button2 = nullptr; // "Cancelar"

    // Set by the window that opens the dialog: the key written ("M1".."M6") and the
    // button whose caption shows the memory.
    QString clavememoria;
    QPointer<QAbstractButton> botonmemoria;

    void Button1Click();
    void Button2Click();

protected:
    void showEvent(QShowEvent *e) override;
    void done(int r) override;
};
