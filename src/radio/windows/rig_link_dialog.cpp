/*
 * Builds the transceiver link dialog and keeps it in step with the config store and the shared
 * keying choice. The constructor lays out the link radio buttons, the serial port and keyed-line
 * combos, the rigctld fields and three buttons. It wires every change of link, port or line to
 * publicaEleccion, then calls Button2Click, so the widgets start filled from the store and the
 * dialog starts closed. Button1Click writes the shown values back and confirms the keying choice,
 * Button2Click reloads the stored values over any edits, and Button3Click runs the rigctld program
 * and shows the first line of its version output. Because publicaEleccion runs on each visible
 * change, keyingChoice() follows the dialog before anything is confirmed.
 */
#include "radio/windows/rig_link_dialog.h"

#include "core/config_store.h"
#include "core/windows/forms.h"
#include "platform/numbers.h"
#include "platform/prompter.h"
#include "platform/widgets.h"
#include "radio/keying_choice.h"
#include "radio/rig_settings.h"
#include "radio/windows/radio_entry.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSerialPortInfo>
#include <QVBoxLayout>

namespace {

QString key(const char *k) { return QString::fromLatin1(k); }

// Reads a stored key as a small whole-number index. A null or closed store, a missing key, text
// that is not a number, a negative value and any value of 1000 or more all give 0. For example,
// "7" gives 7, while "1500" and "-2" give 0.
int indexKey(const zvk::ConfigStore *cfg, const char *k)
{
    const QString v = cfg && cfg->isOpen() ? cfg->leekey(key(k)) : QString();
    const auto n = zvk::toWholeNumber(v.isEmpty() ? QStringLiteral("0") : v);
    return n && *n >= 0 && *n < 1000 ? int(*n) : 0;
}

} // namespace

