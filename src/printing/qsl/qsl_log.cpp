#include "printing/qsl/qsl_log.h"

#include "core/logbook.h"
#include "platform/numbers.h"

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

} // namespace zvk::qsl
