#pragma once
// The callbooks in the main window: the start-up's log-ins, the two data ticks of the
// options menu, the 5 s connection monitor, the grid menu's downloads and web pages, the
// status panels that say who is logged in, and the add road's look-up step. One per main
// window (its child), made by the services' windows at start-up.
#include "services/callbooks.h"

#include <QObject>
#include <QPointer>
#include <functional>

class TForm1;
class QUrl;
namespace zvk {
class LogBook;
class Timer;
}
class QWidget;

namespace zvk::callbook {

class CallbookLink : public QObject
{
    Q_OBJECT
public:
    static constexpr const char *kHamQthConnected = "Conectado a HamQTH";
    static constexpr const char *kHamQthDisconnected = "Desconectado de HamQTH";
    static constexpr const char *kQrzConnected = "Conectado a QRZ";
    static constexpr const char *kQrzDisconnected = "Desconectado de QRZ";

    explicit CallbookLink(TForm1 *main);
    ~CallbookLink() override;

    // The main window's link, made on first use (null without a main window).
    static CallbookLink *of(TForm1 *main);

    Client &client() { return *m_client; }
    Callbooks &callbooks() { return *m_callbooks; }

    // Opens a web address (the system's browser; tests put their own).
    std::function<void(const QUrl &)> openUrl;

    // The status panel of a service shows it logged in.
    bool panelConnected(Service s) const;

    // The ticks "Datos de HamQTH" / "Datos de QRZ.com" after the operator toggled them.
    void DatosdeQRZcom1Click();
    void DatosdeQRZcom2Click();
    // The connection monitor (every 5 s).
    void Timer5Timer();
    // Grid menu: downloads and web pages for the selected contact.
    void DescargarInfo1Click();
    void DescargarInfoQRZcom1Click();
    void QRZcom1Click();
    void HamQTHcom1Click();
    void VerenMyeQSL1Click();
    // The button "QRZ" beside the call field: the typed call's page (MyeQSL's on "11M").
    void SpeedButton10Click();

    // The connecting box while log-ins run (`box` shows it; null: none).
    void setConnectingBox(QWidget *box) { m_box = box; }
    void beginConnecting();
    void endConnecting();
    // Stops the connection monitor (the callbook database answered).
    void stopMonitor();
    // The connection monitor's timer (runs from the link's creation).
    zvk::Timer *monitor() const { return m_monitor; }

signals:
    // The monitor found a connection the members' service has not tried yet: whoever logs
    // the member in does so once for it (and marks it tried, conexionZvk 1).
    void membersLoginDue();

private:
    void tick(Service s, bool checked);
    void monitorLogin(Service s);
    void openForSelected(const QUrl &site, const QString &pathPrefix, bool asQuery);
    void openForCall(const QString &call, const QUrl &site, const QString &pathPrefix, bool asQuery);

    LogBook &m_book;
    zvk::Timer *m_monitor; // the connection monitor's 5 s timer
    Client *m_client;
    Callbooks *m_callbooks;
    QPointer<QWidget> m_box;
    int m_connecting = 0;
};

} // namespace zvk::callbook
