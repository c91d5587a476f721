/*
 * Decides which texts may be opened and opens them: openableUrl turns a trimmed text into either
 * an http(s) address with a host or a canonical file URL under the program folder. openSafely
 * hands that result to the given opener, or to the desktop when none is given.
 */
#include "platform/safe_open.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>

namespace zvk {

std::optional<QUrl> openableUrl(const QString &text, const QString &programFolder)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    const QUrl url(t, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) {
        if (!url.isValid() || url.host().isEmpty())
            return std::nullopt;
        return url;
    }
    QString path;
    if (scheme == QLatin1String("file"))
        path = url.toLocalFile();
    else if (QDir::isAbsolutePath(t))
        path = t;
    else
        return std::nullopt;
    const QFileInfo file(path);
    const QString root = QFileInfo(programFolder).canonicalFilePath();
    const QString canonical = file.canonicalFilePath();
    if (root.isEmpty() || canonical.isEmpty() || !file.isFile())
        return std::nullopt;
    // Both paths are canonical, so links and ".." are resolved before the prefix test; the added
    // slash stops a sibling such as /app2 matching the root /app.
    if (!canonical.startsWith(root + u'/'))
        return std::nullopt;
    return QUrl::fromLocalFile(canonical);
}

bool openSafely(const QString &text, const QString &programFolder, const std::function<bool(const QUrl &)> &opener)
{
    const auto url = openableUrl(text, programFolder);
    if (!url)
        return false;
    return opener ? opener(*url) : QDesktopServices::openUrl(*url);
}

} // namespace zvk
