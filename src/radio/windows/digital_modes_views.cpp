// The digital-modes window's displays and the settings around them: the level meter and
// the views with their zoom, display type and notches, the signal gauge, the modem's
// error lines, the transmit window's pop-up, the rig's sideband, the window's geometry
// and transmit level in the configuration store.
#include "radio/windows/digital_modes_window.h"
#include "radio/cat_rig_link.h"

#include "core/config_store.h"
#include "core/windows/forms.h"
#include "radio/digital_views.h"
#include "radio/modem/modem_control.h"
#include "radio/windows/cat_panel.h"
#include "radio/windows/modem_views.h"
#include "radio/windows/radio_entry.h"
#include "radio/windows/transmit_notices.h"
#include "platform/first_place.h"
#include "platform/widgets.h"

#include <QAction>
#include <QBoxLayout>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QCursor>
#include <QLabel>
#include <QMenu>
#include <QSlider>
#include <QTextCursor>
#include <QTextEdit>

using namespace zvk;

void TForm11::montaVistas(QBoxLayout *outer, QBoxLayout *left, QBoxLayout *centre, QBoxLayout *bottom)
{
    auto named = [](auto *w, const char *name) {
        w->setObjectName(QString::fromLatin1(name));
        return w;
    };
    // The designed minimum, or less on a screen smaller than that (the title bar and the
    // frame keep their room).
    QSize minimum(1075, 690);
    if (const QScreen *s = QGuiApplication::primaryScreen())
        minimum = minimum.boundedTo(s->availableGeometry().size() - QSize(8, 40));
    setMinimumSize(minimum);

    LEVEL = named(new TXMMVLvl(this), "LEVEL");
    LEVEL->setModem(VARI);
    XMMVView1 = named(new TXMMVView(this), "XMMVView1");
    XMMVView1->setFixedHeight(32);
    XMMVView1->setWType(0);
    XMMVView1->setModem(VARI);
    VIEW = named(new TXMMVView(this), "VIEW");
    VIEW->setMinimumHeight(120);
    VIEW->setModem(VARI);
    S_Meter = named(new SignalGauge(-26, 11, this), "S_Meter");
    Label28 = named(new QLabel(this), "Label28");
    Label28->hide();

    WaveView = named(new QComboBox(this), "WaveView");
    for (int i = 0; i < digiview::kDisplayItems; ++i)
        WaveView->addItem(digiview::displayItemText(i));
    WaveView->setCurrentIndex(1);
    TrackBar1 = named(new QSlider(Qt::Horizontal, this), "TrackBar1");
    TrackBar1->setRange(digiview::AudioSpan::kMinSpan, digiview::AudioSpan::kMaxSpan);
    TrackBar1->setValue(digiview::AudioSpan::kMaxSpan);
    const digiview::DisplayType type = digiview::displayTypeOf(WaveView->currentIndex());
    VIEW->setWType(type.viewType);
    VIEW->setWWidthFreq(TrackBar1->value());
    XMMVView1->setWWidthFreq(TrackBar1->value());

    // Places: the gauge over the meter text, the level meter beside the transmit level,
    // the strip over the waterfall above the bottom row, the chooser and zoom in that row.
    if (left) {
        const int at = left->indexOf(Label9);
        left->insertWidget(at < 0 ? 0 : at, S_Meter);
        left->insertWidget(at < 0 ? 1 : at + 2, Label28);
    }
    if (centre) {
        const int at = centre->indexOf(TrackBar3);
        centre->insertWidget(at < 0 ? centre->count() : at + 1, LEVEL);
    }
    if (outer && bottom) {
        auto *views = new QVBoxLayout;
        views->setSpacing(0);
        views->addWidget(XMMVView1);
        views->addWidget(VIEW, 1);
        const int at = outer->indexOf(bottom);
        outer->insertLayout(at < 0 ? outer->count() : at, views, 1);
    }
    if (bottom) {
        bottom->insertWidget(0, WaveView);
        const int at = bottom->indexOf(Label4);
        bottom->insertWidget(at < 0 ? 1 : at + 1, TrackBar1, 1);
    }

    PopupMenu2 = named(new QMenu(this), "PopupMenu2");
    SetNotch1 = PopupMenu2->addAction(QStringLiteral("&Set Notch"));
    DeleteNotches1 = PopupMenu2->addAction(QStringLiteral("&Delete all Notches"));
    connect(SetNotch1, &QAction::triggered, this, [this] {
        VARI->AddNotchFreq(frecuencianotch);
        VIEW->update();
    });
    connect(DeleteNotches1, &QAction::triggered, this, [this] {
        VARI->DeleteNotch(-1);
        VIEW->update();
    });
    connect(PopupMenu2, &QMenu::aboutToHide, this, [this] { VIEW->setWCursorFreq(0); });

    PopupMenu3 = named(new QMenu(this), "PopupMenu3");
    Limpiar1 = PopupMenu3->addAction(QStringLiteral("Limpiar"));
    connect(Limpiar1, &QAction::triggered, this, &TForm11::Limpiar1Click);
    RichEdit2->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(RichEdit2, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { PopupMenu3->popup(RichEdit2->mapToGlobal(at)); });

    m_avisos = new TransmitNotices(RichEdit2->document(), this);

    connect(WaveView, &QComboBox::activated, this, &TForm11::WaveViewChange);
    connect(TrackBar1, &QSlider::valueChanged, this, &TForm11::TrackBar1Change);
    // A carrier set on either view shows on both.
    connect(VIEW, &TXMMVView::OnLMouseDown, XMMVView1, [this] { XMMVView1->setMarker(VIEW->marker()); });
    connect(XMMVView1, &TXMMVView::OnLMouseDown, VIEW, [this] { VIEW->setMarker(XMMVView1->marker()); });
    connect(VIEW, &TXMMVView::OnLMouseUp, this, &TForm11::VIEWLMouseUp);
    connect(VIEW, &TXMMVView::OnRMouseDown, this, &TForm11::VIEWRMouseDown);
    connect(LEVEL, &TXMMVLvl::OnLMouseUp, this, &TForm11::LEVELLMouseUp);
    connect(VARI, &modem::ModemControl::OnDrawFFT, this, [this](const modem::SpectrumFrame &f) {
        VIEW->Draw(f);
        LEVEL->Draw(f, 0);
        XMMVView1->Draw(f);
    });
    connect(VARI, &modem::ModemControl::OnDrawWave, this, [this](const modem::WaveFrame &w) {
        VIEW->DrawWave(w);
        XMMVView1->Draw();
    });

    // The transmit level kept at the last close of the program.
    if (ConfigStore *cfg = app().config; cfg && cfg->isOpen())
        if (const auto pwr = digiview::storedLevel(*cfg))
            TrackBar3->setValue(*pwr);
}

