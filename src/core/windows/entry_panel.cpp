// The main window's contact entry: the entry panel and the search list, their fields'
// handlers and the wiring of the entry panel, the grid's clicks and menus.
#include "core/navigation.h"
#include "core/windows/main_window.h"
#include "core/windows/handler_guard.h"

#include "platform/front_window.h"
#include "core/band_plan.h"
#include "core/entry_panel_model.h"
#include "core/main_view.h"
#include "core/service_status.h"
#include "core/entry_search.h"
#include "core/geodesy.h"
#include "core/log_columns.h"
#include "core/log_grid_ops.h"
#include "core/logbook_config.h"
#include "core/rig_link.h"
#include "core/windows/about_window.h"
#include "core/windows/column_chooser_window.h"
#include "core/windows/contest_panel.h"
#include "core/windows/earlier_contacts_window.h"
#include "core/windows/forms.h"
#include "core/windows/logbook_link.h"
#include "core/windows/station_window.h"
#include "platform/prompter.h"
#include "platform/widget_helpers.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolButton>

using zvk::app;
using zvk::paintPath;
using zvk::guarded;
namespace col = zvk::logcol;

namespace {

const char *const kAddCaption = "&Añadir QSO";

// Shows a band in the band list from code (the band handler does not run): its list entry
// when it has one, else the typed text.
void selectBand(QComboBox *combo, const QString &band)
{
    const int i = combo->findText(band, Qt::MatchExactly);
    if (i >= 0)
        combo->setCurrentIndex(i);
    else
        combo->setCurrentText(band);
}

// Focus, key and mouse events of the entry panel's fields.
class EntryEvents : public QObject
{
public:
    EntryEvents(TForm1 *f) : QObject(f), m_f(f) {}

    bool eventFilter(QObject *o, QEvent *e) override
    {
        TForm1 *f = m_f;
        switch (e->type()) {
        case QEvent::FocusIn: {
            // Taking the window up again (or closing a menu over it) enters no field,
            // unless the focus was moved to another field while the window was left.
            if (!betweenControls(e) && o == m_entered)
                break;
            QObject *left = m_entered;
            m_entered = o;
            if (left == f->Edit4 && o != f->Edit4)
                guarded([f] { f->Edit4Exit(); });
            if (o == f->Edit1)
                guarded([f] { f->Edit1Enter(); });
            else if (o == f->Edit6)
                guarded([f] { f->Edit6Enter(); });
            break;
        }
        case QEvent::FocusOut:
            // Leaving the window (or opening a menu over it) leaves no field.
            if (!betweenControls(e))
                break;
            if (o == m_entered)
                m_entered = nullptr;
            if (o == f->Edit4)
                guarded([f] { f->Edit4Exit(); });
            break;
        case QEvent::KeyPress:
            if (o == f->Edit4) {
                const QString t = static_cast<QKeyEvent *>(e)->text();
                if (t.size() == 1 && t[0].isPrint() && !f->Edit4KeyPress(t[0]))
                    return true;
            }
            break;
        case QEvent::MouseButtonRelease: {
            auto *me = static_cast<QMouseEvent *>(e);
            if (o == f->CheckBox2 && me->button() == Qt::LeftButton) {
                // After the box has taken the click.
                QMetaObject::invokeMethod(f, [f] { f->CheckBox2MouseUp(); }, Qt::QueuedConnection);
            }
            break;
        }
        default:
            break;
        }
        return false;
    }

private:
    // A field is entered or left when the focus moves between the window's controls, not
    // when the whole window is left or taken up again, nor when a menu or popup opens
    // over it and closes.
    static bool betweenControls(QEvent *e)
    {
        const Qt::FocusReason why = static_cast<QFocusEvent *>(e)->reason();
        return why != Qt::ActiveWindowFocusReason && why != Qt::PopupFocusReason;
    }

    TForm1 *m_f;
    QObject *m_entered = nullptr; // the watched field that holds the window's focus
};

} // namespace

// ---- Wiring ------------------------------------------------------------------------------

