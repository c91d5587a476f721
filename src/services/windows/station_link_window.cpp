/*
 * Asks for the station link's IP address. Enter in the field emits soloEsclavo with the trimmed
 * address, and the button emits conecta; both then close the window. Closing through done emits
 * desactiva unless the conectado function is set and reports a live connection.
 */
#include "services/windows/station_link_window.h"

#include "core/windows/forms.h"
#include "platform/widgets.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TForm50::TForm50(QWidget *parent) : FormWindow(parent)
{
    setObjectName(QStringLiteral("Form50"));
    setWindowTitle(QStringLiteral("IP"));
    Label1 = zvk::plainLabel(QString::fromUtf8("Dirección IP:"), "Label1");
    Edit1 = zvk::named<QLineEdit>("Edit1");
    Edit1->setMaxLength(255);
    Button1 = zvk::named<QPushButton>("Button1", QStringLiteral("Aceptar"));
    // Not auto-default, so Enter in the field does not also click Aceptar.
    Button1->setAutoDefault(false);
    auto *row = new QHBoxLayout;
    row->addWidget(Label1);
    row->addWidget(Edit1, 1);
    auto *v = new QVBoxLayout(this);
    v->addLayout(row);
    v->addWidget(Button1, 0, Qt::AlignRight);
    connect(Button1, &QPushButton::clicked, this, &TForm50::Button1Click);
    connect(Edit1, &QLineEdit::returnPressed, this, &TForm50::Edit1KeyPress);
}

void TForm50::Edit1KeyPress()
{
    emit soloEsclavo(Edit1->text().trimmed());
    close();
}

void TForm50::Button1Click()
{
    emit conecta(Edit1->text().trimmed());
    close();
}

bool TForm50::FormCloseQuery()
{
    // An unset conectado counts as not connected, so desactiva is emitted then too.
    if (!(conectado && conectado()))
        emit desactiva();
    return true;
}

void TForm50::done(int r)
{
    FormCloseQuery();
    QDialog::done(r);
}

void TForm50::closeEvent(QCloseEvent *e)
{
    // QDialog::closeEvent ends in done(), which runs the close query.
    QDialog::closeEvent(e);
}

void TForm50::keyPressEvent(QKeyEvent *e)
{
    // Enter belongs to the address field; it must not press a default button.
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && Edit1->hasFocus())
        return;
    QDialog::keyPressEvent(e);
}
