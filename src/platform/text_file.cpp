#include "platform/text_file.h"

#include "platform/codepage.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringEncoder>

#include <initializer_list>

namespace zvk::textfile {

std::optional<QByteArray> readBytes(const QString &path, QString *error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = f.errorString();
        return std::nullopt;
    }
    QByteArray data = f.readAll();
    if (f.error() != QFileDevice::NoError) {
        if (error)
            *error = f.errorString();
        return std::nullopt;
    }
    return data;
}

std::optional<QString> readText(const QString &path, QString *error)
{
    auto bytes = readBytes(path, error);
    if (!bytes)
        return std::nullopt;
    return cp1252::decodeAuto(*bytes);
}

QStringList splitLines(const QString &text)
{
    QStringList lines;
    const QChar *p = text.constData();
    const qsizetype n = text.size();
    qsizetype start = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = p[i].unicode();
        if (c == '\r' || c == '\n') {
            lines.append(QString(p + start, i - start));
            if (c == '\r' && i + 1 < n && p[i + 1] == u'\n')
                ++i;
            start = i + 1;
        }
    }
    if (start < n)
        lines.append(QString(p + start, n - start));
    return lines;
}

std::optional<QStringList> readLines(const QString &path, QString *error)
{
    auto text = readText(path, error);
    if (!text)
        return std::nullopt;
    return splitLines(*text);
}

QByteArray joinCrLf(const QStringList &lines)
{
    QByteArray out;
    qsizetype total = 0;
    for (const QString &l : lines)
        total += l.size() + 2;
    out.reserve(total);
    for (const QString &l : lines) {
        cp1252::appendEncoded(out, l);
        out.append("\r\n", 2);
    }
    return out;
}

Encoding detectEncoding(QByteArrayView bytes)
{
    const auto starts = [&](std::initializer_list<uchar> mark) {
        if (bytes.size() < qsizetype(mark.size()))
            return false;
        qsizetype i = 0;
        for (uchar b : mark)
            if (uchar(bytes[i++]) != b)
                return false;
        return true;
    };
    // The same order as the decoder's.
    if (starts({0xEF, 0xBB, 0xBF}))
        return Encoding::Utf8Bom;
    if (starts({0xFF, 0xFE}))
        return Encoding::Utf16LeBom;
    if (starts({0xFE, 0xFF}))
        return Encoding::Utf16BeBom;
    return Encoding::CodePage;
}

QByteArray joinCrLf(const QStringList &lines, Encoding encoding)
{
    if (encoding == Encoding::CodePage)
        return joinCrLf(lines);
    QString text;
    for (const QString &l : lines) {
        text += l;
        text += QLatin1String("\r\n");
    }
    switch (encoding) {
    case Encoding::Utf8Bom:
        return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    case Encoding::Utf16LeBom:
    case Encoding::Utf16BeBom: {
        QStringEncoder e(encoding == Encoding::Utf16LeBom ? QStringEncoder::Utf16LE : QStringEncoder::Utf16BE,
                         QStringEncoder::Flag::WriteBom);
        return e(text);
    }
    case Encoding::CodePage:
        break;
    }
    return joinCrLf(lines);
}

bool writeAtomic(const QString &path, const QByteArray &data, QString *error, bool ownerOnly)
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) {
        if (error)
            *error = f.errorString();
        return false;
    }
    if (ownerOnly)
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (f.write(data) != data.size()) {
        if (error)
            *error = f.errorString();
        f.cancelWriting();
        return false;
    }
    if (!f.commit()) {
        if (error)
            *error = f.errorString();
        return false;
    }
    if (ownerOnly)
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return true;
}

} // namespace zvk::textfile
