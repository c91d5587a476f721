#include "core/windows/contest_pickers.h"

#include "platform/front_window.h"
#include "core/contest_definition.h"
#include "core/logbook.h"
#include "core/windows/expedition_window.h"
#include "core/windows/forms.h"
#include "core/windows/logbook_link.h"
#include "platform/data_folder.h"
#include "platform/prompter.h"
#include "platform/text_file.h"
#include "platform/widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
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

void setImportar(int v)
{
    if (TForm4 *f4 = app().forms.Form4)
        f4->importar = v;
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
    setImportar(1);
    for (QCheckBox *c : boxes)
        c->setChecked(false);
    cuantos = 0;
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
    if (TForm49 *modes = app().forms.Form49) {
        modes->estos = count;
        // Over the window this picker belongs to (the modal expedition window), so the
        // mode picker is on top of it and reachable.
        if (parentWidget() && modes->parentWidget() != parentWidget())
            modes->setParent(parentWidget(), modes->windowFlags());
        zvk::front::open(modes);
    }
}

void TForm48::Button2Click()
{
    setImportar(0);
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

void TForm49::FormShow()
{
    if (TForm48 *bands = app().forms.Form48)
        bands->close();
    setImportar(1);
    for (QCheckBox *c : boxes)
        c->setChecked(false);
    cuantos = 0;
}

void TForm49::Button2Click()
{
    setImportar(0);
    close();
}

void TForm49::Button1Click()
{
    setImportar(1);
    TForm4 *f4 = app().forms.Form4;
    if (!f4 || f4->Edit1->text().isEmpty() || f4->ComboBox1->currentText() != QStringLiteral("Si")) {
        ask().message(QStringLiteral("Solo concurso con nombre correcto del mismo..."));
        return;
    }
    cso::ContestDefinition d;
    d.nombre = f4->Edit1->text();
    d.bands = app().logBook().pickedBands().mid(0, estos);
    if (cuantos == 0) {
        ask().message(QStringLiteral("Tienes que seleccionar algún modo..."));
        return;
    }
    QStringList picked;
    for (QCheckBox *c : boxes)
        if (c->isChecked()) {
            picked << c->text();
            c->setChecked(false);
        }
    app().logBook().setPickedModes(picked);
    d.modes = picked;
    d.puntosEA = f4->ComboBox2->currentText();
    d.puntosDX = f4->ComboBox3->currentText();
    d.multiDX = f4->ComboBox4->currentText();
    d.multiMatricula = f4->ComboBox5->currentText();
    d.distritos = f4->CheckBox3->isChecked();
    d.numeral = f4->CheckBox5->isChecked();
    d.distritosEA = f4->CheckBox4->isChecked();
    d.multiEA = f4->ComboBox7->currentText();
    f4->Memo3 = cso::write(d);

    const QString dir = app().folder ? app().folder->root() : QString();
    auto file = ask().saveFileName(QStringLiteral("Exportar Concurso"), QStringLiteral("Concurso (*.cso)|*.cso"),
                                   QDir(dir).filePath(d.nombre + QStringLiteral(".cso")));
    if (!file)
        return;
    if (!file->endsWith(QStringLiteral(".cso"), Qt::CaseInsensitive))
        *file += QStringLiteral(".cso");
    QString error;
    if (!textfile::writeAtomic(*file, textfile::joinCrLf(f4->Memo3), &error)) {
        ask().message(QStringLiteral("No se ha podido guardar el archivo %1: %2").arg(*file, error));
        return;
    }
    ask().message(QStringLiteral("El archivo de configuración ha sido guardado..."));
    close();
    const auto lines = textfile::readLines(*file);
    if (lines)
        f4->leeConcurso(*lines, true);
}
