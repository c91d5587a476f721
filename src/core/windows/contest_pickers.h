#pragma once
// The band picker "Bandas" and the mode picker "Modo" of "Exportar Concurso": the bands
// and modes ticked go into a contest definition file (.cso) that is then read back into
// the expedition window.
#include <QDialog>
#include <vector>

class QCheckBox;
class QPushButton;

class TForm48 : public QDialog
{
    Q_OBJECT
public:
    explicit TForm48(QWidget *parent = nullptr);
    ~TForm48() override;

    std::vector<QCheckBox *> boxes; // 160M .. 6MM, 60M last
    QPushButton *Button1;           // "Seguir >>"
    QPushButton *Button2;           // "Cancelar"
    int cuantos = 0;                // boxes ticked

    void FormShow();
    void Button1Click();
    void Button2Click();

protected:
    void showEvent(QShowEvent *e) override;
};

class TForm49 : public QDialog
{
    Q_OBJECT
public:
    explicit TForm49(QWidget *parent = nullptr);
    ~TForm49() override;

    std::vector<QCheckBox *> boxes; // SSB .. OTRO
    QPushButton *Button1;           // "Aceptar"
    QPushButton *Button2;           // "Cancelar"
    int cuantos = 0;
    int estos = 0;                  // bands picked

    void FormShow();
    void Button1Click();
    void Button2Click();

protected:
    void showEvent(QShowEvent *e) override;
};
