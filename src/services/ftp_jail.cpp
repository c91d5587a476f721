#include "services/ftp_jail.h"

#include "exchange/field_text.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace zvk::services {

FtpCommand parseFtpCommand(QByteArrayView line)
{
    for (const char ch : line) {
        if (ch == '\0' || ch == '\r' || ch == '\n')
            return {};
    }
    const qsizetype blank = line.indexOf(' ');
    const QByteArrayView verb = blank < 0 ? line : line.first(blank);
    if (verb.size() < 3 || verb.size() > 4)
        return {};
    FtpCommand c;
    for (const char ch : verb) {
        if (!((ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z')))
            return {};
        c.verb.append(ch >= 'a' ? char(ch - 'a' + 'A') : ch);
    }
    if (blank >= 0)
        c.argument = line.sliced(blank + 1).toByteArray();
    return c;
}

namespace {

const QString kJailFolder = QStringLiteral("logs");

// Walks `path` from the folders in `stack`; false as soon as a step leaves the jail or a
// name is one that is never served (control characters, hidden names).
bool walk(QStringList &stack, const QString &path)
{
    for (const QString &name : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (name == QLatin1String("."))
            continue;
        if (name == QLatin1String("..")) {
            if (stack.size() <= 1)
                return false;
            stack.removeLast();
            continue;
        }
        if (name.startsWith(QLatin1Char('.')))
            return false;
        stack.append(name);
        if (stack.first() != kJailFolder)
            return false;
    }
    return true;
}

// Control characters (C0, DEL, C1) never appear in a name a client sees or asks for: CR LF
// would end a listing's or a reply's line in the middle of a name.
bool hasControlCharacter(const QString &s)
{
    return fieldtext::hasControls(s);
}

QString cleanRoot(const QString &root)
{
    QString r = QDir::cleanPath(root);
    while (r.size() > 1 && r.endsWith(QLatin1Char('/')))
        r.chop(1);
    return r;
}

// The real path of `root`, and whether `real` is it or lies below it.
bool realPathInside(const QString &root, const QString &real, bool rootItselfToo)
{
    const QString realRoot = QFileInfo(root).canonicalFilePath();
    if (realRoot.isEmpty() || real.isEmpty())
        return false;
    if (real == realRoot)
        return rootItselfToo;
    const QString prefix = realRoot.endsWith(QLatin1Char('/')) ? realRoot : realRoot + QLatin1Char('/');
    return real.startsWith(prefix);
}

// Whether the part of `real` below `root`'s real folder holds a control character (the
// folders above it are the operator's, never shown).
bool controlBelowRoot(const QString &root, const QString &real)
{
    const QString realRoot = QFileInfo(root).canonicalFilePath();
    return hasControlCharacter(real.startsWith(realRoot) ? real.mid(realRoot.size()) : real);
}

} // namespace

std::optional<JailedPath> resolveInJail(const QString &root, const QString &cwd, const QString &arg)
{
    if (hasControlCharacter(arg) || hasControlCharacter(cwd))
        return std::nullopt;
    QString path = arg;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    QStringList stack;
    if (!path.startsWith(QLatin1Char('/'))) {
        QString from = cwd;
        from.replace(QLatin1Char('\\'), QLatin1Char('/'));
        if (!from.startsWith(QLatin1Char('/')) || !walk(stack, from) || stack.isEmpty())
            return std::nullopt;
    }
    if (!walk(stack, path) || stack.isEmpty())
        return std::nullopt;
    JailedPath out;
    out.virtualPath = QLatin1Char('/') + stack.join(QLatin1Char('/'));
    out.localPath = cleanRoot(root);
    for (qsizetype i = 1; i < stack.size(); ++i)
        out.localPath += QLatin1Char('/') + stack[i];
    return out;
}

bool isLogBookName(const QString &name)
{
    return name.size() > 4
        && (name.endsWith(QLatin1String(".zde"), Qt::CaseInsensitive)
            || name.endsWith(QLatin1String(".zvd"), Qt::CaseInsensitive));
}

std::optional<QString> servableFile(const QString &root, const QString &localPath)
{
    const QFileInfo asked(localPath);
    if (!isLogBookName(asked.fileName()) || asked.fileName().startsWith(QLatin1Char('.'))
        || hasControlCharacter(asked.fileName()))
        return std::nullopt;
    const QString real = asked.canonicalFilePath();
    if (!realPathInside(root, real, false))
        return std::nullopt;
    const QFileInfo target(real);
    // Only a regular file: a pipe or device would hold the transfer forever.
    if (!target.isFile() || !isLogBookName(target.fileName()) || target.fileName().startsWith(QLatin1Char('.'))
        || controlBelowRoot(root, real))
        return std::nullopt;
    return real;
}

std::optional<QString> servableFolder(const QString &root, const QString &localPath)
{
    const QString real = QFileInfo(localPath).canonicalFilePath();
    if (hasControlCharacter(QFileInfo(localPath).fileName()) || !realPathInside(root, real, true)
        || !QFileInfo(real).isDir() || controlBelowRoot(root, real))
        return std::nullopt;
    return real;
}

QByteArray listingLine(const QString &name, bool folder, qint64 size, const QDateTime &modified, const QDateTime &now)
{
    static const char *const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const QDateTime t = modified.toUTC();
    const QDate d = t.date();
    const bool recent = t <= now.toUTC().addDays(1) && t > now.toUTC().addDays(-182);
    const QByteArray when = recent ? t.toString(QStringLiteral("HH:mm")).toLatin1()
                                   : QByteArray::number(d.year()).rightJustified(5, ' ');
    QByteArray line = folder ? "dr-xr-xr-x" : "-r--r--r--";
    line += "   1 zvk      zvk      ";
    line += QByteArray::number(folder ? 0 : qMax<qint64>(size, 0)).rightJustified(12, ' ');
    line += ' ';
    line += d.isValid() ? kMonths[d.month() - 1] : "Jan";
    line += ' ';
    line += QByteArray::number(d.isValid() ? d.day() : 1).rightJustified(2, ' ');
    line += ' ';
    line += when.rightJustified(5, ' ');
    line += ' ';
    line += name.toUtf8();
    return line;
}

QByteArray quotedPath(const QString &virtualPath)
{
    QByteArray p = virtualPath.toUtf8();
    p.replace("\"", "\"\"");
    return '"' + p + '"';
}

} // namespace zvk::services
