/*
 * Builds and drives the digital-modes window: a modem control owned by the window turns sound into
 * received characters and asks for characters to send, and the window wires its controls, text
 * windows, macro buttons and timers to it. Received characters are added to the receive window,
 * coloured by whether the modem is transmitting. When the modem asks for a character, the next
 * unsent character of the transmit window goes out and is painted as sent. A one-second timer
 * refreshes the signal meter and speed and gives one wake-up key pulse after each show, while a
 * 100 ms timer passes the transmit level on. Closing releases the transmitter, clears both windows
 * and switches the modem off.
 */
#include "radio/windows/digital_modes_window.h"

#include "core/windows/forms.h"
#include "radio/modem/modem_control.h"
#include "radio/tx_keying.h"
#include "radio/windows/digital_contact_panel.h"
#include "radio/windows/modem_views.h"
#include "radio/windows/presets_panel.h"
#include "radio/windows/transmit_notices.h"
#include "radio/windows/psk_reporter_box.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QSplitter>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

using namespace zvk;

// The row order is the mode list's order, so a combo index picks a row directly; the modem's mode
// numbers do not follow that order (row 0 gives mode 4).
const std::array<DigitalModeEntry, 11> &digitalModeTable()
{
    static const std::array<DigitalModeEntry, 11> table{{
        {"BPSK - Standard bpsk", 4, "PSK"},
        {"RTTY/L- RTTY BAUDOT (LSB)", 5, "RTTY"},
        {"RTTY/U - RTTY BAUDOT (USB)", 6, "RTTY"},
        {"MFSK/L - MFSK (LSB)", 7, "PSK"},
        {"MFSK/U - MFSK (USB)", 8, "PSK"},
        {"QPSK/L - Standard qpsk (LSB)", 9, "PSK"},
        {"QPSK/U -Standard qpsk (USB)", 10, "PSK"},
        {"GMSK - MBCS experiment (HF)", 0, "PSK"},
        {"FSK - MBCS experiment (V/UHF)", 1, "PSK"},
        {"FSK/W - MBCS experiment (V/UHF, satellite)", 2, "PSK"},
        {"BPSK - MBCS experiment (HF)", 3, "PSK"},
    }};
    return table;
}

QStringList digitalModeSpeeds(int wMode, int *selected)
{
    // Modes 5 and 6 (the RTTY rows) get three speeds with the first selected. Modes 7 and 8 (the
    // MFSK rows) get eight with index 5, "31.25", selected. Every other mode gets seven with index
    // 2, also "31.25", selected. selected is written on every path, so it must point to writable
    // storage.
    if (wMode == 5 || wMode == 6) {
        *selected = 0;
        return {QStringLiteral("45.45"), QStringLiteral("75"), QStringLiteral("110")};
    }
    if (wMode == 7 || wMode == 8) {
        *selected = 5;
        return {QStringLiteral("3.9063"), QStringLiteral("7.8125"), QStringLiteral("10.767"),
                QStringLiteral("15.625"), QStringLiteral("21.533"), QStringLiteral("31.25"),
                QStringLiteral("32"), QStringLiteral("62.5")};
    }
    *selected = 2;
    return {QStringLiteral("15.625"), QStringLiteral("20"), QStringLiteral("31.25"),
            QStringLiteral("62.5"), QStringLiteral("93.75"), QStringLiteral("125"),
            QStringLiteral("250")};
}

int signalMeterValue(int wSN)
{
    // Only the low byte counts, read as signed: wSN 0x1F gives 31 and 0x1F0 gives -16.
    const int v = static_cast<signed char>(static_cast<unsigned char>(wSN & 0xFF));
    // Values 0..37 are moved down by 26, so 31 becomes 5 and 0 becomes -26; negative values and
    // values above 37 pass unchanged, so -16 stays -16 and 50 stays 50.
    return (v >= 0 && v <= 37) ? v - 26 : v;
}

