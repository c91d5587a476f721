#pragma once
// The promotion screen TForm7 (phrases in large letters for an audience) and its control
// panel TForm8 (seven phrase buttons, their phrases and captions, phrase files).
#include "core/windows/form_window.h"
#include "radio/promotion/phrase_file.h"
#include "radio/promotion/promotion_text.h"

#include <QFont>
#include <QWidget>
#include <array>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

class TForm7 : public zvk::FormWindow<QWidget, &zvk::Forms::Form7>
{
    Q_OBJECT
public:
    explicit TForm7(QWidget *parent = nullptr);

    QLabel *Label1 = nullptr;
    QToolButton *SpeedButton1 = nullptr; // background colour
    QToolButton *SpeedButton2 = nullptr; // font

    // Shows a text (always as plain text), fitted to the window.
    void muestra(const QString &text);
    // The font the operator chose; the label shows it scaled to fit the window.
    const QFont &fuenteElegida() const { return m_font; }

    void SpeedButton1Click();
    void SpeedButton2Click();

protected:
    void resizeEvent(QResizeEvent *e) override;

private:
    void ajustaTexto();
    QFont m_font;
};

class TForm8 : public zvk::FormWindow<QWidget, &zvk::Forms::Form8>
{
    Q_OBJECT
public:
    explicit TForm8(QWidget *parent = nullptr);

    static constexpr int kNarrow = 135;
    static constexpr int kWide = 742;

    std::array<QPushButton *, zvk::promotion::kPhrases> botones{}; // Button1..Button7
    std::array<QLineEdit *, zvk::promotion::kPhrases> frases{};    // Edit1..Edit7
    std::array<QLineEdit *, zvk::promotion::kPhrases> titulos{};   // Edit8..Edit14
    QPushButton *Button8 = nullptr;  // "Guardar"
    QPushButton *Button9 = nullptr;  // "Abrir"
    QPushButton *Button10 = nullptr; // "Ayuda"
    QPushButton *Button11 = nullptr; // "Config." / "Aplicar"

    // Where the phrase variables take their values and which alphabet spells; the
    // start-up ties them to the log and the main window.
    std::function<zvk::promotion::PhraseValues()> valores;
    std::function<zvk::promotion::Alphabet()> alfabeto;
    // The screen that shows the phrases.
    TForm7 *pantalla = nullptr;

    void FormCreate();
    void BotonFrase(int n); // Button1Click .. Button7Click (n = 1..7)
    void Button8Click();
    void Button9Click();
    void Button10Click();
    void Button11Click();
    // Reads a phrase file into the fields and the buttons' captions; a file that cannot
    // be read or is short is reported. Returns true when all 14 lines were read.
    bool cargaFichero(const QString &path);
    bool configurando() const { return width() != kNarrow; }

private:
    void aplicaTitulos();
    QWidget *m_campos = nullptr;
};
