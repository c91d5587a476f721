/*
 * Connects each MainView signal to the non-null controls of MainViewControls, with `context` as
 * receiver so every connection ends when it is destroyed. The band, mode and operator combos are
 * written with their signals blocked, and EntryPanel is then told the text they show, because
 * their own handlers do not run. Lambdas copy the control pointers in `c` but hold `view` and
 * `entry` by reference, so both must outlive `context`.
 */
#include "core/windows/main_view_mirror.h"

#include "core/entry_panel_model.h"
#include "core/main_view.h"
#include "platform/widget_helpers.h"
#include "platform/widgets.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QSignalBlocker>
#include <QWidget>

namespace zvk {

namespace {

// Selects `selected` if present, else the first item, else -1 for an empty list. For example,
// items {"20m","40m"} with "80m" selected gives index 0, "20m".
void fill(QComboBox *combo, const QStringList &items, const QString &selected)
{
    const QSignalBlocker block(combo);
    combo->clear();
    combo->addItems(items);
    const int i = combo->findText(selected);
    combo->setCurrentIndex(i >= 0 ? i : (items.isEmpty() ? -1 : 0));
}

} // namespace

void mirrorMainView(MainView &view, EntryPanel &entry, const MainViewControls &c, QObject *context)
{
    using F = EntryPanel::Field;
    // A list written without its handlers: the model learns what it shows now.
    auto told = [&entry](F field, QComboBox *combo) { entry.setText(field, combo->currentText()); };

    if (c.window)
        QObject::connect(&view, &MainView::captionChanged, context,
                         [w = c.window](const QString &t) { w->setWindowTitle(t); });
    // When a log opens, the operator combo is refilled with its first operator chosen (-1 when
    // there are none), and the log-dependent menu actions are enabled.
    QObject::connect(&view, &MainView::openLogShown, context, [&view, c, told] {
        if (c.Panel3)
            c.Panel3->setEnabled(true);
        if (c.Label40)
            c.Label40->setText(view.stationCall());
        if (c.Label49)
            c.Label49->setText(view.logName());
        if (c.Label50)
            c.Label50->setText(view.municipality());
        if (c.ComboBox3) {
            c.ComboBox3->clear();
            c.ComboBox3->addItems(view.operators());
            c.ComboBox3->setCurrentIndex(view.operators().isEmpty() ? -1 : 0);
            told(F::Operator, c.ComboBox3);
        }
        for (QAction *a : {c.IntercambiodeLog1, c.ModosDigitales1, c.PromocinRadio1, c.PermitirQSOExterno1,
                           c.Sincronizar1})
            if (a)
                a->setEnabled(true);
    });
    // The band and mode lists: filled when the log's lists change, set when one is chosen.
    using ListChanged = void (MainView::*)(const QStringList &, const QString &);
    using Chosen = void (MainView::*)(const QString &);
    // A null combo gets no connections at all. Each other combo follows two signals: a new list is
    // refilled through fill, and a single choice is set by text. Both then tell the entry panel.
    auto followList = [&view, context, told](QComboBox *box, F field, ListChanged changed, Chosen chosen) {
        if (!box)
            return;
        QObject::connect(&view, changed, context, [box, field, told](const QStringList &items, const QString &sel) {
            fill(box, items, sel);
            told(field, box);
        });
        QObject::connect(&view, chosen, context, [box, field, told](const QString &text) {
            setComboText(box, text, ComboSignals::Blocked);
            told(field, box);
        });
    };
    followList(c.ComboBox1, F::Band, &MainView::bandsChanged, &MainView::bandChosen);
    followList(c.ComboBox2, F::Mode, &MainView::modesChanged, &MainView::modeChosen);
    if (c.ComboBox3)
        QObject::connect(&view, &MainView::operatorChosen, context, [c, told](const QString &op) {
            setComboText(c.ComboBox3, op, ComboSignals::Blocked);
            told(F::Operator, c.ComboBox3);
        });
    // The contest panel, its two labels and the rescoring action always switch together.
    QObject::connect(&view, &MainView::contestShownChanged, context, [c](bool on) {
        for (QWidget *w : {c.Panel11, static_cast<QWidget *>(c.Label67), static_cast<QWidget *>(c.Label68)})
            if (w)
                w->setVisible(on);
        if (c.RecalcularPuntos1)
            c.RecalcularPuntos1->setEnabled(on);
    });
    if (c.Label67)
        QObject::connect(&view, &MainView::scoreLabelChanged, context, [l = c.Label67](const QString &t) { l->setText(t); });
    QObject::connect(&view, &MainView::sortPickersEnabledChanged, context, [c](bool on) {
        for (QComboBox *p : {c.ComboBox4, c.ComboBox5})
            if (p)
                p->setEnabled(on);
    });
    if (c.StatusBar1)
        QObject::connect(&view, &MainView::statusTextChanged, context,
                         [bar = c.StatusBar1](int panel, const QString &t) { bar->setPanelText(panel, t); });
    if (c.PermitirQSOExterno1)
        QObject::connect(&view, &MainView::apiListeningChanged, context,
                         [a = c.PermitirQSOExterno1](bool on) { a->setChecked(on); });
    if (c.Master1)
        QObject::connect(&view, &MainView::linkMasterEnabledChanged, context,
                         [a = c.Master1](bool on) { a->setEnabled(on); });
    // Switching the link off unticks Master, slave and synchronising, and ticks Off.
    QObject::connect(&view, &MainView::linkSwitchedOff, context, [c] {
        for (QAction *a : {c.Master1, c.Esclavo1, c.Sincronizar1})
            if (a)
                a->setChecked(false);
        if (c.Desactivado1)
            c.Desactivado1->setChecked(true);
    });
    // The three role actions are made checkable and only the one matching `role` is ticked, so
    // exactly one of those present shows as on.
    QObject::connect(&view, &MainView::linkRoleShown, context, [c](MainView::LinkRole role) {
        const std::pair<QAction *, MainView::LinkRole> items[] = {
            {c.Master1, MainView::LinkRole::Master}, {c.Esclavo1, MainView::LinkRole::Slave},
            {c.Desactivado1, MainView::LinkRole::Off}};
        for (const auto &[a, r] : items)
            if (a) {
                a->setCheckable(true);
                a->setChecked(r == role);
            }
    });
    // Synchronising is made checkable on first use and then follows the shown state.
    if (c.Sincronizar1)
        QObject::connect(&view, &MainView::synchronisingShown, context, [a = c.Sincronizar1](bool on) {
            a->setCheckable(true);
            a->setChecked(on);
        });
    if (c.Edit1)
        QObject::connect(&view, &MainView::callFocusRequested, context, [e = c.Edit1] { e->setFocus(); });
}

} // namespace zvk
