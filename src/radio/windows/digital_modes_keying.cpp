// The digital-modes window's transmit side: keying the transmitter on the modem's
// push-to-talk (VOX, serial line or CAT, as the link dialog says), the TX and TUNE
// buttons, the tone countdown, the lamp, the display of the modem's transmit state, and
// the release when the window or the program closes.
#include "core/windows/forms.h"
#include "radio/keying_choice.h"
#include "radio/windows/radio_entry.h"
#include "radio/cat_rig_link.h"
#include "platform/prompter.h"
#include "radio/modem/modem_control.h"
#include "radio/tx_keying.h"
#include "radio/windows/cat_panel.h"
#include "radio/windows/digital_modes_window.h"
#include "radio/windows/status_lamp.h"
#include "radio/windows/transmit_notices.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>

using namespace zvk;

namespace {

const QColor kLampReceive(0x00, 0xFF, 0x00); // lime
const QColor kLampTransmit(0xFF, 0x00, 0x00);
const QColor kNotSentColour(0x80, 0x80, 0x80);

// The box layout under `layout` that holds `w`.
QBoxLayout *layoutHolding(QLayout *layout, QWidget *w)
{
    if (!layout)
        return nullptr;
    if (auto *box = qobject_cast<QBoxLayout *>(layout); box && box->indexOf(w) >= 0)
        return box;
    for (int i = 0; i < layout->count(); ++i)
        if (QBoxLayout *found = layoutHolding(layout->itemAt(i)->layout(), w))
            return found;
    return nullptr;
}

bool catConectado()
{
    const radio::CatRigLink *link = radio::catRigLink(app().logBook());
    return link && link->connected();
}

radio::KeyingChoice eleccionActual()
{
    return radio::keyingChoice().choice();
}

} // namespace

void TForm11::iniciaManipulacion()
{
    Shape1 = new StatusLamp(this);
    Shape1->setObjectName(QStringLiteral("Shape1"));
    Shape1->setColor(kLampReceive);
    BtnTX->setCheckable(true);
    BtnTX->setChecked(false);
    BtnTune = new QPushButton(QStringLiteral("TUNE"), this);
    BtnTune->setObjectName(QStringLiteral("BtnTune"));
    BtnTune->setCheckable(true);
    BtnTune->setChecked(true);
    Label12 = new QLabel(this);
    Label12->setObjectName(QStringLiteral("Label12"));
    Label12->hide();
    if (QBoxLayout *bar = layoutHolding(layout(), BtnTX)) {
        bar->insertWidget(bar->indexOf(BtnTX) + 1, BtnTune);
        bar->insertWidget(std::max(bar->indexOf(Label7), 0), Shape1);
    }

    Timer2 = new QTimer(this);
    Timer2->setObjectName(QStringLiteral("Timer2"));
    Timer2->setInterval(1000);
    connect(Timer2, &QTimer::timeout, this, &TForm11::Timer2Timer);

    keying = new radio::TxKeying(nullptr, this);
    keying->choice = [] { return eleccionActual(); };
    keying->rig = []() -> RigControl * {
        const radio::CatRigLink *link = radio::catRigLink(app().logBook());
        return link && link->connected() ? link->rig() : nullptr;
    };
    connect(keying, &radio::TxKeying::failed, this, &TForm11::avisa);
    connect(VARI, &modem::ModemControl::OnPTT, this, &TForm11::VARIPTT);
    connect(BtnTune, &QPushButton::clicked, this, &TForm11::BtnTuneClick);
    // Text typed, pasted or put by a macro into the transmit window loses the characters
    // the modem cannot send (they would never go out as typed).
    connect(RichEdit2->document(), &QTextDocument::contentsChange, this, [this](int, int, int added) {
        if (added > 0)
            QTimer::singleShot(0, this, &TForm11::quitaNoEnviables);
    });
}

void TForm11::avisa(const QString &text)
{
    if (app().prompter)
        app().prompter->message(text);
    else
        qWarning("%s", qPrintable(text));
}

void TForm11::lampara(bool tx)
{
    Label7->setText(tx ? QStringLiteral("TX") : QStringLiteral("RX"));
    Shape1->setColor(tx ? kLampTransmit : kLampReceive);
}

void TForm11::sincronizaBotones()
{
    BtnTX->setChecked(m_estadoTX != 0);
    BtnTune->setChecked(m_tuneDown);
}

void TForm11::paraTono()
{
    Timer2->stop();
    cuentatune.stop();
}

void TForm11::VARIPTT(int wTX)
{
    // The wake-up pulse after a show is not a transmission: nothing keyed, no lamp.
    const radio::TxKeying::Ptt done = keying->ptt(wTX != 0);
    if (done == radio::TxKeying::Ptt::Ignored)
        return;
    lampara(wTX != 0);
    // A transmission that cannot key the rig (reported) does not go on unkeyed.
    if (done == radio::TxKeying::Ptt::KeyFailed && VARI->bTX())
        VARI->setBTX(false);
}

