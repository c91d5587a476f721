#pragma once
// The locator calculator: two points, each as latitude/longitude and as locator, with the
// distance and initial bearing from point 1 to point 2.
#include "core/windows/form_window.h"

#include <QDialog>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TForm54 : public zvk::FormWindow<QDialog, &zvk::Forms::Form54>
{
    Q_OBJECT
public:
    explicit TForm54(QWidget *parent = nullptr);

    // Point 1.
    QLineEdit *Edit1; // "Latitud 1:"
    QLineEdit *Edit2; // "Longitud 1:"
    QLineEdit *Edit3; // "Locator:"
    QPushButton *Button1; // "Locator": coordinates to locator
    QPushButton *Button2; // "Coordenadas": locator to coordinates
    // Point 2.
    QLineEdit *Edit4;
    QLineEdit *Edit5;
    QLineEdit *Edit6;
    QPushButton *Button4;
    QPushButton *Button5;
    // Results.
    QGroupBox *GroupBox1; // "Cálculos 1<-->2"
    QLabel *Label8;       // distance, "0 Km"
    QLabel *Label9;       // initial bearing, "0º"
    QPushButton *Button3; // "Cerrar"

    static constexpr const char *kBadCoordinates = "Las coordenadas no son correctas...";
    static constexpr const char *kBadLocator = "Introduce un Locator correcto...";

    void Button1Click();
    void Button2Click();
    void Button4Click();
    void Button5Click();
    void Button3Click();
    void FormShow();

protected:
    void showEvent(QShowEvent *e) override;

private:
    void toLocator(QLineEdit *lat, QLineEdit *lon, QLineEdit *loc, QLineEdit *otherLat,
                   QLineEdit *otherLon);
    void toCoordinates(QLineEdit *lat, QLineEdit *lon, QLineEdit *loc, QLineEdit *otherLat,
                       QLineEdit *otherLon);
    void refreshResult(QLineEdit *otherLat, QLineEdit *otherLon);
};
