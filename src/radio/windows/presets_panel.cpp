/*
 * Builds a combo of frequency presets and a row of memory buttons, and turns a choice into either
 * a retune of the connected CAT rig or text in the entry panel's band, mode and frequency fields.
 * A memory button's caption is its stored kHz value. A caption still equal to its memory key means
 * the memory is empty, and pressing it opens the memory dialog instead of tuning. A right press
 * records which memory was chosen in memoriaelegida, and the right release pops up the menu whose
 * Editar and Limpiar actions act on that memory.
 */
#include "radio/windows/presets_panel.h"
#include "radio/cat_rig_link.h"

#include "platform/front_window.h"
#include "core/config_store.h"
#include "core/entry_panel_model.h"
#include "core/windows/forms.h"
#include "platform/numbers.h"
#include "radio/frequency_presets.h"
#include "radio/keying_choice.h"
#include "radio/rigctld_reply.h"
#include "radio/windows/cat_panel.h"
#include "radio/windows/memory_dialog.h"
#include "radio/windows/radio_entry.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalBlocker>

namespace zvk {

namespace {
// Indexed by the constructor's loop for each memory, so it must hold at least presets::kMemories
// names; the names skip "Button2".
constexpr const char *kButtonNames[] = {"Button1", "Button3", "Button4", "Button5", "Button6", "Button7"};
} // namespace

PresetsPanel::PresetsPanel(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PresetsPanel"));
    auto *grid = new QGridLayout(this);
    Frecuencia = new QComboBox;
    Frecuencia->setObjectName(QStringLiteral("Frecuencia"));
    Frecuencia->addItems(presets::items());
    Frecuencia->setCurrentIndex(0);
    connect(Frecuencia, &QComboBox::activated, this, &PresetsPanel::FrecuenciaChange);
    grid->addWidget(Frecuencia, 0, 0, 1, 6);
    const ConfigStore *cfg = app().config;
    for (int i = 0; i < presets::kMemories; ++i) {
        auto *b = new QPushButton(presets::memoryKey(i + 1));
        b->setObjectName(QString::fromLatin1(kButtonNames[i]));
        b->setAutoDefault(false);
        // The panel filters each button's mouse events so a right click can open the pop-up menu
        // (see eventFilter).
        b->installEventFilter(this);
        // The lambda captures i by value and passes the 1-based memory number.
        connect(b, &QPushButton::clicked, this, [this, i] { memoriaClick(i + 1); });
        memorias[size_t(i)] = b;
        grid->addWidget(b, 1, i);
        // Stored values are read only from an open config store; otherwise, or when the value is
        // empty, the button keeps its key caption, which marks it empty.
        if (cfg && cfg->isOpen()) {
            const QString v = presets::loadMemory(*cfg, i + 1);
            if (!v.isEmpty())
                b->setText(v);
        }
    }
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    connect(PopupMenu1->addAction(QStringLiteral("&Editar")), &QAction::triggered, this,
            &PresetsPanel::Editar1Click);
    connect(PopupMenu1->addAction(QStringLiteral("&Limpiar")), &QAction::triggered, this,
            &PresetsPanel::Limpiar1Click);
}

bool PresetsPanel::linkCat() const
{
    return radio::keyingChoice().cat();
}

void PresetsPanel::FrecuenciaChange()
{
    // An armed macro auto-repeat is disarmed before tuning. Any of the three hooks may be unset,
    // and then this step is skipped.
    if (autoRepeticion && autoRepeticion() && BtnTXClick)
        BtnTXClick();
    // Text that names no preset changes nothing.
    const auto p = presets::presetOf(Frecuencia->currentText());
    if (!p)
        return;
    EntryPanel &e = app().entryPanel();
    // With CAT connected, the rig gets hertz (7040 kHz → 7040000) and the entry panel's band and
    // mode are left alone. The frequency field below is written in both cases.
    if (radio::catConectado()) {
        // The band follows from the CAT panel's poll; the mode field stays.
        if (RigControl *rig = radio::connectedRig(app().logBook()))
            rig->setSimplexMode(p->khz * 1000);
    } else {
        e.setText(EntryPanel::Field::Band, p->band);
        e.setMode(p->mode);
    }
    e.setText(EntryPanel::Field::Frequency, QString::number(p->khz));
}

void PresetsPanel::memoriaClick(int n)
{
    // n is 1-based; out-of-range values return before memorias is indexed.
    if (n < 1 || n > presets::kMemories)
        return;
    if (autoRepeticion && autoRepeticion() && BtnTXClick)
        BtnTXClick();
    QPushButton *b = memorias[size_t(n - 1)];
    // An empty memory opens the dialog with empty text, so a value can be set for it.
    const bool vacia = b->text() == presets::memoryKey(n);
    if (vacia) {
        abreDialogo(n, QString());
        return;
    }
    // A caption that does not read as a whole number is ignored.
    const auto khz = toWholeNumber(b->text());
    if (!khz)
        return;
    EntryPanel &e = app().entryPanel();
    // Under a CAT link, a value in range goes to the rig in hertz (14070 → 14070000). A value of
    // zero or less, or one above rigctld::kMaxTunableHz / 1000, is passed as -1. Without a
    // connection, nothing at all is changed.
    if (linkCat()) {
        if (!radio::catConectado())
            return; // linked by CAT but not connected: nothing
        // A memory beyond any rig is refused by the rig link, never multiplied past range.
        if (RigControl *rig = radio::connectedRig(app().logBook()))
            rig->setSimplexMode(*khz > 0 && *khz <= rigctld::kMaxTunableHz / 1000 ? *khz * 1000 : -1);
        // The combo goes back to its first item without FrecuenciaChange running, so no preset
        // overrides the memory just tuned.
        const QSignalBlocker block(Frecuencia);
        Frecuencia->setCurrentIndex(0);
        e.setMode(modoPrincipal ? modoPrincipal() : QStringLiteral("PSK"));
        return;
    }
    // Without CAT, the band comes from the kHz value; an empty band leaves the band field as it
    // was.
    const QString band = presets::memoryBand(*khz);
    if (!band.isEmpty())
        e.setText(EntryPanel::Field::Band, band);
    e.setText(EntryPanel::Field::Frequency, QString::number(*khz));
}

void PresetsPanel::abreDialogo(int n, const QString &valor)
{
    // With no dialog handed over through setDialogo, a memory cannot be set or edited.
    TForm39 *d = dialogo();
    if (!d)
        return;
    // The dialog gets the button and its key so it can write the new caption and stored value
    // back.
    d->botonmemoria = memorias[size_t(n - 1)];
    d->clavememoria = presets::memoryKey(n);
    d->Edit1->setText(valor);
    d->Edit1->selectAll();
    zvk::front::open(d);
}

void PresetsPanel::Editar1Click()
{
    // memoriaelegida stays 0 until the first right press, so the menu actions do nothing before
    // one.
    if (memoriaelegida < 1 || memoriaelegida > presets::kMemories)
        return;
    const ConfigStore *cfg = app().config;
    // Edit starts from the stored value, not from the caption; a closed store gives empty text.
    abreDialogo(memoriaelegida, cfg && cfg->isOpen() ? presets::loadMemory(*cfg, memoriaelegida) : QString());
}

void PresetsPanel::Limpiar1Click()
{
    if (memoriaelegida < 1 || memoriaelegida > presets::kMemories)
        return;
    // Restoring the key caption is what marks the memory empty for memoriaelegida's next left
    // click.
    memorias[size_t(memoriaelegida - 1)]->setText(presets::memoryKey(memoriaelegida));
    if (ConfigStore *cfg = app().config; cfg && cfg->isOpen())
        presets::saveMemory(*cfg, memoriaelegida, QString());
}

bool PresetsPanel::eventFilter(QObject *watched, QEvent *event)
{
    for (int i = 0; i < presets::kMemories; ++i) {
        if (watched != memorias[size_t(i)])
            continue;
        // Events other than mouse presses and releases, and events of other widgets, go on to
        // QWidget::eventFilter.
        if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonRelease)
            break;
        auto *me = static_cast<QMouseEvent *>(event);
        if (me->button() != Qt::RightButton)
            break;
        // The press only records the memory; the menu opens at the release, and only if the
        // release lands inside the button. Both are consumed, so a right click never reaches the
        // button's clicked signal.
        if (event->type() == QEvent::MouseButtonPress) {
            memoriaelegida = i + 1;
        } else if (memorias[size_t(i)]->rect().contains(me->position().toPoint())) {
            PopupMenu1->popup(memorias[size_t(i)]->mapToGlobal(me->position().toPoint()));
        }
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace zvk
