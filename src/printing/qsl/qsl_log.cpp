/*
 * Links mailed QSL cards with the log book: settings come in through a key reader, and marking
 * writes column 14 "Y" and column 16 "Email" on a contact row. MailedCardMarks decides for each
 * card whether to mark the open log now or hold the card in m_waiting. Marks made in the open log
 * sit in m_unsaved until a logSaved event for that log. store() writes both lists together to the
 * keep file after each change, and logOpened re-applies them when a log book opens.
 */
#include "printing/qsl/qsl_log.h"

#include "core/log_columns.h"
#include "core/logbook.h"
#include "platform/numbers.h"
#include "platform/text_file.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <utility>

namespace zvk::qsl {

QString ownCall(const QString &operatorField, const QString &configuredCall)
{
    return operatorField.isEmpty() ? configuredCall : operatorField;
}

MailSettings mailSettings(const std::function<QString(const QString &)> &leekey)
{
    MailSettings s;
    s.host = leekey(QStringLiteral("SMTP"));
    s.port = leekey(QStringLiteral("PuertoSMTP"));
    s.user = leekey(QStringLiteral("CorreoSMTP"));
    s.password = leekey(QStringLiteral("PasswordSMTP"));
    s.copy = leekey(QStringLiteral("RecibirCopiaSMTP"));
    s.ownEmail = leekey(QStringLiteral("Email"));
    // Only the exact text "1" enables self-signed certificates; any other value leaves them
    // refused.
    s.allowSelfSigned = leekey(QStringLiteral("SMTPPermitirAutofirmado")) == QLatin1String("1");
    s.caFile = leekey(QStringLiteral("SMTPCertificadoCA"));
    return s;
}

void markMailed(StringGrid &grid, int row)
{
    grid.setCell(kColQslEnviada, row, QStringLiteral("Y"));
    grid.setCell(kColQslVia, row, QStringLiteral("Email"));
}

bool markMailed(LogBook &book, int row)
{
    // Goes through the log book rather than the grid, so the change is announced; the single row
    // is passed as a list.
    return book.markQsl({row}, kColQslEnviada, QStringLiteral("Email"));
}

std::optional<int> findContactRow(const StringGrid &grid, qint64 number)
{
    // Rows 0 and rowCount-1 are skipped; a cell that does not read as a whole number never
    // matches, and the first match wins.
    for (int r = 1; r < grid.rowCount() - 1; ++r)
        if (toWholeNumber(grid.cell(0, r)) == number)
            return r;
    return std::nullopt;
}

MailedCardMarks::MailedCardMarks(LogBook &book, QObject *parent) : QObject(parent), m_book(book)
{
    // The book's events drive the replay of waiting cards and the clearing of unsaved ones.
    connect(&book.events(), &LogEvents::logOpened, this, &MailedCardMarks::logOpened);
    connect(&book.events(), &LogEvents::logSaved, this, &MailedCardMarks::logSaved);
}

bool MailedCardMarks::isOpenLog(const QString &logPath) const
{
    // Both paths are made absolute, so a relative and an absolute spelling of the same file match;
    // an empty path stays empty.
    const auto full = [](const QString &p) { return p.isEmpty() ? p : QFileInfo(p).absoluteFilePath(); };
    return full(logPath) == full(m_book.rutazvd);
}

bool MailedCardMarks::markOpen(const MailedCard &card)
{
    const StringGrid &grid = m_book.grid();
    const auto number = toWholeNumber(card.number);
    // A card whose number does not read can never match a row.
    if (!number)
        return false;
    // Number and call must both match; the call comparison is exact, so a change of case means the
    // contact is not found.
    for (int r = 1; r < grid.rowCount() - 1; ++r)
        if (toWholeNumber(grid.cell(logcol::Numeral, r)) == number && grid.cell(logcol::Distintivo, r) == card.call)
            return markMailed(m_book, r);
    return false;
}

MailedCardMarks::Result MailedCardMarks::mark(const MailedCard &card)
{
    // While the program is ending, even a card of the open log waits, because that log's last save
    // has already run.
    if (m_ending || !isOpenLog(card.logPath)) {
        m_waiting.append(card);
        store();
        return Result::Waiting;
    }
    // A card that is not found is neither kept nor stored; only the caller learns of it.
    if (!markOpen(card))
        return Result::NotFound;
    // Without a keep file there is nothing to replay later, so the card is not tracked as unsaved.
    if (!m_file.isEmpty()) {
        m_unsaved.append(card);
        store();
    }
    return Result::Marked;
}

QByteArray MailedCardMarks::toFileText(const QList<MailedCard> &cards)
{
    QJsonArray list;
    for (const MailedCard &c : cards)
        list.append(QJsonObject{{QStringLiteral("log"), c.logPath},
                                {QStringLiteral("number"), c.number},
                                {QStringLiteral("call"), c.call}});
    return QJsonDocument(list).toJson(QJsonDocument::Indented);
}

QList<MailedCard> MailedCardMarks::fromFileText(const QByteArray &text)
{
    QList<MailedCard> cards;
    const QJsonDocument doc = QJsonDocument::fromJson(text);
    for (const QJsonValue &v : doc.array()) {
        const QJsonObject o = v.toObject();
        const QJsonValue log = o.value(QStringLiteral("log")), number = o.value(QStringLiteral("number")),
                         call = o.value(QStringLiteral("call"));
        // Entries lacking any of the three strings, or with an empty log path, are skipped; a text
        // that is not a JSON array yields no cards.
        if (!log.isString() || !number.isString() || !call.isString() || log.toString().isEmpty())
            continue;
        cards.append(MailedCard{log.toString(), number.toString(), call.toString()});
    }
    return cards;
}

void MailedCardMarks::keepIn(const QString &path)
{
    m_file = path;
    QFile f(path);
    // Only a small file is ours: anything larger is no list of cards.
    constexpr qint64 kMostBytes = 4 * 1024 * 1024;
    if (f.open(QIODevice::ReadOnly) && f.size() <= kMostBytes) {
        const QList<MailedCard> kept = fromFileText(f.read(kMostBytes));
        // A card already waiting is not added twice, since MailedCard compares all three fields.
        for (const MailedCard &card : kept)
            if (!m_waiting.contains(card))
                m_waiting.append(card);
    }
    f.close();
    // If a log is open now, its cards from the file are marked at once instead of waiting for the
    // next opening.
    if (m_book.isOpen())
        logOpened();
}

void MailedCardMarks::store()
{
    if (m_file.isEmpty())
        return;
    m_keepError.clear();
    // Both lists go to the file, so a card marked but not yet saved survives a program that ends
    // early, just as a waiting one does.
    const QList<MailedCard> kept = m_waiting + m_unsaved;
    if (kept.isEmpty()) {
        // An empty list removes the file; a failed removal is reported through keepError.
        if (QFile::exists(m_file) && !QFile::remove(m_file))
            m_keepError = QStringLiteral("no se puede borrar %1").arg(m_file);
        return;
    }
    textfile::writeAtomic(m_file, toFileText(kept), &m_keepError);
}

void MailedCardMarks::logSaved(const QString &zvdPath)
{
    const auto before = m_unsaved.size();
    // A card is dropped only when it belongs to the open log and the saved file is that log.
    m_unsaved.removeIf([&](const MailedCard &c) { return isOpenLog(c.logPath) && isOpenLog(zvdPath); });
    // The file is rewritten only when the list changed.
    if (m_unsaved.size() != before)
        store();
}

void MailedCardMarks::logOpened()
{
    // Marks that never reached their file (the log was left unsaved) are made again when
    // that log opens.
    for (const MailedCard &card : std::exchange(m_unsaved, {}))
        if (!m_waiting.contains(card))
            m_waiting.append(card);
    QList<MailedCard> marked, notFound, still;
    // Cards of other logs keep waiting; each card of this log ends up either marked or not found.
    for (const MailedCard &card : std::as_const(m_waiting)) {
        if (!isOpenLog(card.logPath))
            still.append(card);
        else if (markOpen(card))
            marked.append(card);
        else
            notFound.append(card);
    }
    // With no card for this log the combined list is unchanged, so neither the file nor the signal
    // is needed.
    if (marked.isEmpty() && notFound.isEmpty())
        return;
    // Cards that were not found leave the waiting list here and are reported once, through the
    // signal.
    m_waiting = still;
    // Marked cards stay in the file until this log is saved.
    if (!m_file.isEmpty())
        m_unsaved += marked;
    store();
    emit waitingApplied(marked, notFound);
}

} // namespace zvk::qsl