void TForm11::estadoTX(int wState)
{
    if (keying->ignoringPulse()) {
        // The wake-up pulse's own states leave the window as it is (the text waiting in
        // the transmit window included); its return to receive ends it.
        if (wState == modem::TxReceive)
            keying->modemReceiving();
        return;
    }
    m_estadoTX = wState;
    const radio::TxStateView v = radio::txStateView(wState);
    if (v.btnTxCaption)
        BtnTX->setText(*v.btnTxCaption);
    if (v.tuneCaption)
        BtnTune->setText(*v.tuneCaption);
    if (v.tuneDown)
        m_tuneDown = *v.tuneDown;
    if (v.stopTune)
        paraTono();
    if (v.backToReceive) {
        punterotx = 0;
        RichEdit2->clear();
        Label14->setText(QStringLiteral("----"));
    }
    if (v.rxColour)
        RichEdit1->setTextColor(QColor::fromRgb(*v.rxColour));
    sincronizaBotones();
}

void TForm11::pulsaTX()
{
    // (A waiting macro repeat has been cancelled by BtnTXClick before this.)
    if (VARI->bTX()) {
        // Back to receive at once: the keying is released now, the modem follows.
        RichEdit2->clear();
        keying->release();
        VARI->setBReqRX(true);
        lampara(false);
        paraTono();
        sincronizaBotones();
        return;
    }
    if (eleccionActual().link == radio::KeyingLink::Cat && !catConectado()) {
        avisa(QStringLiteral("Antes debe de abrir el control del CAT..."));
        sincronizaBotones();
        return;
    }
    if (!avisoSinSonido()) { // no sound card: nothing is keyed, the reason stays in sight
        sincronizaBotones();
        return;
    }
    punterotx = 0;
    paraTono();
    sincronizaBotones();
    // With a rig connected, transmission starts only while it reads receive twice.
    keying->startWhenRigReceives([this] {
        if (!VARI->bTX())
            VARI->setBTX(true);
    });
}

void TForm11::BtnTuneClick()
{
    if (BtnTX->text() != QStringLiteral("TX")) {
        // Not idle in receive: a press only asks for the return to receive.
        VARI->setBReqRX(true);
        sincronizaBotones();
        return;
    }
    avisoSinSonido();
    VARI->SendTone();
    if (!VARI->bTX()) {
        // The modem is off or cannot send in this mode: no tone, so no countdown (its end
        // would otherwise start a transmission).
        sincronizaBotones();
        return;
    }
    cuentatune.start();
    BtnTune->setText(QString::number(cuentatune.left()));
    Label12->setText(BtnTune->text());
    Timer2->start();
    sincronizaBotones();
}

void TForm11::Timer2Timer()
{
    const int left = cuentatune.tick();
    if (left > 0) {
        BtnTune->setText(QString::number(left));
        Label12->setText(BtnTune->text());
        return;
    }
    Timer2->stop();
    Label12->setText(QStringLiteral("0"));
    // The tone ends as the TX key ends it (only while it still runs).
    if (VARI->bTX())
        BtnTXClick();
}

void TForm11::sueltaTransmisor(bool confirm)
{
    // (A waiting macro repeat is cancelled by the macros' own close watcher first.)
    VARI->setBReqRX(true);
    if (VARI->bTX())
        VARI->setBTX(false); // the window is going: the modem stops at once
    lampara(false);
    paraTono();
    if (confirm)
        keying->releaseAndConfirm();
    else
        keying->release();
}

void TForm11::cierraPuertoSerie()
{
    keying->releasePort();
}

bool TForm11::saltaNoEnviables(const QString &text)
{
    const auto enviable = [this](QChar c) {
        return c == QLatin1Char('\n') || c == QLatin1Char('\r') || VARI->CanSend(QString(c));
    };
    const QTextCursor keep = RichEdit2->textCursor();
    bool marked = false;
    while (punterotx < text.size()) {
        // The modem's notice lines are passed over as well (they never go out either).
        const int next = m_avisos ? m_avisos->skip(punterotx) : punterotx;
        if (next != punterotx) {
            punterotx = next;
            continue;
        }
        if (enviable(text.at(punterotx)))
            break;
        QTextCursor c(RichEdit2->document());
        c.setPosition(punterotx);
        c.setPosition(punterotx + 1, QTextCursor::KeepAnchor);
        QTextCharFormat f;
        f.setForeground(kNotSentColour);
        c.mergeCharFormat(f);
        marked = true;
        ++punterotx;
    }
    if (marked)
        RichEdit2->setTextCursor(keep);
    return punterotx < text.size();
}

void TForm11::quitaNoEnviables()
{
    // In a mode this modem does not have nothing can be sent: the text is kept as typed.
    if (!VARI->CanSend(QStringLiteral("E")))
        return;
    QTextDocument *doc = RichEdit2->document();
    const QString text = RichEdit2->toPlainText();
    QList<int> out;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('\n') && c != QLatin1Char('\r') && !VARI->CanSend(QString(c))
            && !(m_avisos && m_avisos->isNotice(i)))
            out << i;
    }
    if (out.isEmpty())
        return;
    QTextCursor c(doc);
    c.beginEditBlock();
    for (auto it = out.crbegin(); it != out.crend(); ++it) {
        c.setPosition(*it);
        c.setPosition(*it + 1, QTextCursor::KeepAnchor);
        c.removeSelectedText();
        if (*it < punterotx)
            --punterotx;
    }
    c.endEditBlock();
}
