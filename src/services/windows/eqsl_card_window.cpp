/*
 * Shows an eQSL card picture and lets the operator save it. setPicture decodes the received bytes
 * and keeps them, together with a suggested file name, only when they decode. SpeedButton2Click
 * asks the prompter for a target and writes the kept bytes through a QSaveFile, unchanged and not
 * re-encoded. showEvent emits mostrado each time the dialog appears.
 */
#include "services/windows/eqsl_card_window.h"

#include "core/windows/forms.h"
#include "platform/prompter.h"
#include "platform/widgets.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QSaveFile>
#include <QVBoxLayout>

using namespace zvk;

TForm27::TForm27(QWidget *parent) : FormWindow(parent)
{
    setObjectName(QStringLiteral("Form27"));
    setWindowTitle(QStringLiteral("Ver eQSL"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    Image1 = named<QLabel>("Image1");
    Image1->setAlignment(Qt::AlignCenter);
    Image1->setMinimumSize(400, 260);
    Label1 = plainLabel(QStringLiteral("Descarga: \"Guardar imagen como...\""), "Label1");
    SpeedButton2 = named<QPushButton>("SpeedButton2", QStringLiteral("&Guardar imagen como..."));
    SpeedButton1 = named<QPushButton>("SpeedButton1", QStringLiteral("&Cerrar"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(Label1, 1);
    buttons->addWidget(SpeedButton2);
    buttons->addWidget(SpeedButton1);
    auto *v = new QVBoxLayout(this);
    v->addWidget(Image1, 1);
    v->addLayout(buttons);
    connect(SpeedButton1, &QPushButton::clicked, this, &QDialog::reject);
    connect(SpeedButton2, &QPushButton::clicked, this, &TForm27::SpeedButton2Click);
}

bool TForm27::setPicture(const QByteArray &bytes, const QString &suggestedName)
{
    // The bytes and name are stored only after they decode, so a failed call leaves the previous
    // picture, bytes and name in place.
    QPixmap pixmap;
    if (!pixmap.loadFromData(bytes))
        return false;
    m_bytes = bytes;
    m_name = suggestedName;
    Image1->setPixmap(pixmap);
    return true;
}

void TForm27::SpeedButton2Click()
{
    Prompter *p = app().prompter;
    // With no prompter, or before any picture was accepted, there is nothing to ask for or save.
    if (!p || m_bytes.isEmpty())
        return;
    // The file filter follows the suggested name's suffix. For example, "card.JPG" gives "Imagen
    // (*.jpg)|*.jpg", and a name with no suffix gives png.
    const QString ext = QFileInfo(m_name).suffix().toLower();
    const auto file = p->saveFileName(QStringLiteral("Guardar imagen como..."),
                                      QStringLiteral("Imagen (*.%1)|*.%1").arg(ext.isEmpty() ? QStringLiteral("png") : ext),
                                      m_name);
    // An empty result means the operator cancelled the dialog.
    if (!file)
        return;
    QSaveFile out(*file);
    // QSaveFile replaces the target only at commit, so a failed open, a short write or a failed
    // commit leaves any existing file as it was. All three failures give the same message.
    if (!out.open(QIODevice::WriteOnly) || out.write(m_bytes) != m_bytes.size() || !out.commit())
        p->message(QStringLiteral("No se ha podido guardar la imagen en %1").arg(*file));
}

void TForm27::showEvent(QShowEvent *e)
{
    // The base handling runs first, then mostrado is emitted on every show, not only the first.
    QDialog::showEvent(e);
    emit mostrado();
}
