/*
 * Builds the rig control panel: a connect button, a frequency readout, a bar with a draggable
 * marker over the current band's range, and rows of band, step and mode buttons. All of them drive
 * a RigControl owned by the form, a rigctld client by default. A connect click starts a 10-second
 * guard timer and opens the link. On linkUp a 100 ms poll starts, and its results update the
 * readout, the marker and the entry panel's band and frequency; linkDown or the guard timeout
 * tears the link down. Dragging the marker pauses polling and, on release, tunes the rig to the
 * frequency shown.
 */
#include "radio/windows/cat_panel.h"

#include "core/config_store.h"
#include "core/windows/forms.h"
#include "radio/cat_rig_link.h"
#include "core/entry_panel_model.h"
#include "core/windows/main_window.h"
#include "platform/first_place.h"
#include "platform/numbers.h"
#include "platform/prompter.h"
#include "platform/timer.h"
#include "platform/widgets.h"
#include "radio/cat_bands.h"
#include "radio/rig_modes.h"
#include "radio/rig_settings.h"
#include "radio/rigctld_client.h"
#include "radio/windows/radio_entry.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>

namespace cb = zvk::catbands;

namespace zvk {

void TuningMarker::mousePressEvent(QMouseEvent *e)
{
    // Global screen x is used so that the drag delta stays right while the marker itself moves
    // under the cursor.
    if (e->button() == Qt::LeftButton)
        emit pressed(int(e->globalPosition().x()));
}

// Moves are forwarded whatever the button; markerMoved ignores them unless a drag has begun.
void TuningMarker::mouseMoveEvent(QMouseEvent *e) { emit moved(int(e->globalPosition().x())); }

void TuningMarker::mouseReleaseEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton)
        emit released();
}

} // namespace zvk

namespace {

const QColor kLightRed(0xFF, 0x80, 0x80);    // 0x8080FF in blue-green-red order
const QColor kLightYellow(0xFF, 0xFF, 0x80); // 0x80FFFF
constexpr int kBarHeight = 40;

QString key(const char *k) { return QString::fromLatin1(k); }

} // namespace

