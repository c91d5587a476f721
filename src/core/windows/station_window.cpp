#include "core/windows/station_window.h"

#include "platform/front_window.h"
#include "core/config_store.h"
#include "core/geodesy.h"
#include "core/logbook.h"
#include "core/windows/forms.h"
#include "core/windows/typed_length.h"
#include "platform/prompter.h"
#include "platform/widgets.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

QString key(const char *k)
{
    return QString::fromLatin1(k);
}

void tell(const QString &text)
{
    if (zvk::Prompter *p = zvk::app().prompter)
        p->message(text);
}

} // namespace

TForm3::TForm3(QWidget *parent) : FormWindow(parent)
{
    setObjectName(QStringLiteral("Form3"));
    setWindowTitle(QString::fromUtf8("Información de la Estación"));
    setModal(true);
    // No close box: the window is left by saving.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    Edit1 = zvk::named<QLineEdit>("Edit1");
    Edit2 = zvk::named<QLineEdit>("Edit2");
    Edit3 = zvk::named<QLineEdit>("Edit3");
    Edit4 = zvk::named<QLineEdit>("Edit4");
    Edit5 = zvk::named<QLineEdit>("Edit5");
    Edit6 = zvk::named<QLineEdit>("Edit6");
    Edit7 = zvk::named<QLineEdit>("Edit7");
    Edit8 = zvk::named<QLineEdit>("Edit8");
    Edit9 = zvk::named<QLineEdit>("Edit9");
    Edit10 = zvk::named<QLineEdit>("Edit10");
    Edit11 = zvk::named<QLineEdit>("Edit11");
    Edit12 = zvk::named<QLineEdit>("Edit12");
    Edit13 = zvk::named<QLineEdit>("Edit13");
    Edit14 = zvk::named<QLineEdit>("Edit14");
    Edit15 = zvk::named<QLineEdit>("Edit15");
    CheckBox1 = zvk::named<QCheckBox>(
        "CheckBox1", QStringLiteral("Comentario QSOs (mantiene comentario en todos los contactos)"));
    BitBtn1 = zvk::named<QPushButton>("BitBtn1", QStringLiteral("&Guardar"));
    BitBtn2 = zvk::named<QPushButton>("BitBtn2", QStringLiteral("&Cancelar"));
    BitBtn1->setDefault(true);
    BitBtn2->setAutoDefault(false);
    BitBtn2->hide();

    zvk::makeUpperCase(Edit2);
    zvk::makeUpperCase(Edit7);
    zvk::limitTypedLength(Edit4, 5);
    zvk::limitTypedLength(Edit7, 6);
    zvk::limitTypedLength(Edit13, 25);
    zvk::limitTypedLength(Edit14, 25);
    Edit7->setToolTip(QStringLiteral("Autocompleta latitud y longitud..."));
    Edit13->setEnabled(false);
    Edit14->setEnabled(false);
    Edit7->installEventFilter(this);

    auto *form = new QGridLayout;
    struct Row { const char *label; QLineEdit *edit; };
    const Row rows[] = {
        {"Distintivo", Edit2},   {"Nombre", Edit1},  {"Dirección (Calle, número...)", Edit3},
        {"C. Postal", Edit4},    {"Provincia", Edit5}, {"País", Edit6},
        {"Locator", Edit7},      {"Email", Edit8},   {"Página Web", Edit9},
        {"Transceptor", Edit10}, {"Antena", Edit11}, {"Micrófono", Edit12},
        {"Mi Latitud", Edit13},  {"Mi longitud", Edit14},
    };
    int r = 0;
    for (const Row &row : rows) {
        form->addWidget(new QLabel(QString::fromUtf8(row.label)), r, 0);
        form->addWidget(row.edit, r, 1);
        ++r;
    }
    form->addWidget(CheckBox1, r++, 0, 1, 2);
    form->addWidget(Edit15, r++, 0, 1, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn2);
    buttons->addWidget(BitBtn1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(BitBtn1, &QPushButton::clicked, this, &TForm3::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TForm3::BitBtn2Click);
    showModal = [this] { zvk::front::exec(this); };
}

void TForm3::FormCreate()
{
    BitBtn2Click();
}

void TForm3::BitBtn2Click()
{
    zvk::ConfigStore *cfg = zvk::app().config;
    const auto read = [cfg](const char *k) { return cfg ? cfg->leekey(key(k)) : QString(); };
    Edit2->setText(read("Callsign"));
    Edit1->setText(read("Name"));
    Edit3->setText(read("Address"));
    Edit4->setText(read("ZIP"));
    Edit5->setText(read("State"));
    Edit6->setText(read("Country"));
    Edit7->setText(read("Locator"));
    Edit8->setText(read("Email"));
    Edit9->setText(read("Web"));
    Edit10->setText(read("Transceptor"));
    Edit11->setText(read("Antena"));
    Edit12->setText(read("Microfono"));
    Edit13->setText(read("Latitud"));
    Edit14->setText(read("Longitud"));
    Edit15->setText(read("Comentario"));
    CheckBox1->setChecked(read("Mantener") == QLatin1String("1"));
    if (cfg)
        zvk::app().logBook().station.load(*cfg);

    // A locator that names no position (wrong length, letters or digits) is not accepted.
    if (!zvk::maidenhead_to_latlong(Edit7->text())) {
        tell(QString::fromUtf8(kLocatorWrongAtStart));
        if (showModal)
            showModal();
    }
    if (!Edit2->text().isEmpty() && !Edit1->text().isEmpty() && !Edit13->text().isEmpty()
        && !Edit14->text().isEmpty())
        return;
    if (showModal)
        showModal();
}

void TForm3::Edit7Exit()
{
    const QString loc = Edit7->text();
    if (loc.size() != 4 && loc.size() != 6)
        return;
    Edit13->clear();
    Edit14->clear();
    if (const auto p = zvk::maidenhead_to_latlong(loc)) {
        Edit13->setText(zvk::formatCoordShort(p->lat));
        Edit14->setText(zvk::formatCoordShort(p->lon));
    }
}

void TForm3::flash(QLineEdit *field)
{
    zvk::setRed(field, true);
    QTimer::singleShot(kFlashMs, field, [field] { zvk::setRed(field, false); });
}

void TForm3::BitBtn1Click()
{
    bool failed = false;
    if (Edit2->text().isEmpty()) {
        flash(Edit2);
        failed = true;
    }
    if (Edit1->text().isEmpty()) {
        flash(Edit1);
        failed = true;
    }
    if (Edit7->text().size() < 4) {
        flash(Edit7);
        failed = true;
    }
    if (failed)
        return;

    zvk::ConfigStore *cfg = zvk::app().config;
    if (!cfg)
        return;
    // The position stored goes with the locator stored: Enter presses the save button
    // without leaving the locator field, so its position may not have been worked out yet.
    if (zvk::maidenhead_to_latlong(Edit7->text()))
        Edit7Exit();
    const std::pair<const char *, QLineEdit *> keys[] = {
        {"Callsign", Edit2},   {"Name", Edit1},       {"Address", Edit3}, {"ZIP", Edit4},
        {"State", Edit5},      {"Country", Edit6},    {"Locator", Edit7}, {"Email", Edit8},
        {"Web", Edit9},        {"Transceptor", Edit10}, {"Antena", Edit11}, {"Microfono", Edit12},
        {"Latitud", Edit13},   {"Longitud", Edit14},  {"Comentario", Edit15},
    };
    for (const auto &[k, edit] : keys) {
        if (!cfg->grabakey(key(k), edit->text())) {
            // Nothing is left half-told: the operator learns the data was not kept.
            tell(QStringLiteral("No se ha podido guardar la configuración: ") + cfg->lastError());
            return;
        }
    }
    const bool keep = CheckBox1->isChecked();
    if (!cfg->grabakey(key("Mantener"), keep ? QStringLiteral("1") : QStringLiteral("0"))) {
        tell(QStringLiteral("No se ha podido guardar la configuración: ") + cfg->lastError());
        return;
    }
    zvk::app().logBook().station.load(*cfg);
    emit comentarioGuardado(Edit15->text(), keep);

    if (zvk::maidenhead_to_latlong(Edit7->text())) {
        Edit7Exit();
        m_saved = true;
        accept();
        m_saved = false;
    } else {
        tell(QString::fromUtf8(kLocatorWrongOnSave));
        flash(Edit7);
    }
}

void TForm3::closeEvent(QCloseEvent *e)
{
    // Only a save leaves the window.
    if (m_saved)
        QDialog::closeEvent(e);
    else
        e->ignore();
}

void TForm3::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Escape) {
        e->ignore();
        return;
    }
    QDialog::keyPressEvent(e);
}

bool TForm3::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Edit7 && event->type() == QEvent::FocusOut)
        Edit7Exit();
    return QDialog::eventFilter(watched, event);
}