// Keeps the program's entry panel model and this window's entry widgets equal both ways:
// what the operator types reaches the model, what another part writes into the model
// shows here (and runs the widget's own handlers, as typing would).
namespace {
class EntryMirror : public QObject
{
public:
    EntryMirror(TForm1 *f, zvk::EntryPanel *model) : QObject(f), m_exchange(f->Edit5), m_model(model)
    {
        using F = zvk::EntryPanel::Field;
        const std::pair<F, QLineEdit *> edits[] = {
            {F::Call, f->Edit1}, {F::RstReceived, f->Edit2}, {F::RstSent, f->Edit3},
            {F::Frequency, f->Edit4}, {F::Exchange, f->Edit5}};
        for (const auto &pair : edits) {
            const F field = pair.first; // named copies: lambdas below capture them
            QLineEdit *edit = pair.second;
            m_edits[int(field)] = edit;
            model->setText(field, edit->text());
            // The text as it is now: a handler of the same change (upper-casing) may have
            // changed it since the signal was sent.
            connect(edit, &QLineEdit::textChanged, this, [model, field, edit] { model->setText(field, edit->text()); });
        }
        const std::pair<F, QComboBox *> combos[] = {{F::Band, f->ComboBox1}, {F::Mode, f->ComboBox2}, {F::Operator, f->ComboBox3}};
        for (const auto &pair : combos) {
            const F field = pair.first;
            QComboBox *combo = pair.second;
            m_combos[int(field)] = combo;
            model->setText(field, combo->currentText());
            connect(combo, &QComboBox::currentTextChanged, this, [model, field, combo] { model->setText(field, combo->currentText()); });
        }
        connect(model, &zvk::EntryPanel::textChanged, this, [this](zvk::EntryPanel::Field field, const QString &t) {
            if (QLineEdit *e = m_edits[int(field)]) {
                if (e->text() != t)
                    e->setText(t);
            } else if (QComboBox *c = m_combos[int(field)]) {
                if (c->currentText() != t)
                    c->setCurrentText(t);
                // A list that takes no typed text keeps its choice for a text it lacks.
                m_model->setText(field, c->currentText());
            }
        });
        model->setExchangeEnabled(f->Edit5->isEnabled());
        f->Edit5->installEventFilter(this);
        // Another part enabling or disabling the exchange; the model keeps what the field
        // shows (a field inside a disabled panel stays disabled).
        connect(model, &zvk::EntryPanel::exchangeEnabledChanged, f->Edit5, [f, model](bool on) {
            if (f->Edit5->isEnabled() == on)
                return;
            f->Edit5->setEnabled(on);
            model->setExchangeEnabled(f->Edit5->isEnabled());
        });
        // The frequency and band fields follow the lock (the rig's poll owns them).
        connect(model, &zvk::EntryPanel::frequencyLockedChanged, f, [f](bool on) {
            f->Edit4->setEnabled(!on);
            f->ComboBox1->setEnabled(!on);
        });
        QAction *processing = f->ProcesarLog1->menuAction();
        model->setLogOpen(processing->isEnabled());
        connect(processing, &QAction::enabledChanged, model, &zvk::EntryPanel::setLogOpen);
        zvk::ServiceStatus &status = app().status();
        status.setDatosQrz(f->DatosdeQRZcom2->isChecked());
        status.setDatosHamQth(f->DatosdeQRZcom1->isChecked());
        connect(f->DatosdeQRZcom2, &QAction::toggled, &status, &zvk::ServiceStatus::setDatosQrz);
        connect(f->DatosdeQRZcom1, &QAction::toggled, &status, &zvk::ServiceStatus::setDatosHamQth);
        // The services tick and untick the callbook items as their log-ins go.
        connect(&status, &zvk::ServiceStatus::datosQrzChanged, f->DatosdeQRZcom2, &QAction::setChecked);
        connect(&status, &zvk::ServiceStatus::datosHamQthChanged, f->DatosdeQRZcom1, &QAction::setChecked);
        if (f->EnviareQSL1) {
            status.setEnviaEqsl(f->EnviareQSL1->isChecked());
            connect(f->EnviareQSL1, &QAction::toggled, &status, &zvk::ServiceStatus::setEnviaEqsl);
        }
    }

    bool eventFilter(QObject *o, QEvent *e) override
    {
        // The field itself, not through the window: this also runs while the window is
        // being taken down.
        if (o == m_exchange && e->type() == QEvent::EnabledChange)
            m_model->setExchangeEnabled(m_exchange->isEnabled());
        return false;
    }

private:
    QLineEdit *m_exchange;
    zvk::EntryPanel *m_model;
    QLineEdit *m_edits[zvk::EntryPanel::kFieldCount] = {};
    QComboBox *m_combos[zvk::EntryPanel::kFieldCount] = {};
};
} // namespace