namespace {

// Object-name numbers of the twelve macro buttons in order. 3 and 8 are skipped, so macro n's
// button name comes from this table and not from n.
constexpr int kMacroButtonNumbers[radio::kMacroCount] = {1, 2, 4, 5, 6, 7, 9, 10, 11, 12, 13, 14};
const QColor kReceiveColour(0x00, 0x80, 0x80);  // teal
const QColor kTransmitColour(0x80, 0x00, 0x00); // dark red
const QColor kPendingColour(0x00, 0x40, 0x00);  // dark green
const QColor kSentColour(0xFF, 0x00, 0x00);

} // namespace

TForm11::TForm11(std::unique_ptr<modem::ModemEngine> engine, QWidget *parent)
    : FormWindow(parent, Qt::Window | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("Form11"));
    setWindowTitle(QStringLiteral("Modos digitales"));
    // The modem control takes the engine and is a child of the window, so Qt deletes it with the
    // window.
    VARI = new modem::ModemControl(std::move(engine), this);
    VARI->setObjectName(QStringLiteral("VARI"));

    auto named = [](QWidget *w, const char *name) {
        w->setObjectName(QString::fromLatin1(name));
        return w;
    };
    BtnActive = new QPushButton(QStringLiteral("&ON Digi"), this);
    BtnActive->setCheckable(true);
    named(BtnActive, "BtnActive");
    BtnAFC = new QPushButton(QStringLiteral("AFC"), this);
    BtnAFC->setCheckable(true);
    BtnAFC->setChecked(true);
    named(BtnAFC, "BtnAFC");
    BtnTX = new QPushButton(QStringLiteral("TX"), this);
    named(BtnTX, "BtnTX");
    Label7 = new QLabel(QStringLiteral("RX"), this);
    named(Label7, "Label7");
    LabelSonido = new QLabel(this);
    named(LabelSonido, "LabelSonido");
    LabelSonido->setTextFormat(Qt::PlainText);
    LabelSonido->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    LabelSonido->hide();

    CBMode = new QComboBox(this);
    named(CBMode, "CBMode");
    for (const auto &m : digitalModeTable())
        CBMode->addItem(QString::fromLatin1(m.text));
    CBSpeed = new QComboBox(this);
    named(CBSpeed, "CBSpeed");
    presets = new PresetsPanel(this);
    // The presets panel gets the main mode through this hook, which reads the current combo row
    // each time it is called.
    presets->modoPrincipal = [this] { return modoPrincipal(); };

    TrackBar2 = new QSlider(Qt::Horizontal, this);
    named(TrackBar2, "TrackBar2");
    TrackBar2->setRange(0, 20);
    TrackBar2->setValue(3);
    Label11 = new QLabel(QString::number(TrackBar2->value()), this);
    named(Label11, "Label11");
    TrackBar3 = new QSlider(Qt::Vertical, this);
    named(TrackBar3, "TrackBar3");
    // The slider is inverted so its minimum sits at the top. Timer5Timer mirrors the value, so the
    // top gives full gain: value 0 sends 32767, and the starting 16384 sends 16383.
    TrackBar3->setRange(0, 32767);
    TrackBar3->setInvertedAppearance(true);
    TrackBar3->setValue(16384);
    Label9 = new QLabel(QStringLiteral("--- dB"), this);
    named(Label9, "Label9");
    Label4 = new QLabel(QStringLiteral("--"), this);
    named(Label4, "Label4");
    Label14 = new QLabel(QStringLiteral("----"), this);
    named(Label14, "Label14");
    Edit2 = new QLineEdit(this);
    named(Edit2, "Edit2");

    RichEdit1 = new QTextEdit(this);
    named(RichEdit1, "RichEdit1");
    RichEdit1->setReadOnly(true);
    // Read-only, yet the operator moves through it by keys (Ctrl+Home, Page Up) to read
    // back what has scrolled away.
    RichEdit1->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    RichEdit1->setMinimumHeight(150);
    RichEdit1->setMaximumHeight(300);
    RichEdit2 = new QTextEdit(this);
    named(RichEdit2, "RichEdit2");
    RichEdit2->setAcceptRichText(false);
    RichEdit2->setTextColor(kPendingColour);
    // The contact panel takes Edit2 as its call field. Its fields and add button are copied into
    // this window's pointers so the rest of the window reaches them by these names.
    datos = new DigitalContactPanel(Edit2, this);
    Edit3 = datos->Edit3;
    Edit4 = datos->Edit4;
    Edit5 = datos->Edit5;
    Edit6 = datos->Edit6;
    Edit7 = datos->Edit7;
    SpeedButton8 = datos->SpeedButton8;
    datos->modoPrincipal = [this] { return modoPrincipal(); };
    // The panel gets the signal as the meter label's text and presses TX through BtnTXClick, so a
    // waiting macro repeat is cancelled the same way as by the button.
    datos->senal = [this] { return Label9->text(); };
    datos->pulsaTX = [this] { BtnTXClick(); };
    datos->vigila(RichEdit1, RichEdit2);

    auto *macroBar = new QHBoxLayout;
    for (int i = 0; i < radio::kMacroCount; ++i) {
        auto *b = new QPushButton(this);
        b->setObjectName(QStringLiteral("SpeedButton%1").arg(kMacroButtonNumbers[i]));
        b->setFlat(false);
        macros[i] = b;
        macroBar->addWidget(b);
        // Macros are numbered from 1 for macroClick. i is captured by value, so each button keeps
        // its own number.
        connect(b, &QPushButton::clicked, this, [this, i] { macroClick(i + 1); });
    }

    auto *top = new QHBoxLayout;
    for (QWidget *w : {static_cast<QWidget *>(Label7), static_cast<QWidget *>(BtnActive),
                       static_cast<QWidget *>(BtnAFC), static_cast<QWidget *>(BtnTX)})
        top->addWidget(w);
    pskrmap = new PskReporterBox(this);
    // Position 3 of the four widgets added so far places the map box just before BtnTX.
    top->insertWidget(3, pskrmap);
    top->addWidget(LabelSonido);
    top->addStretch();
    auto *left = new QVBoxLayout;
    left->addWidget(CBMode);
    left->addWidget(CBSpeed);
    left->addWidget(presets);
    left->addWidget(Label9);
    left->addStretch();
    auto *splitter = new QSplitter(Qt::Vertical, this);
    splitter->addWidget(RichEdit1);
    splitter->addWidget(RichEdit2);
    auto *centre = new QHBoxLayout;
    centre->addLayout(left);
    centre->addWidget(splitter, 1);
    centre->addWidget(datos);
    centre->addWidget(TrackBar3);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(Label4);
    bottom->addWidget(TrackBar2);
    bottom->addWidget(Label11);
    bottom->addWidget(Label14);
    auto *outer = new QVBoxLayout(this);
    outer->addLayout(top);
    outer->addLayout(centre, 1);
    outer->addLayout(macroBar);
    outer->addLayout(bottom);
    montaVistas(outer, left, centre, bottom);

    // Timer3 (once a second) refreshes the meter and speed; Timer5 (every 100 ms) passes the
    // transmit level to the modem. Both run only from show to close.
    m_timer3 = new QTimer(this);
    m_timer3->setInterval(1000);
    m_timer5 = new QTimer(this);
    m_timer5->setInterval(100);
    connect(m_timer3, &QTimer::timeout, this, &TForm11::Timer3Timer);
    connect(m_timer5, &QTimer::timeout, this, &TForm11::Timer5Timer);

    connect(BtnActive, &QPushButton::clicked, this, &TForm11::BtnActiveClick);
    connect(BtnAFC, &QPushButton::clicked, this, [this] { VARI->setBAFC(BtnAFC->isChecked()); });
    connect(BtnTX, &QPushButton::clicked, this, &TForm11::BtnTXClick);
    connect(TrackBar2, &QSlider::valueChanged, this, [this](int p) {
        Label11->setText(QString::number(p));
        // Squelch 0..20 is scaled by 100 for the modem, so 3 becomes 300.
        VARI->setWSQLevel(p * 100);
    });
    connect(VARI, &modem::ModemControl::OnRxChar, this,
            [this](int index, const QString &s, int) { rxChar(index, s); });
    connect(VARI, &modem::ModemControl::OnGetTxChar, this, &TForm11::getTxChar);
    connect(VARI, &modem::ModemControl::OnTxState, this, &TForm11::txState);
    connect(VARI, &modem::ModemControl::OnRxCarrier, this,
            [this](int, int hz) { Label4->setText(QString::number(hz) + QStringLiteral("Hz")); });
    connect(VARI, &modem::ModemControl::OnError, this, &TForm11::avisoModem);

    iniciaManipulacion();
    // Both text windows show the modem's default character set; the experimental modes
    // carry text in it.
    CBMode->setCurrentIndex(0);
    VARI->setWCharset(VARI->wDefaultCharset());
    // Called directly because the index was set before the signal was connected; connecting
    // afterwards keeps this first change from running twice.
    CBModeChange();
    connect(CBMode, &QComboBox::currentIndexChanged, this, &TForm11::CBModeChange);
    // activated fires only on a choice by the user, so the list rebuilt by CBModeChange does not
    // send a speed to the modem.
    connect(CBSpeed, &QComboBox::activated, this, &TForm11::CBSpeedChange);
    construyeMacros();
}

