// The macro side of the digital-modes window: the twelve macro buttons and their
// function keys, the strip of key cells, the variables a macro's text carries, its control
// tags and the automatic repetition of macro 1.
#include "core/config_store.h"
#include "core/entry_panel_model.h"
#include "core/logbook.h"
#include "core/main_view.h"
#include "core/windows/main_window.h"
#include "platform/prompter.h"
#include "radio/cat_rig_link.h"
#include "radio/keying_choice.h"
#include "radio/rig_modes.h"
#include "radio/windows/radio_entry.h"
#include "core/windows/forms.h"
#include "radio/modem/modem_control.h"
#include "radio/windows/digital_modes_window.h"
#include "radio/windows/digital_contact_panel.h"
#include "radio/windows/modem_views.h"
#include "radio/windows/presets_panel.h"
#include "radio/windows/psk_reporter_box.h"

#include <QApplication>
#include <QBoxLayout>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPalette>
#include <QPushButton>
#include <QShortcut>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>

using namespace zvk;

namespace {

// Colours are 0xRRGGBB values; QColor::fromRgb ignores the alpha byte, so these need none.
constexpr unsigned kRed = 0xFF0000;
constexpr unsigned kGreen = 0x008000;
constexpr unsigned kOlive = 0x808000;
constexpr unsigned kSilver = 0xC0C0C0;
constexpr unsigned kBlack = 0x000000;
constexpr unsigned kWhite = 0xFFFFFF;
const QColor kPendingColour(0x00, 0x40, 0x00); // text waiting to go out
const QColor kSentColour(0xFF, 0x00, 0x00);    // text already handed to the modem

unsigned highlightRgb()
{
    // Masking off the alpha byte lets the highlight compare equal with the 24-bit constants and
    // with names made by radio::macroColourText.
    return QApplication::palette().color(QPalette::Highlight).rgb() & 0xFFFFFF;
}

QString cssColour(unsigned rgb)
{
    // QColor::name() gives "#rrggbb", which the button style sheets accept.
    return QColor::fromRgb(rgb).name();
}

// Hover and right button on the macro buttons, clicks into the two text windows while a
// repeat waits, and the close of the window while it is armed.
class MacroMouse : public QObject
{
public:
    // Parented to the window, so the filter is destroyed with it.
    explicit MacroMouse(TForm11 *w) : QObject(w), m_w(w) { setObjectName(QStringLiteral("MacroMouse")); }

    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (o == m_w) {
            // The close is not consumed; pressing BtnTX first stops the armed repeat before the
            // window goes.
            if (e->type() == QEvent::Close && m_w->Timer4->isActive())
                m_w->BtnTXClick();
            return false;
        }
        for (int i = 0; i < radio::kMacroCount; ++i) {
            if (o != m_w->macros[i])
                continue;
            if (e->type() == QEvent::Enter) {
                // The tooltip is built on each hover, so it shows the editor's current text when
                // that callback is set, and the stored set's text otherwise.
                const QString text = m_w->textoMacro ? m_w->textoMacro(i + 1) : m_w->macroSet.texts[i];
                m_w->macros[i]->setToolTip(text);
            } else if (e->type() == QEvent::MouseButtonPress
                       && static_cast<QMouseEvent *>(e)->button() == Qt::RightButton) {
                // Macro numbers are 1-based here. Returning true swallows the press, so a right
                // click never presses the button.
                emit m_w->macroEditPedida(i + 1);
                return true;
            }
            return false;
        }
        // Any click into either text window's viewport during a countdown cancels the repeat, but
        // the click still reaches the editor.
        if (e->type() == QEvent::MouseButtonPress && m_w->cuentaauto > 0
            && (o == m_w->RichEdit1->viewport() || o == m_w->RichEdit2->viewport()))
            m_w->cancelaAuto();
        return false;
    }

private:
    TForm11 *m_w;
};

} // namespace

