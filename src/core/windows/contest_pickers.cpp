#include "core/windows/contest_pickers.h"

#include "platform/front_window.h"
#include "core/contest_definition.h"
#include "core/logbook.h"
#include "core/windows/forms.h"
#include "platform/prompter.h"
#include "platform/widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

using namespace zvk;

namespace {

Prompter &ask()
{
    static ScriptedPrompter silent;
    return app().prompter ? *app().prompter : silent;
}

// A picker's layout: a group of check boxes in columns and two buttons.
std::vector<QCheckBox *> buildPicker(QDialog *d, const char *group, const QStringList &captions, int perColumn,
                                     QPushButton *ok, QPushButton *cancel, int &cuantos)
{
    d->setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    std::vector<QCheckBox *> boxes;
    auto *box = new QGroupBox(QString::fromUtf8(group));
    auto *grid = new QGridLayout(box);
    for (int i = 0; i < captions.size(); ++i) {
        auto *c = new QCheckBox(captions.at(i));
        c->setObjectName(QStringLiteral("CheckBox%1").arg(i + 1));
        grid->addWidget(c, i % perColumn, i / perColumn);
        QObject::connect(c, &QCheckBox::toggled, d, [&cuantos](bool on) { cuantos += on ? 1 : -1; });
        boxes.push_back(c);
    }
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto *main = new QVBoxLayout(d);
    main->addWidget(box);
    main->addLayout(buttons);
    return boxes;
}

} // namespace

TForm48::TForm48(QWidget *parent) : FormWindow(parent)
{
    setObjectName(QStringLiteral("Form48"));
    setWindowTitle(QStringLiteral("Bandas"));
    Button1 = named<QPushButton>("Button1", QStringLiteral("Seguir >>"));
    Button2 = named<QPushButton>("Button2", QStringLiteral("Cancelar"));
    boxes = buildPicker(this, "Selecciona las bandas de utilización:", cso::pickerBands(), 7, Button1, Button2, cuantos);
    connect(Button1, &QPushButton::clicked, this, &TForm48::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TForm48::Button2Click);
}

void TForm48::FormShow()
{
    emit picking(1);
    for (QCheckBox *c : boxes)
        c->setChecked(false);
    cuantos = 0;
}

void TForm48::pickFor(QWidget *over)
{
    if (over && parentWidget() != over)
        setParent(over, windowFlags());
    zvk::front::show(this);
}

void TForm48::Button1Click()
{
    if (cuantos == 0) {
        ask().message(QStringLiteral("Tienes que seleccionar alguna banda..."));
        return;
    }
    QStringList picked;
    const int count = cuantos;
    for (QCheckBox *c : boxes)
        if (c->isChecked()) {
            picked << cso::tokenOf(c->text());
            c->setChecked(false);
        }
    app().logBook().setPickedBands(picked);
    emit bandsPicked(count, parentWidget());
}

void TForm48::Button2Click()
{
    emit picking(0);
    close();
}

TForm49::TForm49(QWidget *parent) : FormWindow(parent)
{
    setObjectName(QStringLiteral("Form49"));
    setWindowTitle(QStringLiteral("Modo"));
    Button1 = named<QPushButton>("Button1", QStringLiteral("Aceptar"));
    Button2 = named<QPushButton>("Button2", QStringLiteral("Cancelar"));
    boxes = buildPicker(this, "Selecciona los modos:", cso::pickerModes(), 5, Button1, Button2, cuantos);
    connect(Button1, &QPushButton::clicked, this, &TForm49::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TForm49::Button2Click);
}

void TForm49::pickAfter(int bands, QWidget *over)
{
    estos = bands;
    // Over the window the band picker belongs to (the modal expedition window), so this
    // picker is on top of it and reachable.
    if (over && parentWidget() != over)
        setParent(over, windowFlags());
    zvk::front::open(this);
}

void TForm49::FormShow()
{
    emit shown();
    emit picking(1);
    for (QCheckBox *c : boxes)
        c->setChecked(false);
    cuantos = 0;
}

void TForm49::Button2Click()
{
    emit picking(0);
    close();
}

void TForm49::Button1Click()
{
    QStringList ticked;
    for (QCheckBox *c : boxes)
        if (c->isChecked())
            ticked << c->text();
    emit modesAccepted(estos, ticked);
}

void TForm49::dropTicks()
{
    for (QCheckBox *c : boxes)
        c->setChecked(false);
}
