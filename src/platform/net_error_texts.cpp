#include "platform/net_error_texts.h"

#include "platform/error_texts.h"

#include <QCoreApplication>
#include <QTcpServer>

namespace zvk {

namespace {

// Qt's own text for a network error, English or as Qt's translation gives it.
bool isQtText(const QString &text, const char *english)
{
    return text == QLatin1String(english)
           || text == QCoreApplication::translate("QNativeSocketEngine", english);
}

} // namespace

QString socketErrorText(QAbstractSocket::SocketError error, const QString &qtText)
{
    using S = QAbstractSocket;
    switch (error) {
    case S::ConnectionRefusedError: return QStringLiteral("conexión rehusada");
    case S::RemoteHostClosedError: return QStringLiteral("el otro extremo ha cerrado la conexión");
    case S::HostNotFoundError: return QStringLiteral("no se encuentra el servidor");
    case S::SocketAccessError: return QStringLiteral("no hay permiso");
    case S::SocketResourceError: return withSystemReason(QStringLiteral("faltan recursos del sistema"), qtText);
    case S::SocketTimeoutError: return QStringLiteral("tiempo agotado");
    case S::DatagramTooLargeError: return QStringLiteral("el datagrama es demasiado grande");
    case S::NetworkError:
        // One error for several of the system's: Qt's message tells which.
        if (isQtText(qtText, "Host unreachable"))
            return QStringLiteral("no se llega al equipo");
        if (isQtText(qtText, "Network unreachable"))
            return QStringLiteral("no se llega a la red");
        if (isQtText(qtText, "Network dropped connection on reset") || isQtText(qtText, "Connection reset by peer"))
            return QStringLiteral("el otro extremo ha cortado la conexión");
        return withSystemReason(QStringLiteral("error de red"), qtText);
    case S::AddressInUseError: return QStringLiteral("la dirección ya está en uso");
    case S::SocketAddressNotAvailableError: return QStringLiteral("la dirección no es de este equipo");
    case S::UnsupportedSocketOperationError:
        if (isQtText(qtText, "Attempt to use IPv6 socket on a platform with no IPv6 support"))
            return QStringLiteral("el sistema no admite IPv6");
        return QStringLiteral("el sistema no admite esta operación");
    case S::UnfinishedSocketOperationError: return QStringLiteral("hay otra operación en curso");
    case S::ProxyAuthenticationRequiredError: return QStringLiteral("el proxy pide usuario y contraseña");
    case S::ProxyConnectionRefusedError: return QStringLiteral("el proxy rehúsa la conexión");
    case S::ProxyConnectionClosedError: return QStringLiteral("el proxy ha cerrado la conexión");
    case S::ProxyConnectionTimeoutError: return QStringLiteral("el proxy no responde (tiempo agotado)");
    case S::ProxyNotFoundError: return QStringLiteral("no se encuentra el proxy");
    case S::ProxyProtocolError: return QStringLiteral("el proxy ha respondido algo inesperado");
    case S::OperationError: return QStringLiteral("la conexión no admite eso en su estado");
    case S::SslHandshakeFailedError: return QStringLiteral("no se puede establecer la conexión cifrada");
    case S::SslInternalError:
    case S::SslInvalidUserDataError: return QStringLiteral("error en la conexión cifrada");
    case S::TemporaryError: return QStringLiteral("error pasajero de la red");
    case S::UnknownSocketError: break;
    }
    return withSystemReason(QStringLiteral("error de red"), qtText);
}

QString socketErrorText(const QAbstractSocket &socket)
{
    return socketErrorText(socket.error(), socket.errorString());
}

QString listenErrorText(QAbstractSocket::SocketError error, const QString &qtText, quint16 port)
{
    const QString which = port ? QStringLiteral("el puerto %1").arg(port) : QStringLiteral("el puerto");
    switch (error) {
    case QAbstractSocket::AddressInUseError: return which + QStringLiteral(" ya está en uso");
    case QAbstractSocket::SocketAccessError:
        // (the ports below 1024 are the system's)
        return QStringLiteral("no hay permiso para usar ") + which;
    default: return socketErrorText(error, qtText);
    }
}

QString listenErrorText(const QTcpServer &server, quint16 port)
{
    return listenErrorText(server.serverError(), server.errorString(), port);
}

QString listenErrorText(const QAbstractSocket &socket, quint16 port)
{
    return listenErrorText(socket.error(), socket.errorString(), port);
}

} // namespace zvk
