#pragma once
// The band picker "Bandas" and the mode picker "Modo" of "Exportar Concurso": the bands
// and modes ticked go into a contest definition file (.cso) that is then read back into
// the expedition window. The pickers only pick: they announce what they do, and the
// expedition window, which writes the definition, follows them (wireLogBookWindows).
#include "core/windows/form_window.h"

#include <QDialog>
#include <QStringList>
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

    // Shows the picker over `over` (the window it belongs to, modal itself: a picker
    // beside it must be its child, or the window system keeps every click from it).
    void pickFor(QWidget *over);

signals:
    // 1 while bands are being picked for a definition, 0 when cancelled.
    void picking(int importar);
    // `count` bands were picked (the log book's pickedBands); the modes come next, over
    // the window `over` this picker belongs to.
    void bandsPicked(int count, QWidget *over);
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

    // Shows the picker for `bands` bands picked, over the window `over`.
    void pickAfter(int bands, QWidget *over);
    // Unticks every mode (the ticked ones were taken into a definition).
    void dropTicks();

signals:
    void picking(int importar);
    // The picker came up: the band picker is done.
    void shown();
    // "Aceptar" with the first `bands` picked bands and the modes ticked.
    void modesAccepted(int bands, const QStringList &modes);
};
