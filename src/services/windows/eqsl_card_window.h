#pragma once
// The eQSL card view TForm27: the card picture, saved through a file dialog.
#include "core/windows/form_window.h"

#include <QByteArray>
#include <QDialog>
#include <functional>

class QLabel;
class QPushButton;

class TForm27 : public zvk::FormWindow<QDialog, &zvk::Forms::Form27>
{
    Q_OBJECT
public:
    explicit TForm27(QWidget *parent = nullptr);

    QLabel *Image1 = nullptr;   // the card
    QLabel *Label1 = nullptr;   // the hint
    QPushButton *SpeedButton1 = nullptr; // "&Cerrar"
    QPushButton *SpeedButton2 = nullptr; // "&Guardar imagen como..."

    // Shows the picture's bytes; false when they are no picture.
    bool setPicture(const QByteArray &bytes, const QString &suggestedName);
    const QByteArray &pictureBytes() const { return m_bytes; }
    // Asks for a file name and writes the picture there (temporary file and rename).
    void SpeedButton2Click();

signals:
    // The card is shown (the panel that asked for it stops its watchdog).
    void mostrado();

protected:
    void showEvent(QShowEvent *e) override;

private:
    QByteArray m_bytes;
    QString m_name;
};
