// The real program under a window manager (Xvfb with openbox): its main window appears
// with its title bar on the screen and carries the program's icon, on a first start and
// when the stored position lies above the screen's edge.
#include "platform/ini_file.h"
#include "support/temp_folder.h"
#include "support/source_paths.h"

#include <QDir>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace {

QMap<QString, int> runUnderWindowManager(const QString &home)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ZVK_HOME"), home);
    env.remove(QStringLiteral("QT_QPA_PLATFORM")); // a real X server this time
    p.setProcessEnvironment(env);
    p.start(QStringLiteral("xvfb-run"),
            {QStringLiteral("-a"), QStringLiteral("-s"), QStringLiteral("-screen 0 1280x1024x24"),
             zvktest::testsPath("/app/smoke_under_openbox.sh"), QStringLiteral(ZVK_PROGRAM)});
    EXPECT_TRUE(p.waitForFinished(120000));
    QMap<QString, int> seen;
    for (const QByteArray &line : p.readAllStandardOutput().split('\n')) {
        const int eq = line.indexOf('=');
        if (eq > 0)
            seen[QString::fromLatin1(line.left(eq))] = line.mid(eq + 1).trimmed().toInt();
    }
    return seen;
}

} // namespace

TEST(ProgramSmoke, MainWindowShowsWithItsTitleBarOnScreenAndItsIcon)
{
    for (const char *tool : {"xvfb-run", "openbox", "xwininfo", "xprop"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            GTEST_SKIP() << tool << " is not installed";

    struct Case
    {
        const char *what;
        QMap<QString, QString> geometry;
    };
    const Case cases[] = {
        {"first start", {}},
        {"stored at the screen's corner", {{"Top", "0"}, {"Left", "0"}, {"Height", "600"}, {"Width", "900"}}},
        {"stored far off the screen", {{"Top", "-400"}, {"Left", "-2000"}, {"Height", "600"}, {"Width", "900"}}},
    };
    for (const Case &c : cases) {
        zvktest::TempFolder home;
        zvk::IniFile ini(home.file("config.ini"));
        // A station that is complete, so the station window does not ask for it.
        for (const auto &[k, v] : {std::pair{"Callsign", "EA1ABC"}, {"Name", "Ana"}, {"Locator", "IN73aa"},
                                   {"Latitud", "43.021"}, {"Longitud", "-5.958"}})
            ini.write(QStringLiteral("section 1"), QString::fromLatin1(k), QString::fromLatin1(v));
        for (auto it = c.geometry.begin(); it != c.geometry.end(); ++it)
            ini.write(QStringLiteral("section 1"), it.key(), it.value());

        const QMap<QString, int> seen = runUnderWindowManager(home.path());
        ASSERT_EQ(seen.value("found"), 1) << c.what << ": " << home.read("program.log").constData();
        const int frameTop = seen.value("client_y") - seen.value("frame_top");
        EXPECT_GE(frameTop, 0) << c.what << ": the title bar is above the screen";
        EXPECT_GE(seen.value("client_x"), 0) << c.what;
        EXPECT_LT(frameTop, seen.value("screen_h") - 50) << c.what;
        EXPECT_LT(seen.value("client_x"), seen.value("screen_w") - 50) << c.what;
        EXPECT_EQ(seen.value("icon"), 1) << c.what << ": no window icon";
    }
}
