// Failures said in Spanish: the system's, Qt's file, socket and process and libcurl's error
// codes reach the operator in the program's words, never as the libraries' English.
#include "platform/error_texts.h"
#include "platform/net_error_texts.h"
#include "platform/text_file.h"
#include "support/qt_print.h"
#include "support/spanish_text.h"
#include "support/temp_folder.h"
#include "support/wait_until.h"

#include <QFile>
#include <QMetaEnum>
#include <QSaveFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUdpSocket>
#include <cerrno>
#include <cstring>
#include <curl/curl.h>
#include <gtest/gtest.h>

namespace {

TEST(ErrorTexts, SystemErrorsAreSpanishAndFoundAgainInQtsMessages)
{
    const struct
    {
        int code;
        const char *text;
    } cases[] = {{ENOENT, "no existe el fichero o la carpeta"},
                 {EACCES, "no hay permiso"},
                 {ENOSPC, "no queda espacio en el disco"},
                 {EROFS, "el disco es de solo lectura"},
                 {ECONNREFUSED, "conexión rehusada"},
                 {EISDIR, "es una carpeta"}};
    for (const auto &c : cases) {
        EXPECT_EQ(zvk::systemErrorText(c.code), QString::fromUtf8(c.text));
        // Qt's file and socket messages end with strerror's text: the code is found again,
        // after a prefix of Qt's own too.
        const QString qtMessage = QStringLiteral("Failure to create temporary file: ")
                                  + QString::fromLocal8Bit(std::strerror(c.code));
        EXPECT_EQ(zvk::errnoFromText(qtMessage), c.code) << qtMessage.toStdString();
    }
    EXPECT_EQ(zvk::errnoFromText(QStringLiteral("something else")), 0);
    EXPECT_EQ(zvk::systemErrorText(9999), QStringLiteral("error del sistema 9999"));
}

TEST(ErrorTexts, FilesThatCannotBeWrittenOrReadSayWhyInSpanish)
{
    zvktest::TempFolder dir;
    {
        // A save into a folder that is not there.
        QSaveFile f(dir.file("nada/copia.csz"));
        ASSERT_FALSE(f.open(QIODevice::WriteOnly));
        const QString text = zvk::fileErrorText(f);
        EXPECT_TRUE(text.startsWith(QStringLiteral("no existe la carpeta "))) << text.toStdString();
        EXPECT_TRUE(zvktest::englishWords(text).isEmpty()) << text.toStdString();
    }
    {
        // A file that is not there, read.
        QFile f(dir.file("falta.zde"));
        ASSERT_FALSE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(zvk::fileErrorText(f), QStringLiteral("no se puede abrir el fichero (no existe el fichero o la carpeta)"));
    }
    {
        // A folder opened as a file.
        QFile f(dir.path());
        ASSERT_FALSE(f.open(QIODevice::WriteOnly));
        const QString text = zvk::fileErrorText(f);
        EXPECT_TRUE(zvktest::englishWords(text).isEmpty()) << text.toStdString();
        EXPECT_FALSE(text.isEmpty());
    }
    // The program's own atomic writes and reads say the same.
    QString error;
    EXPECT_FALSE(zvk::textfile::writeAtomic(dir.file("nada/config.ini"), "x", &error));
    EXPECT_TRUE(error.endsWith(QStringLiteral("no existe el fichero o la carpeta"))) << error.toStdString();
    EXPECT_FALSE(zvk::textfile::readBytes(dir.file("falta.zde"), &error));
    EXPECT_TRUE(zvktest::englishWords(error).isEmpty()) << error.toStdString();
}

TEST(ErrorTexts, CurlResultsAreSpanishWithTheSystemsReasonAndTheServersReply)
{
    EXPECT_EQ(zvk::curlErrorText(CURLE_COULDNT_CONNECT, 0, ECONNREFUSED),
              QStringLiteral("no se puede conectar con el servidor (conexión rehusada)"));
    EXPECT_EQ(zvk::curlErrorText(CURLE_LOGIN_DENIED, 535, 0),
              QStringLiteral("el servidor ha rechazado el usuario o la contraseña (respuesta del servidor 535)"));
    EXPECT_EQ(zvk::curlErrorText(CURLE_OK), QString());
    // Every code libcurl has is said without its English.
    for (int code = 1; code < CURL_LAST; ++code) {
        const QString text = zvk::curlErrorText(code);
        EXPECT_FALSE(text.isEmpty()) << code;
        EXPECT_TRUE(zvktest::englishWords(text).isEmpty()) << code << ": " << text.toStdString();
    }
}

// Real sockets on this machine: what Qt says for each failure, and what the operator reads.
TEST(ErrorTexts, SocketFailuresAreSpanish)
{
    // A port taken, for a listener and for a datagram socket.
    QTcpServer holder;
    ASSERT_TRUE(holder.listen(QHostAddress::LocalHost, 0));
    const quint16 taken = holder.serverPort();
    QTcpServer second;
    ASSERT_FALSE(second.listen(QHostAddress::LocalHost, taken));
    EXPECT_EQ(zvk::listenErrorText(second, taken), QStringLiteral("el puerto %1 ya está en uso").arg(taken));
    QUdpSocket udpHolder;
    ASSERT_TRUE(udpHolder.bind(QHostAddress::LocalHost, 0));
    QUdpSocket udpSecond;
    ASSERT_FALSE(udpSecond.bind(QHostAddress::LocalHost, udpHolder.localPort()));
    EXPECT_EQ(zvk::listenErrorText(udpSecond, udpHolder.localPort()),
              QStringLiteral("el puerto %1 ya está en uso").arg(udpHolder.localPort()));
    // An address that is not this machine's.
    QTcpServer foreign;
    ASSERT_FALSE(foreign.listen(QHostAddress(QStringLiteral("192.0.2.1")), 0));
    EXPECT_EQ(zvk::listenErrorText(foreign, 0), QStringLiteral("la dirección no es de este equipo"));

    // A refused connection: nothing listens on a port just released.
    quint16 freed = 0;
    {
        QTcpServer s;
        ASSERT_TRUE(s.listen(QHostAddress::LocalHost, 0));
        freed = s.serverPort();
    }
    QTcpSocket refused;
    refused.connectToHost(QHostAddress::LocalHost, freed);
    ASSERT_FALSE(refused.waitForConnected(30000));
    EXPECT_EQ(zvk::socketErrorText(refused), QStringLiteral("conexión rehusada"));

    // A peer that closes, and one that resets the connection with data unread.
    for (const bool reset : {false, true}) {
        QTcpSocket client;
        client.connectToHost(QHostAddress::LocalHost, taken);
        ASSERT_TRUE(client.waitForConnected(30000));
        ASSERT_TRUE(holder.waitForNewConnection(30000));
        QTcpSocket *peer = holder.nextPendingConnection();
        if (reset) {
            // Left unread in the system's buffer: the close resets the connection.
            client.write("sin leer\n");
            ASSERT_TRUE(client.waitForBytesWritten(30000));
        }
        peer->abort();
        delete peer;
        ASSERT_TRUE(zvktest::waitUntil([&] { return client.error() != QAbstractSocket::UnknownSocketError; }));
        const QString text = zvk::socketErrorText(client);
        EXPECT_EQ(text, QStringLiteral("el otro extremo ha cerrado la conexión")) << reset;
    }

    // Every error Qt has is said without its English, with Qt's text beside it or not.
    const QMetaEnum errors = QMetaEnum::fromType<QAbstractSocket::SocketError>();
    for (int i = 0; i < errors.keyCount(); ++i) {
        const auto e = QAbstractSocket::SocketError(errors.value(i));
        for (const QString &qtText : {QString(), QStringLiteral("Unknown error"),
                                      QStringLiteral("Host unreachable"), QStringLiteral("Network unreachable")}) {
            for (const QString &text : {zvk::socketErrorText(e, qtText), zvk::listenErrorText(e, qtText, 2333)}) {
                EXPECT_FALSE(text.isEmpty()) << errors.key(i);
                EXPECT_TRUE(zvktest::englishWords(text).isEmpty()) << errors.key(i) << ": " << text.toStdString();
            }
        }
    }
    EXPECT_EQ(zvk::socketErrorText(QAbstractSocket::NetworkError, QStringLiteral("Network unreachable")),
              QStringLiteral("no se llega a la red"));
    EXPECT_EQ(zvk::listenErrorText(QAbstractSocket::SocketAccessError, QStringLiteral("The address is protected"), 80),
              QStringLiteral("no hay permiso para usar el puerto 80"));
}

// Real programs: one that is not there, one that cannot run, one that dies.
TEST(ErrorTexts, ProgramFailuresAreSpanishWithTheSystemsReason)
{
    zvktest::TempFolder dir;
    QFile plain(dir.file("rigctld"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.write("#!/bin/sh\n");
    plain.close();
    const struct
    {
        QString program;
        QStringList args;
        const char *text;
    } cases[] = {
        {dir.file("falta/rigctld"), {}, "no se puede ejecutar el programa (no existe el fichero o la carpeta)"},
        {dir.file("rigctld"), {}, "no se puede ejecutar el programa (no hay permiso)"},
        {QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("kill -SEGV $$")},
         "el programa se ha cerrado de forma inesperada"},
    };
    for (const auto &c : cases) {
        QProcess p;
        p.start(c.program, c.args);
        if (p.waitForStarted(30000))
            p.waitForFinished(30000);
        EXPECT_EQ(zvk::processErrorText(p), QString::fromUtf8(c.text)) << p.errorString().toStdString();
    }
    for (const auto e : {QProcess::FailedToStart, QProcess::Crashed, QProcess::Timedout, QProcess::WriteError,
                         QProcess::ReadError, QProcess::UnknownError}) {
        const QString text = zvk::processErrorText(e, QStringLiteral("Process operation timed out"));
        EXPECT_FALSE(text.isEmpty()) << e;
        EXPECT_TRUE(zvktest::englishWords(text).isEmpty()) << e << ": " << text.toStdString();
    }
}

} // namespace
