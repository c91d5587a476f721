// Promotion screen commands.
//
//   zvk-tool spell icao|coloquial TEXT...
//       The text spelled as the promotion screen shows it (within double quotes); the
//       words of TEXT are joined with single blanks.
#include "radio/promotion/promotion_text.h"
#include "tool_command.h"

using namespace zvktool;

namespace {

int spell(const QStringList &args)
{
    if (args.size() < 2 || (args[0] != QLatin1String("icao") && args[0] != QLatin1String("coloquial"))) {
        err(QStringLiteral("usage: zvk-tool spell icao|coloquial TEXT"));
        return 2;
    }
    const auto alphabet = args[0] == QLatin1String("icao") ? zvk::promotion::Alphabet::Icao
                                                           : zvk::promotion::Alphabet::Coloquial;
    out(zvk::promotion::deletrea(args.mid(1).join(u' '), alphabet));
    return 0;
}

} // namespace

ZVK_TOOL_COMMAND("spell", "icao|coloquial TEXT", spell);
