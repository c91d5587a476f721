/*
 * Builds the read-only "Info" note on the QSL card's custom fields. A field prints its own text,
 * or the contact's data when the text is exactly one of the three listed log column titles.
 */
#include "printing/qsl/windows/qsl_fields_note_window.h"

#include "core/windows/forms.h"
#include "platform/widgets.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

TForm52::TForm52(QWidget *parent) : FormWindow(parent)
{
    setObjectName(QStringLiteral("Form52"));
    setWindowTitle(QStringLiteral("Info"));
    // A plain-text memo shows the note, so it keeps its line breaks and cannot be edited.
    auto *text = zvk::named<QPlainTextEdit>("Memo1");
    text->setReadOnly(true);
    text->setPlainText(QStringLiteral(
        "Los campos personalizados imprimen el texto que se escriba en ellos.\n"
        "Si el texto es exactamente uno de estos títulos de columna del log, se imprime el dato "
        "del contacto en su lugar:\n"
        "Dirección 2\nPaís\nC.P.\n"
        "Se distinguen mayúsculas, minúsculas y acentos."));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(text);
    // The window opens at a fixed starting size, and the layout lets the memo fill it.
    resize(360, 220);
}

