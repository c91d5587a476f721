#pragma once
// The group "DATOS" of the digital-modes window: the worked station's call, operator
// name, locator, city, country and received exchange, filled by picking words out of the
// receive and transmit windows, by typing and by a call-sign look-up; "Añadir QSO" (also
// F12 and Enter in a field or in the receive window) logs the contact through the main
// window's add road, "Limpia QSO" empties the contact.
//
// The panel reaches the rest of the program only through what lies below the windows:
// the program's entry panel model (call, exchange, duplicate mark, the add road) and
// the callbooks registered with the log book. The panel's fields are the model's digital
// contact, which the add road takes while the panel adds.
#include "core/follow_on_services.h"

#include <QGroupBox>
#include <QPointer>
#include <functional>

class QLineEdit;
class QMenu;
class QPushButton;
class QTextEdit;

namespace zvk {

class DigitalContactPanel : public QGroupBox
{
    Q_OBJECT
public:
    // `call` is the window's call field (Edit2), placed into the group.
    DigitalContactPanel(QLineEdit *call, QWidget *parent = nullptr);

    QLineEdit *Edit2 = nullptr; // "Indicativo:"
    QLineEdit *Edit3 = nullptr; // "Operador:"
    QLineEdit *Edit4 = nullptr; // "Locator:"
    QLineEdit *Edit5 = nullptr; // "Ciudad:"
    QLineEdit *Edit6 = nullptr; // "País:"
    QLineEdit *Edit7 = nullptr; // "Intercambio:"
    QPushButton *SpeedButton8 = nullptr;  // "Añadir QSO" (F12)
    QPushButton *BtnLimpiaQSO = nullptr;  // "Limpia QSO"
    // The pick menu: "Indicativo", "Operador", "Locator", "Ciudad", "País",
    // "Intercambio", "Limpiar".
    QMenu *PopupMenu3 = nullptr;

    QString palabrarx; // the text picked by the last double click
    QString senalrx;   // the signal meter's text when the call was taken

    // What the digital-modes window provides; unset ones answer "PSK" / "" / no.
    std::function<QString()> modoPrincipal;   // main mode of the current digital mode
    std::function<QString()> senal;           // the signal meter's text (Label9)
    std::function<bool()> autoRepeticion;     // the macro auto-repeat is armed
    std::function<void()> pulsaTX;            // clicks BtnTX (disarms the auto-repeat)

    // The receive and transmit windows: double clicks pick, Enter in the receive window
    // adds, the receive window's right-click menu is the pick menu.
    void vigila(QTextEdit *receive, QTextEdit *transmit);

    void SpeedButton8Click();   // "Añadir QSO"
    void LimpiaQSOClick();      // "Limpia QSO"
    void LimpiaCampos();        // Edit2 .. Edit7 and the main exchange field emptied
    // A double click in `text` at viewport position `pos` (the word under it picked).
    void dobleClic(QTextEdit *text, const QPoint &pos);
    // The pick menu's entries, on palabrarx.
    void tomaIndicativo();
    void tomaOperador();
    void tomaLocator();
    void tomaCiudad();
    void tomaPais();
    void tomaIntercambio();
    void limpiar();

    // The look-ups under way.
    int busquedas() const { return m_busquedas; }

    // Field colours: the normal background, and red for a missing value.
    static QColor colorNormal();
    static bool enRojo(const QLineEdit *e);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void indicativoEscrito();
    void indicativoSalido();
    void ponIndicativo(const QString &call);
    void coloreaIndicativo();
    void buscar(const QString &call);
    // Looks a call up in the callbooks; `done` comes later on this thread, at most once.
    void buscaIndicativo(const QString &call, std::function<void(const CallbookValues &)> done);
    // Adds the contact through the entry panel's add road with this panel's fields, in
    // `mode`; true when the road took it (added, or kept to be added after a running add).
    bool anadeQso(const QString &mode);
    void reflejaCampos(); // the fields into the model's digital contact
    void normalizaCampoIntercambio();
    void pinta(QLineEdit *e, bool rojo);
    QString senalActual() const;

    QPointer<QTextEdit> m_receive, m_transmit;
    bool m_dupe = false;
    int m_busquedas = 0;
};

} // namespace zvk
