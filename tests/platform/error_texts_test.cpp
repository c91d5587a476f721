// Failures said in Spanish: the system's, Qt's file and libcurl's error codes reach the
// operator in the program's words, never as the libraries' English.
#include "platform/error_texts.h"
#include "platform/text_file.h"
#include "support/spanish_text.h"
#include "support/temp_folder.h"

#include <QFile>
#include <QSaveFile>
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

} // namespace
