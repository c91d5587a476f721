#pragma once
// The eQSL access window TForm25: call sign, password and default comment.
#include "core/windows/form_window.h"
#include "services/eqsl.h"

#include <QDialog>
#include <functional>

class QLineEdit;
class QPushButton;

class TForm25 : public zvk::FormWindow<QDialog, &zvk::Forms::Form25>
{
    Q_OBJECT
public:
    explicit TForm25(QWidget *parent = nullptr);

    QLineEdit *Edit1 = nullptr; // "Indicativo de Acceso"
    QLineEdit *Edit2 = nullptr; // "Contraseña" (masked)
    QLineEdit *Edit3 = nullptr; // "Comentario por defecto en eQSL"
    QPushButton *SpeedButton2 = nullptr; // "&Guardar"
    QPushButton *SpeedButton1 = nullptr; // "&Cerrar"

    zvk::eqsl::Credentials credentials() const;
    // Settings: read / write one key (unset: nothing stored).
    std::function<QString(const QString &)> leekey;
    std::function<bool(const QString &, const QString &)> grabakey;
    void FormCreate();
    void SpeedButton2Click();

signals:
    // After "&Guardar": the call sign, password and comment stored.
    void guardado(const QString &user, const QString &password, const QString &comment);
};
