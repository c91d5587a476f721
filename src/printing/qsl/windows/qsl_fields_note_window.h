#pragma once
// The note TForm52 ("Info") that explains the QSL card's custom fields.
#include <QDialog>

class TForm52 : public QDialog
{
    Q_OBJECT
public:
    explicit TForm52(QWidget *parent = nullptr);
    ~TForm52() override;
};
