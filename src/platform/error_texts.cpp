/*
 * Turns error codes into Spanish texts for the operator. systemErrorText maps an errno to a
 * phrase. errnoFromText recovers the errno from the end of an English message by comparing it with
 * strerror's text for each value. withSystemReason, fileErrorText and processErrorText join a
 * fixed description of what failed with that recovered reason in parentheses. curlErrorText
 * instead takes the system errno and the server's reply code as numbers reported by the transfer.
 * No state is kept between calls.
 */
#include "platform/error_texts.h"

#include <QDir>
#include <QFileDevice>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <curl/curl.h>

namespace zvk {

QString systemErrorText(int e)
{
    // Some errno values share one text (EACCES and EPERM, EMFILE and ENFILE), so a text cannot be
    // mapped back to a single value. Network errnos are listed because curlErrorText passes its
    // osErrno here too.
    switch (e) {
    case ENOENT: return QStringLiteral("no existe el fichero o la carpeta");
    case ENOTDIR: return QStringLiteral("una parte de la ruta no es una carpeta");
    case EISDIR: return QStringLiteral("es una carpeta");
    case EACCES:
    case EPERM: return QStringLiteral("no hay permiso");
    case EROFS: return QStringLiteral("el disco es de solo lectura");
    case ENOSPC: return QStringLiteral("no queda espacio en el disco");
    case EDQUOT: return QStringLiteral("se ha superado la cuota de disco");
    case EEXIST: return QStringLiteral("ya existe");
    case ENAMETOOLONG: return QStringLiteral("el nombre es demasiado largo");
    case EMFILE:
    case ENFILE: return QStringLiteral("hay demasiados ficheros abiertos");
    case ENOMEM: return QStringLiteral("no hay memoria suficiente");
    case EIO: return QStringLiteral("error de entrada/salida del disco");
    case EBUSY: return QStringLiteral("el recurso está ocupado");
    case EXDEV: return QStringLiteral("no se puede mover entre discos distintos");
    case EFBIG: return QStringLiteral("el fichero es demasiado grande");
    case ECONNREFUSED: return QStringLiteral("conexión rehusada");
    case ECONNRESET: return QStringLiteral("el otro extremo ha cortado la conexión");
    case ETIMEDOUT: return QStringLiteral("tiempo agotado");
    case EHOSTUNREACH: return QStringLiteral("no se llega al equipo");
    case ENETUNREACH: return QStringLiteral("no se llega a la red");
    case ENETDOWN: return QStringLiteral("la red no está disponible");
    case EADDRINUSE: return QStringLiteral("la dirección ya está en uso");
    case EADDRNOTAVAIL: return QStringLiteral("la dirección no está disponible");
    case EPIPE: return QStringLiteral("la conexión se ha cerrado");
    // Any value not listed, including 0 or a negative one, is shown as its number, e.g. "error del
    // sistema 5000".
    default: return QStringLiteral("error del sistema %1").arg(e);
    }
}

int errnoFromText(const QString &text)
{
    // An empty message carries no reason, and returning here skips the strerror calls below.
    if (text.isEmpty())
        return 0;
    // The longest match wins ("Is a directory" is not taken for a shorter text it ends with).
    int best = 0;
    qsizetype bestLength = 0;
    // Each errno from 1 to 133 is tried. Its strerror text is decoded from the local 8-bit
    // encoding and compared with the end of the message. The strict > keeps the lowest errno when
    // two values share the same text.
    for (int e = 1; e < 134; ++e) {
        const QString s = QString::fromLocal8Bit(std::strerror(e));
        if (s.size() > bestLength && text.endsWith(s)) {
            best = e;
            bestLength = s.size();
        }
    }
    // The result is 0 when no strerror text is a suffix, as with a Qt message that carries no
    // system reason.
    return best;
}

QString withSystemReason(const QString &what, const QString &qtText)
{
    const int e = errnoFromText(qtText);
    // Without a recognised errno the caller's text stands alone, with no empty parentheses.
    if (!e)
        return what;
    const QString why = systemErrorText(e);
    // If the reason equals `what`, then `what` is already that system text, so it is not repeated.
    return why == what ? what : what + QStringLiteral(" (") + why + u')';
}

QString fileErrorText(const QFileDevice &file)
{
    // The errno is read before the switch so that every case shares the same parenthesised reason
    // at the end.
    const int e = errnoFromText(file.errorString());
    const QString why = e ? systemErrorText(e) : QString();
    const QFileInfo info(file.fileName());
    // The file's parent folder is checked so that an open failing because the folder is missing
    // names that folder instead of the file.
    const QFileInfo folder(info.absolutePath());
    QString what;
    switch (file.error()) {
    // NoError gives an empty text at once, so this may be called on a file that did not fail.
    case QFileDevice::NoError: return QString();
    case QFileDevice::OpenError:
        if (!folder.exists())
            what = QStringLiteral("no existe la carpeta %1").arg(QDir::toNativeSeparators(folder.absoluteFilePath()));
        else
            what = QStringLiteral("no se puede abrir el fichero");
        break;
    case QFileDevice::ReadError: what = QStringLiteral("error al leer el fichero"); break;
    case QFileDevice::WriteError: what = QStringLiteral("error al escribir el fichero"); break;
    case QFileDevice::ResourceError: what = QStringLiteral("faltan recursos del sistema"); break;
    case QFileDevice::PermissionsError: what = QStringLiteral("no hay permiso sobre el fichero"); break;
    case QFileDevice::RenameError: what = QStringLiteral("no se puede poner el fichero en su sitio"); break;
    case QFileDevice::RemoveError: what = QStringLiteral("no se puede borrar el fichero"); break;
    case QFileDevice::CopyError: what = QStringLiteral("no se puede copiar el fichero"); break;
    case QFileDevice::ResizeError: what = QStringLiteral("no se puede cambiar el tamaño del fichero"); break;
    case QFileDevice::PositionError: what = QStringLiteral("no se puede situar en el fichero"); break;
    case QFileDevice::AbortError: what = QStringLiteral("la escritura se ha cancelado"); break;
    case QFileDevice::TimeOutError: what = QStringLiteral("tiempo agotado"); break;
    case QFileDevice::FatalError:
    case QFileDevice::UnspecifiedError: what = QStringLiteral("error del sistema de ficheros"); break;
    }
    // (the folder's absence already says what errno would)
    if (why.isEmpty() || (e == ENOENT && !folder.exists()))
        return what;
    // For example, a write failing with ENOSPC gives "error al escribir el fichero (no queda
    // espacio en el disco)", while an open under a missing folder with ENOENT gives only "no
    // existe la carpeta …".
    return what + QStringLiteral(" (") + why + u')';
}

QString processErrorText(QProcess::ProcessError error, const QString &qtText)
{
    QString what;
    switch (error) {
    case QProcess::FailedToStart: what = QStringLiteral("no se puede ejecutar el programa"); break;
    case QProcess::Crashed: what = QStringLiteral("el programa se ha cerrado de forma inesperada"); break;
    // Timedout returns its own complete text and skips the system reason. Every other case goes
    // through withSystemReason, so the default empty qtText gives just `what`.
    case QProcess::Timedout: return QStringLiteral("el programa no responde (tiempo agotado)");
    case QProcess::WriteError: what = QStringLiteral("no se puede escribir al programa"); break;
    case QProcess::ReadError: what = QStringLiteral("no se puede leer lo que envía el programa"); break;
    case QProcess::UnknownError: what = QStringLiteral("error del programa"); break;
    }
    return withSystemReason(what, qtText);
}

QString processErrorText(const QProcess &process)
{
    // Both the code and Qt's message come from the process's last error.
    return processErrorText(process.error(), process.errorString());
}

QString curlErrorText(int code, long serverReply, long osErrno)
{
    QString what;
    // The int is cast to CURLcode so the cases can use libcurl's names. Any code not listed falls
    // to the default, which shows its number.
    switch (CURLcode(code)) {
    // CURLE_OK gives an empty text, so a successful transfer adds nothing to a message.
    case CURLE_OK: return QString();
    case CURLE_UNSUPPORTED_PROTOCOL: what = QStringLiteral("protocolo no admitido"); break;
    case CURLE_FAILED_INIT: what = QStringLiteral("no se puede iniciar la conexión"); break;
    case CURLE_URL_MALFORMAT: what = QStringLiteral("la dirección del servidor no es válida"); break;
    case CURLE_COULDNT_RESOLVE_PROXY: what = QStringLiteral("no se encuentra el proxy"); break;
    case CURLE_COULDNT_RESOLVE_HOST: what = QStringLiteral("no se encuentra el servidor"); break;
    case CURLE_COULDNT_CONNECT: what = QStringLiteral("no se puede conectar con el servidor"); break;
    case CURLE_WEIRD_SERVER_REPLY: what = QStringLiteral("el servidor ha respondido algo inesperado"); break;
    case CURLE_REMOTE_ACCESS_DENIED: what = QStringLiteral("el servidor ha denegado el acceso"); break;
    // Several FTP data-connection failures share one text, as do the SSL setup failures further
    // down.
    case CURLE_FTP_ACCEPT_FAILED:
    case CURLE_FTP_ACCEPT_TIMEOUT:
    case CURLE_FTP_WEIRD_PASV_REPLY:
    case CURLE_FTP_WEIRD_227_FORMAT:
    case CURLE_FTP_CANT_GET_HOST:
    case CURLE_FTP_PORT_FAILED: what = QStringLiteral("no se puede abrir la conexión de datos con el servidor"); break;
    case CURLE_FTP_COULDNT_SET_TYPE:
    case CURLE_FTP_COULDNT_RETR_FILE: what = QStringLiteral("el servidor no entrega el fichero"); break;
    case CURLE_REMOTE_FILE_NOT_FOUND: what = QStringLiteral("el fichero no existe en el servidor"); break;
    case CURLE_QUOTE_ERROR: what = QStringLiteral("el servidor ha rechazado una orden"); break;
    case CURLE_PARTIAL_FILE: what = QStringLiteral("el fichero ha llegado incompleto"); break;
    case CURLE_WRITE_ERROR: what = QStringLiteral("no se puede guardar lo recibido"); break;
    case CURLE_UPLOAD_FAILED: what = QStringLiteral("el servidor ha rechazado el envío"); break;
    case CURLE_READ_ERROR: what = QStringLiteral("no se puede leer lo que se envía"); break;
    case CURLE_OUT_OF_MEMORY: what = QStringLiteral("no hay memoria suficiente"); break;
    case CURLE_OPERATION_TIMEDOUT: what = QStringLiteral("el servidor no responde (tiempo agotado)"); break;
    case CURLE_RANGE_ERROR:
    case CURLE_BAD_DOWNLOAD_RESUME: what = QStringLiteral("no se puede continuar la transferencia"); break;
    case CURLE_SSL_CONNECT_ERROR: what = QStringLiteral("no se puede establecer la conexión cifrada"); break;
    case CURLE_ABORTED_BY_CALLBACK: what = QStringLiteral("la transferencia se ha cancelado"); break;
    case CURLE_TOO_MANY_REDIRECTS: what = QStringLiteral("demasiadas redirecciones"); break;
    case CURLE_GOT_NOTHING:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR: what = QStringLiteral("se ha perdido la conexión con el servidor"); break;
    case CURLE_PEER_FAILED_VERIFICATION: what = QStringLiteral("el certificado del servidor no es válido"); break;
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_SSL_SHUTDOWN_FAILED: what = QStringLiteral("error en la conexión cifrada"); break;
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CRL_BADFILE: what = QStringLiteral("no se puede leer el fichero de certificados"); break;
    case CURLE_FILESIZE_EXCEEDED: what = QStringLiteral("el fichero es demasiado grande"); break;
    case CURLE_USE_SSL_FAILED: what = QStringLiteral("el servidor no ofrece una conexión cifrada (STARTTLS)"); break;
    case CURLE_SEND_FAIL_REWIND: what = QStringLiteral("no se puede repetir el envío"); break;
    case CURLE_LOGIN_DENIED: what = QStringLiteral("el servidor ha rechazado el usuario o la contraseña"); break;
    default: what = QStringLiteral("error de comunicación con el servidor (código %1)").arg(code); break;
    }
    QStringList detail;
    // Details are added only for positive values, so the default zeros add nothing. When both are
    // present they are joined by a comma, the system reason first.
    if (osErrno > 0)
        detail << systemErrorText(int(osErrno));
    if (serverReply > 0)
        detail << QStringLiteral("respuesta del servidor %1").arg(serverReply);
    // For example, CURLE_REMOTE_ACCESS_DENIED with reply 530 and osErrno 0 gives "el servidor ha
    // denegado el acceso (respuesta del servidor 530)".
    return detail.isEmpty() ? what : what + QStringLiteral(" (") + detail.join(QStringLiteral(", ")) + u')';
}

} // namespace zvk