void TForm11::construyeMacros()
{
    // The key strip above the macro bar: "ZVKDESKTOP" over macro 1, "F1".."F11" over the
    // others, then "F12" ("Añadir QSO").
    auto *strip = new QHBoxLayout;
    strip->setSpacing(2);
    for (int i = 0; i <= radio::kMacroCount; ++i) {
        auto *cell = new QLabel(i == 0 ? QStringLiteral("ZVKDESKTOP") : QStringLiteral("F%1").arg(i), this);
        cell->setObjectName(i == 0 ? QStringLiteral("CeldaZVK") : QStringLiteral("CeldaF%1").arg(i));
        cell->setAlignment(Qt::AlignCenter);
        cell->setAutoFillBackground(true);
        // The layout may narrow a cell to share out the strip, never below its text.
        cell->setMinimumWidth(cell->fontMetrics().horizontalAdvance(cell->text()) + 6);
        celdasF[i] = cell;
        pintaCelda(i, kOlive);
        // Cell kMacroCount (F12) gets stretch 0 and keeps its text width, while the other cells
        // share the spare room equally.
        strip->addWidget(cell, i == radio::kMacroCount ? 0 : 1);
    }
    if (auto *outer = qobject_cast<QBoxLayout *>(layout())) {
        for (int i = 0; i < outer->count(); ++i) {
            QLayout *row = outer->itemAt(i)->layout();
            // The strip goes just above the row that holds macro 1. Clearing strip marks it as
            // placed; if no row holds that button, it is appended at the bottom.
            if (row && row->indexOf(macros[0]) >= 0) {
                outer->insertLayout(i, strip);
                strip = nullptr;
                break;
            }
        }
        if (strip)
            outer->addLayout(strip);
    }

    for (int i = 0; i < radio::kMacroCount; ++i) {
        colorFondo[i] = QStringLiteral("clSilver");
        colorFuente[i] = QStringLiteral("clBlack");
        // Every button starts silver on black before any macro file is read.
        pintaMacro(i + 1, colorFondo[i], colorFuente[i]);
    }

    Timer4 = new QTimer(this);
    Timer4->setObjectName(QStringLiteral("Timer4"));
    // The one-second tick drives the countdown in Timer4Timer.
    Timer4->setInterval(1000);
    connect(Timer4, &QTimer::timeout, this, &TForm11::Timer4Timer);

    // The window sees the function keys first, whatever control has the focus.
    for (int f = 1; f <= 12; ++f) {
        // Key codes F1..F12 are contiguous, so f=3 gives Qt::Key_F3. teclaFuncion maps F1..F11 to
        // macros 2..12 and F12 to SpeedButton8.
        auto *key = new QShortcut(QKeySequence(Qt::Key_F1 + (f - 1)), this);
        key->setContext(Qt::WindowShortcut);
        connect(key, &QShortcut::activated, this, [this, f] { teclaFuncion(f); });
    }

    // The key cells go back to olive at the 1-second check while the modem receives.
    connect(m_timer3, &QTimer::timeout, this, [this] {
        // Only cells 1..kMacroCount-1 (F1..F11) are reset; the cell over macro 1 and the F12 cell
        // keep their colour.
        if (!VARI->bTX())
            for (int i = 1; i < radio::kMacroCount; ++i)
                pintaCelda(i, kOlive);
    });

    // An emptied transmit window starts sending from its first character again; text
    // removed below the send pointer moves the pointer back to the end of what is left.
    connect(RichEdit2, &QTextEdit::textChanged, this, [this] {
        // characterCount includes the final paragraph separator. For example, "ABC" gives 4 - 1 =
        // 3, so a send pointer at 5 is clamped to 3.
        const int length = RichEdit2->document()->characterCount() - 1;
        if (length <= 0)
            punterotx = 0;
        else if (punterotx > length)
            punterotx = length;
    });

    // Every action that presses BtnTX while the repeat waits.
    auto cancelIfArmed = [this] {
        if (Timer4->isActive())
            BtnTXClick();
    };
    connect(CBMode, &QComboBox::currentIndexChanged, this, cancelIfArmed);
    connect(CBSpeed, &QComboBox::activated, this, cancelIfArmed);
    connect(BtnActive, &QPushButton::clicked, this, cancelIfArmed);
    // The presets and contact panels get no direct access to the timer; these callbacks let them
    // ask whether a repeat is armed and press TX.
    presets->autoRepeticion = [this] { return Timer4->isActive(); };
    presets->BtnTXClick = [this] { BtnTXClick(); };
    datos->autoRepeticion = [this] { return Timer4->isActive(); };
    datos->pulsaTX = [this] { BtnTXClick(); };
    senalMacro = [this] { return datos->senalrx; };
    connect(XMMVView1, &TXMMVView::OnLMouseDown, this, &TForm11::vistaClick);

    // One filter instance serves the window, all twelve buttons and both text viewports, telling
    // them apart by the watched object.
    auto *mouse = new MacroMouse(this);
    installEventFilter(mouse);
    for (QPushButton *b : macros)
        b->installEventFilter(mouse);
    RichEdit1->viewport()->installEventFilter(mouse);
    RichEdit2->viewport()->installEventFilter(mouse);
}

