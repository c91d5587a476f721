// What other programs send to the external-program interface: one record read as a contact
// (readExternalRecord), the record a datagram carries (datagramRecord), and a TCP stream
// cut into records (RecordSplitter).
//
// A record read is either refused with a reason or a contact in the log's forms: a call of
// call-sign characters in capitals, the other fields in the code page's capitals, no control
// character in any field, a date "yyyy/mm/dd" and a time "hh:mm" of digits (out of range
// kept as they came), a frequency that is a plain decimal number. The splitter gives the
// same records however the stream is cut into pieces; each record ends with its one <EOR>,
// none is longer than the limit, and the records and what is pending are exactly the bytes
// received (until a record overflows).
#include "exchange/adif_scanner.h"
#include "fuzz/fuzz_support.h"
#include "platform/codepage.h"
#include "services/external_api.h"
#include "services/received_fields.h"
#include "services/record_splitter.h"

#include <QRegularExpression>

using namespace zvk;
using namespace zvk::services;

namespace {

constexpr qsizetype kLimit = 300; // small, so overflows happen

void checkContact(QByteArrayView in)
{
    QString why;
    const std::optional<Contact> c = readExternalRecord(in.toByteArray(), &why);
    if (!c) {
        FUZZ_CHECK(!why.isEmpty());
        return;
    }
    FUZZ_CHECK(!c->call.isEmpty());
    FUZZ_CHECK_MSG(c->call == c->call.toUpper() && isCallSignText(c->call), c->call);
    static const QRegularExpression date(QStringLiteral("^[0-9]{4}/[0-9]{2}/[0-9]{2}$"));
    static const QRegularExpression time(QStringLiteral("^[0-9]{2}:[0-9]{2}$"));
    if (!c->date.isEmpty())
        FUZZ_CHECK_MSG(date.match(c->date).hasMatch(), c->date);
    if (!c->time.isEmpty())
        FUZZ_CHECK_MSG(time.match(c->time).hasMatch(), c->time);
    if (!c->frequency.isEmpty()) {
        static const QRegularExpression number(QStringLiteral("^-?[0-9]+(\\.[0-9]+)?$"));
        FUZZ_CHECK_MSG(number.match(c->frequency).hasMatch(), c->frequency);
    }
    for (const QString *v : {&c->band, &c->mode, &c->rstSent, &c->rstReceived, &c->locator, &c->comment}) {
        // In capitals as the code page has them: ß, µ and ƒ have none there and stay.
        FUZZ_CHECK_MSG(*v == cp1252::upper(*v), *v);
        for (QChar ch : *v)
            FUZZ_CHECK_MSG(ch.unicode() >= 0x20 && ch.unicode() != 0x7F, *v);
    }
}

QList<QByteArray> split(QByteArrayView in, int seed, RecordSplitter &s)
{
    QList<QByteArray> out;
    qsizetype at = 0, piece = 1 + seed % 17;
    while (at < in.size()) {
        out += s.append(in.sliced(at, qMin(piece, in.size() - at)));
        at += piece;
        piece = 1 + (piece * 7 + seed) % 61;
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView in = fuzz::bytesOf(data, size);
    checkContact(in);
    // A datagram holds a record only when it names a call (WSJT-X's "Logged ADIF" text,
    // or the datagram itself).
    if (const std::optional<QByteArray> record = datagramRecord(in.toByteArray())) {
        FUZZ_CHECK(record->toUpper().contains("<CALL:"));
        checkContact(*record);
    }

    RecordSplitter whole(kLimit);
    const QList<QByteArray> once = whole.append(in);
    RecordSplitter pieces(kLimit);
    const QList<QByteArray> many = split(in, size ? data[0] : 0, pieces);
    FUZZ_CHECK(pieces.overflowed() == whole.overflowed());
    FUZZ_CHECK(once == many);

    QByteArray joined;
    for (const QByteArray &r : once) {
        FUZZ_CHECK(r.size() <= kLimit);
        FUZZ_CHECK(r.size() >= 5 && r.right(5).toUpper() == "<EOR>");
        FUZZ_CHECK(adif::recordEnd(r, 0) == r.size()); // no earlier <EOR> inside
        joined += r;
        checkContact(r);
    }
    if (!whole.overflowed()) {
        FUZZ_CHECK(joined + whole.pending() == in);
        FUZZ_CHECK(whole.pending() == pieces.pending());
        FUZZ_CHECK(adif::recordEnd(whole.pending(), 0) < 0);
    } else {
        FUZZ_CHECK(in.startsWith(joined));
        FUZZ_CHECK(whole.append("<EOR>").isEmpty());
    }
    return 0;
}
