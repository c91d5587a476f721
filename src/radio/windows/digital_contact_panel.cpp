/*
 * Builds the "DATOS" group's six upper-case fields and mirrors them, both ways, with the entry
 * panel model's digital contact. The fields are filled by typing, by words double-clicked in the
 * text edits handed to vigila, or by a callbook answer. A double click stores the word in
 * palabrarx, and the pick menu's toma* handlers read it back. coloreaIndicativo sets m_dupe, which
 * pinta then reads, so the model must receive the call before the colouring. An add sets the
 * model's esmgm flag only for the duration of the road's press, then empties the fields when the
 * road takes the contact.
 */
#include "radio/windows/digital_contact_panel.h"

#include "core/entry_panel_model.h"
#include "core/logbook.h"
#include "core/service_status.h"
#include "core/windows/forms.h"
#include "platform/prompter.h"
#include "platform/widgets.h"
#include "radio/digital_contact.h"

#include <QAction>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScopeGuard>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>
#include <algorithm>

namespace zvk {

namespace {

// A look-up starts only for a call longer than this.
constexpr int kShortestLookedUp = 2;

// The run of non-blank characters of `block` around position `pos` in it.
std::pair<int, int> wordAround(const QString &block, int pos)
{
    // The run grows from `pos` both ways to the nearest blanks. In "CQ EA4ABC K" with pos 5, b
    // walks back to 3 and e forward to 9, giving "EA4ABC". With pos 2, which is the blank, b walks
    // back to 0 and e stays at 2, giving the word before it, "CQ".
    int b = std::clamp(pos, 0, int(block.size()));
    int e = b;
    while (b > 0 && !block.at(b - 1).isSpace())
        --b;
    while (e < block.size() && !block.at(e).isSpace())
        ++e;
    return {b, e};
}

} // namespace

QColor DigitalContactPanel::colorNormal()
{
    // Its name(), "#fff0fd", is what pinta writes into each field's background in the style sheet.
    return QColor(0xFF, 0xF0, 0xFD);
}

bool DigitalContactPanel::enRojo(const QLineEdit *e)
{
    return isRed(e);
}

DigitalContactPanel::DigitalContactPanel(QLineEdit *call, QWidget *parent)
    : QGroupBox(QStringLiteral("DATOS"), parent), Edit2(call)
{
    setObjectName(QStringLiteral("GroupBoxDatos"));
    auto *grid = new QGridLayout;
    const struct
    {
        QLineEdit **field;
        const char *name;
        const char *label;
    } rows[] = {
        {&Edit2, "Edit2", "Indicativo:"}, {&Edit3, "Edit3", "Operador:"},
        {&Edit4, "Edit4", "Locator:"},    {&Edit5, "Edit5", "Ciudad:"},
        {&Edit6, "Edit6", "País:"},       {&Edit7, "Edit7", "Intercambio:"},
    };
    int r = 0;
    // Only missing fields are created, so the `call` field passed in is reused as Edit2. If `call`
    // is null, a new Edit2 is made here as well.
    for (const auto &row : rows) {
        if (!*row.field)
            *row.field = new QLineEdit(this);
        QLineEdit *e = *row.field;
        e->setObjectName(QString::fromLatin1(row.name));
        makeUpperCase(e);
        pinta(e, false);
        auto *label = plainLabel(QString::fromUtf8(row.label));
        label->setBuddy(e);
        grid->addWidget(label, r, 0);
        grid->addWidget(e, r, 1);
        ++r;
        connect(e, &QLineEdit::returnPressed, this, &DigitalContactPanel::SpeedButton8Click);
    }
    // The fields are the model's digital contact, both ways.
    for (QLineEdit *e : {Edit2, Edit3, Edit4, Edit5, Edit6, Edit7})
        connect(e, &QLineEdit::textChanged, this, &DigitalContactPanel::reflejaCampos);
    // setText runs only on a difference. The fields' own textChanged → reflejaCampos → setDigital
    // writes therefore do not come back as a second round of writes.
    connect(&app().entryPanel(), &EntryPanel::digitalChanged, this, [this](const DigitalModeFields &d) {
        const std::pair<QLineEdit *, QString> fields[] = {{Edit2, d.call},    {Edit3, d.name},
                                                          {Edit4, d.locator}, {Edit5, d.city},
                                                          {Edit6, d.country}, {Edit7, d.exchange}};
        for (const auto &[e, text] : fields)
            if (e->text() != text)
                e->setText(text);
    });
    // Pushes the fields' starting contents into the model at once, before any signal has fired.
    reflejaCampos();
    SpeedButton8 = new QPushButton(QString::fromUtf8("Añadir QSO"), this);
    SpeedButton8->setObjectName(QStringLiteral("SpeedButton8"));
    SpeedButton8->setToolTip(QStringLiteral("F12"));
    BtnLimpiaQSO = new QPushButton(QStringLiteral("Limpia QSO"), this);
    BtnLimpiaQSO->setObjectName(QStringLiteral("BtnLimpiaQSO"));
    // Pressing them does not take the focus: the call field is not "left" (and looked
    // up again) by adding or clearing the contact.
    SpeedButton8->setFocusPolicy(Qt::NoFocus);
    BtnLimpiaQSO->setFocusPolicy(Qt::NoFocus);
    auto *outer = new QVBoxLayout(this);
    outer->addLayout(grid);
    outer->addWidget(SpeedButton8);
    outer->addWidget(BtnLimpiaQSO);
    outer->addStretch();

    // Every entry acts on palabrarx, the word stored by the last double click that found a call
    // already present.
    PopupMenu3 = new QMenu(this);
    PopupMenu3->setObjectName(QStringLiteral("PopupMenu3"));
    const struct
    {
        const char *text;
        void (DigitalContactPanel::*handler)();
    } picks[] = {
        {"Indicativo", &DigitalContactPanel::tomaIndicativo},
        {"Operador", &DigitalContactPanel::tomaOperador},
        {"Locator", &DigitalContactPanel::tomaLocator},
        {"Ciudad", &DigitalContactPanel::tomaCiudad},
        {"País", &DigitalContactPanel::tomaPais},
        {"Intercambio", &DigitalContactPanel::tomaIntercambio},
        {"Limpiar", &DigitalContactPanel::limpiar},
    };
    for (const auto &p : picks) {
        QAction *a = PopupMenu3->addAction(QString::fromUtf8(p.text));
        connect(a, &QAction::triggered, this, p.handler);
    }

    connect(SpeedButton8, &QPushButton::clicked, this, &DigitalContactPanel::SpeedButton8Click);
    connect(BtnLimpiaQSO, &QPushButton::clicked, this, &DigitalContactPanel::LimpiaQSOClick);
    // F12 presses "Añadir QSO" through the window's function keys.

    connect(Edit2, &QLineEdit::textEdited, this, &DigitalContactPanel::indicativoEscrito);
    // Typing in the exchange field drops the red mark that SpeedButton8Click puts on it when it is
    // empty.
    connect(Edit7, &QLineEdit::textEdited, this, [this] { pinta(Edit7, false); });
    Edit2->installEventFilter(this);
    Edit7->installEventFilter(this);
}

// Either edit may be null. Mouse events arrive at a text edit's viewport, so the double-click
// filter goes there. Key presses arrive at the receive widget itself. The QPointer members become
// null if an edit is destroyed later.
void DigitalContactPanel::vigila(QTextEdit *receive, QTextEdit *transmit)
{
    m_receive = receive;
    m_transmit = transmit;
    for (QTextEdit *t : {receive, transmit}) {
        if (!t)
            continue;
        t->viewport()->installEventFilter(this);
    }
    if (receive) {
        receive->installEventFilter(this);
        // The custom menu policy replaces the receive window's standard context menu with the pick
        // menu.
        receive->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(receive, &QWidget::customContextMenuRequested, this, [this](const QPoint &p) {
            if (m_receive)
                PopupMenu3->popup(m_receive->viewport()->mapToGlobal(p));
        });
    }
}

bool DigitalContactPanel::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::MouseButtonDblClick) {
        for (QTextEdit *t : {m_receive.data(), m_transmit.data()}) {
            if (t && watched == t->viewport()) {
                const auto *me = static_cast<QMouseEvent *>(event);
                // Other buttons return false, so the text edit handles them as usual. A left
                // double click is consumed, which replaces the edit's own word selection with
                // dobleClic's.
                if (me->button() != Qt::LeftButton)
                    return false;
                dobleClic(t, me->position().toPoint());
                return true;
            }
        }
    }
    if (type == QEvent::KeyPress && m_receive && watched == m_receive.data()) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // The key is consumed, so no newline reaches the receive window.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            SpeedButton8Click();
            return true;
        }
    }
    if (type == QEvent::FocusOut) {
        // Only a move to another control is leaving the field; a menu popping up or the
        // window losing the focus is not.
        const Qt::FocusReason why = static_cast<QFocusEvent *>(event)->reason();
        if (why != Qt::PopupFocusReason && why != Qt::ActiveWindowFocusReason) {
            if (watched == Edit2)
                indicativoSalido();
            else if (watched == Edit7)
                normalizaCampoIntercambio();
        }
    }
    return QGroupBox::eventFilter(watched, event);
}

