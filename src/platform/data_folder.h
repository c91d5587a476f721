#pragma once
// The program's folder: where config.ini, logs/, tmp/ and the reference files live.
// An installed program keeps them in the per-user data folder and fills it from the
// shipped defaults on first start; tests pass a folder of their own.
#include <QString>

namespace zvk {

class DataFolder
{
public:
    explicit DataFolder(QString root);

    // The per-user folder (~/.local/share/ZVK Desktop).
    static QString defaultRoot();
    // The folder with the shipped defaults: $ZVK_DATA_DIR, else next to the program
    // (../share/zvk-desktop). Never the source tree the program was built from: a
    // program run from its build folder is given $ZVK_DATA_DIR (scripts/run.sh).
    static QString shippedDefaults();

    const QString &root() const { return m_root; }
    QString file(const QString &name) const; // root + "/" + name
    QString logsDir() const { return file(QStringLiteral("logs")); }
    QString tmpDir() const { return file(QStringLiteral("tmp")); }

    // Creates the folder with logs/ and tmp/, and copies every shipped default file that
    // is not there yet (existing files are never overwritten); removes the temporaries
    // that writes ended by a crash or kill left in it and in logs/. Returns false on failure.
    bool prepare(const QString &defaults, QString *error = nullptr) const;

private:
    QString m_root;
};

} // namespace zvk
