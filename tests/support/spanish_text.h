#pragma once
// Whether a text the operator reads still carries English from a library (the C library's
// strerror, libcurl, libzip, Qt): the English words found in it, empty when none.
#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace zvktest {

inline QStringList englishWords(const QString &text)
{
    static const QRegularExpression words(QStringLiteral(
        "\\b(failed|failure|couldn't|could not|cannot|can't|connect to|connection|refused|no such|directory|folder|"
        "file|permission|denied|timed out|timeout|temporary|server|not found|unknown|error:|drive|name|size|type|"
        "date modified|look in|files of type|open|save|cancel|back|forward|parent|detail view|list view|"
        "create new folder|remote host|closed|bound|address|in use|host|network|unreachable|process|crashed|"
        "execve|already|operation)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    QStringList found;
    for (auto it = words.globalMatch(text); it.hasNext();)
        found << it.next().captured(1);
    return found;
}

} // namespace zvktest
