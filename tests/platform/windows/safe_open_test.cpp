// Opening addresses and files with the desktop: only web addresses and the program's
// own files get through, never anything a shell would run.
#include "platform/safe_open.h"
#include "support/temp_folder.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace zvk;

TEST(SafeOpen, OnlyWebAddressesAndTheProgramsFilesOpen)
{
    zvktest::TempFolder program;
    zvktest::TempFolder elsewhere;
    program.write("lista.rtf", "{\\rtf1 x}");
    elsewhere.write("otro.txt", "x");
    QDir().mkpath(program.file("logs"));
    QFile::link(elsewhere.file("otro.txt"), program.file("logs/enlace.txt"));

    struct Case
    {
        QString text;
        bool opens;
    };
    const Case cases[] = {
        {"https://pskreporter.info/pskmap.html", true},
        {"http://www.example.com/a?b=c", true},
        {"HTTPS://EXAMPLE.COM", true},
        {"https://", false},
        {"javascript:alert(1)", false},
        {"ftp://example.com/x", false},
        {"mailto:a@b.c", false},
        {"rm -rf ~", false},
        {"calc.exe", false},
        {"", false},
        {program.file("lista.rtf"), true},
        {QUrl::fromLocalFile(program.file("lista.rtf")).toString(), true},
        {program.file("no-existe.rtf"), false},
        {program.file("logs"), false},                        // a folder
        {program.file("logs/../lista.rtf"), true},
        {program.file("../") + QDir(elsewhere.path()).dirName() + "/otro.txt", false},
        {elsewhere.file("otro.txt"), false},
        {program.file("logs/enlace.txt"), false},             // a link out of the folder
    };
    for (const Case &c : cases) {
        QUrl seen;
        const bool opened = openSafely(c.text, program.path(), [&](const QUrl &u) {
            seen = u;
            return true;
        });
        EXPECT_EQ(opened, c.opens) << c.text.toStdString();
        EXPECT_EQ(seen.isValid(), c.opens) << c.text.toStdString();
        if (c.opens && seen.isLocalFile()) {
            const QString asked = c.text.startsWith("file:") ? QUrl(c.text).toLocalFile() : c.text;
            EXPECT_EQ(seen.toLocalFile(), QFileInfo(asked).canonicalFilePath());
        }
    }
}
