#pragma once
// Phrase files (.zvp): text in the system's code page, 14 lines numbered from 0:
// lines 0-6 the phrases 1-7, lines 7-13 the button captions 1-7. Written with CR LF.
#include <QString>
#include <array>

namespace zvk::promotion {

inline constexpr int kPhrases = 7;
inline constexpr int kPhraseFileLines = 2 * kPhrases;

struct PhraseSet
{
    std::array<QString, kPhrases> phrases;
    std::array<QString, kPhrases> captions;
};

struct PhraseFileResult
{
    PhraseSet set;        // what the file holds; lines it lacks are empty
    int linesRead = 0;    // how many of the 14 lines the file had (0 when unreadable)
    bool readable = false;
    QString error;        // why the file could not be read

    bool complete() const { return readable && linesRead >= kPhraseFileLines; }
    // The operator's message when the file was not read in full; empty when it was.
    QString problem(const QString &path) const;
};

PhraseFileResult readPhraseFile(const QString &path);
bool writePhraseFile(const QString &path, const PhraseSet &set, QString *error = nullptr);

} // namespace zvk::promotion
