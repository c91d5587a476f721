#pragma once
// The band picker "Bandas" and the mode picker "Modo" of "Exportar Concurso": the bands
// and modes ticked go into a contest definition file (.cso) that is then read back into
// the expedition window.
#include "core/windows/form_window.h"

#include <QDialog>
#include <vector>

class QCheckBox;
class QPushButton;

class TForm48 : public zvk::FormWindow<QDialog, &zvk::Forms::Form48, zvk::OnShow::FormShowFromCode>
{
    Q_OBJECT
public:
    explicit TForm48(QWidget *parent = nullptr);

    std::vector<QCheckBox *> boxes; // 160M .. 6MM, 60M last
    QPushButton *Button1;           // "Seguir >>"
    QPushButton *Button2;           // "Cancelar"
    int cuantos = 0;                // boxes ticked

    void FormShow();
    void Button1Click();
    void Button2Click();
};

class TForm49 : public zvk::FormWindow<QDialog, &zvk::Forms::Form49, zvk::OnShow::FormShowFromCode>
{
    Q_OBJECT
public:
    explicit TForm49(QWidget *parent = nullptr);

    std::vector<QCheckBox *> boxes; // SSB .. OTRO
    QPushButton *Button1;           // "Aceptar"
    QPushButton *Button2;           // "Cancelar"
    int cuantos = 0;
    int estos = 0;                  // bands picked

    void FormShow();
    void Button1Click();
    void Button2Click();
};