void DigitalContactPanel::pinta(QLineEdit *e, bool rojo)
{
    // The property records the red state for enRojo. A duplicate call adds red text on top of the
    // background. For example, with m_dupe set and rojo false, Edit2 gets "background-color:
    // #fff0fd; color: red;".
    e->setProperty("zvkRed", rojo);
    const QString text = (e == Edit2 && m_dupe) ? QStringLiteral(" color: red;") : QString();
    e->setStyleSheet(QStringLiteral("background-color: %1;%2")
                         .arg(rojo ? QStringLiteral("red") : colorNormal().name(), text));
}

QString DigitalContactPanel::senalActual() const
{
    // An unset provider yields an empty signal text.
    return senal ? senal() : QString();
}

void DigitalContactPanel::coloreaIndicativo()
{
    // Reads the model's duplicate mark, which is why callers set the model's call first.
    m_dupe = app().entryPanel().duplicate();
    pinta(Edit2, enRojo(Edit2));
}

void DigitalContactPanel::indicativoEscrito()
{
    app().entryPanel().setCall(Edit2->text()); // the main window checks it for a duplicate
    coloreaIndicativo();
}

void DigitalContactPanel::indicativoSalido()
{
    indicativoEscrito();
    senalrx = senalActual();
    // The call must be longer than two characters. "EA4" is looked up, "EA" is not. pinta(false)
    // then clears the background, but the duplicate text colour stays.
    if (Edit2->text().size() > kShortestLookedUp)
        buscar(Edit2->text());
    pinta(Edit2, false);
}