void TForm1::conectaEntrada()
{
    creaAlta();
    new EntryMirror(this, &app().entryPanel());
    // Another window asking the contact panel to show a call's entity.
    connect(&app().mainView(), &zvk::MainView::entityRequested, this, [this](const QString &call, const QString &band) {
        guarded([&] { damedatos(call, band); });
    });

    // A right click on the grid, on a cell or on its row's number, (or the menu key)
    // picks the row and opens the grid's menu.
    connect(StringGrid1View, &zvk::StringGridView::menuRequested, this, [this](int c, int r, const QPoint &at) {
        guarded([&] { StringGrid1MouseUp(Qt::RightButton, c, r, at); });
    });

    auto *events = new EntryEvents(this);
    m_entryEvents = events;
    for (QObject *o : {static_cast<QObject *>(Edit1), static_cast<QObject *>(Edit4),
                       static_cast<QObject *>(Edit6), static_cast<QObject *>(CheckBox2),
                       static_cast<QObject *>(StringGrid1View->viewport())})
        o->installEventFilter(events);

    auto on = [this](auto *sender, auto signal, void (TForm1::*handler)()) {
        connect(sender, signal, this, [this, handler] { guarded([&] { (this->*handler)(); }); });
    };
    on(Edit1, &QLineEdit::textChanged, &TForm1::Edit1Change);
    on(Edit1, &QLineEdit::returnPressed, &TForm1::Edit1KeyPress);
    on(Edit2, &QLineEdit::returnPressed, &TForm1::Edit2KeyPress);
    on(Edit3, &QLineEdit::returnPressed, &TForm1::Edit3KeyPress);
    on(Edit5, &QLineEdit::returnPressed, &TForm1::Edit5KeyPress);
    on(Edit4, &QLineEdit::returnPressed, &TForm1::Edit2KeyPress); // Enter: to the sent report
    on(Edit2, &QLineEdit::textChanged, &TForm1::Edit2Change);
    on(Edit3, &QLineEdit::textChanged, &TForm1::Edit3Change);
    on(Edit4, &QLineEdit::textChanged, &TForm1::Edit4Change);
    // A time, date or exchange marked red by the add road turns back as it is changed
    // (typed, or filled by the digital-modes window or a received contact).
    for (QLineEdit *e : {MaskEdit1, MaskEdit2, Edit5})
        connect(e, &QLineEdit::textChanged, this, [e] { zvk::setRed(e, false); });
    on(ComboBox1, &QComboBox::activated, &TForm1::ComboBox1Change);
    // The entity of a call depends on the band (a CB division on 11M, a prefix elsewhere):
    // the call is looked up again whenever the band changes, however it changes (list,
    // typed band, frequency, rig), so the contact is logged with its own band's entity.
    // However the band changes, the duplicate flag is checked again for it, and a band
    // marked red by a refused add turns back once it is one of the log's bands.
    connect(ComboBox1, &QComboBox::currentTextChanged, this, [this] {
        buscaEntidad();
        guarded([this] { compruebapartereves(Edit1->text()); });
        if (QLineEdit *band = ComboBox1->lineEdit())
            if (zvk::bandplan::isLogBand(ComboBox1->currentText(), bandList()))
                zvk::setRed(band, false);
    });
    on(ComboBox2, &QComboBox::activated, &TForm1::ComboBox2Change);
    if (ComboBox1->lineEdit())
        on(ComboBox1->lineEdit(), &QLineEdit::textEdited, &TForm1::ComboBox1Change);
    if (ComboBox2->lineEdit())
        on(ComboBox2->lineEdit(), &QLineEdit::textEdited, &TForm1::ComboBox2Change);
    on(CheckBox2, &QCheckBox::toggled, &TForm1::CheckBox2Click);
    on(Edit6, &QLineEdit::textChanged, &TForm1::Edit6Change);
    on(ListBox1, &QListView::doubleClicked, &TForm1::ListBox1DblClick);
    on(SpeedButton1, &QToolButton::clicked, &TForm1::SpeedButton1Click);

    on(ComboBox4, &QComboBox::activated, &TForm1::ComboBox4Change);
    on(ComboBox5, &QComboBox::activated, &TForm1::ComboBox5Change);
    on(Reenumerarlog1, &QAction::triggered, &TForm1::Reenumerarlog1Click);
    on(ImportarCabrillo1, &QAction::triggered, &TForm1::ImportarCabrillo1Click);
    on(ImportarADIF1, &QAction::triggered, &TForm1::ImportarADIF1Click);
    on(eQSLEnviada1, &QAction::triggered, &TForm1::eQSLEnviada1Click);
    on(eQSLRecibida1, &QAction::triggered, &TForm1::eQSLRecibida1Click);
    on(QSLEnviada1, &QAction::triggered, &TForm1::QSLEnviada1Click);
    on(QSLRecibida1, &QAction::triggered, &TForm1::QSLRecibida1Click);
    on(VerColumnasenelLog1, &QAction::triggered, &TForm1::VerColumnasenelLog1Click);
    on(Button1, &QPushButton::clicked, &TForm1::Button1Click);
    on(StringGrid1View, &zvk::StringGridView::cellDoubleClicked, &TForm1::StringGrid1DblClick);
    connect(StringGrid1View, &zvk::StringGridView::cellClicked, this, [this](int, int row) {
        m_log.selectRow(row);
        guarded([this] { StringGrid1Click(); });
    });
    connect(StringGrid1, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex &tl) {
        if (tl.row() == 0 && tl.column() == 0)
            StringGrid1DrawCell();
    });
    // A grid replaced as a whole (a log opened or emptied) is drawn anew as well.
    connect(StringGrid1, &QAbstractItemModel::modelReset, this, [this] { StringGrid1DrawCell(); });
    connect(Acercade1, &QAction::triggered, this, [] { zvk::app().navigation().show(QStringLiteral("TForm16"), zvk::Navigation::Modality::Application); });
    for (QAction *a : Fuentes) {
        const int size = a->objectName().mid(6).toInt();
        connect(a, &QAction::triggered, this, [this, size] { guarded([&] { FuenteClick(size); }); });
    }
    // Band and frequency agree however the band is set (the list, typing, a log opened or
    // created, which set the list without its handlers, a received contact): a frequency
    // outside the new band gives way to the band's own, unless the rig's poll owns both.
    connect(&app().entryPanel(), &zvk::EntryPanel::textChanged, this,
            [this](zvk::EntryPanel::Field field, const QString &band) {
                if (field != zvk::EntryPanel::Field::Band || m_log.rigConnected())
                    return;
                const QString f = zvk::bandplan::agreeingFrequency(band, Edit4->text());
                if (f != Edit4->text())
                    Edit4->setText(f);
            });
    // The rig's frequency selects its band.
    auto followRig = [this](zvk::RigLink *rig) {
        if (rig)
            connect(rig, &zvk::RigLink::frequencyChanged, this,
                    [this](qint64 hz) { guarded([&] { seleccionaBandaDeFrecuencia(hz); }); });
    };
    connect(&m_log, &zvk::LogBook::rigLinkChanged, this, followRig);
    followRig(m_log.rigLink());
}

