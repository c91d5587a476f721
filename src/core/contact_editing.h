#pragma once
// The contact editor's rules, free of its window: the frequency-to-band table, the
// comment's line breaks, award references and the award list file, and the time, date
// and UNIX time a saved contact gets.
#include <QString>
#include <QStringList>
#include <optional>

namespace zvk::editing {

// What a frequency field's text says about the band.
struct FrequencyBand
{
    bool valid = true; // false: not empty, no '.', and not a whole number (a save stops)
    QString band;      // the band whose range holds it; empty: leave the band alone
};
// Trimmed text empty: valid, no band. With a '.': valid, the band the entry panel's
// frequency field would give it ("7023.5", "14.250"), if any. Otherwise a whole number of kHz,
// matched against the band plan (core/band_plan.h).
FrequencyBand bandForFrequency(const QString &text);

// A comment cell holds its line breaks as the two characters "\n".
QString commentToCell(const QString &text);
QString cellToComment(const QString &cell);

// Award references: "ref @ award"; a contact's cell holds each followed by "+".
QString awardEntry(const QString &reference, const QString &award);
// Splits an entry at its first " @ " (no " @ ": all of it is the reference).
std::pair<QString, QString> splitAwardEntry(const QString &entry);
QStringList awardsOfCell(const QString &cell); // empty pieces dropped
QString cellOfAwards(const QStringList &entries);

// The award list file ("diplomas.zvk"): one name per line, kept sorted. A missing file
// gives an empty list.
QStringList loadAwardList(const QString &path);
bool saveAwardList(const QString &path, const QStringList &names, QString *error = nullptr);
// Adds a name to a sorted list in its place (a name already there is not doubled).
void addAward(QStringList &sorted, const QString &name);

// The contact's time and date cells and UNIX time from the editor's fields
// ("hh:nn", "yyyy/mm/dd"); nullopt when they make no valid UTC date and time.
struct ContactMoment
{
    QString time; // hh:nn
    QString date; // yyyy/mm/dd
    qint64 unix = 0;
};
std::optional<ContactMoment> momentOf(const QString &timeField, const QString &dateField);

} // namespace zvk::editing