// A call taken from the received text: into the window's and the main window's call
// fields, coloured, the signal kept, looked up.
void DigitalContactPanel::ponIndicativo(const QString &call)
{
    Edit2->setText(call);
    app().entryPanel().setCall(call);
    coloreaIndicativo();
    senalrx = senalActual();
    if (call.size() > kShortestLookedUp)
        buscar(call);
    pinta(Edit2, false);
}

void DigitalContactPanel::buscaIndicativo(const QString &call, std::function<void(const CallbookValues &)> done)
{
    // Only with a callbook ticked, never for the CB band, and through the callbooks
    // registered with the log book (their account and sessions); the answer comes back
    // later, the window never waits for it.
    CallbookRefetch *refetch = app().logBook().followOns().callbookRefetch();
    const ServiceStatus &status = app().status();
    const bool ticked = status.datosQrz() || status.datosHamQth();
    // In these cases `done` runs before this returns, with empty values, so buscar's counter rises
    // and falls within the same call.
    if (!refetch || !ticked || app().entryPanel().band() == QLatin1String("11M") || !refetch->connected()) {
        done({});
        return;
    }
    refetch->fetch(call, std::move(done));
}

void DigitalContactPanel::reflejaCampos()
{
    DigitalModeFields d;
    d.call = Edit2->text();
    d.name = Edit3->text();
    d.locator = Edit4->text();
    d.city = Edit5->text();
    d.country = Edit6->text();
    d.exchange = Edit7->text();
    app().entryPanel().setDigital(d);
}

