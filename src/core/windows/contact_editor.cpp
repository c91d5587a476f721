/*
 * Edits one contact row of the log grid in a tabbed dialog. abre copies the row into the fields
 * and remembers it in filaconsulta; SpeedButton2Click checks the fields, writes them back as a
 * Contact through the log book, saves the file, refreshes the main view and hides the dialog.
 * m_opening counts openings and hidings, so a callbook answer that arrives after the dialog was
 * closed or reopened is dropped. An event filter turns Enter into save or add-reference, and a log
 * signal keeps the QSL boxes in step with marks made elsewhere while the dialog is open.
 */
#include "core/entry_panel_model.h"
#include "core/windows/contact_editor.h"

#include "platform/front_window.h"
#include "core/contact_editing.h"
#include "core/geodesy.h"
#include "core/log_columns.h"
#include "core/log_grid_ops.h"
#include "core/logbook.h"
#include "core/service_status.h"
#include "core/main_view.h"
#include "core/windows/contest_panel.h"
#include "core/windows/forms.h"
#include "core/windows/messages.h"
#include "core/windows/typed_length.h"
#include "platform/data_folder.h"
#include "platform/prompter.h"
#include "platform/widget_helpers.h"
#include "platform/widgets.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

using zvk::app;
using zvk::setComboText;
using zvk::u8;
namespace col = zvk::logcol;

namespace {

// A text-only tool button, given an object name so it can be found by that name.
QToolButton *button(const char *name, const char *text)
{
    auto *b = zvk::named<QToolButton>(name);
    b->setText(QString::fromUtf8(text));
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return b;
}

QLineEdit *edit(const char *name)
{
    return zvk::named<QLineEdit>(name);
}

// Editable combos use NoInsert, so typed text is kept as the current text without being added to
// the item list.
QComboBox *combo(const char *name, const QStringList &items, bool editable)
{
    auto *c = zvk::named<QComboBox>(name);
    c->setEditable(editable);
    if (editable)
        c->setInsertPolicy(QComboBox::NoInsert);
    c->addItems(items);
    return c;
}

// The log's flag form. abre and the contactChanged handler treat only "Y" as checked.
QString yn(const QCheckBox *b)
{
    return b->isChecked() ? QStringLiteral("Y") : QStringLiteral("N");
}

} // namespace

