/*
 * Uploads one log row to eQSL and, once the reply says the record was added, marks that contact's
 * eQSL column "Digital" and saves the log. send() captures the contact's number and call instead
 * of its row, and the reply handler finds the row again through findContact(), because the grid
 * may change while the request is pending.
 */
#include "services/eqsl_uploader.h"

#include "core/log_columns.h"
#include "core/log_index.h"
#include "core/logbook.h"

namespace zvk::eqsl {
namespace {

// The row now holding the contact numbered `number` with call `call`; -1 when gone.
int findContact(LogBook &book, const QString &number, const QString &call)
{
    const StringGrid &g = book.grid();
    for (const int row : book.index().rowsWithCall(call))
        if (row >= 1 && row <= g.rowCount() - 2 && g.cell(logcol::Numeral, row) == number)
            return row;
    return -1;
}

} // namespace

Uploader::Uploader(LogBook &book, QObject *parent) : QObject(parent), m_book(book), m_http(this) {}

void Uploader::upload(int row)
{
    send(row, defaultComment ? defaultComment() : QString());
}

bool Uploader::send(int row, const QString &comment)
{
    const Credentials c = credentials ? credentials() : Credentials{};
    // Without a user name nothing is sent, and the access window opens only when automatic upload
    // is not ticked.
    if (c.user.isEmpty()) {
        if (showAccess && !(automaticTicked && automaticTicked()))
            showAccess();
        return false;
    }
    const StringGrid &g = m_book.grid();
    if (row < 1 || row > g.rowCount() - 2)
        return false;
    const QString number = g.cell(logcol::Numeral, row);
    const QString call = g.cell(logcol::Distintivo, row);
    const QString text = comment.isEmpty() ? QString::fromLatin1(kUploadComment) : comment;
    const QUrl url = uploadUrl(host, uploadRecord(c, Contact::fromRow(g, row), text));
    m_http.get(url, timeoutMs, [this, number, call](const services::HttpReply &r) {
        if (!r.ok) {
            emit failed(r.error);
            return;
        }
        m_lastReply = QString::fromUtf8(r.body);
        const UploadOutcome o = evaluateUpload(m_lastReply);
        emit status(o.statusText);
        if (o.result != UploadResult::Added)
            return;
        // If no row now holds both the number and the call, nothing is marked.
        const int at = findContact(m_book, number, call);
        if (at < 0)
            return; // deleted meanwhile
        m_book.markQsl({at}, logcol::EqslEn, QStringLiteral("Digital"));
        m_book.save();
        emit marked(at);
    });
    return true;
}

} // namespace zvk::eqsl