TForm11::~TForm11()
{
    // The macro buttons' and text windows' event filter goes first: the controls it
    // watches send events while they are destroyed, and the window is no longer whole then.
    delete findChild<QObject *>(QStringLiteral("MacroMouse"), Qt::FindDirectChildrenOnly);
}

QString TForm11::modoPrincipal() const
{
    const int i = CBMode->currentIndex();
    // An empty list gives index -1; that, and any index past the table, falls back to PSK.
    if (i < 0 || i >= int(digitalModeTable().size()))
        return QStringLiteral("PSK");
    return QString::fromLatin1(digitalModeTable()[i].mainMode);
}

void TForm11::BtnActiveClick()
{
    // Unchecked: the modem is switched off and the caption and colour are reset. The sound-card
    // notice is refreshed in both branches because it depends on whether the modem is on.
    if (!BtnActive->isChecked()) {
        VARI->setBActive(false);
        BtnActive->setText(QStringLiteral("&ON Digi"));
        BtnActive->setStyleSheet(QString());
        avisoSinSonido();
        return;
    }
    VARI->setBActive(true);
    // Switching on also sets network and receive request, and applies AFC again because the button
    // may have changed while the modem was off.
    VARI->setBNET(true);
    VARI->setBReqRX(true);
    BtnActive->setText(QStringLiteral("&OFF Digi"));
    BtnActive->setStyleSheet(QStringLiteral("color: red"));
    VARI->setBAFC(BtnAFC->isChecked());
    enciendeVistas();
    avisoSinSonido();
}

