/*
 * Builds the eQSL access dialog, with fields for the access call sign, the masked password and the
 * default comment, plus Guardar and Cerrar buttons. FormCreate fills the fields through the leekey
 * reader. SpeedButton2Click writes them back through grabakey, announces them with guardado and
 * accepts. Cerrar rejects without storing anything, and credentials() hands out whatever call and
 * password the fields hold at that moment.
 */
#include "services/windows/eqsl_access_window.h"

#include "core/windows/forms.h"
#include "platform/widgets.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace zvk;

TForm25::TForm25(QWidget *parent) : FormWindow(parent)
{
    setObjectName(QStringLiteral("Form25"));
    setWindowTitle(QStringLiteral("Acceso a eQSL"));
    Edit1 = named<QLineEdit>("Edit1");
    Edit2 = named<QLineEdit>("Edit2");
    Edit2->setEchoMode(QLineEdit::Password);
    Edit3 = named<QLineEdit>("Edit3");
    SpeedButton2 = named<QPushButton>("SpeedButton2", QStringLiteral("&Guardar"));
    SpeedButton1 = named<QPushButton>("SpeedButton1", QStringLiteral("&Cerrar"));
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Indicativo de Acceso"), Edit1);
    form->addRow(QStringLiteral("Contraseña"), Edit2);
    form->addRow(QStringLiteral("Comentario por defecto en eQSL"), Edit3);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(SpeedButton2);
    buttons->addWidget(SpeedButton1);
    auto *v = new QVBoxLayout(this);
    v->addLayout(form);
    v->addLayout(buttons);
    connect(SpeedButton2, &QPushButton::clicked, this, &TForm25::SpeedButton2Click);
    // Cerrar closes through reject, so nothing is written and guardado is not emitted.
    connect(SpeedButton1, &QPushButton::clicked, this, &QDialog::reject);
}

eqsl::Credentials TForm25::credentials() const
{
    // Reads the fields as they stand, including typed text that was never saved.
    return {Edit1->text(), Edit2->text()};
}

void TForm25::FormCreate()
{
    // Without a leekey reader every key reads as empty, so the fields start blank and the comment
    // falls back to the default.
    auto key = [this](const char *k) { return leekey ? leekey(QString::fromLatin1(k)) : QString(); };
    Edit1->setText(key("eQSLUser"));
    Edit2->setText(key("eQSLPass"));
    const QString comment = key("eQSLComment");
    // An empty stored comment counts as unset, and the eQSL default comment replaces it.
    Edit3->setText(comment.isEmpty() ? QString::fromLatin1(eqsl::kDefaultComment) : comment);
}

void TForm25::SpeedButton2Click()
{
    // Without a writer nothing is stored, yet guardado still carries the values and the dialog
    // still accepts. grabakey's results are not checked.
    if (grabakey) {
        grabakey(QStringLiteral("eQSLUser"), Edit1->text());
        grabakey(QStringLiteral("eQSLPass"), Edit2->text());
        grabakey(QStringLiteral("eQSLComment"), Edit3->text());
    }
    emit guardado(Edit1->text(), Edit2->text(), Edit3->text());
    accept();
}
