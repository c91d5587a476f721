// Callbook commands.
//
//   zvk-tool callbook hamqth|qrz CALL --base URL --user U --password P
//       Logs in to the service at URL (https; plain http only to 127.0.0.1) and looks CALL
//       up as the program's look-up does: one "name=value" line per column the look-up
//       fills (the log grid's column titles as names), then "session=ok" or
//       "session=failed". Exit 0 when the call was found, 1 when not found, 2 on a failure.
//       The password is never printed.
#include "core/log_columns.h"
#include "platform/string_grid.h"
#include "services/callbook_client.h"
#include "tool_command.h"

#include <QCoreApplication>
#include <QEventLoop>

using namespace zvktool;
using namespace zvk::callbook;

namespace {

int callbook(const QStringList &args)
{
    QStringList rest;
    QString base, user, password;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        QString *into = a == QLatin1String("--base") ? &base
            : a == QLatin1String("--user")           ? &user
            : a == QLatin1String("--password")       ? &password
                                                     : nullptr;
        if (into) {
            if (i + 1 >= args.size()) {
                err(a + QStringLiteral(" needs a value"));
                return 2;
            }
            *into = args[++i];
        } else {
            rest << a;
        }
    }
    if (rest.size() != 2 || (rest[0] != QLatin1String("hamqth") && rest[0] != QLatin1String("qrz")) || base.isEmpty()) {
        err(QStringLiteral("usage: zvk-tool callbook hamqth|qrz CALL --base URL --user U --password P"));
        return 2;
    }
    const Service service = rest[0] == QLatin1String("hamqth") ? Service::HamQth : Service::Qrz;
    const QString call = rest[1].trimmed().toUpper();
    const QUrl url(base);
    if (!acceptableBase(url)) {
        err(QStringLiteral("the base must be https, or http to 127.0.0.1"));
        return 2;
    }
    Settings settings = Settings::defaults();
    settings.hamqthBase = url;
    settings.qrzBase = url;
    if (!user.isEmpty())
        settings.user = user;
    if (!password.isEmpty())
        settings.password = password;
    Client client(settings);
    client.online = [] { return true; };

    QEventLoop loop;
    QString session;
    Client::LookupResult result;
    bool looked = false;
    client.login(service, [&](const QString &s) {
        session = s;
        if (s.size() <= 5) {
            loop.quit();
            return;
        }
        client.lookUp(service, s, call, [&](const Client::LookupResult &r) {
            result = r;
            looked = true;
            loop.quit();
        });
    });
    loop.exec();

    if (!looked) {
        out(QStringLiteral("session=failed"));
        return 2;
    }
    const bool sessionOk = result.session.size() > 5;
    if (result.reply.kind == Reply::Data) {
        zvk::StringGrid grid(zvk::logcol::kCount, 3);
        const Road road = service == Service::HamQth ? Road::HamQth : Road::QrzOnly;
        const std::vector<int> written = applyValues(grid, 1, valuesFor(service, road, result.reply));
        for (int c = zvk::logcol::Nombre; c <= zvk::logcol::QslInfo; ++c)
            if (std::find(written.begin(), written.end(), c) != written.end())
                out(zvk::logcol::titles()[c] + u'=' + grid.cell(c, 1));
    }
    out(sessionOk ? QStringLiteral("session=ok") : QStringLiteral("session=failed"));
    if (result.reply.kind == Reply::Data)
        return 0;
    if (result.reply.kind == Reply::NotFound)
        return 1;
    return 2;
}

} // namespace

ZVK_TOOL_COMMAND("callbook", "hamqth|qrz CALL --base URL --user U --password P", callbook);
