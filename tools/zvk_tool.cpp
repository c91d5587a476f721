// zvk-tool: a developer's command-line driver over the core library, for checks and
// benchmarks. Not installed; no feature of the program.
#include "tool_command.h"

#include "platform/data_folder.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <memory>
#include <cstdio>
#include <map>
#include <string>

namespace zvktool {
namespace {
// A registered command: its usage text, the function to run, and whether it must run under a GUI
// application.
struct Entry
{
    std::string usage;
    CommandFn fn;
    bool drawing = false;
};
// The map is a function-local static, so it exists before any file's static Registrar adds to it,
// whatever order files initialize in; std::map also keeps names sorted for the usage listing.
std::map<std::string, Entry> &commands()
{
    static std::map<std::string, Entry> m;
    return m;
}
} // namespace

Registrar::Registrar(const char *name, const char *usage, CommandFn fn, bool drawing)
{
    // A second registration under the same name replaces the first.
    commands()[name] = Entry{usage, std::move(fn), drawing};
}

bool isDrawing(const char *name)
{
    const auto it = commands().find(name);
    return it != commands().end() && it->second.drawing;
}

QString dataDir()
{
    const QString shipped = zvk::DataFolder::shippedDefaults();
#ifdef ZVK_SOURCE_DATA_DIR
    // When the shipped folder has no dxfile.dat, the source tree's data folder is used instead.
    if (!QFileInfo::exists(shipped + QStringLiteral("/dxfile.dat")))
        return QStringLiteral(ZVK_SOURCE_DATA_DIR);
#endif
    return shipped;
}

void out(const QString &line)
{
    const QByteArray b = line.toUtf8();
    std::fwrite(b.constData(), 1, size_t(b.size()), stdout);
    std::fputc('\n', stdout);
}

void err(const QString &line)
{
    const QByteArray b = line.toUtf8();
    std::fwrite(b.constData(), 1, size_t(b.size()), stderr);
    std::fputc('\n', stderr);
}

} // namespace zvktool

int main(int argc, char **argv)
{
    // Drawing commands need fonts: a GUI application, offscreen unless a platform is set.
    std::unique_ptr<QCoreApplication> appPtr;
    if (argc > 1 && zvktool::isDrawing(argv[1])) {
        // A platform already set in the environment is kept.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        appPtr = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        appPtr = std::make_unique<QCoreApplication>(argc, argv);
    }
    QCoreApplication &app = *appPtr;
    QStringList args = app.arguments();
    // Drops the program path here and the command name later, so each command sees only its own
    // arguments.
    args.removeFirst();
    auto &cmds = zvktool::commands();
    // An empty or unknown command lists every registered command with its usage and exits 2.
    if (args.isEmpty() || !cmds.count(args.first().toStdString())) {
        zvktool::err(QStringLiteral("usage: zvk-tool COMMAND [ARGS]"));
        for (const auto &[name, e] : cmds)
            zvktool::err(QStringLiteral("  %1 %2").arg(QString::fromStdString(name), QString::fromStdString(e.usage)));
        return 2;
    }
    const auto &entry = cmds.at(args.first().toStdString());
    args.removeFirst();
    // The command's return value becomes the process exit code.
    return entry.fn(args);
}