void TForm11::pintaCelda(int i, unsigned rgb)
{
    // Valid indices run 0..kMacroCount inclusive, one more than the macro count. The null check
    // covers calls made before the strip exists.
    if (i < 0 || i > radio::kMacroCount || !celdasF[i])
        return;
    QPalette p = celdasF[i]->palette();
    p.setColor(QPalette::Window, QColor::fromRgb(rgb));
    p.setColor(QPalette::WindowText, Qt::white);
    celdasF[i]->setPalette(p);
}

void TForm11::pintaMacro(int n, const QString &fondo, const QString &fuente)
{
    if (n < 1 || n > radio::kMacroCount)
        return;
    unsigned bg = kSilver, fg = kBlack;
    // A name that macroColourRgb rejects falls back to silver background or black text.
    if (!radio::macroColourRgb(fondo, &bg))
        bg = kSilver;
    if (!radio::macroColourRgb(fuente, &fg))
        fg = kBlack;
    // Names are rebuilt from the RGB value, so equal colours always compare equal as text;
    // Timer4Timer relies on this for its blink.
    colorFondo[n - 1] = radio::macroColourText(bg);
    colorFuente[n - 1] = radio::macroColourText(fg);
    macros[n - 1]->setStyleSheet(
        QStringLiteral("background-color: %1; color: %2").arg(cssColour(bg), cssColour(fg)));
    emit macroPintada(n, colorFondo[n - 1], colorFuente[n - 1]);
}

void TForm11::ponTitulosMacro(const std::array<QString, radio::kMacroCount> &titulos)
{
    for (int i = 0; i < radio::kMacroCount; ++i)
        macros[i]->setText(titulos[i]);
}

void TForm11::pintaMacroRgb(int n, unsigned fondo, unsigned fuente)
{
    // Goes through the colour names so colorFondo and colorFuente stay in step with what is shown.
    pintaMacro(n, radio::macroColourText(fondo), radio::macroColourText(fuente));
}

void TForm11::coloreaMacros()
{
    if (textoAutoTime)
        AutoTime = radio::autoTimeSeconds(textoAutoTime());
    radio::MacroSet set;
    const radio::MacroSetLoad load = radio::readMacroSet(macroFile, set, true);
    // Colours are all or nothing: one unreadable name among the 24, or an incomplete file, sends
    // every button back to silver on black. Here rgb is only scratch.
    bool coloursOk = load.complete;
    for (int i = 0; coloursOk && i < radio::kMacroCount; ++i) {
        unsigned rgb = 0;
        coloursOk = radio::macroColourRgb(set.backgrounds[i], &rgb)
                    && radio::macroColourRgb(set.foregrounds[i], &rgb);
    }
    // Without the editor the default set also gives the captions and texts.
    if (!textoMacro) {
        // An incomplete file keeps the captions and texts already held in macroSet.
        if (load.complete) {
            macroSet.captions = set.captions;
            macroSet.texts = set.texts;
        }
        for (int i = 0; i < radio::kMacroCount; ++i)
            macros[i]->setText(macroSet.captions[i]);
    }
    for (int i = 0; i < radio::kMacroCount; ++i) {
        macroSet.backgrounds[i] = coloursOk ? set.backgrounds[i] : QStringLiteral("clSilver");
        macroSet.foregrounds[i] = coloursOk ? set.foregrounds[i] : QStringLiteral("clBlack");
        pintaMacro(i + 1, macroSet.backgrounds[i], macroSet.foregrounds[i]);
    }
}

void TForm11::teclaFuncion(int f)
{
    if (f >= 1 && f <= 11) {
        // F1 sends macro 2 and F11 sends macro 12; macro 1 has no function key.
        macroClick(f + 1);
    } else if (f == 12) {
        SpeedButton8->click();
    }
}

