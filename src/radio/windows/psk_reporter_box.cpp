/*
 * Keeps a tick box and a map button in step with the log book's PSK Reporter follow-on service. It
 * watches its window through an event filter. A show with the box ticked initialises the service,
 * a hide stops its showing, and a close uninitialises it and stores the tick under "pskrmap". A
 * user's tick or untick does the same at once. Sent macros that contain "CQ" become one report of
 * the own station, built from the valores callback. Failures to initialise or to send are shown
 * through the program's prompter.
 */
#include "radio/windows/psk_reporter_box.h"

#include "core/band_plan.h"
#include "core/config_store.h"
#include "core/follow_on_services.h"
#include "core/logbook.h"
#include "core/windows/forms.h"
#include "platform/prompter.h"
#include "platform/safe_open.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>

using namespace zvk;

namespace {

// Empty when no config store is open; callers read empty as "use the default" or as unticked.
QString key(const char *name)
{
    return app().config && app().config->isOpen() ? app().config->leekey(QString::fromLatin1(name)) : QString();
}

} // namespace

PskReporterBox::PskReporterBox(QWidget *window) : QGroupBox(QStringLiteral("PSK RMAP"), window), m_window(window)
{
    setObjectName(QStringLiteral("GroupBoxPskRmap"));
    CheckBox1 = new QCheckBox(QStringLiteral(" Activar"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->setToolTip(QString::fromUtf8("Activar envío de datos a PSKReporterMap..."));
    Button1 = new QPushButton(QStringLiteral("ABRIR"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(4, 2, 4, 2);
    row->addWidget(CheckBox1);
    row->addWidget(Button1);

    // Restored when the window is created; the reporting layer starts at the window's
    // first show (nothing is reported before it).
    CheckBox1->setChecked(key("pskrmap") == QLatin1String("true"));
    connect(CheckBox1, &QCheckBox::clicked, this, &PskReporterBox::CheckBox1Click);
    connect(Button1, &QPushButton::clicked, this,
            [this] { openSafely(QString::fromLatin1(kMapPage), QString(), abreMapa); });
    // With a null window, no Show, Hide or Close is seen, so only the user's clicks drive the
    // service.
    if (m_window)
        m_window->installEventFilter(this);
}

PskReporterFollowOn *PskReporterBox::reporter() const
{
    return app().logBook().followOns().pskReporter();
}

void PskReporterBox::aviso(const QString &text) const
{
    if (app().prompter)
        app().prompter->message(text);
}

void PskReporterBox::inicializa()
{
    // Empty keys fall back to kDefaultHost and kDefaultPort.
    QString host = key(kHostKey);
    if (host.isEmpty())
        host = QString::fromLatin1(kDefaultHost);
    QString port = key(kPortKey);
    if (port.isEmpty())
        port = QString::fromLatin1(kDefaultPort);
    PskReporterFollowOn *psk = reporter();
    // A missing service or a failed initialisation is reported, and showing is left untouched.
    if (!psk || !psk->initialise(host, port)) {
        aviso(QStringLiteral("No se ha podido acceder al PSKReporterMap..."));
        return;
    }
    // Showing follows the window, so ticking while the window is hidden initialises the service
    // without showing.
    psk->setShowing(m_window && m_window->isVisible());
}

void PskReporterBox::CheckBox1Click()
{
    // QCheckBox::clicked comes only from the user. Unticking stops showing before uninitialising.
    if (CheckBox1->isChecked()) {
        inicializa();
        return;
    }
    if (PskReporterFollowOn *psk = reporter()) {
        psk->setShowing(false);
        psk->uninitialise();
    }
}

bool PskReporterBox::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window) {
        switch (event->type()) {
        case QEvent::Show:
            if (CheckBox1->isChecked())
                inicializa();
            break;
        case QEvent::Hide:
            if (PskReporterFollowOn *psk = reporter())
                psk->setShowing(false);
            break;
        case QEvent::Close:
            if (PskReporterFollowOn *psk = reporter()) {
                psk->setShowing(false);
                psk->uninitialise();
            }
            // The tick is stored only at the close, and only into an open store.
            if (app().config && app().config->isOpen())
                app().config->grabakey(QStringLiteral("pskrmap"),
                                       CheckBox1->isChecked() ? QStringLiteral("true") : QStringLiteral("false"));
            break;
        default:
            break;
        }
    }
    // Events are passed on, never consumed.
    return QGroupBox::eventFilter(watched, event);
}

void PskReporterBox::macroEnviada(const QString &textomacro)
{
    if (!CheckBox1->isChecked())
        return;
    // Without a valores callback the values are empty, and the empty station call below stops the
    // report.
    const Values v = valores ? valores() : Values{};
    // The own call is updated on each macro sent while ticked, even when no report follows; a
    // non-empty operator field wins over the station call.
    indicativopsk = v.operatorText.isEmpty() ? v.stationCall : v.operatorText;
    // The check for "CQ" is case-sensitive and matches it anywhere in the text.
    if (!textomacro.contains(QLatin1String("CQ")) || v.stationCall.isEmpty())
        return;
    // The frequency field's kHz ("7042,5", "14.2" in MHz) in hertz, read as the entry panel
    // reads it.
    const auto f = bandplan::readFieldFrequency(v.frequency);
    // The own call and locator fill both the sender and the receiver fields; an unreadable
    // frequency field sends an empty frequency.
    enviapskrporter(indicativopsk, indicativopsk, v.mode, f ? QString::number(f->hz) : QString(), v.locator, v.locator,
                    QStringLiteral("CQ de ") + indicativopsk + QStringLiteral(" in ") + v.locator);
}

void PskReporterBox::enviapskrporter(const QString &de, const QString &para, const QString &modo, const QString &freq,
                                     const QString &miloc, const QString &suloc, const QString &mensaje)
{
    PskReport r;
    r.call = para;
    r.mode = modo;
    r.frequencyHz = freq;
    r.locator = suloc;
    r.ownCall = de;
    r.ownLocator = miloc;
    r.programId = QStringLiteral("ZVKDesktop");
    r.programVersion = valores ? valores().version : QString();
    r.antenna = mensaje; // the message travels in the antenna value
    r.flags = 2;
    PskReporterFollowOn *psk = reporter();
    // Both a missing service and a failed send show the same message.
    if (!psk || !psk->send(r))
        aviso(QStringLiteral("No se ha podido enviar el reporte a PSKReporterMap..."));
}