void TForm11::WaveViewChange()
{
    const digiview::DisplayType t = digiview::displayTypeOf(WaveView->currentIndex());
    VIEW->setWType(t.viewType);
    VARI->setWCollectType(t.collectType);
}

void TForm11::TrackBar1Change()
{
    VIEW->setWWidthFreq(TrackBar1->value());
    XMMVView1->setWWidthFreq(TrackBar1->value());
}

void TForm11::VIEWLMouseUp(int)
{
    QTextCursor c(RichEdit1->document());
    c.movePosition(QTextCursor::End);
    c.insertBlock();
    RichEdit1->setTextCursor(c);
    RichEdit1->ensureCursorVisible();
    RichEdit1->setFocus();
    emit limpiarContacto();
}

void TForm11::VIEWRMouseDown(int wFreq)
{
    const int n = VIEW->wMouseNotch();
    if (n != 0) {
        VARI->DeleteNotch(n - 1);
        VIEW->update();
        return;
    }
    frecuencianotch = wFreq;
    VIEW->setWCursorFreq(wFreq);
    PopupMenu2->popup(QCursor::pos());
}

void TForm11::LEVELLMouseUp(int)
{
    const int p = digiview::squelchStep(VARI->wSQLevel());
    Label11->setText(QString::number(p));
    if (TrackBar2->value() != p)
        TrackBar2->setValue(p); // sends p x 100 to the modem
    else
        VARI->setWSQLevel(p * 100); // the slider did not move: the modem still takes its step
}

