#pragma once
// Commands of the developer's driver: each source file registers its own commands with
// ZVK_TOOL_COMMAND, so the driver's main needs no list of them.
#include <QStringList>
#include <functional>

namespace zvktool {

using CommandFn = std::function<int(const QStringList &args)>;

struct Registrar
{
    // `drawing`: the command draws text or pictures and runs with a (headless) GUI
    // application.
    Registrar(const char *name, const char *usage, CommandFn fn, bool drawing = false);
};

// The shipped reference data: the program's (next to it when installed, or
// $ZVK_DATA_DIR), else the source tree's when the tool runs from a build folder.
QString dataDir();

// Prints to standard output / error as UTF-8 lines.
void out(const QString &line);
void err(const QString &line);

// The prefix table for a log book: "dxfile.dat" in the folder above its logs folder (the
// program's folder), else the shipped one.
QString prefixFile(const QString &zdePath);

} // namespace zvktool

#define ZVK_TOOL_CONCAT2(a, b) a##b
#define ZVK_TOOL_CONCAT(a, b) ZVK_TOOL_CONCAT2(a, b)
#define ZVK_TOOL_COMMAND(name, usage, fn) \
    static const ::zvktool::Registrar ZVK_TOOL_CONCAT(zvkToolCommand_, __LINE__)(name, usage, fn)
#define ZVK_TOOL_DRAWING_COMMAND(name, usage, fn) \
    static const ::zvktool::Registrar ZVK_TOOL_CONCAT(zvkToolCommand_, __LINE__)(name, usage, fn, true)
