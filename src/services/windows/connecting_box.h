#pragma once
// The connecting box: a borderless notice shown while a log-in or a web-service request
// runs. Whoever shows it closes it when its request has been handled.
#include "core/windows/form_window.h"

#include <QWidget>

class QLabel;

class TForm43 : public zvk::FormWindow<QWidget, &zvk::Forms::Form43>
{
    Q_OBJECT
public:
    explicit TForm43(QWidget *parent = nullptr);

    QLabel *Label1; // "Conectando con servidores..."
    QLabel *Label2; // "Esto puede durar unos minutos"
    QLabel *Image1; // the small picture
};