bool DigitalContactPanel::anadeQso(const QString &mode)
{
    EntryPanel &entry = app().entryPanel();
    AddRoad *road = entry.addRoad();
    // With no road, the esmgm flag is never touched.
    if (!road)
        return false;
    entry.setMode(mode);
    // The add takes this window's fields only for this press: whatever the road does, a
    // later add from the main window logs the main window's own fields.
    entry.setEsmgm(1);
    // The guard clears the flag on every exit, the exception path included.
    const auto reset = qScopeGuard([] { app().entryPanel().setEsmgm(0); });
    try {
        const AddRoad::Outcome o = road->press();
        // Any other outcome counts as refused, and so does an exception thrown by the road.
        return o == AddRoad::Outcome::Added || o == AddRoad::Outcome::Pending || o == AddRoad::Outcome::Queued;
    } catch (...) {
        return false;
    }
}

void DigitalContactPanel::buscar(const QString &call)
{
    // The counter goes up before the request because the answer may come back synchronously.
    ++m_busquedas;
    // If the panel is destroyed before the answer, the callback finds `self` null and does
    // nothing.
    QPointer<DigitalContactPanel> self(this);
    buscaIndicativo(call, [self, call](const CallbookValues &values) {
        if (!self)
            return;
        --self->m_busquedas;
        // The answer belongs to the call it was asked for: once the operator has moved on
        // to another station it fills nothing.
        if (self->Edit2->text() != call)
            return;
        const radio::DatosCallbook d = radio::datosDeCallbook(values);
        const std::pair<QLineEdit *, QString> fill[] = {
            {self->Edit3, d.nombre}, {self->Edit4, d.locator}, {self->Edit5, d.ciudad}, {self->Edit6, d.pais}};
        // Only non-empty answers overwrite a field, so typed values survive a partial callbook
        // record.
        for (const auto &[field, value] : fill)
            if (!value.isEmpty())
                field->setText(value);
    });
}

void DigitalContactPanel::dobleClic(QTextEdit *text, const QPoint &pos)
{
    // The double-clicked word (every character up to the blanks around it) is selected.
    QTextCursor c = text->cursorForPosition(pos);
    // The selection is set in two steps, anchor at the word start and then KeepAnchor to its end,
    // so the selected text is exactly the run found by wordAround.
    const QTextBlock block = c.block();
    const auto [b, e] = wordAround(block.text(), c.positionInBlock());
    c.setPosition(block.position() + b);
    c.setPosition(block.position() + e, QTextCursor::KeepAnchor);
    text->setTextCursor(c);
    const QString selected = c.selectedText();

    // An armed macro auto-repeat is stopped through the window's TX key before anything is picked.
    if (autoRepeticion && autoRepeticion() && pulsaTX)
        pulsaTX();
    // With a call already present, the word is not taken outright. It is kept for the pick menu,
    // which opens at the click.
    if (!Edit2->text().isEmpty()) {
        palabrarx = selected;
        PopupMenu3->popup(text->viewport()->mapToGlobal(pos));
        return;
    }
    const auto call = radio::limpiaIndicativo(selected);
    if (!call) // not a call: nothing is taken, nothing emptied
        return;
    // Only a word that cleans to a call empties the contact; the call is then taken through the
    // same path as a call field left by the operator.
    LimpiaCampos();
    ponIndicativo(*call);
}

void DigitalContactPanel::tomaIndicativo()
{
    const auto call = radio::limpiaIndicativo(palabrarx);
    if (!call)
        return;
    // Every other field and the model's exchange are emptied first. Edit2 itself is overwritten by
    // ponIndicativo.
    for (QLineEdit *e : {Edit3, Edit4, Edit5, Edit6, Edit7})
        e->clear();
    app().entryPanel().setExchange(QString());
    ponIndicativo(*call);
}

