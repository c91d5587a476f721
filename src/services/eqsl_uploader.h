#pragma once
// Uploads contacts of the open log book to eQSL: the add road's eQSL step (registered as
// its EqslFollowOn) and the grid menu's "Enviarle e&QSL". Each reply marks the contact
// its own request sent (found again by its number and call, so a sort or another upload
// in between does not move the mark), then saves the log. A failed request changes no
// mark and is reported.
#include "core/follow_on_services.h"
#include "services/eqsl.h"
#include "services/http_get.h"

#include <QObject>
#include <functional>

namespace zvk {
class LogBook;
}

namespace zvk::eqsl {

class Uploader : public QObject, public EqslFollowOn
{
    Q_OBJECT
public:
    explicit Uploader(LogBook &book, QObject *parent = nullptr);

    QUrl host = QUrl(QString::fromLatin1(kDefaultHost));
    int timeoutMs = 30000;
    // The access window's fields as they stand.
    std::function<Credentials()> credentials;
    // The access window's default comment (the automatic road's).
    std::function<QString()> defaultComment;
    // Whether "Enviar &eQSL" is ticked (a manual upload without a call sign then shows
    // the access window; the automatic road never does).
    std::function<bool()> automaticTicked;
    // Shows the access window.
    std::function<void()> showAccess;

    // The add road's step: the row just added, the access window's comment.
    void upload(int row) override;
    // Sends row `row` with `comment` ("Thank You for this QSO, 73" when empty). False
    // when nothing was sent (no call sign, not a contact row).
    bool send(int row, const QString &comment);

    // The last reply's text (for showing a failed one).
    QString lastReply() const { return m_lastReply; }
    int pending() const { return m_http.pending(); }

signals:
    // Status panel 3's new text.
    void status(const QString &text);
    // The contact at `row` was marked sent and the log saved.
    void marked(int row);
    // A request failed (no connection, time-out, refused); nothing was marked.
    void failed(const QString &why);

private:
    LogBook &m_book;
    services::HttpGetter m_http;
    QString m_lastReply;
};

} // namespace zvk::eqsl
