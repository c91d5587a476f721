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
// file and a rename, so it is never left half-written; nothing is cached between calls.
#include <QString>
#include <QStringList>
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

private:
    QString m_path;
    bool m_ownerOnly;
};

} // namespace zvk
