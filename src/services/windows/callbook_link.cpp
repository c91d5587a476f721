/*
 * Joins the main window's callbook menus, toolbar button and status panels to a Client and a
 * Callbooks; of() keeps one link per main window as its child. Log-ins start from three places:
 * the start-up hooks installed on the main window, the menu ticks through tick, and a five-second
 * monitor through Timer5Timer and monitorLogin; each outcome writes the TRUE/FALSE setting, the
 * panel text and the tick. m_connecting counts the log-ins running behind the connecting box,
 * which stays up until the last ends. The view actions build a callbook web address for a call and
 * pass it to openUrl.
 */
#include "services/windows/callbook_link.h"

#include "platform/timer.h"

#include "platform/front_window.h"

#include "core/config_store.h"
#include "core/geodesy.h"
#include "core/log_columns.h"
#include "core/main_view.h"
#include "core/entry_panel_model.h"
#include "core/logbook.h"
#include "services/windows/service_settings.h"
#include "core/service_status.h"
#include "core/windows/forms.h"
#include "core/windows/main_window.h"
#include "platform/prompter.h"

#include <QAction>
#include <QDesktopServices>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QUrlQuery>

namespace zvk::callbook {

namespace {

// The per-service constants: settings key, status panel index, the two panel texts and the failure
// message.
struct Tick
{
    const char *key;
    int panel;
    const char *connected;
    const char *disconnected;
    const char *failure;
};

// HamQth gets key "VerQRZ" and panel 1; any other service gets the QRZ.com values, key "VerQRZ2"
// and panel 2.
Tick tickOf(Service s)
{
    if (s == Service::HamQth)
        return {"VerQRZ", 1, CallbookLink::kHamQthConnected,
                CallbookLink::kHamQthDisconnected,
                "No ha sido posible conectarse a HamQTH, pruebe de nuevo más tarde..."};
    return {"VerQRZ2", 2, CallbookLink::kQrzConnected, CallbookLink::kQrzDisconnected,
            "No ha sido posible conectarse a QRZ.com, pruebe de nuevo más tarde..."};
}

// The options menu's data tick of a callbook, kept in the services' state.
bool ticked(Service s)
{
    return s == Service::HamQth ? app().status().datosHamQth() : app().status().datosQrz();
}

void untick(Service s)
{
    if (s == Service::HamQth)
        app().status().setDatosHamQth(false);
    else
        app().status().setDatosQrz(false);
}

} // namespace

// Looks only at direct children and creates the link as the main window's child otherwise, so
// repeated calls give the same link; a null main window gives null.
CallbookLink *CallbookLink::of(TForm1 *main)
{
    if (!main)
        return nullptr;
    if (auto *link = main->findChild<CallbookLink *>(QString(), Qt::FindDirectChildrenOnly))
        return link;
    return new CallbookLink(main);
}

// The monitor timer fires every 5000 ms.
CallbookLink::CallbookLink(TForm1 *main) : QObject(main), m_book(main->logBook()), m_monitor(new zvk::Timer(5000, this))
{
    setObjectName(QStringLiteral("CallbookLink"));
    // Without a config store the client starts from the default settings.
    const Settings settings = main->config() ? Settings::load(*main->config()) : Settings::defaults();
    m_client = new Client(settings, this);
    m_callbooks = new Callbooks(main->logBook(), *m_client, this);
    // Callbooks learns whether a service is logged in from the panel text, through panelConnected.
    m_callbooks->loggedIn = [this](Service s) { return panelConnected(s); };
    m_callbooks->registerFollowOns();
    // A replaceable member; by default the address goes to the desktop's handler.
    openUrl = [](const QUrl &u) { QDesktopServices::openUrl(u); };

    // The distance is measured from the station's latitude and longitude texts and shown empty
    // when distanciakm gives none.
    connect(m_callbooks, &Callbooks::locatorFound, this, [this](const QString &locator, bool locatorLabel) {
        const Station &st = m_book.station;
        const auto d = distanciakm(locator, st.latitudeText(), st.longitudeText());
        app().mainView().showLookedUpLocator(locator, locatorLabel, d ? *d : QString());
    });

    // The start-up's log-ins: the connecting box while they run.
    // The hooks outlive the link only while the main window goes: they then do nothing.
    auto login = [this](Service s) {
        // A hook called after the link is gone does nothing; during a log-in the connecting box is
        // counted in and out, and done is still called if the link goes before the answer.
        return [link = QPointer<CallbookLink>(this), s](std::function<void(const QString &)> done) {
            if (!link)
                return;
            link->beginConnecting();
            QPointer<CallbookLink> self(link);
            link->m_callbooks->login(s, [self, done](const QString &session) {
                if (self)
                    self->endConnecting();
                if (done)
                    done(session);
            });
        };
    };
    main->sesionhamqth = login(Service::HamQth);
    main->sesionqrz = login(Service::Qrz);

    // A null action is skipped; an exception from a handler ends only that action.
    auto on = [this](QAction *a, void (CallbookLink::*handler)()) {
        if (!a)
            return;
        connect(a, &QAction::triggered, this, [this, handler] {
            try {
                (this->*handler)();
            } catch (...) {
                // The operator's action ends here; the program goes on.
            }
        });
    };
    on(main->DatosdeQRZcom1, &CallbookLink::DatosdeQRZcom1Click);
    on(main->DatosdeQRZcom2, &CallbookLink::DatosdeQRZcom2Click);
    on(main->DescargaHamQTH1, &CallbookLink::DescargarInfo1Click);
    on(main->DescargaQRZ1, &CallbookLink::DescargarInfoQRZcom1Click);
    on(main->VerenQRZ1, &CallbookLink::QRZcom1Click);
    on(main->VerenHamQTH1, &CallbookLink::HamQTHcom1Click);
    on(main->VerenMyeQSL1, &CallbookLink::VerenMyeQSL1Click);
    if (main->SpeedButton10)
        connect(main->SpeedButton10, &QToolButton::clicked, this, [this] { SpeedButton10Click(); });
    connect(m_monitor, &zvk::Timer::timeout, this, [this] {
        try {
            Timer5Timer();
        } catch (...) {
        }
    });
    m_monitor->start();
}

// The main window's log-in hooks check that the link still exists, so nothing of the main
// window is touched here: the link goes as the main window's child, when the main window
// is already half destroyed.
CallbookLink::~CallbookLink() = default;

// Connected only when the panel's text equals the service's connected text exactly.
bool CallbookLink::panelConnected(Service s) const
{
    const Tick t = tickOf(s);
    return app().mainView().statusText(t.panel) == QLatin1String(t.connected);
}

// Nested log-ins share one box: it is shown only when it exists and is hidden.
void CallbookLink::beginConnecting()
{
    ++m_connecting;
    if (m_box && !m_box->isVisible())
        zvk::front::show(m_box);
}

// The count never goes below zero and the box closes only when the last log-in ends: two begins
// then one end leaves 1 and the box up.
void CallbookLink::endConnecting()
{
    if (m_connecting > 0)
        --m_connecting;
    if (m_connecting == 0 && m_box)
        m_box->close();
}

void CallbookLink::stopMonitor()
{
    m_monitor->stop();
}

void CallbookLink::DatosdeQRZcom1Click()
{
    tick(Service::HamQth, ticked(Service::HamQth));
}

void CallbookLink::DatosdeQRZcom2Click()
{
    tick(Service::Qrz, ticked(Service::Qrz));
}

// An untick logs in nothing: it writes FALSE, shows disconnected and clears the tick. A tick logs
// in, and each answer that finds the link alive calls endConnecting, on every path.
void CallbookLink::tick(Service s, bool checked)
{
    const Tick t = tickOf(s);
    if (!checked) {
        services::guardaAjuste(QString::fromLatin1(t.key), QStringLiteral("FALSE"));
        app().mainView().setStatusText(t.panel, QString::fromLatin1(t.disconnected));
        untick(s);
        return;
    }
    beginConnecting();
    QPointer<CallbookLink> self(this);
    m_callbooks->login(s, [self, s, t](const QString &session) {
        if (!self)
            return;
        // The operator took the tick back before the answer came: it changes nothing.
        if (!ticked(s)) {
            self->endConnecting();
            return;
        }
        // A failed session undoes the tick in the setting, the panel and the services' state, and
        // the operator confirms the failure message.
        if (!validSession(session)) {
            services::guardaAjuste(QString::fromLatin1(t.key), QStringLiteral("FALSE"));
            app().mainView().setStatusText(t.panel, QString::fromLatin1(t.disconnected));
            untick(s);
            if (app().prompter)
                app().prompter->confirmOk(QString::fromUtf8(t.failure));
        } else {
            app().mainView().setStatusText(t.panel, QString::fromLatin1(t.connected));
            services::guardaAjuste(QString::fromLatin1(t.key), QStringLiteral("TRUE"));
        }
        self->endConnecting();
    });
}

void CallbookLink::Timer5Timer()
{
    // The client's online hook, when set, takes the place of hayconexion.
    const bool online = m_client->online ? m_client->online() : hayconexion();
    // Offline, both connection states drop to 0 and all three panels show disconnected; the QRZ
    // state at 0 lets the next online tick log in again.
    if (!online) {
        app().status().setConexionQrz(0);
        app().status().setConexionZvk(0);
        app().mainView().setStatusText(0, QStringLiteral("Desconectado de ZVK"));
        app().mainView().setStatusText(1, QString::fromLatin1(kHamQthDisconnected));
        app().mainView().setStatusText(2, QString::fromLatin1(kQrzDisconnected));
        return;
    }
    // Asked on every online tick until the members' connection state leaves 0.
    if (app().status().conexionZvk() == 0)
        emit membersLoginDue();
    if (app().status().conexionQrz() == 1)
        return;
    // Set before the log-ins start, so each online period tries the callbooks once, QRZ.com first,
    // then HamQTH.
    app().status().setConexionQrz(1); // tried once for this connection
    for (Service s : {Service::Qrz, Service::HamQth}) {
        const Tick t = tickOf(s);
        // An unticked service is not logged in; its setting and panel are made to say so.
        if (!ticked(s)) {
            services::guardaAjuste(QString::fromLatin1(t.key), QStringLiteral("FALSE"));
            app().mainView().setStatusText(t.panel, QString::fromLatin1(t.disconnected));
            continue;
        }
        monitorLogin(s);
    }
}

// Unlike tick, this log-in neither shows nor counts the connecting box, and a failure is told with
// message rather than confirmOk.
void CallbookLink::monitorLogin(Service s)
{
    QPointer<CallbookLink> self(this);
    m_callbooks->login(s, [self, s](const QString &session) {
        if (!self || !ticked(s)) // an answer for a tick taken back changes nothing
            return;
        const Tick t = tickOf(s);
        if (!validSession(session)) {
            services::guardaAjuste(QString::fromLatin1(t.key), QStringLiteral("FALSE"));
            app().mainView().setStatusText(t.panel, QString::fromLatin1(t.disconnected));
            untick(s);
            // Only HamQTH's failure is told from the monitor.
            if (s == Service::HamQth && app().prompter)
                app().prompter->message(QString::fromUtf8(t.failure));
        } else {
            app().mainView().setStatusText(t.panel, QString::fromLatin1(t.connected));
            services::guardaAjuste(QString::fromLatin1(t.key), QStringLiteral("TRUE"));
        }
    });
}

// Uses the log grid's current row.
void CallbookLink::DescargarInfo1Click()
{
    m_callbooks->downloadHamQth(m_book.grid().row());
}

void CallbookLink::DescargarInfoQRZcom1Click()
{
    m_callbooks->downloadQrz(m_book.grid().row());
}

// Nothing opens when the current row holds no contact.
void CallbookLink::openForSelected(const QUrl &site, const QString &path, bool asQuery)
{
    if (const auto ref = contactAt(m_book.grid(), m_book.grid().row()))
        openForCall(ref->call, site, path, asQuery);
}

void CallbookLink::openForCall(const QString &call, const QUrl &site, const QString &path, bool asQuery)
{
    // An empty call or no openUrl opens nothing.
    if (call.isEmpty() || !openUrl)
        return;
    QUrl u = site;
    QString base = site.path();
    // Trailing slashes of the site's path are cut so the joined path has a single one: "/x//"
    // becomes "/x", then "/x/db/CALL".
    while (base.endsWith(u'/'))
        base.chop(1);
    // The call is percent-encoded, so "EA1/P" becomes "EA1%2FP" and cannot add a path segment.
    const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(call));
    // As a query it replaces any query of the site with "call=..."; otherwise it is appended to
    // the path; strict mode keeps the encoded text as given.
    if (asQuery) {
        u.setPath(base + path);
        u.setQuery(QStringLiteral("call=") + encoded, QUrl::StrictMode);
    } else {
        u.setPath(base + path + encoded, QUrl::StrictMode);
    }
    openUrl(u);
}

// Uses the entry panel's trimmed call rather than the grid: on band "11M" the myeQSL page takes it
// as a query, on any other band it goes to QRZ.com's path.
void CallbookLink::SpeedButton10Click()
{
    const EntryPanel &entry = app().entryPanel();
    const QString call = entry.call().trimmed();
    if (entry.band() == QLatin1String("11M"))
        openForCall(call, m_client->settings().myeqslWeb, QStringLiteral("/qrzinfo.php"), true);
    else
        openForCall(call, m_client->settings().qrzWeb, QStringLiteral("/db/"), false);
}

void CallbookLink::QRZcom1Click()
{
    openForSelected(m_client->settings().qrzWeb, QStringLiteral("/db/"), false);
}

void CallbookLink::HamQTHcom1Click()
{
    openForSelected(m_client->settings().hamqthWeb, QStringLiteral("/"), false);
}

void CallbookLink::VerenMyeQSL1Click()
{
    openForSelected(m_client->settings().myeqslWeb, QStringLiteral("/qrzinfo.php"), true);
}

} // namespace zvk::callbook
