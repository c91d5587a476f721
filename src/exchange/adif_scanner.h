#pragma once
// The ADIF tag scanner: one plain reader over the bytes of an ADIF file or message, shared
// by the file import and by everything that receives ADIF records from other programs.
//
// Grammar, as other loggers write it:
//   - an optional header: when the text does not begin with '<' (blanks skipped), or
//     whenever an <EOH> comes before the first <EOR>, records begin after that <EOH>;
//   - fields <NAME:LEN> or <NAME:LEN:TYPE> followed by LEN units of value; tag names,
//     <EOH> and <EOR> in any letter case; text between fields is ignored;
//   - every record ends with <EOR>; text after the last <EOR> is no record.
//
// Lengths: a Windows-1252 text counts bytes. A UTF-8 text may count bytes (most loggers)
// or characters (code points); where the two readings differ the one that ends on a
// character boundary right before the next tag wins; where both do, the shorter (the
// longer one only adds the blanks before the tag); where neither does, the reading that
// won more often so far in the text. A length that is not a number, is negative, runs past
// its record's <EOR> or past the text rejects that record (the scanner moves on to the
// next record), never the whole text. An <EOR> inside a value is data when the counted
// value ends right before a tag (a comment that holds "<EOR>" reads back whole).
#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QString>
#include <optional>
#include <vector>

namespace zvk::adif {

enum class Encoding { Utf8, Windows1252 };

// True when the bytes are well-formed UTF-8 (plain ASCII is).
bool isValidUtf8(QByteArrayView bytes);

// The bytes of an ADIF text ready for scanning, with the encoding they are in: a UTF-8
// byte-order mark is skipped; a UTF-16 one is converted to UTF-8; without one, valid
// UTF-8 is read as UTF-8 and anything else as Windows-1252.
struct Text
{
    QByteArray storage;   // owns the bytes (shares the caller's array when unchanged)
    QByteArrayView bytes; // what to scan
    Encoding encoding = Encoding::Windows1252;
};
Text prepare(const QByteArray &raw);
// For received messages that are known to be in one encoding.
Text prepare(const QByteArray &raw, Encoding encoding);

struct Field
{
    QByteArrayView name;  // as written (any case)
    QByteArrayView value; // raw bytes in the text's encoding
};

struct Record
{
    int number = 0;            // 1-based position of the record in the text
    std::vector<Field> fields; // in text order (up to the broken field when rejected)
    QByteArray brokenTag;      // upper-case name of a field whose length cannot be used
    bool ok() const { return brokenTag.isEmpty(); }
    // The first field named `upperName` (compared without regard to case), or nullptr.
    const Field *find(QByteArrayView upperName) const;
};

// True when an ADIF name equals an upper-case name without regard to letter case.
bool sameName(QByteArrayView name, QByteArrayView upperName);

// Where the record that is open at `from` ends: just after its <EOR>, or -1 when no
// <EOR> follows.
qsizetype recordEnd(QByteArrayView bytes, qsizetype from);

class Scanner
{
public:
    explicit Scanner(const Text &text);
    // Scans only the records between `from` (a record's start, past any header) and `to`
    // (just after a record's <EOR>): a part of a text split for reading in parallel.
    Scanner(const Text &text, qsizetype from, qsizetype to);

    // Reads the next record into `r`; false when no record is left.
    bool next(Record &r);
    bool hasHeader() const { return m_header; }
    // Where the next record begins.
    qsizetype position() const { return m_pos; }
    // Which length reading the text has used more often so far (for diagnostics).
    bool countsCharacters() const { return m_charVotes > m_byteVotes; }
    Encoding encoding() const { return m_enc; }

    // The text of a value in the scanned encoding.
    QString text(QByteArrayView value) const;
    // A record's fields by upper-case name (the first of a repeated name), values as text:
    // what a received message (UDP, TCP, station link, eQSL reply) is read into.
    QHash<QString, QString> values(const Record &r) const;

    // Where the next <EOR> at or after `from` begins, or -1.
    qsizetype findEor(qsizetype from) const;

    // The fields of the one record a received message holds (an <EOR> is not needed), by
    // upper-case name; nullopt with `error` for a message without fields or with a broken
    // length.
    static std::optional<QHash<QString, QString>> messageValues(QByteArray raw, Encoding encoding,
                                                                QString *error);

private:
    qsizetype valueEnd(qsizetype start, qint64 len, qsizetype limit);
    // The <EOR> that ends the record when a value counted from `start` runs past `eor`
    // and ends right before a tag, and what follows it up to that <EOR> repeats none of
    // the record's fields (`r` so far, and `name`); or -1.
    qsizetype countedPast(qsizetype start, qint64 len, qsizetype eor, const Record &r, QByteArrayView name);

    QByteArrayView m_b;
    Encoding m_enc;
    qsizetype m_pos = 0;
    int m_count = 0;
    bool m_header = false;
    int m_byteVotes = 0;
    int m_charVotes = 0;
};

} // namespace zvk::adif