QStringList TForm1::bandList() const
{
    const QStringList &bands = m_log.bands();
    return bands.isEmpty() ? zvk::defaultBands() : bands;
}

void TForm1::seleccionaBandaDeFrecuencia(qint64 hz)
{
    const QString band = zvk::bandplan::bandForHz(hz);
    if (!band.isEmpty())
        selectBand(ComboBox1, band);
}

// ---- Entry panel --------------------------------------------------------------------------

void TForm1::compruebapartereves(const QString &indi)
{
    SpeedButton1->setText(QString::fromUtf8(kAddCaption));
    app().entryPanel().setDuplicate(false);
    QFont bold = SpeedButton1->font();
    bold.setBold(true);
    SpeedButton1->setFont(bold);
    SpeedButton1->setPalette(QPalette());
    const zvk::DupCheckResult r = zvk::compruebapartereves(
        m_log.index(), *StringGrid1, indi, ComboBox1->currentText(), ComboBox2->currentText());
    if (r.dupe) {
        SpeedButton1->setText(QStringLiteral("DUPE!"));
        app().entryPanel().setDuplicate(true);
        QPalette p = SpeedButton1->palette();
        p.setColor(QPalette::ButtonText, Qt::red);
        SpeedButton1->setPalette(p);
    }
    m_listaLlamadas->setRows(r.rows);
}

