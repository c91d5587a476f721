/*
 * A modal dialog that asks for a frequency in kHz and saves it to one memory slot. The opener sets
 * clavememoria and botonmemoria before showing it. "Aceptar" writes the typed text to the config
 * store under that key and puts it on that button's caption. Every way of closing the dialog ends
 * in done(), which empties the field for the next opening.
 */
#include "radio/windows/memory_dialog.h"

#include "core/config_store.h"
#include "core/windows/forms.h"
#include "platform/widgets.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

TForm39::TForm39(QWidget *parent) : FormWindow(parent)
{
    setObjectName(QStringLiteral("Form39"));
    setWindowTitle(QStringLiteral("Frecuencia"));
    setModal(true);
    auto *top = new QVBoxLayout(this);
    Label1 = zvk::plainLabel(QStringLiteral("Introduce frecuencia en KHZ:"), "Label1");
    Edit1 = zvk::named<QLineEdit>("Edit1");
    Edit1->setMaxLength(6);
    // The pattern also accepts an empty string, so the field can be cleared. Together with the
    // maximum length, it allows only up to six digits.
    Edit1->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,6}")), Edit1));
    top->addWidget(Label1);
    top->addWidget(Edit1);
    auto *buttons = new QHBoxLayout;
    Button1 = zvk::named<QPushButton>("Button1", QStringLiteral("Aceptar"));
    Button2 = zvk::named<QPushButton>("Button2", QStringLiteral("Cancelar"));
    Button1->setDefault(true); // Enter in the field presses "Aceptar"
    Button2->setAutoDefault(false);
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    top->addLayout(buttons);
    connect(Button1, &QPushButton::clicked, this, &TForm39::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TForm39::Button2Click);
    // The dialog is fixed at the size its layout asks for, so it cannot be resized.
    setFixedSize(sizeHint());
}

void TForm39::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // The dialog is centred on the frame of the top-level window that holds its parent. This runs
    // after the base showEvent, so the dialog's own size is known.
    if (QWidget *p = parentWidget()) {
        const QPoint c = p->window()->frameGeometry().center();
        move(c.x() - width() / 2, c.y() - height() / 2);
    }
    Edit1->setFocus();
}

void TForm39::Button1Click()
{
    const QString text = Edit1->text();
    // An empty field changes neither the stored value nor the caption, but the dialog is still
    // accepted.
    if (!text.isEmpty()) {
        zvk::ConfigStore *cfg = zvk::app().config;
        // The value is written only when a store exists and is open and a key has been set. The
        // caption is updated either way, if the button still exists.
        if (cfg && cfg->isOpen() && !clavememoria.isEmpty())
            cfg->grabakey(clavememoria, text);
        if (botonmemoria)
            botonmemoria->setText(text);
    }
    accept();
}

void TForm39::Button2Click() { reject(); }

void TForm39::done(int r)
{
    // accept() and reject() both end here, so the field is emptied after every close.
    QDialog::done(r);
    Edit1->clear();
}
