#pragma once
// The eQSL service: the upload record of one contact and the evaluation of its reply,
// the mailbox (inbox/outbox) requests, the download link in the mailbox page, the ADIF
// file read into panel rows, the card request and page, and marking the log's contacts
// confirmed. Plain functions over QtCore; the requests themselves are eqsl_client.h's.
//
// Every value that goes into a request's query is percent-encoded; the upload's ADIF
// record is one query value and is encoded whole.
#include "core/contact.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <vector>

namespace zvk {
class StringGrid;
class LogIndex;
class LogBook;
} // namespace zvk

namespace zvk::eqsl {

// The service's address (scheme and host, a setting; https by default).
inline constexpr const char *kDefaultHost = "https://www.eqsl.cc";
inline constexpr const char *kHostKey = "eQSLHost";
// The comment sent when none is given.
inline constexpr const char *kUploadComment = "Thank You for this QSO, 73";
// The access window's default comment.
inline constexpr const char *kDefaultComment = "Thank You for this nice QSO, 73";

struct Credentials
{
    QString user;     // eQSLUser
    QString password; // eQSLPass
};

// "upload <adIF_ver:5>2.1.9 <EQSL_USER:n>... <EOR>": the one-record ADIF text.
// The record carries the contact's band, call, mode, date (yyyy/mm/dd), time (hh:nn) and
// report sent.
QString uploadRecord(const Credentials &c, const Contact &contact, const QString &comment);
// host + "/qslcard/importADIF.cfm?ADIFdata=" + the record, encoded whole.
QUrl uploadUrl(const QUrl &host, const QString &record);

enum class UploadResult { Added, Duplicate, Error };
struct UploadOutcome
{
    UploadResult result = UploadResult::Error;
    QString to;         // the text between "To: " and "Date:" of an added record
    QString statusText; // status panel 3
};
UploadOutcome evaluateUpload(const QString &reply);
// The failed reply as shown: every "<...>" span removed (an unclosed "<" ends the text).
QString withoutMarkup(const QString &reply);

// ---- Panel -----------------------------------------------------------------------------
enum class Mailbox { Entrada = 0, Salida = 1, Confirmadas = 2 };
// The mailbox request: low date `from` (January 1 of this year when unset), high `to`.
QUrl mailboxUrl(const QUrl &host, const Credentials &c, Mailbox box, const QDate &from, const QDate &to);
// The path of the ADIF file in a mailbox page ("downloadedfiles/....adi"), or empty when
// the page holds none (wrong call sign or password).
QString downloadLink(const QString &page);
QUrl downloadUrl(const QUrl &host, const QString &link);

// One record of a downloaded ADIF file as the panel's grid shows it.
struct PanelRow
{
    QString call;      // 0
    QString dateTime;  // 1: yyyy/mm/dd hh:nn
    QString band;      // 2
    QString mode;      // 3
    QString rst;       // 4: sent/received
    QString message;   // 5
    QStringList cells() const { return {call, dateTime, band, mode, rst, message}; }
};
// Reads the records after the header (through the ADIF tag scanner): values upper-cased,
// records without CALL skipped; a record whose length cannot be read (not a number, or
// running past its <EOR>) is skipped and counted in `skipped`, and the reading goes on.
std::vector<PanelRow> readDownload(const QByteArray &adif, int *skipped = nullptr);
// Newest first (column 1 descending); stable.
void sortNewestFirst(std::vector<PanelRow> &rows);

// The card request for a panel row.
QUrl cardUrl(const QUrl &host, const Credentials &c, const PanelRow &row);
enum class CardPage { Picture, Overload, NotFound, Rejected, NoPicture };
struct CardOutcome
{
    CardPage page = CardPage::NoPicture;
    QString picturePath; // the picture's path on the host ("/CFFileServlet/...PNG")
};
CardOutcome evaluateCardPage(const QString &page);

// Marks log contacts confirmed (column 18 "Y") that match a panel row by call (column 1),
// date (column 3), band (column 4) and mode (column 5). Found through the log index.
struct MarkResult
{
    std::vector<int> rows;     // rows marked (whatever they held before)
    int newlyConfirmed = 0;    // of them, rows whose column 18 was not "Y"
};
// One record, the first matching row only, mode as it stands ("Marcar Recibida").
MarkResult markOne(StringGrid &grid, const LogIndex &index, const PanelRow &row);
// Every record, every matching row, "MFSK" taken as "FT4" ("Marcar Todas las Recibidas").
MarkResult markAll(StringGrid &grid, const LogIndex &index, const std::vector<PanelRow> &rows);
// The same over the open log: the marks go through the log book, which announces them.
MarkResult markOne(LogBook &book, const PanelRow &row);
MarkResult markAll(LogBook &book, const std::vector<PanelRow> &rows);

} // namespace zvk::eqsl
