#pragma once
// The note TForm52 ("Info") that explains the QSL card's custom fields.
#include "core/windows/form_window.h"

#include <QDialog>

class TForm52 : public zvk::FormWindow<QDialog, &zvk::Forms::Form52>
{
    Q_OBJECT
public:
    explicit TForm52(QWidget *parent = nullptr);
};
