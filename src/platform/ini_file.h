#pragma once
// A plain INI file read and written one key at a time, as the system's settings file.
//
// Format: "[section]" header lines, "Key=Value" lines, CR LF endings, Windows-1252 text;
// a file that begins with a byte-order mark is read as that Unicode text and written back
// in it.
// Keys and sections compare without regard to letter case; a key is written with the
// spelling the writer gives. Values are read with surrounding blanks trimmed and one pair
// of matching surrounding quotes removed, and at most 2047 characters come back. A write
// replaces the key's line in place or adds it after the section's last entry, creating the
// section (and the file) when missing. Every write rewrites the file through a temporary
// file and a rename, so it is never left half-written.
//
// The file's lines and its keys are kept between calls and read again only when the file
// changed (another size, modification time or inode: a rename over it counts), so reading
// many keys of a large file reads it once.
#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>
#include <mutex>
#include <optional>

namespace zvk {

class IniFile
{
public:
    explicit IniFile(QString path, bool ownerOnly = true);

    const QString &path() const { return m_path; }

    // The value, or the empty text when the file, section or key is absent.
    QString read(const QString &section, const QString &key) const;
    // Same, telling an absent key (nullopt) from an empty value.
    std::optional<QString> find(const QString &section, const QString &key) const;

    bool write(const QString &section, const QString &key, const QString &value,
               QString *error = nullptr);

    static constexpr int kMaxValueLength = 2047;

    // Times the file was read and parsed (for tests).
    int reads() const { return m_cache->reads; }

private:
    struct Stamp
    {
        qint64 size = -1, mtimeNs = 0, inode = 0, device = 0;
        bool operator==(const Stamp &) const = default;
    };
    struct Parsed
    {
        Stamp stamp;
        QStringList lines;
        int encoding = 0; // textfile::Encoding
        // lower-case section -> lower-case key -> value as read (first occurrence)
        QHash<QString, QHash<QString, QString>> values;
    };
    static std::optional<Stamp> stampOf(const QString &path);
    // The file as it is now: the kept copy when the file did not change; nullptr when it
    // does not exist or cannot be read.

    // What was read of the file, shared by the copies of this object (same path).
    struct Cache
    {
        std::mutex lock;
        std::unique_ptr<Parsed> parsed;
        int reads = 0;
    };
    const Parsed *current(Cache &cache, QString *error) const;

    QString m_path;
    bool m_ownerOnly;
    std::shared_ptr<Cache> m_cache;
};

} // namespace zvk
