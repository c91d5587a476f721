#pragma once
// The station window: the operator's own call, name, address, locator (with the
// latitude and longitude derived from it), e-mail, web page, equipment and the kept
// comment. Its fields are stored in the configuration store under the keys below; at
// start-up it opens itself until the locator is valid and call, name and position exist.
#include "core/windows/form_window.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QLineEdit;
class QPushButton;

class TForm3 : public zvk::FormWindow<QDialog, &zvk::Forms::Form3>
{
    Q_OBJECT
public:
    explicit TForm3(QWidget *parent = nullptr);

    QLineEdit *Edit2;  // "Distintivo"  Callsign (upper case)
    QLineEdit *Edit1;  // "Nombre"      Name
    QLineEdit *Edit3;  // "Dirección (Calle, número...)"  Address
    QLineEdit *Edit4;  // "C. Postal"   ZIP (5 characters typed at most)
    QLineEdit *Edit5;  // "Provincia"   State
    QLineEdit *Edit6;  // "País"        Country
    QLineEdit *Edit7;  // "Locator"     Locator (upper case, 6 at most)
    QLineEdit *Edit8;  // "Email"       Email
    QLineEdit *Edit9;  // "Página Web"  Web
    QLineEdit *Edit10; // "Transceptor" Transceptor
    QLineEdit *Edit11; // "Antena"      Antena
    QLineEdit *Edit12; // "Micrófono"   Microfono
    QLineEdit *Edit13; // "Mi Latitud"  Latitud (filled from the locator)
    QLineEdit *Edit14; // "Mi longitud" Longitud (filled from the locator)
    QLineEdit *Edit15; // the kept comment, Comentario
    QCheckBox *CheckBox1; // keep the comment on every contact, Mantener "1"/"0"
    QPushButton *BitBtn1; // "&Guardar"
    QPushButton *BitBtn2; // "&Cancelar" (hidden)

    static constexpr const char *kLocatorWrongAtStart =
        "Tu Locator no es correcto, introduce tu Locator con cuatro o seis caracteres...";
    static constexpr const char *kLocatorWrongOnSave =
        "Necesitas introducir tu Locator correcto de cuatro o seis caracteres...";

    // Creation: the load with its start-up checks.
    void FormCreate();
    // Load: every field from its key; then the start-up checks, which may show the
    // window modally (through showModal).
    void BitBtn2Click();
    // Save: checks, keys, the kept comment, and closing when the locator is valid.
    void BitBtn1Click();
    // Latitude and longitude from a 4- or 6-character locator.
    void Edit7Exit();

    // How the window shows itself modally; tests and the start-up may replace it.
    std::function<void()> showModal;
    // How long a failed field stays red.
    static constexpr int kFlashMs = 300;

signals:
    // The kept comment and its switch were saved with the station.
    void comentarioGuardado(const QString &comment, bool keep);

protected:
    void closeEvent(QCloseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void flash(QLineEdit *field);
    bool m_saved = false;
};