void TForm11::BtnTXClick()
{
    // Timer4 is created elsewhere and may still be null, so it is tested before use.
    if (Timer4 && Timer4->isActive()) { // a waiting macro repeat is cancelled first
        cancelaAuto();
        return;
    }
    pulsaTX();
}

void TForm11::CBModeChange()
{
    const int i = CBMode->currentIndex();
    if (i < 0 || i >= int(digitalModeTable().size()))
        return;
    const DigitalModeEntry &m = digitalModeTable()[i];
    VARI->setWMode(m.wMode);
    int selected = 0;
    const QStringList speeds = digitalModeSpeeds(m.wMode, &selected);
    CBSpeed->clear();
    CBSpeed->addItems(speeds);
    CBSpeed->setCurrentIndex(selected);
    // The main mode is announced only after the speed list is in place; bandaLateral then runs for
    // the new mode.
    emit modoPrincipalCambiado(modoPrincipal());
    bandaLateral();
}

void TForm11::CBSpeedChange()
{
    bool ok = false;
    // Text that is not a number leaves the modem's speed unchanged; "45.45" gives 45.45.
    const double speed = CBSpeed->currentText().toDouble(&ok);
    if (ok)
        VARI->setDblSpeed(speed);
}

void TForm11::rxChar(int index, const QString &s)
{
    // Only channel 0 is shown. A lone LF is dropped because a CR already starts a new paragraph,
    // so CR LF gives one line break.
    if (index != 0 || s.isEmpty() || s == QStringLiteral("\n"))
        return;
    QTextCursor c(RichEdit1->document());
    c.movePosition(QTextCursor::End);
    // Backspace (code 8) removes the last character shown instead of being printed.
    if (s.at(0) == QChar(8)) {
        c.deletePreviousChar();
        RichEdit1->setTextCursor(c);
        return;
    }
    QTextCharFormat f;
    // Characters that arrive while the modem transmits are the echo of what is sent, so they take
    // the transmit colour.
    f.setForeground(VARI->bTX() ? kTransmitColour : kReceiveColour);
    if (s == QStringLiteral("\r"))
        c.insertBlock();
    else
        c.insertText(s, f);
    RichEdit1->setTextCursor(c);
    RichEdit1->ensureCursorVisible();
}

