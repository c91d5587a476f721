/*
 * Builds the mail settings dialog and moves its values between the fields and the configuration
 * keys through the leekey and grabakey callbacks. FormShow fills the fields from the keys each
 * time the window is shown. Guardar writes every field back and closes, while Cerrar closes
 * without writing. An unset callback means the fields are neither filled nor saved.
 */
#include "printing/qsl/windows/mail_settings_window.h"

#include "core/windows/forms.h"
#include "platform/numbers.h"
#include "platform/widgets.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

TForm55::TForm55(QWidget *parent) : FormWindow(parent)
{
    setObjectName(QStringLiteral("Form55"));
    setWindowTitle(QStringLiteral("Configuración Correo"));
    Edit1 = zvk::named<QLineEdit>("Edit1");
    Edit2 = zvk::named<QLineEdit>("Edit2");
    Edit2->setMaxLength(3);
    // Digits only, up to three of them, so 25, 465 or 587 fit; an empty field is allowed.
    Edit2->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), Edit2));
    Edit3 = zvk::named<QLineEdit>("Edit3");
    // Lower-cases the address as it is typed. textEdited fires only on user edits, so the setText
    // below does not re-enter this handler, and the cursor is put back because setText moves it to
    // the end.
    connect(Edit3, &QLineEdit::textEdited, Edit3, [this](const QString &t) {
        QString low = t;
        for (QChar &c : low)
            c = c.toLower();
        if (low != t) {
            const int pos = Edit3->cursorPosition();
            Edit3->setText(low);
            Edit3->setCursorPosition(pos);
        }
    });
    // Wide enough to read a long address whole.
    zvk::keepTextWhole(Edit3, QString::fromLatin1(kLongAddress));
    Edit4 = zvk::named<QLineEdit>("Edit4");
    Edit4->setEchoMode(QLineEdit::Password);
    CheckBox1 = zvk::named<QCheckBox>("CheckBox1", QStringLiteral("Recibir una copia  "));
    CheckBox2 = zvk::named<QCheckBox>("CheckBox2", QStringLiteral("Aceptar certificado propio del servidor"));
    Label5 = zvk::plainLabel(QStringLiteral("No funciona con hotmail/outlook"), "Label5");
    Label5->setStyleSheet(QStringLiteral("color: red;"));
    SpeedButton1 = zvk::named<QPushButton>("SpeedButton1", QStringLiteral("&Guardar"));
    SpeedButton2 = zvk::named<QPushButton>("SpeedButton2", QStringLiteral("&Cerrar"));
    // Without this, Enter in a field of the dialog would press a button as the default.
    SpeedButton1->setAutoDefault(false);
    SpeedButton2->setAutoDefault(false);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Servidor SMTP:"), Edit1);
    form->addRow(QStringLiteral("Puerto:"), Edit2);
    form->addRow(QStringLiteral("Dirección de Correo:"), Edit3);
    form->addRow(QStringLiteral("Password:"), Edit4);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(SpeedButton1);
    buttons->addWidget(SpeedButton2);
    auto *outer = new QVBoxLayout(this);
    outer->addLayout(form);
    outer->addWidget(CheckBox1);
    outer->addWidget(CheckBox2);
    outer->addWidget(Label5);
    outer->addLayout(buttons);

    connect(SpeedButton1, &QPushButton::clicked, this, &TForm55::SpeedButton1Click);
    connect(SpeedButton2, &QPushButton::clicked, this, &TForm55::SpeedButton2Click);
}

// Without leekey the fields keep whatever they held. The self-signed box is ticked only for the
// exact text "1".
void TForm55::FormShow()
{
    if (!leekey)
        return;
    Edit1->setText(leekey(QStringLiteral("SMTP")));
    Edit2->setText(leekey(QStringLiteral("PuertoSMTP")));
    Edit3->setText(leekey(QStringLiteral("CorreoSMTP")));
    Edit4->setText(leekey(QStringLiteral("PasswordSMTP")));
    CheckBox2->setChecked(leekey(QStringLiteral("SMTPPermitirAutofirmado")) == QLatin1String("1"));
    // A copy value that does not read leaves the box as it was.
    if (const auto copy = zvk::toInt32(leekey(QStringLiteral("RecibirCopiaSMTP"))))
        CheckBox1->setChecked(*copy == 1);
}

// Writes all six keys, with the boxes as "1" or "0", the same texts FormShow reads back. The
// window closes even when grabakey is unset.
void TForm55::SpeedButton1Click()
{
    if (grabakey) {
        grabakey(QStringLiteral("SMTP"), Edit1->text());
        grabakey(QStringLiteral("PuertoSMTP"), Edit2->text());
        grabakey(QStringLiteral("CorreoSMTP"), Edit3->text());
        grabakey(QStringLiteral("PasswordSMTP"), Edit4->text());
        grabakey(QStringLiteral("RecibirCopiaSMTP"), CheckBox1->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
        grabakey(QStringLiteral("SMTPPermitirAutofirmado"), CheckBox2->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    }
    close();
}

// Closes without writing; unsaved edits are replaced by the keys' values the next time FormShow
// runs.
void TForm55::SpeedButton2Click()
{
    close();
}
