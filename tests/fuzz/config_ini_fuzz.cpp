// The settings file config.ini (IniFile, under the configuration store). The input is the
// file's bytes, a NUL, then a section, a key and a value on three lines. Reading any key of
// any file gives a value or nothing; after writing the key, reading it gives what was
// written, and every other key of a file within the code page reads as before.
#include "fuzz/fuzz_support.h"
#include "platform/ini_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace zvk;

namespace {

// A folder in memory when there is one: every write renames a temporary file.
const QString &iniPath()
{
    static QTemporaryDir *dir = [] {
        const QString shm = QStringLiteral("/dev/shm");
        if (QFileInfo(shm).isDir() && QFileInfo(shm).isWritable())
            return new QTemporaryDir(shm + QStringLiteral("/zvk-fuzz-ini-XXXXXX"));
        return new QTemporaryDir;
    }();
    static const QString path = dir->filePath(QStringLiteral("config.ini"));
    return path;
}

// The keys and sections the file names, as candidates to read.
QList<std::pair<QString, QString>> candidates(const QString &text, const QString &section, const QString &key)
{
    QStringList sections{section, QStringLiteral("section 1")};
    QStringList keys{key};
    for (const QString &line : text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")))) {
        const QString t = line.trimmed();
        if (t.startsWith(u'[') && t.endsWith(u']') && t.size() >= 2)
            sections << t.mid(1, t.size() - 2).trimmed();
        else if (line.contains(u'='))
            keys << line.left(line.indexOf(u'=')).trimmed();
    }
    QList<std::pair<QString, QString>> out;
    for (const QString &s : sections.mid(0, 6))
        for (const QString &k : keys.mid(0, 12))
            out << std::make_pair(s, k);
    return out;
}

bool plainValue(const QString &v)
{
    if (v != v.trimmed() || v.size() > IniFile::kMaxValueLength || v.contains(u'\r') || v.contains(u'\n'))
        return false;
    if (v.size() >= 2 && (v.front() == u'"' || v.front() == u'\'') && v.back() == v.front())
        return false;
    return true;
}

bool plainName(const QString &n)
{
    return n == n.trimmed() && !n.contains(u'\r') && !n.contains(u'\n');
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const auto in = fuzz::parts(fuzz::bytesOf(data, size), 2);
    const QStringList op = cp1252::decode(in[1]).split(u'\n');
    const QString section = op.value(0);
    const QString key = op.value(1);
    const QString value = op.mid(2).join(u'\n');

    const QString &path = iniPath();
    {
        QFile f(path);
        FUZZ_CHECK(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        FUZZ_CHECK(f.write(in[0].data(), in[0].size()) == in[0].size());
    }
    const QString text = cp1252::decodeAuto(in[0]);
    // Within the code page, a rewrite keeps every other line as it was.
    const bool withinCodePage = text == cp1252::decode(in[0]);

    IniFile ini(path);
    const auto keys = candidates(text, section, key);
    QList<std::optional<QString>> before;
    for (const auto &[s, k] : keys) {
        before << ini.find(s, k);
        if (before.back())
            FUZZ_CHECK(before.back()->size() <= IniFile::kMaxValueLength);
    }

    QString error;
    FUZZ_CHECK_MSG(ini.write(section, key, value, &error), error);
    const std::optional<QString> back = ini.find(section, key);
    const bool keyReadable = !key.isEmpty() && plainName(key) && !key.contains(u'=') && !key.startsWith(u';')
        && !key.startsWith(u'[') && plainName(section);
    if (keyReadable) {
        FUZZ_CHECK_MSG(back.has_value(), QStringLiteral("[%1] %2 not found after writing").arg(section, key));
        if (plainValue(value))
            FUZZ_CHECK_MSG(*back == cp1252::decode(cp1252::encode(value)),
                           QStringLiteral("wrote '%1', read '%2'").arg(value, *back));
    }
    if (withinCodePage && keyReadable) {
        for (qsizetype i = 0; i < keys.size(); ++i) {
            const auto &[s, k] = keys[i];
            if (s.compare(section, Qt::CaseInsensitive) == 0 && k.compare(key, Qt::CaseInsensitive) == 0)
                continue;
            FUZZ_CHECK_MSG(ini.find(s, k) == before[i], QStringLiteral("[%1] %2 changed").arg(s, k));
        }
    }
    return 0;
}