void TForm11::Limpiar1Click()
{
    RichEdit2->clear();
    punterotx = 0;
}

// The modem on: the views take the chosen display type and the zoom.
void TForm11::enciendeVistas()
{
    const digiview::DisplayType t = digiview::displayTypeOf(WaveView->currentIndex());
    VIEW->setWType(t.viewType);
    VARI->setWCollectType(t.collectType);
    XMMVView1->setWType(0);
    VIEW->setWWidthFreq(TrackBar1->value());
    XMMVView1->setWWidthFreq(TrackBar1->value());
}

// Every show: the strip shows the spectrum, the rig takes the mode's sideband, the stored
// geometry is applied when all four keys hold whole numbers, and the window is kept on
// the screen.
void TForm11::muestraVistas()
{
    XMMVView1->setWType(0);
    bandaLateral();
    ConfigStore *cfg = app().config;
    if (!cfg || !cfg->isOpen())
        cfg = nullptr;
    if (const auto g = cfg ? digiview::storedGeometry(*cfg) : std::nullopt) {
        radio::placeAt(this, g->left(), g->top());
        resize(g->width(), g->height());
    } else if (!testAttribute(Qt::WA_Moved)) {
        // No place stored: the first one keeps as much of the main window in sight as it can.
        firstplace::place(this, Qt::TopLeftCorner);
    }
    // The whole window on the screen, title bar in sight (its designed size is wider
    // than a small screen).
    const QRect fit = keepOnScreens(geometry());
    if (fit != geometry())
        setGeometry(fit);
}

void TForm11::guardaGeometria()
{
    ConfigStore *cfg = app().config;
    if (!cfg || !cfg->isOpen())
        return;
    cfg->grabakey(QString::fromLatin1(digiview::kKeyHeight), QString::number(height()));
    cfg->grabakey(QString::fromLatin1(digiview::kKeyWidth), QString::number(width()));
    const QPoint at = radio::storedPlace(this);
    cfg->grabakey(QString::fromLatin1(digiview::kKeyLeft), QString::number(at.x()));
    cfg->grabakey(QString::fromLatin1(digiview::kKeyTop), QString::number(at.y()));
}

// With the CAT panel connected the rig goes to the sideband of the current mode.
void TForm11::bandaLateral()
{
    if (!radio::catConectado())
        return;
    const int i = CBMode->currentIndex();
    if (i < 0 || i >= int(digitalModeTable().size()))
        return;
    if (const quint32 bits = digiview::sidebandOf(digitalModeTable()[size_t(i)].wMode))
        if (RigControl *rig = radio::connectedRig(app().logBook()))
            rig->setMode(bits);
}

// A modem error is shown as a line of its own in the transmit window; it is never sent.
void TForm11::avisoModem(int code)
{
    m_avisos->append(QString::number(code) + QStringLiteral("  ") + modem::errorText(code));
    if (code == modem::ErrNoOutputDevice || code == modem::ErrOutputDeviceBusy) {
        m_errorSonido = code;
        avisoSinSonido();
    }
}

bool TForm11::avisoSinSonido()
{
    const bool sinSonido = VARI->bActive() && !VARI->canPlay();
    if (sinSonido)
        LabelSonido->setText(modem::errorText(m_errorSonido ? m_errorSonido : modem::ErrNoOutputDevice)
                             + QStringLiteral(": no se transmite"));
    LabelSonido->setVisible(sinSonido);
    return !sinSonido;
}
