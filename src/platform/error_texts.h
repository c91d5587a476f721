#pragma once
// What went wrong, in the operator's words: the system's, Qt's file and process and
// libcurl's error codes turned into Spanish texts (Qt's socket errors: `net_error_texts.h`).
// Their own messages are English (the C library's strerror, Qt's errorString(), curl's
// error buffer) and never reach a window: a message says what failed in the program's
// words and these texts say why.
#include <QProcess>
#include <QString>

class QFileDevice;

namespace zvk {

// An errno value ("no existe el fichero o la carpeta" for ENOENT); an unknown one as
// "error del sistema N".
QString systemErrorText(int errnoValue);

// The errno whose strerror text `text` ends with (Qt's file and socket errors end with
// it), or 0.
int errnoFromText(const QString &text);

// `what` failed, with the system's reason Qt's message `qtText` carries when it has one
// that says more: "faltan recursos del sistema (no hay espacio libre en el dispositivo)".
QString withSystemReason(const QString &what, const QString &qtText);

// Why a file could not be opened, read or written (a QFile or QSaveFile that failed):
// from its error and the errno Qt's message carries.
QString fileErrorText(const QFileDevice &file);

// Why a program could not be run or stopped answering (a QProcess's error), with the
// system's reason Qt's message carries: "no se puede ejecutar el programa (no existe el
// fichero o la carpeta)".
QString processErrorText(QProcess::ProcessError error, const QString &qtText = {});
QString processErrorText(const QProcess &process);

// A libcurl result (CURLcode) with what the transfer told besides: the server's last reply
// code (CURLINFO_RESPONSE_CODE, 0 for none) and the system's error (CURLINFO_OS_ERRNO).
// "no se puede conectar con el servidor (conexión rehusada)".
QString curlErrorText(int curlCode, long serverReply = 0, long osErrno = 0);

} // namespace zvk
