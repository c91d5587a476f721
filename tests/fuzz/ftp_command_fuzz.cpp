// The FTP server's control line and path jail over any input (a control line, then after a
// NUL a path taken as the current folder): a command has a verb of 3 or 4 capital letters
// and no line break in its argument; a path the jail accepts stays below "/logs" with no
// ".", ".." or hidden name, maps to the same place below the root, and maps to itself again.
#include "fuzz/fuzz_support.h"
#include "services/ftp_jail.h"

#include <QStringList>

using namespace zvk;
using namespace zvk::services;

namespace {

const QString kRoot = QStringLiteral("/srv/zvk/logs");

void checkJailed(const JailedPath &p, const QString &detail)
{
    const QString jail = QString::fromLatin1(kFtpJailName);
    FUZZ_CHECK_MSG(p.virtualPath == jail || p.virtualPath.startsWith(jail + QLatin1Char('/')), detail);
    FUZZ_CHECK_MSG(p.localPath == kRoot + p.virtualPath.mid(jail.size()), detail);
    const QStringList names = p.virtualPath.split(QLatin1Char('/'));
    for (qsizetype i = 1; i < names.size(); ++i) {
        FUZZ_CHECK_MSG(!names[i].isEmpty() && !names[i].startsWith(QLatin1Char('.')), detail);
        FUZZ_CHECK_MSG(!names[i].contains(QLatin1Char('\\')), detail);
        for (const QChar ch : names[i])
            FUZZ_CHECK_MSG(ch.unicode() >= 0x20 && ch.unicode() != 0x7f, detail);
    }
    const auto again = resolveInJail(kRoot, jail, p.virtualPath);
    FUZZ_CHECK_MSG(again && again->virtualPath == p.virtualPath && again->localPath == p.localPath, detail);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QList<QByteArrayView> in = fuzz::parts(fuzz::bytesOf(data, size), 2);
    const FtpCommand c = parseFtpCommand(in[0]);
    const QString detail = QString::fromUtf8(in[0].toByteArray().toPercentEncoding());
    if (c.verb.isEmpty())
        return 0;
    FUZZ_CHECK_MSG(c.verb.size() >= 3 && c.verb.size() <= 4, detail);
    for (const char ch : c.verb)
        FUZZ_CHECK_MSG(ch >= 'A' && ch <= 'Z', detail);
    FUZZ_CHECK_MSG(!c.argument.contains('\r') && !c.argument.contains('\n') && !c.argument.contains('\0'), detail);
    FUZZ_CHECK_MSG(in[0].toByteArray().toUpper().startsWith(c.verb), detail);

    QString cwd = QString::fromLatin1(kFtpJailName);
    if (const auto folder = resolveInJail(kRoot, cwd, QString::fromUtf8(in[1]))) {
        checkJailed(*folder, detail);
        cwd = folder->virtualPath;
    }
    if (const auto p = resolveInJail(kRoot, cwd, QString::fromUtf8(c.argument)))
        checkJailed(*p, detail);
    return 0;
}
