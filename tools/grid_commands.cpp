// Grid file and configuration file commands.
#include "core/grid_file.h"
#include "platform/ini_file.h"
#include "core/config_store.h"
#include "tool_command.h"

using namespace zvktool;

namespace {

int gridRoundtrip(const QStringList &a)
{
    if (a.size() != 2) {
        err(QStringLiteral("usage: zvk-tool grid-roundtrip IN OUT"));
        return 2;
    }
    zvk::StringGrid grid(30, 2);
    const zvk::GridLoadResult r = zvk::gridfile::load(grid, a[0]);
    if (!r.ok()) {
        err(QStringLiteral("cannot read %1: %2").arg(a[0], r.error));
        return 1;
    }
    if (r.status == zvk::GridLoadResult::FixedRefused)
        err(QString::fromLatin1(zvk::gridfile::kErrorsMessage));
    QString e;
    if (!zvk::gridfile::save(grid, a[1], &e)) {
        err(QStringLiteral("cannot write %1: %2").arg(a[1], e));
        return 1;
    }
    return 0;
}

int iniGet(const QStringList &a)
{
    if (a.size() != 2) {
        err(QStringLiteral("usage: zvk-tool ini-get FILE KEY"));
        return 2;
    }
    zvk::IniFile ini(a[0]);
    out(ini.read(QString::fromLatin1(zvk::ConfigStore::kSection), a[1]));
    return 0;
}

int iniSet(const QStringList &a)
{
    if (a.size() != 3) {
        err(QStringLiteral("usage: zvk-tool ini-set FILE KEY VALUE"));
        return 2;
    }
    zvk::IniFile ini(a[0]);
    QString e;
    if (!ini.write(QString::fromLatin1(zvk::ConfigStore::kSection), a[1], a[2], &e)) {
        err(QStringLiteral("cannot write %1: %2").arg(a[0], e));
        return 1;
    }
    return 0;
}

} // namespace

ZVK_TOOL_COMMAND("grid-roundtrip", "IN OUT", gridRoundtrip);
ZVK_TOOL_COMMAND("ini-get", "FILE KEY", iniGet);
ZVK_TOOL_COMMAND("ini-set", "FILE KEY VALUE", iniSet);
