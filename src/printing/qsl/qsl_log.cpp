#include "printing/qsl/qsl_log.h"

#include "core/log_columns.h"
#include "core/logbook.h"
#include "platform/numbers.h"

#include <QFileInfo>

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
    return book.markQsl({row}, kColQslEnviada, QStringLiteral("Email"));
}

std::optional<int> findContactRow(const StringGrid &grid, qint64 number)
{
    for (int r = 1; r < grid.rowCount() - 1; ++r)
        if (toWholeNumber(grid.cell(0, r)) == number)
            return r;
    return std::nullopt;
}

MailedCardMarks::MailedCardMarks(LogBook &book, QObject *parent) : QObject(parent), m_book(book)
{
    connect(&book.events(), &LogEvents::logOpened, this, &MailedCardMarks::logOpened);
}

bool MailedCardMarks::isOpenLog(const QString &logPath) const
{
    const auto full = [](const QString &p) { return p.isEmpty() ? p : QFileInfo(p).absoluteFilePath(); };
    return full(logPath) == full(m_book.rutazvd);
}

bool MailedCardMarks::markOpen(const MailedCard &card)
{
    const StringGrid &grid = m_book.grid();
    const auto number = toWholeNumber(card.number);
    if (!number)
        return false;
    for (int r = 1; r < grid.rowCount() - 1; ++r)
        if (toWholeNumber(grid.cell(logcol::Numeral, r)) == number && grid.cell(logcol::Distintivo, r) == card.call)
            return markMailed(m_book, r);
    return false;
}

MailedCardMarks::Result MailedCardMarks::mark(const MailedCard &card)
{
    if (!isOpenLog(card.logPath)) {
        m_waiting.append(card);
        return Result::Waiting;
    }
    return markOpen(card) ? Result::Marked : Result::NotFound;
}

void MailedCardMarks::logOpened()
{
    QList<MailedCard> marked, notFound, still;
    for (const MailedCard &card : std::as_const(m_waiting)) {
        if (!isOpenLog(card.logPath))
            still.append(card);
        else if (markOpen(card))
            marked.append(card);
        else
            notFound.append(card);
    }
    if (marked.isEmpty() && notFound.isEmpty())
        return;
    m_waiting = still;
    emit waitingApplied(marked, notFound);
}

} // namespace zvk::qsl
