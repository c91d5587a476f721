#include "platform/ini_file.h"

#include "platform/codepage.h"
#include "platform/text_file.h"

#include <QFileInfo>

namespace zvk {
namespace {

bool isSectionHeader(const QString &line, QString *name)
{
    const QString t = line.trimmed();
    if (t.size() < 2 || !t.startsWith(u'[') || !t.endsWith(u']'))
        return false;
    if (name)
        *name = t.mid(1, t.size() - 2).trimmed();
    return true;
}

// Key of an entry line, or a null string for comments and lines without '='.
QString entryKey(const QString &line)
{
    const QString t = line.trimmed();
    if (t.isEmpty() || t.startsWith(u';'))
        return {};
    const qsizetype eq = line.indexOf(u'=');
    if (eq < 0)
        return {};
    return line.left(eq).trimmed();
}

QString unquote(QString v)
{
    v = v.trimmed();
    if (v.size() >= 2 && (v.front() == u'"' || v.front() == u'\'') && v.back() == v.front())
        v = v.mid(1, v.size() - 2);
    return v;
}

// A value must stay on its line: a line break would start a new entry.
QString oneLine(QString v)
{
    v.replace(QLatin1String("\r\n"), QLatin1String(" "));
    v.replace(u'\r', u' ');
    v.replace(u'\n', u' ');
    return v;
}

} // namespace

IniFile::IniFile(QString path, bool ownerOnly) : m_path(std::move(path)), m_ownerOnly(ownerOnly) {}

std::optional<QString> IniFile::find(const QString &section, const QString &key) const
{
    if (!QFileInfo::exists(m_path))
        return std::nullopt;
    auto lines = textfile::readLines(m_path);
    if (!lines)
        return std::nullopt;
    bool inSection = false;
    for (const QString &line : *lines) {
        QString name;
        if (isSectionHeader(line, &name)) {
            inSection = name.compare(section, Qt::CaseInsensitive) == 0;
            continue;
        }
        if (!inSection)
            continue;
        const QString k = entryKey(line);
        if (!k.isNull() && k.compare(key, Qt::CaseInsensitive) == 0)
            return unquote(line.mid(line.indexOf(u'=') + 1)).left(kMaxValueLength);
    }
    return std::nullopt;
}

QString IniFile::read(const QString &section, const QString &key) const
{
    return find(section, key).value_or(QString());
}

bool IniFile::write(const QString &section, const QString &key, const QString &value, QString *error)
{
    QStringList lines;
    // Written back in the encoding it was read in: a file with a byte-order mark keeps its
    // Unicode text, a file without one stays in the code page.
    textfile::Encoding encoding = textfile::Encoding::CodePage;
    if (QFileInfo::exists(m_path)) {
        auto bytes = textfile::readBytes(m_path, error);
        if (!bytes)
            return false;
        encoding = textfile::detectEncoding(*bytes);
        lines = textfile::splitLines(cp1252::decodeAuto(*bytes));
    }
    const QString entry = key + u'=' + oneLine(value);

    int sectionStart = -1; // index of the header line
    int lastEntry = -1;    // last non-blank line of the section
    for (int i = 0; i < lines.size(); ++i) {
        QString name;
        if (isSectionHeader(lines[i], &name)) {
            if (sectionStart >= 0)
                break;
            if (name.compare(section, Qt::CaseInsensitive) == 0) {
                sectionStart = i;
                lastEntry = i;
            }
            continue;
        }
        if (sectionStart < 0)
            continue;
        const QString k = entryKey(lines[i]);
        if (!k.isNull() && k.compare(key, Qt::CaseInsensitive) == 0) {
            lines[i] = entry;
            return textfile::writeAtomic(m_path, textfile::joinCrLf(lines, encoding), error, m_ownerOnly);
        }
        if (!lines[i].trimmed().isEmpty())
            lastEntry = i;
    }
    if (sectionStart < 0) {
        lines.append(u'[' + section + u']');
        lines.append(entry);
    } else {
        lines.insert(lastEntry + 1, entry);
    }
    return textfile::writeAtomic(m_path, textfile::joinCrLf(lines, encoding), error, m_ownerOnly);
}

} // namespace zvk
