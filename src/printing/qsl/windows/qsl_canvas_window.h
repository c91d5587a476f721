#pragma once
// The QSL card canvas TForm45 ("Vista Previa PrintQSL"): the card of the log's selected
// contact as printed, saved or mailed, with "Guardar QSL Digital" and "Enviar y Confirmar
// por Email" below it.
#include "core/windows/form_window.h"
#include "printing/qsl/qsl_card.h"
#include "printing/qsl/qsl_log.h"
#include "printing/qsl/qsl_mail.h"

#include <QImage>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QPrinter;
class QPushButton;
class QThread;

namespace zvk::qsl {
// The card area of the canvas: paints the card.
class CardView : public QWidget
{
    Q_OBJECT
public:
    explicit CardView(QWidget *parent = nullptr);
    CardLayout layout;
    const QImage *picture = nullptr; // null: the card picture is hidden

signals:
    void touched(); // a click or a mouse move over the card

protected:
    void paintEvent(QPaintEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
};
} // namespace zvk::qsl

class TForm45 : public zvk::FormWindow<QWidget, &zvk::Forms::Form45>
{
    Q_OBJECT
public:
    explicit TForm45(QWidget *parent = nullptr);
    ~TForm45() override;

    zvk::qsl::CardView *Card = nullptr;
    QPushButton *SpeedButton1 = nullptr; // "Guardar QSL Digital"
    QPushButton *SpeedButton2 = nullptr; // "Enviar y Confirmar por Email"

    static constexpr int kButtonHeight = zvk::qsl::kCanvasButtonHeight;

    // What the canvas reads from the program (set by the start-up; unset: nothing).
    std::function<zvk::qsl::QslSettings()> ajustes;             // the designer's settings
    std::function<std::vector<QString>()> filaSeleccionada;     // the selected contact's cells
    std::function<QString()> llamadaPropia;                     // the own call
    std::function<QString(const QString &)> leekey;             // configuration keys
    std::function<QString()> libroAbierto;                      // the open log book's grid file

    // Applies every setting (on every show and on each change in the designer) to the
    // card of the selected contact.
    // `recargaImagen`: load the card picture again even when its name did not change.
    void aplica(bool recargaImagen = false);
    // Another contact was selected, or the selected one changed: the shown card follows.
    void sigueSeleccion();
    // The place of the client area's top-left corner (as kept in the settings), taken
    // once the canvas has its size for the card.
    void colocaEn(const QPoint &topLeft);
    const zvk::qsl::CardLayout &layout() const { return Card->layout; }
    bool tieneImagen() const { return !m_picture.isNull(); }

    // Hides / shows the card picture (hidden for printing, so only the texts reach the card).
    void ocultaImagen();
    void muestraImagen();
    bool imagenVisible() const { return Card->picture != nullptr; }

    // Prints the card alone at its size in millimetres.
    bool imprime(QPrinter &printer);

    void SpeedButton1Click(); // save as JPEG
    void SpeedButton2Click(); // mail
    bool enviando() const { return m_sending; }

    static constexpr const char *kNoImage = "No ha sido posible cargar la QSL, cargue antes una nueva...";

signals:
    // The card of a contact went out by mail (before the message saying so).
    void correoEnviado(const zvk::qsl::MailedCard &card);
    // A mail attempt ended (after its messages).
    void envioTerminado(bool ok);

protected:
    void showEvent(QShowEvent *e) override;

private:
    void terminaEnvio(const zvk::qsl::SendResult &r, const zvk::qsl::MailedCard &card);
    // The card of a contact with the designer's settings, at the screen's density.
    zvk::qsl::CardLayout tarjetaDe(const zvk::Contact &c) const;
    std::vector<QString> filaActual() const;
    QImage m_picture;
    QString m_picturePath;
    bool m_pictureHidden = false;
    std::optional<QPoint> m_place;
    bool m_sending = false;
    std::unique_ptr<QThread> m_worker;
    // The answer of the mail going out, for a window that goes before it is told.
    struct Answer
    {
        zvk::qsl::MailedCard card;
        zvk::qsl::SendResult result;
    };
    std::shared_ptr<Answer> m_answer;
};
