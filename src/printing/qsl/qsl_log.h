#pragma once
// Where the QSL card tools meet the log and the settings: the own call, the mail
// settings from the configuration keys, the marks of a mailed card, and a contact's row.
#include "printing/qsl/qsl_mail.h"
#include "platform/string_grid.h"

#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

namespace zvk {
class LogBook;
}

namespace zvk::qsl {

// The settings file in the program's folder.
inline constexpr const char *kSettingsFile = "printqsl.prt";

// The own call printed on the card: the operator field when it is not empty, else the
// configured station call.
QString ownCall(const QString &operatorField, const QString &configuredCall);

// The mail settings read through a key reader (leekey).
MailSettings mailSettings(const std::function<QString(const QString &)> &leekey);

// Marks a contact's paper QSL as sent by mail (column 14 "Y", column 16 "Email") through
// the log book, which announces it; false when `row` is not a contact row.
bool markMailed(LogBook &book, int row);
// The same on a grid that is not the open log (a log book on disk).
void markMailed(StringGrid &grid, int row);

// The contact row (1 .. rows-2) whose number reads as `number`, or nullopt.
std::optional<int> findContactRow(const StringGrid &grid, qint64 number);

// A card mailed for one contact: the grid file of the log book it was sent from, and the
// contact's number and call when it went out.
struct MailedCard
{
    QString logPath;
    QString number;
    QString call;
    bool operator==(const MailedCard &) const = default;
};

// Marks each mailed card's contact in the log book it was sent from. A mail answered
// after another log book was opened does not touch that one: the card waits until its
// own log book is open again and is marked then. A contact is found by its number and
// its call together, so a sort, or a renumbering that gave the number to another
// station, never marks the wrong contact.
//
// The waiting cards are kept in a small file (keepIn), rewritten whole (temporary file and
// rename) at every change and gone when none waits, so a program closed before their log
// book opened again finds them at its next start. A card marked in the open log stays in
// the file until that log has been saved: a program that ends before the save marks it
// again at the next opening.
class MailedCardMarks : public QObject
{
    Q_OBJECT
public:
    explicit MailedCardMarks(LogBook &book, QObject *parent = nullptr);

    // The file of the waiting cards in the program's folder.
    static constexpr const char *kWaitingFile = "qslpendientes.json";

    enum class Result {
        Marked,   // marked in the open log book
        Waiting,  // its log book is not open: marked when it opens
        NotFound, // its log book is open but the contact is not in it
    };
    Result mark(const MailedCard &card);
    const QList<MailedCard> &waiting() const { return m_waiting; }

    // Keeps the waiting cards in `path`: the cards it holds (left by an earlier run) join
    // those waiting, and those of the log book open now are marked at once. Entries that do
    // not read as a card are left out.
    void keepIn(const QString &path);
    // Why the waiting cards could not be written last (empty when they were).
    const QString &keepError() const { return m_keepError; }

    // The program is ending: from now on a card is not marked in the open log (whose last
    // save has run) but kept waiting for its next opening.
    void programEnding() { m_ending = true; }
    bool ending() const { return m_ending; }

    // The cards as the file holds them, and back (entries that are no card left out).
    static QByteArray toFileText(const QList<MailedCard> &cards);
    static QList<MailedCard> fromFileText(const QByteArray &text);

signals:
    // The log book of waiting cards opened: those whose contacts were marked, and those
    // whose contacts are no longer in it.
    void waitingApplied(const QList<zvk::qsl::MailedCard> &marked, const QList<zvk::qsl::MailedCard> &notFound);

private:
    void logOpened();
    bool isOpenLog(const QString &logPath) const;
    bool markOpen(const MailedCard &card);
    void logSaved(const QString &zvdPath);
    void store();
    LogBook &m_book;
    QList<MailedCard> m_waiting;
    QList<MailedCard> m_unsaved; // marked in the open log, not yet saved with it
    QString m_file;
    QString m_keepError;
    bool m_ending = false;
};

} // namespace zvk::qsl