TForm5::TForm5(QWidget *parent) : FormWindow(parent)
{
    setObjectName(QStringLiteral("Form5"));
    app().forms.Form5 = this;
    setWindowTitle(QStringLiteral("Editar Contacto"));

    PageControl1 = zvk::named<QTabWidget>("PageControl1");

    // General
    Edit1 = edit("Edit1");
    zvk::makeUpperCase(Edit1);
    MaskEdit1 = edit("MaskEdit1");
    // "0" needs a digit and "9" allows one, so only the first hour digit is required; blanks show
    // as "_". Whether the time is valid is judged on save by momentOf.
    MaskEdit1->setInputMask(QStringLiteral("09:99;_"));
    MaskEdit2 = edit("MaskEdit2");
    // The year and month digits are required, while both day digits are optional.
    MaskEdit2->setInputMask(QStringLiteral("0000/00/99;_"));
    Edit2 = edit("Edit2");
    zvk::makeUpperCase(Edit2);
    Edit3 = edit("Edit3");
    zvk::makeUpperCase(Edit3);
    ComboBox1 = combo("ComboBox1", {"160M", "80M", "60M", "40M", "30M", "20M", "17M", "15M", "12M", "11M", "10M", "6M",
                                    "4M", "2M", "70CM", "23CM", "13CM", "6CM", "3CM", "1.5CM", "6MM"},
                      true);
    zvk::makeUpperCase(ComboBox1);
    ComboBox2 = combo("ComboBox2", {"SSB", "CW", "AM", "FM", "RTTY", "PSK", "SSTV", "FT8", "OTRO"}, true);
    zvk::makeUpperCase(ComboBox2);
    Edit14 = edit("Edit14");
    Edit4 = edit("Edit4");
    zvk::makeUpperCase(Edit4);
    auto *general = new QWidget;
    auto *g = new QFormLayout(general);
    g->addRow(QStringLiteral("Distintivo"), Edit1);
    g->addRow(QStringLiteral("UTC:"), MaskEdit1);
    g->addRow(QStringLiteral("Fecha:"), MaskEdit2);
    g->addRow(QStringLiteral("RST Recibido"), Edit2);
    g->addRow(QStringLiteral("RST Enviado"), Edit3);
    g->addRow(QStringLiteral("Banda"), ComboBox1);
    g->addRow(QStringLiteral("Modo"), ComboBox2);
    g->addRow(QStringLiteral("Frecuencia"), Edit14);
    g->addRow(QStringLiteral("Operador"), Edit4);
    PageControl1->addTab(general, QStringLiteral("General"));

    // QSL
    CheckBox1 = zvk::named<QCheckBox>("CheckBox1", QStringLiteral("QSL Enviada"));
    CheckBox2 = zvk::named<QCheckBox>("CheckBox2", QStringLiteral("QSL Recibida"));
    ComboBox3 = combo("ComboBox3", {"Directa", "Bureau", "Eurao", "Digital", "Email", "En Mano"}, false);
    CheckBox3 = zvk::named<QCheckBox>("CheckBox3", u8("QSL Electrónica Enviada *"));
    CheckBox4 = zvk::named<QCheckBox>("CheckBox4", u8("QSL Electrónica Recibida *"));
    auto *qsl = new QWidget;
    auto *q = new QFormLayout(qsl);
    q->addRow(CheckBox1);
    q->addRow(CheckBox2);
    q->addRow(QStringLiteral("Modo:"), ComboBox3);
    q->addRow(CheckBox3);
    q->addRow(CheckBox4);
    q->addRow(zvk::plainLabel(u8("* eQSL para radioaficionados, MyeQSL para CB27")));
    PageControl1->addTab(qsl, QStringLiteral("QSL"));

    // Datos de contacto
    Edit5 = edit("Edit5");
    Edit6 = edit("Edit6");
    Edit7 = edit("Edit7");
    Edit8 = edit("Edit8");
    zvk::limitTypedLength(Edit8, 5);
    Edit9 = edit("Edit9");
    Edit10 = edit("Edit10");
    zvk::limitTypedLength(Edit10, 6);
    Edit11 = edit("Edit11");
    Edit12 = edit("Edit12");
    SpeedButton4 = button("SpeedButton4", "Descargar Info");
    SpeedButton3 = button("SpeedButton3", "QRZ");
    Label4 = zvk::plainLabel(QString(), "Label4");
    auto *data = new QWidget;
    auto *d = new QFormLayout(data);
    d->addRow(QStringLiteral("Nombre"), Edit5);
    d->addRow(u8("Dirección"), Edit6);
    d->addRow(QString(), Edit7);
    d->addRow(QStringLiteral("C.P."), Edit8);
    d->addRow(u8("País"), Edit9);
    d->addRow(QStringLiteral("Locator"), Edit10);
    d->addRow(QStringLiteral("Email"), Edit11);
    d->addRow(QStringLiteral("QSL Via"), Edit12);
    auto *fetchRow = new QHBoxLayout;
    fetchRow->addWidget(SpeedButton4);
    fetchRow->addWidget(zvk::plainLabel(QStringLiteral("Tienes que estar conectado a\nlas bases de datos (DB).")));
    fetchRow->addWidget(SpeedButton3);
    fetchRow->addWidget(Label4);
    d->addRow(fetchRow);
    PageControl1->addTab(data, QStringLiteral("Datos de contacto"));

    // Comentarios
    Memo3 = zvk::named<QPlainTextEdit>("Memo3");
    auto *comments = new QWidget;
    (new QVBoxLayout(comments))->addWidget(Memo3);
    PageControl1->addTab(comments, QStringLiteral("Comentarios"));

    // Diplomas
    ListBox1 = zvk::named<QListWidget>("ListBox1");
    ComboBox4 = combo("ComboBox4", {}, false);
    Edit13 = edit("Edit13");
    SpeedButton6 = button("SpeedButton6", "&Añadir Referencia");
    SpeedButton7 = button("SpeedButton7", "+Diploma");
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    EditarEntrada1 = PopupMenu1->addAction(QStringLiteral("&Editar Entrada"));
    EditarEntrada1->setObjectName(QStringLiteral("EditarEntrada1"));
    EliminarEntrada1 = PopupMenu1->addAction(QStringLiteral("E&liminar Entrada"));
    EliminarEntrada1->setObjectName(QStringLiteral("EliminarEntrada1"));
    ListBox1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ListBox1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { PopupMenu1->popup(ListBox1->viewport()->mapToGlobal(p)); });
    auto *awards = new QWidget;
    auto *a = new QGridLayout(awards);
    a->addWidget(zvk::plainLabel(QStringLiteral("Diploma")), 0, 0);
    a->addWidget(ComboBox4, 0, 1);
    a->addWidget(SpeedButton7, 0, 2);
    a->addWidget(zvk::plainLabel(QStringLiteral("Referencia")), 1, 0);
    a->addWidget(Edit13, 1, 1);
    a->addWidget(SpeedButton6, 1, 2);
    a->addWidget(zvk::plainLabel(QStringLiteral("Referencia para los diplomas")), 2, 0, 1, 3);
    a->addWidget(ListBox1, 3, 0, 1, 3);
    PageControl1->addTab(awards, QStringLiteral("Diplomas"));

    SpeedButton1 = button("SpeedButton1", "&Cancelar");
    SpeedButton2 = button("SpeedButton2", "&Guardar");
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(SpeedButton1);
    buttons->addWidget(SpeedButton2);
    auto *root = new QVBoxLayout(this);
    root->addWidget(PageControl1);
    root->addLayout(buttons);
    // Fixed at the layout's size hint, grown on each axis to at least 460 by 420.
    setFixedSize(sizeHint().expandedTo(QSize(460, 420)));

    // Wraps a handler so that an exception it throws ends only that action. The Edit2, Edit3 and
    // ComboBox1 handlers connected below are not wrapped.
    auto guard = [](auto fn) {
        return [fn] {
            try {
                fn();
            } catch (...) {
                // The action ends here; the editor stays usable.
            }
        };
    };
    connect(SpeedButton1, &QToolButton::clicked, this, guard([this] { SpeedButton1Click(); }));
    connect(SpeedButton2, &QToolButton::clicked, this, guard([this] { SpeedButton2Click(); }));
    connect(SpeedButton4, &QToolButton::clicked, this, guard([this] { SpeedButton4Click(); }));
    connect(SpeedButton6, &QToolButton::clicked, this, guard([this] { SpeedButton6Click(); }));
    connect(SpeedButton7, &QToolButton::clicked, this, guard([this] { SpeedButton7Click(); }));
    connect(EditarEntrada1, &QAction::triggered, this, guard([this] { EditarEntrada1Click(); }));
    connect(EliminarEntrada1, &QAction::triggered, this, guard([this] { EliminarEntrada1Click(); }));
    connect(Edit1, &QLineEdit::textChanged, this, guard([this] { Edit1Change(); }));
    // Clears the red mark left by the save's length check as soon as the field changes.
    connect(Edit2, &QLineEdit::textChanged, this, [this] { zvk::setRed(Edit2, false); });
    connect(Edit3, &QLineEdit::textChanged, this, [this] { zvk::setRed(Edit3, false); });
    connect(ComboBox1, &QComboBox::activated, this, [this] { ComboBox1Change(); });
    // A combo only has a line edit when it is editable. Typing a band clears the frequency just as
    // picking one does, so a frequency left from the old band is not turned back into that band on
    // save.
    if (ComboBox1->lineEdit())
        connect(ComboBox1->lineEdit(), &QLineEdit::textEdited, this, [this] { ComboBox1Change(); });
    connect(Edit14, &QLineEdit::editingFinished, this, guard([this] { Edit14Exit(); }));
    // The callbook database's log-in: its answer beside "QRZ", and "Descargar Info" once
    // an account is in.
    auto showBd = [this](const QString &text) {
        // An empty answer leaves the buttons as they are. Any other answer disables "QRZ", and
        // enables "Descargar Info" only when the status reports the database connected.
        if (text.isEmpty())
            return;
        Label4->setText(text);
        SpeedButton3->setEnabled(false);
        if (app().status().bdConectada())
            SpeedButton4->setEnabled(true);
    };
    // Applied once with the current state, because a state change signalled before this dialog
    // existed would otherwise be missed.
    showBd(app().status().estadoBd());
    connect(&app().status(), &zvk::ServiceStatus::estadoBdChanged, this, showBd);

    // Enter in any field but the reference field saves; in the reference field it adds
    // the reference. The comment keeps Enter for its line breaks.
    for (QWidget *w : std::initializer_list<QWidget *>{Edit1, MaskEdit1, MaskEdit2, Edit2, Edit3, ComboBox1, ComboBox2,
                                                       Edit14, Edit4, Edit5, Edit6, Edit7, Edit8, Edit9, Edit10,
                                                       Edit11, Edit12, Edit13, CheckBox1, CheckBox2, ComboBox3,
                                                       CheckBox3, CheckBox4, ListBox1, ComboBox4})
        w->installEventFilter(this);

    // A card mailed or an eQSL confirmation marked while the contact is open shows in its
    // boxes, so a later save keeps the mark instead of writing the old state back.
    connect(&app().logBook().events(), &zvk::LogEvents::contactChanged, this,
            [this](const zvk::ContactChange &change) {
        const zvk::StringGrid &grid = app().logBook().grid();
        const int row = filaconsulta;
        // Ignored while the dialog is hidden, when the change does not touch the open row, or when
        // that row is no longer a contact row.
        if (!isVisible() || !change.rows.contains(row) || !zvk::isContactRow(grid, row))
            return;
        const auto yes = [&](int column) { return grid.cell(column, row) == QLatin1String("Y"); };
        CheckBox1->setChecked(yes(col::QslEnv));
        CheckBox2->setChecked(yes(col::QslRec));
        CheckBox3->setChecked(yes(col::EqslEn));
        CheckBox4->setChecked(yes(col::EqslRc));
    });

    // Loads the award names into ComboBox4 before any contact is opened.
    FormCreate();
    // A contact of the log grid opened for editing (a double click, "&Editar QSO").
    connect(&app().mainView(), &zvk::MainView::contactEditRequested, this, &TForm5::abre);
}

