#pragma once
// The mail settings TForm55 ("Configuración Correo"): the SMTP account the cards are
// mailed through.
#include "core/windows/form_window.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TForm55 : public zvk::FormWindow<QDialog, &zvk::Forms::Form55, zvk::OnShow::FormShow>
{
    Q_OBJECT
public:
    explicit TForm55(QWidget *parent = nullptr);

    QLineEdit *Edit1 = nullptr;   // "Servidor SMTP:"
    QLineEdit *Edit2 = nullptr;   // "Puerto:" (digits, at most 3)
    QLineEdit *Edit3 = nullptr;   // "Dirección de Correo:" (lower case)
    QLineEdit *Edit4 = nullptr;   // "Password:" (masked)
    QCheckBox *CheckBox1 = nullptr; // "Recibir una copia  "
    QCheckBox *CheckBox2 = nullptr; // accept a self-signed server certificate
    QLabel *Label5 = nullptr;     // "No funciona con hotmail/outlook" (red)
    QPushButton *SpeedButton1 = nullptr; // "&Guardar"
    QPushButton *SpeedButton2 = nullptr; // "&Cerrar"

    // Configuration keys (set by the start-up; unset: nothing is read or written).
    std::function<QString(const QString &)> leekey;
    std::function<bool(const QString &, const QString &)> grabakey;

    // The address the "Dirección de Correo:" field is made wide enough to show whole.
    static constexpr const char *kLongAddress = "nombre.apellido.segundo@servidor-de-correo.com";

    void FormShow();
    void SpeedButton1Click();
    void SpeedButton2Click();
};
