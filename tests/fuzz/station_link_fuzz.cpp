// The station link's message reader over any bytes, fed in pieces as a connection
// delivers them: no message holds a NUL (a message end) or runs past its limit, whatever
// follows an overflow is never read, a record read is a well-formed contact that is sent
// and read back the same, and a log name from a peer is always a bare log-book name.
#include "core/logbook_files.h"
#include "fuzz/fuzz_support.h"
#include "services/received_fields.h"
#include "services/station_link_wire.h"

using namespace zvk;
using namespace zvk::services;

namespace {

void checkMessage(const QByteArray &m)
{
    FUZZ_CHECK(!m.contains(kLinkMessageEnd));
    switch (linkMessageKind(m)) {
    case LinkMessageKind::LogRecord: {
        QString why;
        const std::optional<TimedContact> c = readLinkRecord(m, &why);
        if (!c) {
            FUZZ_CHECK(!why.isEmpty());
            return;
        }
        FUZZ_CHECK(isCallSignText(c->call));
        FUZZ_CHECK_MSG(c->moment.isValid(), c->date + u' ' + c->time);
        for (const QString &v : {c->band, c->mode, c->rstSent, c->rstReceived, c->operatorCall, c->comment, c->date,
                                 c->time})
            for (QChar ch : v)
                FUZZ_CHECK(ch.unicode() >= 0x20 && ch.unicode() != 0x7F);
        FUZZ_CHECK(c->frequency.size() <= 9);
        // Sent again as the add road sends it, it reads back the same.
        TimedContact a;
        a.call = c->call;
        a.band = c->band;
        a.frequency = c->frequency;
        a.mode = c->mode;
        a.date = c->date;
        a.time = c->time;
        a.rstSent = c->rstSent;
        a.rstReceived = c->rstReceived;
        a.operatorCall = c->operatorCall;
        bool plain = true;
        for (const QString &v : {a.call, a.band, a.mode, a.rstSent, a.rstReceived, a.operatorCall})
            // A value holding '<' may hold "<EOR>", which ends an ADIF record wherever it is.
            if (v != v.trimmed() || v.contains(QChar(0xFFFD)) || v.contains(QLatin1Char('<')))
                plain = false;
        if (!plain)
            return;
        const std::optional<TimedContact> back = readLinkRecord(linkRecord(a));
        FUZZ_CHECK(back.has_value());
        FUZZ_CHECK_MSG(back->call == c->call && back->band == c->band && back->mode == c->mode
                           && back->date == c->date && back->time == c->time && back->rstSent == c->rstSent
                           && back->rstReceived == c->rstReceived && back->operatorCall == c->operatorCall
                           && back->frequency == c->frequency,
                       c->call);
        return;
    }
    case LinkMessageKind::NameExchange:
        if (const std::optional<QString> name = readLogBookName(m)) {
            FUZZ_CHECK_MSG(!logbook::nameProblem(*name).has_value(), *name);
            FUZZ_CHECK(!name->contains(QLatin1Char('/')) && !name->contains(QLatin1Char('\\')));
            FUZZ_CHECK(!name->isEmpty());
        }
        return;
    default:
        return;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView in = fuzz::bytesOf(data, size);
    if (in.isEmpty())
        return 0;
    // The first byte chooses the piece size and the limits (small, so they are reached).
    const qsizetype piece = 1 + (uchar(in[0]) & 0x3F);
    const qsizetype maxTagged = 64 + (uchar(in[0]) >> 6) * 300;
    const qsizetype maxPlain = (uchar(in[0]) & 0x40) ? maxTagged * 4 : maxTagged;
    const QByteArrayView body = in.sliced(1);
    LinkMessageReader r(maxTagged, maxPlain);
    QByteArray m;
    bool over = false;
    for (qsizetype at = 0; at < body.size(); at += piece) {
        const bool accepted = r.append(body.sliced(at, std::min(piece, body.size() - at)));
        FUZZ_CHECK(accepted == !over);
        while (r.next(&m)) {
            FUZZ_CHECK(!over);
            FUZZ_CHECK(m.size() <= std::max(maxTagged, maxPlain));
            FUZZ_CHECK(!m.trimmed().isEmpty());
            checkMessage(m);
        }
        over = r.overflowed();
        if (!over)
            FUZZ_CHECK(r.pending() <= std::max(maxTagged, maxPlain));
    }
    // What only quiet ends is one message when the connection goes quiet.
    if (!over && r.waitsForQuiet()) {
        FUZZ_CHECK(r.flush(&m));
        checkMessage(m);
    }
    // The whole input as one message too.
    checkMessage(QByteArray(body.data(), body.size()).replace(kLinkMessageEnd, QByteArray()) + " ");
    return 0;
}