TForm13::TForm13(QWidget *parent, std::unique_ptr<zvk::RigControl> rig)
    : FormWindow(parent, Qt::Tool | Qt::WindowStaysOnTopHint), m_rig(std::move(rig))
{
    setObjectName(QStringLiteral("Form13"));
    setWindowTitle(QStringLiteral("Transceptor"));
    setStyleSheet(QStringLiteral("TForm13 { background: navy; } QLabel { color: yellow; }"));
    if (!m_rig)
        m_rig = std::make_unique<zvk::RigctldClient>();
    // With no Qt parent, the rig's lifetime follows only the unique_ptr.
    m_rig->setParent(nullptr);
    connect(m_rig.get(), &zvk::RigControl::linkUp, this, &TForm13::onLinkUp);
    connect(m_rig.get(), &zvk::RigControl::linkDown, this, &TForm13::onLinkDown);
    connect(m_rig.get(), &zvk::RigControl::polled, this, &TForm13::onPolled);

    auto *top = new QVBoxLayout(this);
    auto *head = new QHBoxLayout;
    conecta = zvk::named<QPushButton>("conecta", QStringLiteral("Conectar"));
    conecta->setCheckable(true);
    connect(conecta, &QPushButton::clicked, this, &TForm13::conectaClick);
    Panel1 = zvk::plainLabel(QStringLiteral("----"), "Panel1");
    Panel1->setStyleSheet(QStringLiteral("font-size: 20pt; font-weight: bold;"));
    Label1 = zvk::plainLabel(QString(), "Label1");
    Label7 = zvk::plainLabel(QString(), "Label7");
    head->addWidget(conecta);
    head->addWidget(Panel1, 1);
    head->addWidget(Label1);
    head->addWidget(Label7);
    top->addLayout(head);

    auto *bar = new QWidget;
    // Sized from the catbands bar geometry so the marker's whole travel fits inside the widget.
    bar->setFixedSize(cb::kBarLeft + cb::kBarPixels + 17 + 8, kBarHeight);
    Shape3 = zvk::named<QFrame>("Shape3", bar);
    Shape3->setGeometry(cb::kBarLeft, 16, 433 - cb::kBarLeft, 8);
    Shape3->setStyleSheet(QStringLiteral("background: silver;"));
    Shape4 = zvk::named<zvk::TuningMarker>("Shape4", bar);
    Shape4->setGeometry(cb::kBarLeft, 8, 9, 24);
    Shape4->setStyleSheet(QStringLiteral("background: red;"));
    Shape4->setCursor(Qt::SizeHorCursor);
    connect(Shape4, &zvk::TuningMarker::pressed, this, &TForm13::markerPressed);
    connect(Shape4, &zvk::TuningMarker::moved, this, &TForm13::markerMoved);
    connect(Shape4, &zvk::TuningMarker::released, this, &TForm13::markerReleased);
    // The range's limits under the bar's ends: the panel is as wide as its bar.
    Label9 = zvk::plainLabel(QStringLiteral("MIN"), "Label9");
    Label10 = zvk::plainLabel(QStringLiteral("MAX"), "Label10");
    auto *limits = new QHBoxLayout;
    limits->addWidget(Label9);
    limits->addStretch(1);
    limits->addWidget(Label10);
    top->addWidget(bar, 0, Qt::AlignHCenter);
    top->addLayout(limits);

    const auto buttonRow = [this, top](const QStringList &texts, const char *prefix,
                                       void (TForm13::*handler)(const QString &)) {
        auto *row = new QHBoxLayout;
        row->setSpacing(2);
        for (const QString &t : texts) {
            auto *b = new QPushButton(t);
            // Names are the prefix plus the caption, with '/' removed and '<' and '>' turned into
            // L and R. For example, "DIG/U" gives ModoDIGU and "<<" gives PasoLL.
            QString name = QString::fromLatin1(prefix) + t;
            name.remove(QLatin1Char('/'));
            name.replace(QLatin1Char('<'), QLatin1Char('L')).replace(QLatin1Char('>'), QLatin1Char('R'));
            b->setObjectName(name);
            b->setAutoDefault(false);
            // As wide as its text (the style would make every button at least 80 wide).
            b->setFixedWidth(std::max(28, b->fontMetrics().horizontalAdvance(t) + 16));
            // Each button passes its own caption to the handler, which looks it up again in the
            // catbands or rigmode tables.
            connect(b, &QPushButton::clicked, this, [this, handler, t] { (this->*handler)(t); });
            row->addWidget(b);
        }
        top->addLayout(row);
    };
    // The fourteen band buttons in two rows: the panel stays about as wide as its bar.
    QStringList bands;
    for (const auto &b : cb::bandButtons())
        bands << QString::fromLatin1(b.name);
    // Rounding up puts the extra button in the first row when the count is odd: 14 names give rows
    // of 7 and 7, and 13 give 7 and 6.
    const qsizetype half = (bands.size() + 1) / 2;
    buttonRow(bands.mid(0, half), "Banda", &TForm13::bandClick);
    buttonRow(bands.mid(half), "Banda", &TForm13::bandClick);
    buttonRow({"<<", "<", ">", ">>"}, "Paso", &TForm13::stepClick);
    buttonRow({"AM", "FM", "USB", "LSB", "DIG/U", "DIG/L", "CW"}, "Modo", &TForm13::modeClick);
    LabelEstado = zvk::plainLabel(QStringLiteral("Desconectado"), "LabelEstado");
    top->addWidget(LabelEstado);

    Timer1 = new zvk::Timer(100, this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // Both timers start stopped: Timer1 polls only while linked, and Timer2 runs only while a
    // connection attempt is pending.
    Timer1->stop();
    connect(Timer1, &zvk::Timer::timeout, this, &TForm13::Timer1Timer);
    Timer2 = new zvk::Timer(10000, this);
    Timer2->setObjectName(QStringLiteral("Timer2"));
    Timer2->stop();
    connect(Timer2, &zvk::Timer::timeout, this, &TForm13::Timer2Timer);

    // m_remembered is indexed in the same order as bandButtons(), and each band starts at its
    // table default.
    for (size_t i = 0; i < m_remembered.size(); ++i)
        m_remembered[i] = cb::bandButtons()[i].defaultHz;
    setCaption(QStringLiteral("Conectar"), kLightYellow);
    adjustSize();
}

TForm13::~TForm13()
{
    // Disconnecting before close() keeps any signal the rig emits while closing from reaching this
    // form's slots during destruction.
    m_rig->disconnect(this);
    m_rig->close();
}

qint64 TForm13::rememberedHz(const QString &band) const
{
    for (size_t i = 0; i < m_remembered.size(); ++i)
        if (band == QLatin1String(cb::bandButtons()[i].name))
            return m_remembered[i];
    // 0 for a name that is not in the table.
    return 0;
}

void TForm13::setCaption(const QString &text, const QColor &colour)
{
    conecta->setText(text);
    conecta->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: #000050; border: 1px solid silver; padding: 3px 8px; }").arg(colour.name()));
}

void TForm13::lockEntry(bool locked)
{
    zvk::app().entryPanel().setFrequencyLocked(locked);
}

void TForm13::conectaClick()
{
    // The button's checked state decides: checked starts a connection attempt under the Timer2
    // guard, unchecked tears the link down.
    if (conecta->isChecked()) {
        Timer2->start();
        CreateRigControl();
    } else {
        desconecta();
    }
}

void TForm13::CreateRigControl()
{
    zvk::ConfigStore *cfg = zvk::app().config;
    // Without an open configuration, default settings are used.
    const zvk::RigSettings s = cfg && cfg->isOpen() ? zvk::RigSettings::load(*cfg) : zvk::RigSettings{};
    auto *client = qobject_cast<zvk::RigctldClient *>(m_rig.get());
    // Only the rigctld client takes an endpoint or a launched daemon; any other RigControl is
    // simply opened.
    if (client) {
        QString error;
        // A daemon that fails to start ends the attempt at once, with the reason shown. The button
        // is unchecked so that the next click connects again.
        if (s.startsDaemon() && !m_launcher.start(s, &error)) {
            LabelEstado->setText(QStringLiteral("No se pudo iniciar rigctld: ") + error);
            KillRigControl();
            conecta->setChecked(false);
            desconecta();
            return;
        }
        client->setEndpoint(s.host, s.port);
        // When the program launches the daemon, the client keeps retrying the connection for 3000
        // ms while the daemon comes up; otherwise the window is 0.
        client->setConnectRetryWindow(s.startsDaemon() ? 3000 : 0);
    }
    LabelEstado->setText(QStringLiteral("Conectando con rigctld..."));
    m_rig->open();
}

void TForm13::KillRigControl()
{
    m_rig->close();
    Timer1->stop();
    // conectadoChanged(false) is emitted only on a real transition, so tearing down twice
    // (onLinkDown followed by desconecta) signals once.
    const bool was = conectado;
    conectado = false;
    m_launcher.stop();
    if (was)
        emit conectadoChanged(false);
}

void TForm13::onLinkUp()
{
    conectado = true;
    m_lastMode.reset();
    Timer1->start();
    setCaption(QStringLiteral("Desconectar"), kLightRed);
    // A link that comes up in time cancels the guard timeout.
    Timer2->stop();
    LabelEstado->setText(QStringLiteral("Conectado"));
    emit conectadoChanged(true);
}

void TForm13::onLinkDown(const QString &reason)
{
    // A refused, lost or stalled link: down, with the button up, and the panel says why.
    KillRigControl();
    conecta->setChecked(false);
    desconecta();
    Panel1->setText(QStringLiteral("----"));
    LabelEstado->setText(QStringLiteral("Sin conexión con el equipo: ") + reason);
}

void TForm13::desconecta()
{
    KillRigControl();
    setCaption(QStringLiteral("Conectar"), kLightYellow);
    Timer2->stop();
    lockEntry(false);
    // Only a status still starting with "Conect" is replaced, so a failure reason written just
    // before stays visible.
    if (LabelEstado->text().startsWith(QLatin1String("Conect")))
        LabelEstado->setText(QStringLiteral("Desconectado"));
}

void TForm13::Timer2Timer()
{
    // Fires 10 s after a connect click with no linkUp. The attempt is abandoned and the operator
    // is told through the prompter, when there is one.
    KillRigControl();
    setCaption(QStringLiteral("Connect"), kLightYellow);
    Timer2->stop();
    LabelEstado->setText(QStringLiteral("Sin conexión con el equipo"));
    if (zvk::app().prompter)
        zvk::app().prompter->message(QStringLiteral("Error al iniciar CAT, compruebe su equipo de radio..."));
}

void TForm13::Timer1Timer()
{
    // Polls are skipped during a drag so the rig's frequency does not pull the marker back;
    // markerPressed also stops this timer.
    if (!m_dragging)
        m_rig->poll();
}

void TForm13::applyRange(const QString &band, qint64 lower, qint64 upper, const QString &minText,
                         const QString &maxText)
{
    m_band = band;
    m_lower = lower;
    m_upper = upper;
    Label7->setText(band);
    Label9->setText(minText);
    Label10->setText(maxText);
}

void TForm13::onPolled(qint64 hz, quint32 bits)
{
    // Poll results that arrive after a disconnect or during a drag are ignored.
    if (!conectado || m_dragging)
        return;
    // Compared before frecuenciarig is overwritten, so frecuenciaRig is emitted only when the
    // rig's frequency moves, not on every 100 ms poll.
    const bool changed = hz != frecuenciarig;
    frecuenciarig = hz;
    Label1->setText(zvk::rigmode::nombremodo(bits));
    const cb::BarRange r = cb::pollRange(hz);
    applyRange(r.band, r.lower, r.upper, r.minText, r.maxText);
    lockEntry(true);
    Panel1->setText(cb::panelText(hz));
    // A frequency of 0 or less leaves the marker where it is.
    if (hz > 0)
        colocaindicador(hz);
    zvk::EntryPanel &e = zvk::app().entryPanel();
    // The band field takes the band, "OUT" for a frequency in no band of the table (a
    // contact is not added with it). The rig's mode shows on the panel only: the log's
    // mode (FT8 on USB, PSK on USB...) stays the operator's.
    e.setText(zvk::EntryPanel::Field::Band, r.band);
    e.setText(zvk::EntryPanel::Field::Frequency, cb::entryText(hz));
    m_lastMode = bits;
    if (changed)
        emit frecuenciaRig(hz);
}

void TForm13::colocaindicador(qint64 hz)
{
    Shape4->move(cb::markerLeft(hz, m_lower, m_upper), Shape4->y());
    // m_oneShot, set by stepClick, skips one readout refresh and is then cleared, so the next call
    // updates the readout again.
    if (!m_oneShot)
        Panel1->setText(cb::panelText(hz));
    m_oneShot = false;
}

void TForm13::markerPressed(int x)
{
    m_dragX = x;
    m_dragging = true;
    Timer1->stop();
}

void TForm13::markerMoved(int x)
{
    if (!m_dragging)
        return;
    // The marker moves by the cursor's change since the last event, clamped between the bar's left
    // end and kMarkerMax. The readout then shows the frequency at the new position.
    int left = Shape4->x() + (x - m_dragX);
    m_dragX = x;
    left = std::clamp(left, cb::kBarLeft, cb::kMarkerMax);
    Shape4->move(left, Shape4->y());
    Panel1->setText(cb::panelText(cb::frequencyAt(left, m_lower, m_upper)));
}

void TForm13::markerReleased()
{
    if (!m_dragging)
        return;
    m_dragging = false;
    // The frequency is read back from the readout text that markerMoved kept current. A press
    // without motion reads whatever the readout showed already.
    const auto hz = cb::hzFromKhzText(Panel1->text());
    if (hz) {
        frecuenciarig = *hz;
        // Only bands flagged rememberedOnDrag store the dragged frequency for their next button
        // press.
        for (size_t i = 0; i < m_remembered.size(); ++i)
            if (m_band == QLatin1String(cb::bandButtons()[i].name) && cb::bandButtons()[i].rememberedOnDrag)
                m_remembered[i] = *hz;
        m_rig->setSimplexMode(*hz);
    }
    // Polling resumes only if the link is still up.
    if (conectado)
        Timer1->start();
}

void TForm13::stepClick(const QString &step)
{
    const auto delta = cb::stepFor(step);
    if (!delta)
        return;
    m_oneShot = true;
    // Steps from the last known frequency, without waiting for a poll.
    frecuenciarig += *delta;
    colocaindicador(frecuenciarig);
    m_rig->setSimplexMode(frecuenciarig);
}

void TForm13::bandClick(const QString &band)
{
    const cb::BandButton *b = cb::bandButton(band);
    if (!b)
        return;
    // The bar switches to the button's range before the marker is placed at the band's remembered
    // frequency, which is also sent to the rig.
    const cb::BarRange r = cb::buttonRange(*b);
    applyRange(r.band, r.lower, r.upper, r.minText, r.maxText);
    const qint64 hz = rememberedHz(band);
    colocaindicador(hz);
    m_rig->setSimplexMode(hz);
}

void TForm13::modeClick(const QString &mode)
{
    const auto bit = zvk::rigmode::bitForButton(mode);
    if (!bit)
        return;
    m_rig->setMode(*bit);
    // The mode label shows the button text at once, until the next poll writes the rig's reported
    // mode name.
    Label1->setText(mode);
}

void TForm13::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // Shown again by the window system (the main window restored from minimised), it stays
    // where the operator put it.
    zvk::ConfigStore *cfg = zvk::app().config;
    // Only a show requested by the program, with a configuration open, reads the stored place.
    if (e->spontaneous() || !cfg || !cfg->isOpen())
        return;
    const auto t = zvk::toWholeNumber(cfg->leekey(key("CatTop")));
    if (!t) {
        // No place stored: the first one leaves the main window's controls in sight.
        if (!testAttribute(Qt::WA_Moved))
            zvk::firstplace::place(this, Qt::TopRightCorner);
        return;
    }
    // Top and left are applied separately: a stored top with no left moves the window only
    // vertically and skips the on-screen check.
    zvk::radio::placeAt(this, std::nullopt, int(*t));
    const auto l = zvk::toWholeNumber(cfg->leekey(key("CatLeft")));
    if (!l)
        return;
    zvk::radio::placeAt(this, int(*l), std::nullopt);
    zvk::radio::keepOnScreen(this);
}

