#include "core/contact_editing.h"

#include "core/band_plan.h"
#include "core/utc_clock.h"
#include "platform/text_file.h"

#include <algorithm>
#include <array>

namespace zvk::editing {

namespace {

bool allDigits(const QString &s)
{
    return !s.isEmpty() && std::all_of(s.begin(), s.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

} // namespace

FrequencyBand bandForFrequency(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return {};
    if (t.contains(u'.')) // kHz with decimals, or MHz: read as the entry panel reads it
        return {true, bandplan::bandForFieldText(t).value_or(QString())};
    QString digits = t;
    if (digits.startsWith(u'-') || digits.startsWith(u'+'))
        digits.remove(0, 1);
    if (!allDigits(digits) || digits.size() > 15)
        return {false, {}};
    return {true, bandplan::bandForKhz(t.toLongLong())};
}

QString commentToCell(const QString &text)
{
    QString s = text;
    s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    s.replace(u'\r', u'\n');
    s.replace(QLatin1String("\n"), QLatin1String("\\n"));
    return s;
}

QString cellToComment(const QString &cell)
{
    QString s = cell;
    s.replace(QLatin1String("\\n"), QLatin1String("\n"));
    return s;
}

QString awardEntry(const QString &reference, const QString &award)
{
    return reference + QStringLiteral(" @ ") + award;
}

std::pair<QString, QString> splitAwardEntry(const QString &entry)
{
    const qsizetype at = entry.indexOf(QLatin1String(" @ "));
    if (at < 0)
        return {entry, QString()};
    return {entry.left(at), entry.mid(at + 3)};
}

QStringList awardsOfCell(const QString &cell)
{
    return cell.split(u'+', Qt::SkipEmptyParts);
}

QString cellOfAwards(const QStringList &entries)
{
    QString out;
    for (const QString &e : entries)
        out += e + u'+';
    return out;
}

QStringList loadAwardList(const QString &path)
{
    const auto lines = textfile::readLines(path);
    if (!lines)
        return {};
    QStringList names;
    for (const QString &l : *lines)
        if (!l.trimmed().isEmpty())
            addAward(names, l.trimmed());
    return names;
}

bool saveAwardList(const QString &path, const QStringList &names, QString *error)
{
    return textfile::writeAtomic(path, textfile::joinCrLf(names), error);
}

void addAward(QStringList &sorted, const QString &name)
{
    const auto it = std::lower_bound(sorted.begin(), sorted.end(), name,
                                     [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    if (it != sorted.end() && it->compare(name, Qt::CaseInsensitive) == 0 && *it == name)
        return;
    sorted.insert(it, name);
}

std::optional<ContactMoment> momentOf(const QString &timeField, const QString &dateField)
{
    const auto moment = utcMoment(dateField, timeField);
    if (!moment)
        return std::nullopt;
    return ContactMoment{damehorautc(*moment), damefechautc(*moment), moment->toSecsSinceEpoch()};
}

} // namespace zvk::editing