TForm12::TForm12(QWidget *parent) : FormWindow(parent, Qt::Tool)
{
    setObjectName(QStringLiteral("Form12"));
    setWindowTitle(QStringLiteral("Transceptor"));
    auto *top = new QVBoxLayout(this);

    RadioGroup1 = zvk::named<QGroupBox>("RadioGroup1", QString::fromUtf8("Selección de Transceptor"));
    RadioGroup1Items = new QButtonGroup(this);
    auto *items = new QVBoxLayout(RadioGroup1);
    const QStringList texts{QStringLiteral("Vox"), QStringLiteral("Puerto Serie"), QStringLiteral("CAT ")};
    for (int i = 0; i < texts.size(); ++i) {
        auto *b = new QRadioButton(texts[i]);
        b->setObjectName(QStringLiteral("RadioGroup1Item%1").arg(i));
        // Each button's id is its position, 0 to 2, which matches the Link enum, so checkedId()
        // can be compared directly with Vox, PuertoSerie and Cat.
        RadioGroup1Items->addButton(b, i);
        items->addWidget(b);
    }
    top->addWidget(RadioGroup1);

    auto *serial = new QFormLayout;
    ComboBox1 = zvk::named<QComboBox>("ComboBox1");
    ComboBox2 = zvk::named<QComboBox>("ComboBox2");
    // Index 0 is DTR and index 1 is RTS. Both publicaEleccion and the "PortBool" key depend on
    // this order.
    ComboBox2->addItems({QStringLiteral("DTR"), QStringLiteral("RTS")});
    serial->addRow(QStringLiteral("Puerto:"), ComboBox1);
    serial->addRow(QStringLiteral("Línea:"), ComboBox2);
    top->addLayout(serial);

    auto *rig = new QGroupBox(QStringLiteral("rigctld (Hamlib)"));
    auto *form = new QFormLayout(rig);
    EditRigHost = zvk::named<QLineEdit>("EditRigHost");
    EditRigPort = zvk::named<QLineEdit>("EditRigPort");
    EditRigPort->setValidator(new QIntValidator(1, 65535, EditRigPort));
    EditRigModel = zvk::named<QLineEdit>("EditRigModel");
    // The model field may stay empty, because the validator accepts intermediate input and the
    // placeholder tells the operator that empty means rigctld is already running.
    EditRigModel->setValidator(new QIntValidator(1, 999999, EditRigModel));
    zvk::setWholePlaceholder(EditRigModel, QStringLiteral("vacío: rigctld ya en marcha"));
    EditRigDevice = zvk::named<QLineEdit>("EditRigDevice");
    zvk::setWholePlaceholder(EditRigDevice, QStringLiteral("/dev/ttyUSB0"));
    form->addRow(QStringLiteral("Servidor:"), EditRigHost);
    form->addRow(QStringLiteral("Puerto TCP:"), EditRigPort);
    form->addRow(QStringLiteral("Modelo Hamlib:"), EditRigModel);
    form->addRow(QStringLiteral("Dispositivo:"), EditRigDevice);
    LabelRigctld = zvk::plainLabel(QString(), "LabelRigctld");
    top->addWidget(rig);
    // Under the group, not a row of its form: the dialog then widens for the whole
    // version line.
    top->addWidget(LabelRigctld);

    auto *buttons = new QHBoxLayout;
    Button1 = zvk::named<QPushButton>("Button1", QStringLiteral("Aceptar"));
    Button2 = zvk::named<QPushButton>("Button2", QStringLiteral("Cancelar"));
    Button3 = zvk::named<QPushButton>("Button3", QStringLiteral("Configurar CAT"));
    for (QPushButton *b : {Button1, Button2, Button3}) {
        // With auto-default off, no button becomes the default when it takes focus, so Enter in a
        // line edit does not click Aceptar or Cancelar.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    top->addLayout(buttons);
    // Each of the three signals republishes the whole choice, because publicaEleccion reads all
    // three widgets every time. These signals also fire while Button2Click loads stored values.
    connect(RadioGroup1Items, &QButtonGroup::idToggled, this, &TForm12::publicaEleccion);
    connect(ComboBox1, &QComboBox::currentTextChanged, this, &TForm12::publicaEleccion);
    connect(ComboBox2, &QComboBox::currentIndexChanged, this, &TForm12::publicaEleccion);
    // Gone, it leaves the first choice (VOX) as it did before being made.
    connect(this, &QObject::destroyed, [state = QPointer<zvk::radio::KeyingChoiceState>(&zvk::radio::keyingChoice())] {
        // The QPointer is null if the keying state is destroyed before the dialog, so the reset is
        // skipped instead of reaching a dead object.
        if (state)
            state->setChoice({});
    });
    connect(Button1, &QPushButton::clicked, this, &TForm12::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TForm12::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TForm12::Button3Click);

    // The constructor loads the stored settings through the Cancel handler. Its close() leaves the
    // new dialog hidden, and the signals above publish the loaded choice.
    Button2Click();
}

void TForm12::publicaEleccion()
{
    zvk::radio::KeyingChoice c;
    // When no link button is checked, checkedId() is -1 and the default branch publishes VOX.
    switch (itemIndex()) {
    case PuertoSerie:
        c.link = zvk::radio::KeyingLink::Serial;
        break;
    case Cat:
        c.link = zvk::radio::KeyingLink::Cat;
        break;
    default:
        c.link = zvk::radio::KeyingLink::Vox;
        break;
    }
    c.port = ComboBox1->currentText();
    c.line = ComboBox2->currentIndex() == 0 ? zvk::radio::KeyingLine::Dtr : zvk::radio::KeyingLine::Rts;
    zvk::radio::keyingChoice().setChoice(c);
}

// This returns -1 while no button in the group is checked.
int TForm12::itemIndex() const { return RadioGroup1Items->checkedId(); }

void TForm12::setItemIndex(int i)
{
    // An id with no button, such as -1 or 3, leaves the current check unchanged.
    if (QAbstractButton *b = RadioGroup1Items->button(i))
        b->setChecked(true);
}

void TForm12::fillPorts()
{
    ComboBox1->clear();
    for (const QSerialPortInfo &p : QSerialPortInfo::availablePorts())
        ComboBox1->addItem(p.systemLocation());
    // The empty last item means "no port". Code that falls back to count() - 1 lands on this item.
    ComboBox1->addItem(QString()); // no port
}

void TForm12::Button2Click()
{
    const zvk::ConfigStore *cfg = zvk::app().config;
    fillPorts();
    // A stored link above 2 selects CAT, so "5" gives index 2.
    setItemIndex(std::min(indexKey(cfg, "Transceiver"), int(Cat)));
    const int port = indexKey(cfg, "Comport");
    // A stored index past the list falls back to the empty item. For example, with two ports
    // present count() is 3, so a stored 4 gives index 2, which is no port.
    ComboBox1->setCurrentIndex(port < ComboBox1->count() ? port : ComboBox1->count() - 1);
    // The ports present change from one start to the next (USB adapters come and go), so
    // the index alone could point at another device: the port's own name decides when it
    // was stored, and a port no longer present leaves no port chosen.
    const QString portName = cfg && cfg->isOpen() ? cfg->leekey(key("ComportName")) : QString();
    if (!portName.isEmpty()) {
        const int found = ComboBox1->findText(portName);
        ComboBox1->setCurrentIndex(found >= 0 ? found : ComboBox1->count() - 1);
    }
    // Any stored line above 1 selects RTS.
    ComboBox2->setCurrentIndex(std::min(indexKey(cfg, "PortBool"), 1));
    // Without an open store, the RigSettings defaults fill the rigctld fields.
    const zvk::RigSettings s = cfg && cfg->isOpen() ? zvk::RigSettings::load(*cfg) : zvk::RigSettings{};
    EditRigHost->setText(s.host);
    EditRigPort->setText(QString::number(s.port));
    EditRigModel->setText(s.model);
    EditRigDevice->setText(s.device);
    close();
}

void TForm12::Button1Click()
{
    zvk::ConfigStore *cfg = zvk::app().config;
    if (cfg && cfg->isOpen()) {
        // With no link checked, -1 is raised to 0, so VOX is stored.
        cfg->grabakey(key("Transceiver"), QString::number(std::max(itemIndex(), 0)));
        // Both the index and the name are stored. On the next load the name decides, and the index
        // is only the fallback.
        cfg->grabakey(key("Comport"), QString::number(ComboBox1->currentIndex()));
        cfg->grabakey(key("ComportName"), ComboBox1->currentText());
        cfg->grabakey(key("PortBool"), QString::number(ComboBox2->currentIndex()));
        // Loading first keeps any rigctld keys this dialog does not show as they were stored.
        zvk::RigSettings s = zvk::RigSettings::load(*cfg);
        // A blank or all-space host field stores the default host instead of an empty one.
        s.host = EditRigHost->text().trimmed().isEmpty() ? zvk::RigSettings{}.host
                                                          : EditRigHost->text().trimmed();
        const auto port = zvk::toWholeNumber(EditRigPort->text());
        // Text that is not a number, or a number outside 1 to 65535, stores kDefaultPort. For
        // example, "70000" gives the default.
        s.port = port && *port > 0 && *port <= 65535 ? quint16(*port) : zvk::RigSettings::kDefaultPort;
        s.model = EditRigModel->text().trimmed();
        s.device = EditRigDevice->text().trimmed();
        s.save(*cfg);
    }
    // The choice is confirmed even when no store is open, so the keying still follows what was
    // shown.
    zvk::radio::keyingChoice().confirm();
    close();
}

void TForm12::Button3Click()
{
    // The daemon has no set-up screen of its own: check that it is installed and say
    // which version answers.
    QProcess p;
    // This blocks the caller for up to 5 s to start and another 5 s to finish. A start failure, a
    // time-out or a crash clears the label and, when a prompter exists, tells the operator.
    p.start(rigctldProgram, {QStringLiteral("--version")});
    if (!p.waitForStarted(5000) || !p.waitForFinished(5000) || p.exitStatus() != QProcess::NormalExit) {
        LabelRigctld->setText(QString());
        if (zvk::app().prompter)
            zvk::app().prompter->message(
                QStringLiteral("Parece que no esta instalado o reinstale rigctld (Hamlib)..."));
        return;
    }
    // Only the first line of standard output is shown, trimmed, decoded with the local 8-bit
    // encoding.
    LabelRigctld->setText(QString::fromLocal8Bit(p.readAllStandardOutput()).section(QLatin1Char('\n'), 0, 0).trimmed());
}
