#pragma once
// The QSL card designer TForm44 ("Configuración PrintQSL"): where each piece of contact
// data goes on the card, its sizes, font and colour, the card picture and size; every
// change shows at once on the canvas TForm45. The settings live in printqsl.prt in the
// program's folder.
#include "core/windows/form_window.h"
#include "printing/qsl/qsl_settings.h"

#include <QDialog>
#include <QWidget>
#include <functional>
#include <map>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPrinter;
class QPushButton;
class QScrollArea;
class TForm45;
class TForm52;

class TForm44 : public zvk::FormWindow<QWidget, &zvk::Forms::Form44, zvk::OnShow::FormShow>
{
    Q_OBJECT
public:
    explicit TForm44(QWidget *parent = nullptr);
    ~TForm44() override;

    // Edits by number (Edit1 .. Edit47; not every number exists) and check boxes.
    QLineEdit *edit(int n) const;
    QCheckBox *checkBox(int n) const;
    QComboBox *ComboBox1 = nullptr; // font family
    QComboBox *ComboBox2 = nullptr; // card size
    QComboBox *ComboBox3 = nullptr; // colour
    QLabel *LabelSeleccionada = nullptr; // the card picture's name
    QPushButton *Button1 = nullptr; // "Guardar"
    QPushButton *Button2 = nullptr; // "Importar"
    QPushButton *Button3 = nullptr; // "Cerrar"
    QPushButton *Button4 = nullptr; // "Seleccionar"
    QPushButton *Button5 = nullptr; // "Vista Previa"
    QPushButton *Button6 = nullptr; // "Imprimir"
    QPushButton *Button7 = nullptr; // "?"
    QScrollArea *Campos = nullptr;  // every setting; scrolls on a screen lower than the designer

    TForm45 *lienzo = nullptr; // the canvas
    TForm52 *info = nullptr;
    // The printer set-up before a print; unset: the print dialog. False: no print.
    std::function<bool(QPrinter &)> configuraImpresora;

    // The settings as the controls hold them, and back.
    zvk::qsl::QslSettings ajustes() const;
    void ponAjustes(const zvk::qsl::QslSettings &s, bool conEstadoVentanas);
    QString rutaAjustes() const; // printqsl.prt in the program's folder

    void FormShow();
    bool FormCloseQuery(); // writes the 74-line file; true: the designer closes
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();
    void Button5Click();
    void Button6Click();
    void Button7Click();

    static constexpr const char *kOverwrite = "¿Quieres sobreinscribir archivo?...";
    static constexpr const char *kPaperReminder =
        "Recuerda seleccionar el tamaño del papel 10x15 (para ambos tamaños) y orientación horizontal en tu impresora...";

protected:
    void closeEvent(QCloseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit *addEdit(int n, const QString &initial);
    QCheckBox *addCheck(int n, const QString &text);
    bool escribe(zvk::qsl::Writer writer, bool conEstadoVentanas, const QString &path = QString());
    void actualizaLienzo();
    void muestraLienzo();
    void aplicaModoEqsl();
    void alSalir(QLineEdit *e);
    // The designer's size within the screen it stands on (or will stand on, at `en`,
    // where it is then placed).
    void ajustaAPantalla(const std::optional<QPoint> &en = std::nullopt);
    std::map<int, QLineEdit *> m_edits;
    std::map<int, QCheckBox *> m_checks;
    QString m_picture;
    bool m_loading = false;
    QSize m_fullSize; // the whole designer, nothing scrolled
};
