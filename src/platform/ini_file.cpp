#include "platform/ini_file.h"

#include "platform/codepage.h"
#include "platform/text_file.h"

#include <QFileInfo>
#include <sys/stat.h>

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

IniFile::IniFile(QString path, bool ownerOnly)
    : m_path(std::move(path)), m_ownerOnly(ownerOnly), m_cache(std::make_shared<Cache>())
{
}

std::optional<IniFile::Stamp> IniFile::stampOf(const QString &path)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    return Stamp{qint64(st.st_size), qint64(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec,
                 qint64(st.st_ino), qint64(st.st_dev)};
}

const IniFile::Parsed *IniFile::current(Cache &cache, QString *error) const
{
    std::unique_ptr<Parsed> &kept = cache.parsed;
    const auto stamp = stampOf(m_path);
    if (!stamp) {
        kept.reset();
        return nullptr;
    }
    if (kept && kept->stamp == *stamp)
        return kept.get();
    kept.reset();
    auto bytes = textfile::readBytes(m_path, error);
    if (!bytes)
        return nullptr;
    ++cache.reads;
    auto p = std::make_unique<Parsed>();
    // The stamp taken before the read: a change while reading is seen at the next call.
    p->stamp = *stamp;
    p->encoding = int(textfile::detectEncoding(*bytes));
    p->lines = textfile::splitLines(cp1252::decodeAuto(*bytes));
    QHash<QString, QString> *section = nullptr;
    for (const QString &line : std::as_const(p->lines)) {
        QString name;
        if (isSectionHeader(line, &name)) {
            section = &p->values[name.toLower()];
            continue;
        }
        if (!section)
            continue;
        const QString k = entryKey(line);
        if (k.isNull())
            continue;
        const QString lower = k.toLower();
        if (!section->contains(lower))
            section->insert(lower, unquote(line.mid(line.indexOf(u'=') + 1)).left(kMaxValueLength));
    }
    kept = std::move(p);
    return kept.get();
}

std::optional<QString> IniFile::find(const QString &section, const QString &key) const
{
    std::lock_guard guard(m_cache->lock);
    const Parsed *p = current(*m_cache, nullptr);
    if (!p)
        return std::nullopt;
    const auto s = p->values.constFind(section.toLower());
    if (s == p->values.constEnd())
        return std::nullopt;
    const auto v = s->constFind(key.toLower());
    if (v == s->constEnd())
        return std::nullopt;
    return *v;
}

QString IniFile::read(const QString &section, const QString &key) const
{
    return find(section, key).value_or(QString());
}

bool IniFile::write(const QString &section, const QString &key, const QString &value, QString *error)
{
    std::lock_guard guard(m_cache->lock);
    std::unique_ptr<Parsed> &kept = m_cache->parsed;
    QStringList lines;
    // Written back in the encoding it was read in: a file with a byte-order mark keeps its
    // Unicode text, a file without one stays in the code page.
    textfile::Encoding encoding = textfile::Encoding::CodePage;
    if (QFileInfo::exists(m_path)) {
        const Parsed *p = current(*m_cache, error);
        if (!p)
            return false;
        encoding = textfile::Encoding(p->encoding);
        lines = p->lines;
    } else {
        kept.reset(); // what was kept of a file since removed
    }
    const QString entry = key + u'=' + oneLine(value);

    int sectionStart = -1; // index of the header line
    int lastEntry = -1;    // last non-blank line of the section
    int replaced = -1;
    for (int i = 0; i < lines.size() && replaced < 0; ++i) {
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
            replaced = i;
            break;
        }
        if (!lines[i].trimmed().isEmpty())
            lastEntry = i;
    }
    if (replaced < 0) {
        if (sectionStart < 0) {
            lines.append(u'[' + section + u']');
            lines.append(entry);
        } else {
            lines.insert(lastEntry + 1, entry);
        }
    }
    if (!textfile::writeAtomic(m_path, textfile::joinCrLf(lines, encoding), error, m_ownerOnly))
        return false;
    // The file written is the file kept: its lines, and the key as a read finds it now (a
    // write goes to the first section of that name, which a read looks into first).
    const auto stamp = stampOf(m_path);
    if (!stamp) {
        kept.reset();
        return true;
    }
    if (!kept)
        kept = std::make_unique<Parsed>();
    kept->stamp = *stamp;
    kept->encoding = int(encoding);
    kept->lines = std::move(lines);
    kept->values[section.trimmed().toLower()].insert(key.trimmed().toLower(), unquote(oneLine(value)).left(kMaxValueLength));
    return true;
}

} // namespace zvk