void TForm11::macroClick(int n)
{
    if (n < 1 || n > radio::kMacroCount)
        return;
    if (n == 1) {
        // Cancelling goes through BtnTXClick, so no text is sent on this press.
        if (cuentaauto > 0) { // macro 1 again while its repeat waits: cancel
            cuentaauto = 0;
            BtnTXClick();
            return;
        }
        if (!compruebaCat())
            return;
        // Macro 1 always starts from an empty transmit window with the send pointer at 0.
        RichEdit2->clear();
        punterotx = 0;
    } else {
        // Cell n-1 sits over button n, so macro 2 lights the F1 cell.
        pintaCelda(n - 1, kRed);
        if (Timer4->isActive()) {
            // Any other macro stops an armed repeat. For macro 4 and up, button 1 is also
            // repainted with its current background and its stored text colour.
            RestAuto();
            if (n >= 4)
                pintaMacro(1, colorFondo[0], macroSet.foregrounds[0]);
        }
        // A failed CAT check returns after the cell and repeat changes above have already been
        // made.
        if (!compruebaCat())
            return;
    }
    textomacro = textoMacro ? textoMacro(n) : macroSet.texts[n - 1];
    const radio::MacroTags tags = radio::applyMacroTags(textomacro, n == 1);
    anadeMacro(textomacro, tags);
    pskrmap->macroEnviada(textomacro);
    // Case-sensitive: "cq" in the text does not emit the signal.
    if (textomacro.contains(QLatin1String("CQ"), Qt::CaseSensitive))
        emit macroCqEnviada(textomacro);
    if (tags.armRepeat) {
        // The first countdown starts AutoTime seconds from this press.
        MacroAuto(1);
        cuentaauto = AutoTime;
    }
}

void TForm11::limpiaContacto()
{
    datos->LimpiaCampos(); // <LIMPIA>: the contact and the entry panel's exchange
    zvk::app().entryPanel().setExchange(QString());
}

void TForm11::anadeMacro(const QString &text, const radio::MacroTags &tags)
{
    // The contact is cleared before the text is expanded and added.
    if (tags.clearContact)
        limpiaContacto();
    // Append: the expanded text after what the transmit window holds.
    QString expanded = sustituyemacros(text);
    // Turning CRLF into LF keeps a stray carriage return out of each line break.
    expanded.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    QTextCursor c(RichEdit2->document());
    c.movePosition(QTextCursor::End);
    QTextCharFormat pending;
    pending.setForeground(kPendingColour);
    c.insertText(expanded, pending);
    // Mark: what has gone out red, caret at the end, the focus on the transmit window.
    if (punterotx > 0) {
        QTextCursor sent(RichEdit2->document());
        sent.setPosition(0);
        sent.setPosition(punterotx, QTextCursor::KeepAnchor);
        QTextCharFormat red;
        red.setForeground(kSentColour);
        sent.mergeCharFormat(red);
    }
    QTextCursor end(RichEdit2->document());
    end.movePosition(QTextCursor::End);
    RichEdit2->setTextCursor(end);
    RichEdit2->setFocus();
    if (tags.startTx) {
        // Transmit is switched on only when it is not already on and sound output is available. A
        // receive request is set whichever branch runs.
        if (!VARI->bTX() && avisoSinSonido())
            VARI->setBTX(true);
        if (tags.requestRx)
            VARI->setBReqRX(true);
    } else if (tags.requestRx) {
        VARI->setBReqRX(true);
    }
}

radio::MacroValues TForm11::valoresMacro() const
{
    const LogBook &book = app().logBook();
    radio::MacroValues v;
    v.now = QDateTime::currentDateTime();
    const QString call = book.config.line(zde::Indicativo);
    // The store's empty marker becomes an empty own call.
    v.ownCall = call == QLatin1String(zde::kEmpty) ? QString() : call;
    v.logName = app().mainView().logName();
    v.locator = book.station.locator;
    v.ownName = app().config ? app().config->leekey(QStringLiteral("Name")) : QString();
    v.frequency = app().entryPanel().frequency();
    v.band = app().entryPanel().band();
    v.version = TForm1::GetAppVersion();
    v.contactNumber = int(book.progresivo);
    return v;
}

