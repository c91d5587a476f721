// ZVK Desktop: the program's main routine.
#include "app/startup_sequence.h"
#include "app/widget_map.h"
#include "core/grid_file.h"
#include "core/logbook.h"
#include "core/windows/forms.h"
#include "core/windows/main_window.h"
#include "core/windows/program_logo.h"
#include "platform/data_folder.h"
#include "platform/guarded_application.h"
#include "platform/qt_translations.h"
#include "platform/widget_prompter.h"

#include <QDir>
#include <cstdio>

int main(int argc, char **argv)
{
    zvk::GuardedApplication a(argc, argv);
    a.setApplicationName(QStringLiteral("ZVK Desktop"));
    a.setOrganizationName(QStringLiteral("ZVK"));
    a.setWindowIcon(zvk::programIcon()); // every window and the tray icons
    if (!zvk::installQtTranslations(a))
        std::fprintf(stderr, "zvk-desktop: Qt's Spanish translations (qtbase_es) were not found\n");

    // The program's folder: $ZVK_HOME when set (a second operator profile, tests), else
    // the per-user data folder, filled from the shipped defaults on first start.
    const QString root = qEnvironmentVariableIsSet("ZVK_HOME") ? qEnvironmentVariable("ZVK_HOME")
                                                               : zvk::DataFolder::defaultRoot();
    zvk::DataFolder folder(root);
    zvk::WidgetPrompter prompter;
    zvk::startWidgetMap(&a);

    // One program per data folder: a second one would write over the log books and the
    // settings the first holds. It says so and ends before it writes anything (the folder's
    // preparing included: it sweeps the temporaries of writes under way).
    QDir().mkpath(folder.root());
    zvk::FolderLock lock(folder.root());
    switch (lock.acquire()) {
    case zvk::FolderLock::Result::Taken:
        break;
    case zvk::FolderLock::Result::InUse: {
        const QString why = zvk::FolderLock::inUseMessage(folder.root(), lock.ownerPid());
        std::fprintf(stderr, "zvk-desktop: %s\n", qPrintable(why));
        prompter.notice(QStringLiteral("ZVK Desktop"), zvk::Prompter::Icon::Error, why);
        return 2;
    }
    case zvk::FolderLock::Result::NoLock:
        std::fprintf(stderr, "zvk-desktop: no se puede crear %s; se sigue sin bloqueo\n", qPrintable(lock.path()));
        break;
    }

    QString error;
    if (!folder.prepare(zvk::DataFolder::shippedDefaults(), &error))
        std::fprintf(stderr, "zvk-desktop: %s\n", qPrintable(error));
    QDir::setCurrent(folder.root());

    zvk::LogBook book; // the open log book, handed to every window
    zvk::AppContext ctx;
    ctx.folder = &folder;
    ctx.prompter = &prompter;
    ctx.book = &book;
    zvk::setApp(&ctx);

    TForm1 *mainWindow = zvk::runStartup();
    if (!mainWindow)
        return 1;
    prompter.setParent(mainWindow);
    const int rc = a.exec();
    delete mainWindow;
    zvk::gridfile::settleSaves(); // the log's last writes are on disk before the program ends
    zvk::setApp(nullptr);
    return rc;
}
