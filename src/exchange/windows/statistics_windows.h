#pragma once
// The award windows: "Control DXCC" (TForm34), a matrix of 16 bands by 5 mode groups for
// one entity, and "Estadísticas CB27" (TForm35), every 27 MHz division with its state.
#include "core/windows/form_window.h"
#include "exchange/award_statistics.h"
#include "platform/string_grid.h"
#include "platform/string_grid_view.h"

#include <QDialog>
#include <array>

class QComboBox;
class QFrame;
class QPushButton;

class TForm34 : public zvk::FormWindow<QDialog, &zvk::Forms::Form34>
{
    Q_OBJECT
public:
    explicit TForm34(QWidget *parent = nullptr);

    QComboBox *ComboBox1 = nullptr; // "Selecciona Entidad"
    // Shape1..Shape80: band column b, mode row m is Shape[5 * b + m].
    std::array<QFrame *, 80> Shape{};

    // Fills the entity list from the prefix table and selects the first item.
    void FormCreate();
    // Evaluates the matrix for the chosen entity.
    void ComboBox1Change();
    // The colour a cell shows.
    static QColor colour(zvk::awards::Cell c);
    QColor shapeColour(int band, int mode) const;
};

class TForm35 : public zvk::FormWindow<QDialog, &zvk::Forms::Form35>
{
    Q_OBJECT
public:
    explicit TForm35(QWidget *parent = nullptr);

    QPushButton *Button1 = nullptr; // "Actualizar"
    zvk::StringGrid *StringGrid1 = nullptr;
    zvk::StringGridView *StringGrid1View = nullptr;

    void Button1Click();
};