void TForm1::compruebabuscar(const QString &indi)
{
    m_listaLlamadas->setRows(zvk::compruebabuscar(m_log.index(), *StringGrid1, indi));
}

void TForm1::Edit1Change()
{
    const QString call = Edit1->text();
    if (call.isEmpty()) {
        m_listaLlamadas->clear();
    } else {
        buscaEntidad();
        compruebapartereves(call);
    }
    zvk::setRed(Edit1, false);
}

void TForm1::buscaEntidad()
{
    const QString call = Edit1->text();
    if (call.isEmpty())
        return;
    guarded([&] { damedatos(call, ComboBox1->currentText()); });
}

void TForm1::Edit1Enter()
{
    Edit6->clear();
    const zvk::bandplan::Reports r = zvk::bandplan::reportsOnCallEnter(
        ComboBox2->currentText(), ComboBox2->findText(ComboBox2->currentText(), Qt::MatchExactly),
        {Edit2->text(), Edit3->text()});
    Edit2->setText(r.received);
    Edit3->setText(r.sent);
}

void TForm1::Edit1KeyPress()
{
    if (CheckBox2->isChecked())
        SpeedButton1->click();
    else if (Edit5->isEnabled())
        Edit5->setFocus();
    else
        Edit2->setFocus();
}

void TForm1::Edit2KeyPress()
{
    Edit3->setFocus();
}

void TForm1::Edit3KeyPress()
{
    SpeedButton1->click();
}

void TForm1::Edit5KeyPress()
{
    SpeedButton1->click();
}

void TForm1::Edit2Change()
{
    zvk::setRed(Edit2, false);
}

void TForm1::Edit3Change()
{
    zvk::setRed(Edit3, false);
}

void TForm1::Edit4Change()
{
    if (config() && config()->isOpen())
        guarda(QStringLiteral("LastFreq"), Edit4->text());
}

void TForm1::Edit4Exit()
{
    if (const auto band = zvk::bandplan::bandForFieldText(Edit4->text()))
        selectBand(ComboBox1, *band);
}

bool TForm1::Edit4KeyPress(QChar key)
{
    return zvk::bandplan::frequencyKeyAccepted(key);
}

void TForm1::ComboBox1Change()
{
    compruebapartereves(Edit1->text());
    // The position of the band shown: a typed band has not moved the list's current entry.
    const int position = ComboBox1->findText(ComboBox1->currentText(), Qt::MatchExactly);
    if (config() && config()->isOpen() && position >= 0)
        guarda(QStringLiteral("LastBand"), QString::number(position));
    if (!m_log.rigConnected())
        if (const auto f = zvk::bandplan::defaultFrequency(ComboBox1->currentText()))
            Edit4->setText(*f);
}

void TForm1::ComboBox2Change()
{
    compruebapartereves(Edit1->text());
    const QString mode = ComboBox2->currentText();
    const zvk::bandplan::Reports r = zvk::bandplan::reportsOnModeChange(
        mode, ComboBox2->findText(mode, Qt::MatchExactly));
    Edit2->setText(r.received);
    Edit3->setText(r.sent);
}

void TForm1::CheckBox1Click()
{
    MaskEdit1->setEnabled(!CheckBox1->isChecked());
    MaskEdit2->setEnabled(!CheckBox1->isChecked());
}

void TForm1::CheckBox2Click()
{
    const bool direct = CheckBox2->isChecked();
    for (QWidget *s : {Shape2, Shape8, Shape9})
        paintPath(s, !direct);
    for (QWidget *s : {Shape5, Shape6, Shape7})
        paintPath(s, direct);
}

void TForm1::CheckBox2MouseUp()
{
    Edit1->setFocus();
}

void TForm1::Edit6Change()
{
    compruebabuscar(Edit6->text());
}

void TForm1::Edit6Enter()
{
    Edit6->clear();
}

void TForm1::ListBox1DblClick()
{
    const QModelIndex item = ListBox1->currentIndex();
    if (!item.isValid())
        return;
    const QString c = m_listaLlamadas->text(item.row());
    const int first = zvk::firstRowOfCall(*StringGrid1, c);
    if (first >= 0)
        m_log.selectRow(first);
    app().mainView().showEarlierContacts(c);
}

void TForm1::SpeedButton1Click()
{
    // From any other thread the road queues itself to this window's thread.
    m_addRoad->press();
}