void TForm11::getTxChar()
{
    // Runs each time the modem asks for a character. punterotx is a plain-text index into the
    // transmit window.
    punterotx = m_avisos->skip(punterotx); // the modem's error lines never go out
    const QString text = RichEdit2->toPlainText();
    // With the pointer at or past the end, nothing is sent for this request; text typed later goes
    // out on the next one.
    if (punterotx < 0 || punterotx >= text.size())
        return;
    if (!saltaNoEnviables(text))
        return;
    QChar ch = text.at(punterotx);
    if (ch == QChar('\n')) // a line break of the window goes out as CR LF
        VARI->SendText(QStringLiteral("\r\n"));
    else
        VARI->SendText(QString(ch));
    // The operator's cursor is saved and put back, so marking the sent character does not move
    // where they type.
    const QTextCursor keep = RichEdit2->textCursor();
    QTextCursor c(RichEdit2->document());
    c.setPosition(punterotx);
    c.setPosition(punterotx + 1, QTextCursor::KeepAnchor);
    QTextCharFormat f;
    f.setForeground(kSentColour);
    c.mergeCharFormat(f);
    // Plain-text index and document position match one for one, line breaks included, so one step
    // reaches the next character.
    ++punterotx;
    RichEdit2->setTextCursor(keep);
}

void TForm11::txState(int state)
{
    estadoTX(state);
}

void TForm11::Timer3Timer()
{
    const int v = signalMeterValue(VARI->wSN());
    Label9->setText(QString::number(v));
    S_Meter->setValue(v);
    Label28->setText(QString::number(v));
    avisoSinSonido(); // a card plugged in or taken away since
    // One key-up pulse after each show wakes the modem's transmitter; never while a
    // transmission is already running (it would cut it off).
    if (!pulsoinicial) {
        if (!VARI->bTX()) {
            VARI->setBTX(true);
            // Read back because the modem may not enter transmit; only then is the keying told to
            // ignore the pulse.
            if (VARI->bTX())
                keying->ignorePulse(); // wakes the modem, keys nothing
            VARI->setBTX(false);
        }
        // Set even when the modem was already transmitting, so no pulse is tried again until the
        // next show.
        pulsoinicial = true;
    }
    Label14->setText(QString::number(VARI->dblSpeed()));
}

void TForm11::Timer5Timer()
{
    // Mirrors the slider: value 0 (the top, since it is inverted) gives 32767, and 32767 gives 0.
    VARI->setWModGain(TrackBar3->maximum() + TrackBar3->minimum() - TrackBar3->value());
}

void TForm11::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_timer5->start();
    m_timer3->start();
    // Cleared so the first Timer3 tick after this show gives the wake-up pulse.
    pulsoinicial = false;
    coloreaMacros();
    emit modoPrincipalCambiado(modoPrincipal());
    muestraVistas();
}

void TForm11::closeEvent(QCloseEvent *event)
{
    // The transmitter is released first, so nothing is keyed while the windows are cleared; the
    // pointer goes back to 0 because the transmit text is gone.
    sueltaTransmisor();
    RichEdit1->clear();
    RichEdit2->clear();
    punterotx = 0;
    m_timer5->stop();
    m_timer3->stop();
    guardaGeometria();
    event->accept();
    // Unchecking and then calling the click handler runs the button's own switch-off path, which
    // turns the modem off.
    BtnActive->setChecked(false);
    BtnActiveClick();
}