QString TForm5::awardsPath() const
{
    // The file lies in the data folder when one is set; otherwise the bare name is used as a
    // relative path.
    const QString name = QString::fromLatin1(kAwardsFile);
    return app().folder ? app().folder->file(name) : name;
}

void TForm5::FormCreate()
{
    diplomas = zvk::editing::loadAwardList(awardsPath());
    ComboBox4->clear();
    ComboBox4->addItems(diplomas);
    // An index of -1 leaves no award preselected.
    ComboBox4->setCurrentIndex(-1);
}

// Sees key presses for the widgets the constructor registered; Memo3 is not among them, so Enter
// still breaks lines there.
bool TForm5::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto *k = static_cast<QKeyEvent *>(event);
        const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
        if (enter) {
            if (watched == Edit13)
                SpeedButton6->click();
            else
                SpeedButton2->click();
            // The Enter key is consumed, so the field itself never handles it.
            return true;
        }
        // Only a keypad comma counts, while a period counts from either keyboard. In Edit14 either
        // one shows the kNoDots note.
        const bool keypadDecimal = (k->modifiers() & Qt::KeypadModifier)
            && (k->key() == Qt::Key_Period || k->key() == Qt::Key_Comma);
        if (watched == Edit14 && (k->key() == Qt::Key_Period || keypadDecimal)) {
            // The key is still typed once the operator has read the note.
            if (app().prompter)
                app().prompter->message(QString::fromLatin1(kNoDots));
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TForm5::abre(int row)
{
    const zvk::StringGrid &grid = app().logBook().grid();
    // A row that is not a contact row is ignored and the dialog is not shown.
    if (!zvk::isContactRow(grid, row))
        return;
    auto c = [&](int column) { return grid.cell(column, row); };
    // Raised before the fields are filled, so a callbook answer requested during an earlier
    // opening fails its check in SpeedButton4Click.
    ++m_opening;
    Edit1->setText(c(col::Distintivo));
    Edit14->setText(c(col::Frecuencia));
    Edit2->setText(c(col::RstR));
    Edit3->setText(c(col::RstE));
    Edit4->setText(c(col::Operador));
    MaskEdit1->setText(c(col::UTC));
    MaskEdit2->setText(c(col::Fecha));
    setComboText(ComboBox1, c(col::Banda));
    setComboText(ComboBox2, c(col::Modo));
    CheckBox1->setChecked(c(col::QslEnv) == QLatin1String("Y"));
    CheckBox2->setChecked(c(col::QslRec) == QLatin1String("Y"));
    // findText returns -1 when the stored value is not one of the six items, which leaves the
    // combo empty.
    ComboBox3->setCurrentIndex(ComboBox3->findText(c(col::QslVia)));
    CheckBox3->setChecked(c(col::EqslEn) == QLatin1String("Y"));
    CheckBox4->setChecked(c(col::EqslRc) == QLatin1String("Y"));
    // Every column from Nombre to QslInfo needs a case in fieldOfColumn, since a missing case
    // yields nullptr here and again in SpeedButton2Click.
    for (int column = col::Nombre; column <= col::QslInfo; ++column)
        fieldOfColumn(column)->setText(c(column));
    Memo3->setPlainText(zvk::editing::cellToComment(c(col::Comentarios)));
    ListBox1->clear();
    ListBox1->addItems(zvk::editing::awardsOfCell(c(col::Diplomas)));
    // Stored only after the fields are filled; the save and the contactChanged handler both read
    // the row from here.
    filaconsulta = row;
    PageControl1->setCurrentIndex(0);
    // Application-modal, so other windows cannot be used while a contact is being edited.
    setWindowModality(Qt::ApplicationModal);
    zvk::front::show(this);
    raise();
    activateWindow();
}

void TForm5::FormShow()
{
    // A stored frequency of "0" is shown as an empty field.
    if (Edit14->text() == QLatin1String("0"))
        Edit14->clear();
    Edit1->setFocus();
}

void TForm5::hideEvent(QHideEvent *e)
{
    QDialog::hideEvent(e);
    ++m_opening; // a callbook answer for this opening is no longer wanted
    // Exceptions from FormHide are swallowed so that hiding always completes.
    try {
        FormHide();
    } catch (...) {
    }
}

void TForm5::FormHide()
{
    // Runs on every hide, after a save or a cancel alike, so contest points are recomputed either
    // way.
    if (app().logBook().contestMode())
        zvk::contestpanel::RecalcularPuntos1Click(zvk::scoring::OnFailure::Stop);
}

void TForm5::Edit1Change()
{
    // The main window shows the call as it is typed: entity, duplicate check and its
    // earlier contacts.
    app().mainView().showCall(Edit1->text(), ComboBox1->currentText());
    zvk::setRed(Edit1, false);
}

void TForm5::ComboBox1Change()
{
    Edit14->clear();
}

// Sets the band from the typed frequency only when a band is found. The valid flag it returns lets
// the save stop; Edit14Exit ignores it.
bool TForm5::frequencyToBand()
{
    const zvk::editing::FrequencyBand fb = zvk::editing::bandForFrequency(Edit14->text());
    if (!fb.band.isEmpty())
        setComboText(ComboBox1, fb.band);
    return fb.valid;
}

void TForm5::Edit14Exit()
{
    frequencyToBand();
}

void TForm5::SpeedButton1Click()
{
    hide();
}

bool TForm5::SpeedButton2Click()
{
    zvk::LogBook &book = app().logBook();
    // Each failed check returns false and leaves the dialog open with the fields as typed.
    if (!zvk::isContactRow(book.grid(), filaconsulta))
        return false;
    // 1.
    if (!frequencyToBand())
        return false;
    // 2.
    bool failed = false;
    // All three fields are checked, so every short one turns red and focus ends on the last one
    // that failed. For example, call "EA" with received RST "5" marks Edit1 and Edit2, and focus
    // lands in Edit2.
    for (auto [field, least] : {std::pair<QLineEdit *, int>{Edit1, 3}, {Edit2, 2}, {Edit3, 2}}) {
        if (field->text().size() < least) {
            zvk::setRed(field, true);
            field->setFocus();
            failed = true;
        }
    }
    if (failed)
        return false;
    // 3.
    const auto moment = zvk::editing::momentOf(MaskEdit1->text(), MaskEdit2->text());
    // No moment for the typed time and date means no save.
    if (!moment)
        return false;
    // 4.
    const int r = filaconsulta;
    // Starts from the stored row, so columns the dialog does not show keep their values.
    zvk::Contact c = zvk::Contact::fromRow(book.grid(), r);
    c.time = moment->time;
    c.date = moment->date;
    c.unixTime = QString::number(moment->unix);
    c.call = Edit1->text();
    c.band = ComboBox1->currentText();
    c.mode = ComboBox2->currentText();
    c.rstSent = Edit3->text();
    c.rstReceived = Edit2->text();
    // The entity of the call as saved, on the band as saved.
    const zvk::datosindi entity = c.band == QLatin1String("11M") ? book.tables().datosdivision(c.call)
                                                                 : book.tables().damedatosindi(c.call);
    c.dxcc = entity.dxcc;
    c.continent = entity.conti;
    c.cqZone = entity.cq;
    c.ituZone = entity.itu;
    c.operatorCall = Edit4->text();
    c.qslSent = yn(CheckBox1);
    c.qslReceived = yn(CheckBox2);
    c.qslVia = ComboBox3->currentText();
    c.eqslSent = yn(CheckBox3);
    c.eqslReceived = yn(CheckBox4);
    for (int column = col::Nombre; column <= col::QslInfo; ++column)
        c.*zvk::Contact::field(column) = fieldOfColumn(column)->text();
    c.comment = zvk::editing::commentToCell(Memo3->toPlainText());
    QStringList entries;
    for (int i = 0; i < ListBox1->count(); ++i)
        entries << ListBox1->item(i)->text();
    c.awards = zvk::editing::cellOfAwards(entries);
    c.frequency = Edit14->text();
    book.editContact(r, c);
    // 5.
    zvk::MainView &view = app().mainView();
    view.focusCall();
    view.refreshStatistics();
    if (book.isOpen()) {
        QString error;
        // A failed save is reported, but the edit stays in the grid and the dialog still closes
        // and returns true.
        if (!book.save(&error))
            zvk::sayLogNotSaved(book.rutazvd, error);
    }
    zvk::app().entryPanel().setDuplicate(false);
    // 6.
    view.refreshConfirmations();
    view.showEditedContact(Edit10->text());
    // 7.
    hide();
    return true;
}

QLineEdit *TForm5::fieldOfColumn(int column) const
{
    // Maps the contact-data columns to their fields; any other column gives nullptr.
    switch (column) {
    case col::Nombre: return Edit5;
    case col::Direccion1: return Edit6;
    case col::Direccion2: return Edit7;
    case col::CP: return Edit8;
    case col::Pais: return Edit9;
    case col::Locator: return Edit10;
    case col::Email: return Edit11;
    case col::QslInfo: return Edit12;
    default: return nullptr;
    }
}

void TForm5::aplicaValores(const zvk::CallbookValues &values)
{
    // Values for columns without a field are skipped. A value whose replace flag is false only
    // fills an empty field.
    for (const zvk::CallbookValue &v : values) {
        QLineEdit *field = fieldOfColumn(v.column);
        if (!field || (!v.replace && !field->text().isEmpty()))
            continue;
        field->setText(v.value);
    }
}

void TForm5::SpeedButton4Click()
{
    // On the 11M band no callbook lookup is made.
    if (ComboBox1->currentText() == QLatin1String("11M"))
        return;
    zvk::CallbookRefetch *refetch = app().logBook().followOns().callbookRefetch();
    if (!refetch)
        return;
    // Cleared only when connected, so every returned value can then fill its field. The locator in
    // Edit10 is never cleared.
    if (refetch->connected())
        for (QLineEdit *f : {Edit5, Edit6, Edit7, Edit8, Edit9, Edit11, Edit12})
            f->clear();
    const int opening = m_opening;
    QPointer<TForm5> self(this);
    // The answer is applied only if the dialog still exists, has not been hidden or reopened since
    // the request, and is visible.
    refetch->fetch(Edit1->text(), [self, opening](const zvk::CallbookValues &values) {
        if (self && self->m_opening == opening && self->isVisible())
            self->aplicaValores(values);
    });
}

void TForm5::SpeedButton6Click()
{
    // The reference and award are joined by awardEntry, then both inputs are reset for the next
    // entry.
    ListBox1->addItem(zvk::editing::awardEntry(Edit13->text(), ComboBox4->currentText()));
    ComboBox4->setCurrentIndex(-1);
    Edit13->clear();
}

void TForm5::SpeedButton7Click()
{
    if (!app().prompter)
        return;
    const auto name = app().prompter->inputText(QStringLiteral("Nuevo Diploma"), QStringLiteral("Teclea el nombre del Diploma"),
                                                QString());
    // A cancelled prompt or a blank name adds nothing.
    if (!name || name->trimmed().isEmpty())
        return;
    zvk::editing::addAward(diplomas, name->trimmed());
    QString error;
    // A failed file write is reported, but the new name stays in the in-memory list and the combo.
    if (!zvk::editing::saveAwardList(awardsPath(), diplomas, &error))
        app().prompter->message(error);
    const QString selected = ComboBox4->currentText();
    ComboBox4->clear();
    ComboBox4->addItems(diplomas);
    // Keeps the previous choice; findText gives -1 when nothing was selected.
    ComboBox4->setCurrentIndex(ComboBox4->findText(selected));
}

void TForm5::EditarEntrada1Click()
{
    QListWidgetItem *item = ListBox1->currentItem();
    if (!item || !app().prompter)
        return;
    // Each prompt starts from the current part. Cancelling either prompt leaves the entry
    // unchanged.
    const auto [reference, award] = zvk::editing::splitAwardEntry(item->text());
    const auto newReference = app().prompter->inputText(QStringLiteral("Editar Entrada"), QStringLiteral("Teclea la referencia"),
                                                        reference);
    if (!newReference)
        return;
    const auto newAward = app().prompter->inputText(QStringLiteral("Editar Entrada"), QStringLiteral("Teclea el Diploma"), award);
    if (!newAward)
        return;
    item->setText(zvk::editing::awardEntry(*newReference, *newAward));
}

void TForm5::EliminarEntrada1Click()
{
    QListWidgetItem *item = ListBox1->currentItem();
    if (!item || !app().prompter)
        return;
    // takeItem removes the item from the list and hands it over, so it is deleted here.
    if (app().prompter->askYesNo(u8("¿De verdad quieres borrar esta referencia?")))
        delete ListBox1->takeItem(ListBox1->row(item));
}