void DigitalContactPanel::tomaOperador()
{
    Edit3->setText(radio::limpiaTexto(palabrarx).toUpper());
}

void DigitalContactPanel::tomaLocator()
{
    // The locator field changes only when the word cleans to a locator.
    if (const auto loc = radio::limpiaLocator(palabrarx))
        Edit4->setText(*loc);
}

void DigitalContactPanel::tomaCiudad()
{
    Edit5->setText(radio::limpiaTexto(palabrarx).toUpper());
}

void DigitalContactPanel::tomaPais()
{
    Edit6->setText(radio::limpiaTexto(palabrarx).toUpper());
}

void DigitalContactPanel::tomaIntercambio()
{
    // The value is upper-cased, then normalised, and its red mark is cleared. It reaches the
    // model's exchange only while the exchange is enabled.
    Edit7->setText(radio::normalizaIntercambio(radio::limpiaTexto(palabrarx).toUpper()));
    pinta(Edit7, false);
    if (app().entryPanel().exchangeEnabled())
        app().entryPanel().setExchange(Edit7->text());
}

void DigitalContactPanel::limpiar()
{
    // Unlike LimpiaQSOClick, this also empties the receive window.
    if (m_receive)
        m_receive->clear();
    LimpiaCampos();
}

void DigitalContactPanel::LimpiaCampos()
{
    for (QLineEdit *e : {Edit2, Edit3, Edit4, Edit5, Edit6, Edit7})
        e->clear();
    // m_dupe is reset before repainting so the red text goes with the call. The model's call
    // itself is not cleared here.
    m_dupe = false;
    pinta(Edit2, enRojo(Edit2));
    app().entryPanel().setExchange(QString());
}

void DigitalContactPanel::LimpiaQSOClick()
{
    // Clears the model's call as well, which LimpiaCampos alone leaves in place.
    app().entryPanel().setCall(QString());
    LimpiaCampos();
}

void DigitalContactPanel::normalizaCampoIntercambio()
{
    const QString x = radio::normalizaIntercambio(Edit7->text());
    // Rewrites the field only on a change, avoiding a textChanged round trip and a cursor jump.
    if (x != Edit7->text())
        Edit7->setText(x);
    if (app().entryPanel().exchangeEnabled())
        app().entryPanel().setExchange(x);
}

void DigitalContactPanel::SpeedButton8Click()
{
    const bool exchange = app().entryPanel().exchangeEnabled();
    if (exchange) {
        // An enabled exchange with only blanks marks the field red and stops before anything is
        // logged.
        if (Edit7->text().trimmed().isEmpty()) {
            pinta(Edit7, true);
            return;
        }
        pinta(Edit7, false);
    }
    normalizaCampoIntercambio();
    if (!app().entryPanel().logOpen() || app().logBook().rutazvd.isEmpty()) {
        if (Prompter *p = app().prompter)
            p->message(QString::fromUtf8("No hay ningún log abierto."));
        return;
    }
    // The call is logged as one word, and the main window checks the very call it logs.
    QString call = Edit2->text();
    // Spaces are stripped, so "EA4 ABC" is logged and duplicate-checked as "EA4ABC". A call that
    // is all spaces marks the field red instead.
    call.remove(QLatin1Char(' '));
    if (call.isEmpty()) {
        pinta(Edit2, true);
        return;
    }
    if (call != Edit2->text())
        Edit2->setText(call);
    app().entryPanel().setCall(call);
    pinta(Edit2, false);
    // Without a provider, the mode is "PSK".
    const QString mode = modoPrincipal ? modoPrincipal() : QStringLiteral("PSK");
    // A refused add (a field of the main window missing) keeps the contact here.
    if (!anadeQso(mode))
        return;
    // On success the cleared fields' textChanged signals also empty the model's digital contact.
    for (QLineEdit *e : {Edit2, Edit3, Edit4, Edit5, Edit6, Edit7})
        e->clear();
    m_dupe = false;
    pinta(Edit2, false);
}

} // namespace zvk
