#pragma once
// A test of the whole program, started as main() starts it (without its pauses and modal
// windows): settings are written to its config.ini before the start; at the end the main
// window is closed (the question answered yes) and deleted.
#include "app/startup_sequence.h"
#include "core/windows/main_window.h"
#include "platform/ini_file.h"
#include "support/window_fixture.h"

#include <QAction>
#include <QDir>

namespace zvktest {

class ProgramTest : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        QDir(temp.path()).mkpath("logs");
    }
    void TearDown() override
    {
        if (main) {
            prompter.yesNoAnswers = {true};
            main->close();
            delete main;
        }
        WindowTest::TearDown();
    }
    void key(const char *k, const QString &v)
    {
        zvk::IniFile(temp.file("config.ini"), false).write(QStringLiteral("section 1"), QString::fromLatin1(k), v);
    }
    void startProgram()
    {
        zvk::StartupOptions o;
        o.sleep = [](int) {};
        o.showModal = [](QDialog *) {};
        main = zvk::runStartup(o);
    }
    QAction *action(const char *name) const { return main->findChild<QAction *>(QString::fromLatin1(name)); }

    TForm1 *main = nullptr;
};

} // namespace zvktest