void TForm13::closeEvent(QCloseEvent *e)
{
    zvk::ConfigStore *cfg = zvk::app().config;
    if (cfg && cfg->isOpen()) {
        // The place is saved before the link is torn down; unchecking and then calling
        // conectaClick reuses its disconnect path.
        const QPoint at = zvk::radio::storedPlace(this);
        cfg->grabakey(key("CatLeft"), QString::number(at.x()));
        cfg->grabakey(key("CatTop"), QString::number(at.y()));
    }
    lockEntry(false);
    QDialog::closeEvent(e);
    conecta->setChecked(false);
    conectaClick();
}

namespace zvk::radio {

namespace {

// The CAT panel as the log book's rig link: connected while its link is up; its polls'
// new frequencies are told on.
class PanelRigLink : public CatRigLink
{
public:
    explicit PanelRigLink(TForm13 *cat) : CatRigLink(cat), m_cat(cat)
    {
        connect(cat, &TForm13::frecuenciaRig, this, &RigLink::frequencyChanged);
        connect(cat, &TForm13::conectadoChanged, this, &CatRigLink::connectedChanged);
    }
    // Through the QPointer, both report "not connected" and "no rig" once the panel has been
    // destroyed.
    bool connected() const override { return m_cat && m_cat->conectado; }
    RigControl *rig() const override { return m_cat ? m_cat->rig() : nullptr; }

private:
    QPointer<TForm13> m_cat;
};

} // namespace

CatRigLink *installCatRigLink(TForm13 *cat, LogBook &book)
{
    auto *link = new PanelRigLink(cat);
    book.setRigLink(link);
    // The guard skips a log book that is already gone. The link is unset only while it is still
    // the book's current one, so a newer link is left in place.
    QPointer<LogBook> guard(&book);
    QObject::connect(link, &QObject::destroyed, [guard, link] {
        if (guard && guard->rigLink() == link)
            guard->setRigLink(nullptr);
    });
    return link;
}

} // namespace zvk::radio
