#pragma once
// The state of the program's links to the outside services, kept in one place: the main
// window shows it, the services and their windows change it, and whoever cares follows
// its signals. Each setter announces a change once, and only when the value changed.
#include <QObject>
#include <QString>

namespace zvk {

class ServiceStatus : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // 1 once the callbook log-ins (QRZ, HamQTH) were tried for the present internet
    // connection, or while the start-up's own log-ins are pending; 0 makes the connection
    // monitor try them again.
    int conexionQrz() const { return m_qrz; }
    // The same for the members' service.
    int conexionZvk() const { return m_zvk; }
    // 1 while the connection state is being shown to the operator.
    int muestraConexion() const { return m_muestra; }
    // 1 while an internet connection is known to be there.
    int conexionInternet() const { return m_internet; }

    void setConexionQrz(int v) { set(m_qrz, v, &ServiceStatus::conexionQrzChanged); }
    void setConexionZvk(int v) { set(m_zvk, v, &ServiceStatus::conexionZvkChanged); }
    void setMuestraConexion(int v) { set(m_muestra, v, &ServiceStatus::muestraConexionChanged); }
    void setConexionInternet(int v) { set(m_internet, v, &ServiceStatus::conexionInternetChanged); }

    // The callbooks whose data fills new contacts (the options menu's ticks).
    bool datosQrz() const { return m_datosQrz; }
    bool datosHamQth() const { return m_datosHamQth; }
    void setDatosQrz(bool on) { setFlag(m_datosQrz, on, &ServiceStatus::datosQrzChanged); }
    void setDatosHamQth(bool on) { setFlag(m_datosHamQth, on, &ServiceStatus::datosHamQthChanged); }

    // Contacts added are sent to eQSL (the menu tick "Enviar eQSL").
    bool enviaEqsl() const { return m_enviaEqsl; }
    void setEnviaEqsl(bool on) { setFlag(m_enviaEqsl, on, &ServiceStatus::enviaEqslChanged); }

    // The station link's slave connection to a master is open (the master's log book can
    // be fetched).
    bool conexionMaster() const { return m_master; }
    void setConexionMaster(bool on) { setFlag(m_master, on, &ServiceStatus::conexionMasterChanged); }

    // What the callbook database's log-in of the external-services window answered: empty
    // until it answered, "Error en DB" when it refused, "QRZ: " + the account when it let
    // the account in.
    QString estadoBd() const { return m_bd; }
    void setEstadoBd(const QString &text)
    {
        if (m_bd == text)
            return;
        m_bd = text;
        emit estadoBdChanged(text);
    }
    bool bdConectada() const { return !m_bd.isEmpty() && m_bd != QLatin1String(kBdError); }
    static constexpr const char *kBdError = "Error en DB";

signals:
    void conexionQrzChanged(int value);
    void conexionZvkChanged(int value);
    void muestraConexionChanged(int value);
    void conexionInternetChanged(int value);
    void datosQrzChanged(bool on);
    void datosHamQthChanged(bool on);
    void enviaEqslChanged(bool on);
    void conexionMasterChanged(bool on);
    void estadoBdChanged(const QString &text);

private:
    void set(int &field, int value, void (ServiceStatus::*changed)(int))
    {
        if (field == value)
            return;
        field = value;
        emit(this->*changed)(value);
    }

    void setFlag(bool &field, bool value, void (ServiceStatus::*changed)(bool))
    {
        if (field == value)
            return;
        field = value;
        emit(this->*changed)(value);
    }

    int m_qrz = 0, m_zvk = 0, m_muestra = 0, m_internet = 0;
    bool m_datosQrz = false, m_datosHamQth = false, m_enviaEqsl = false, m_master = false;
    QString m_bd;
};

} // namespace zvk
