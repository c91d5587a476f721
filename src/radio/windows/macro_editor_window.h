#pragma once
// "Configuración de Macros": the caption and text of each of the twelve macros of the
// digital-modes window, the colours of its buttons and the repeat period of macro 1; it
// keeps the macros in .zvm sets ("pordefecto.zvm" in the program's folder is the default,
// read at creation and rewritten by "&Aceptar"). Its text fields are the live macro store
// the digital-modes window reads at every press.
#include "core/windows/form_window.h"
#include "radio/macro_set.h"

#include <QDialog>
#include <array>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

// The sixteen-colour grid: the left button chooses the caption (foreground) colour, the
// right button the background colour.
class MacroColourGrid : public QWidget
{
    Q_OBJECT
public:
    explicit MacroColourGrid(QWidget *parent = nullptr);

    int ForegroundIndex = 0;
    int BackgroundIndex = 0;
    void setIndices(int foreground, int background);
    // The grid cell of colour index i (0..15), in widget coordinates.
    QRect cellRect(int i) const;
    QSize sizeHint() const override;

signals:
    void changed();

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *e) override;
};

class TForm14 : public zvk::FormWindow<QDialog, &zvk::Forms::Form14, zvk::OnShow::FormShow>
{
    Q_OBJECT
public:
    explicit TForm14(QWidget *parent = nullptr);

    QTabWidget *TabbedNotebook1 = nullptr;
    std::array<QLineEdit *, zvk::radio::kMacroCount> texto{};       // texto1..texto12
    std::array<QPlainTextEdit *, zvk::radio::kMacroCount> macro{};  // macro1..macro12
    QLineEdit *Edit1 = nullptr;        // "AUTO TIME:"
    QLabel *notaColor = nullptr;       // the colour note of the current tab
    MacroColourGrid *ColorGrid1 = nullptr;
    QPlainTextEdit *Memo1 = nullptr;   // the help text
    QPushButton *Button1 = nullptr;    // "&Guardar Macros"
    QPushButton *Button2 = nullptr;    // "&Abrir Macros"
    QPushButton *Button3 = nullptr;    // "&Aceptar"

    // The default set's path (program folder + "pordefecto.zvm").
    QString macroFile;

    // Macro n's text (1..12) as the digital-modes window sends it: its lines, each ended
    // by CR LF.
    QString textoMacro(int n) const;

    void FormCreate();
    void FormShow();
    void TabbedNotebook1Click();
    void Edit1KeyUp();
    void Button1Click(); // "&Guardar Macros"
    void Button2Click(); // "&Abrir Macros"
    void Button3Click(); // "&Aceptar"
    // Applies the editor to the digital-modes window: the current tab's colours (tabs
    // 2..12) and all twelve captions.
    void ponbotones();
    // Opens the editor modally on macro n's tab with that button's colours chosen.
    void editaBoton(int n);

    // The 48 lines of the set: captions and texts from the fields, colours from the
    // digital-modes window's buttons as they are now.
    zvk::radio::MacroSet setActual() const;
    // Captions and texts from a set into the fields.
    void ponSet(const zvk::radio::MacroSet &set);

    // The colours macro button n (1..12) of the digital-modes window shows now.
    void colorMacro(int n, const QString &fondo, const QString &fuente);

signals:
    // What the editor applies to the digital-modes window: macro n's colours (tabs 2..12),
    // the twelve captions, and macro 1's repeat period in seconds ("&Aceptar").
    void pintaMacroPedida(int n, const QString &fondo, const QString &fuente);
    void titulosPuestos(const std::array<QString, zvk::radio::kMacroCount> &titulos);
    void autoTimeFijado(int seconds);

private:
    // The digital-modes window's button colours as it last announced them; empty until then.
    std::array<QString, zvk::radio::kMacroCount> m_fondo{}, m_fuente{};
};