bool TForm11::compruebaCat()
{
    // When keying does not go through CAT, no rig check is needed.
    if (!radio::keyingChoice().cat())
        return true;
    const radio::CatRigLink *cat = radio::catRigLink(app().logBook());
    if (!cat || !cat->connected()) {
        if (app().prompter)
            app().prompter->message(QStringLiteral("Antes debe de abrir el control del CAT..."));
        return false;
    }
    // While the modem is not transmitting, the rig is put back to receive before the macro goes
    // in.
    if (!VARI->bTX() && cat->rig())
        cat->rig()->setTx(rigmode::kRx);
    return true;
}

QString TForm11::sustituyemacros(const QString &text) const
{
    radio::MacroValues v = valoresMacro();
    // Falls back to the current time whenever valoresMacro gives an invalid time.
    if (!v.now.isValid())
        v.now = QDateTime::currentDateTime();
    v.workedCall = Edit2->text();
    v.workedName = Edit3->text();
    v.exchange = Edit7->text();
    if (senalMacro) {
        v.signal = senalMacro();
    } else {
        bool number = false;
        // Without the callback, the signal comes from Label9 only when it parses as a whole
        // number. For example, "-12" is used, while "S9" gives an empty signal.
        Label9->text().toInt(&number);
        v.signal = number ? Label9->text() : QString();
    }
    return radio::sustituyemacros(text, v);
}

void TForm11::MacroAuto(int k)
{
    if (k < 1 || k > radio::kMacroCount)
        return;
    // Only the first arming starts the timer and captures macro 1's caption for RestAuto to
    // restore. A later call only changes botonauto.
    if (!Timer4->isActive()) {
        if (k == 1)
            textoauto = macros[0]->text();
        Timer4->start();
    }
    botonauto = k;
}

void TForm11::Timer4Timer()
{
    // While transmitting, the countdown pauses: button 1 shows red with its saved caption.
    if (VARI->bTX()) {
        pintaMacroRgb(1, kRed, kWhite);
        macros[0]->setText(textoauto);
        return;
    }
    BtnTX->setText(QStringLiteral("CANCEL"));
    if (botonauto != 1)
        return;
    // Example with AutoTime 3: ticks show 2, then 1, then reach 0 and send.
    cuentaauto = std::max(0, cuentaauto - 1);
    macros[0]->setText(QString::number(cuentaauto));
    if (cuentaauto != 0) {
        const unsigned highlight = highlightRgb();
        const QString now = colorFondo[0];
        // Blinks by comparing the stored background name: it alternates between the highlight
        // colour and green each second.
        const bool lit = now == radio::macroColourText(highlight);
        pintaMacroRgb(1, lit ? kGreen : highlight, kWhite);
        return;
    }
    pintaMacroRgb(1, kRed, kWhite);
    // cuentaauto is 0 here, so macroClick sends macro 1 instead of cancelling. The count is then
    // reloaded whether or not the text rearmed the repeat.
    macroClick(1);
    cuentaauto = AutoTime;
}

void TForm11::RestAuto()
{
    if (!Timer4->isActive())
        return;
    Timer4->stop();
    // A stopped repeat has nothing left to count: a later press of macro 1 sends it
    // instead of cancelling a repeat that is no longer there.
    cuentaauto = 0;
    // BtnTX's caption is put back only when the countdown had changed it.
    if (BtnTX->text() == QLatin1String("CANCEL"))
        BtnTX->setText(QStringLiteral("TX"));
    // Stopping a repeat also empties the transmit window and resets the send pointer.
    RichEdit2->clear();
    punterotx = 0;
    if (botonauto == 1) {
        macros[0]->setText(textoauto);
        pintaMacroRgb(1, kSilver, kBlack);
    }
}

void TForm11::cancelaAuto()
{
    RestAuto();
    // Replaces RestAuto's silver with macro 1's colours from the stored set, then asks the modem
    // to receive.
    pintaMacro(1, macroSet.backgrounds[0], macroSet.foregrounds[0]);
    VARI->setBReqRX(true);
    BtnTX->setText(QStringLiteral("TX"));
    cuentaauto = 0;
}

void TForm11::vistaClick()
{
    // A click on the strip view during a countdown presses BtnTX, as the text window clicks cancel
    // through the filter.
    if (cuentaauto > 0) {
        cuentaauto = 0;
        BtnTXClick();
    }
}
