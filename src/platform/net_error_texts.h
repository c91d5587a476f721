#pragma once
// Why a connection, a listening port or a datagram socket failed, in the operator's words:
// Qt's socket errors as Spanish texts, in the style of `error_texts.h`. Qt's errorString()
// is English and never reaches a window: a message says what failed in the program's words
// and these texts say why. (Apart from `error_texts.h` so that the base layer's other users
// need no QtNetwork.)
#include <QAbstractSocket>
#include <QString>

class QTcpServer;

namespace zvk {

// Why a connection failed or was lost (a QTcpSocket's or QUdpSocket's error), from its
// error and Qt's message for it, which may name the system's reason: "conexión rehusada",
// "el otro extremo ha cerrado la conexión".
QString socketErrorText(QAbstractSocket::SocketError error, const QString &qtText = {});
QString socketErrorText(const QAbstractSocket &socket);

// Why listening on a port failed (QTcpServer::listen, QUdpSocket::bind), naming the port
// where it matters: "el puerto 2333 ya está en uso".
QString listenErrorText(QAbstractSocket::SocketError error, const QString &qtText, quint16 port);
QString listenErrorText(const QTcpServer &server, quint16 port);
QString listenErrorText(const QAbstractSocket &socket, quint16 port);

} // namespace zvk
