// rigctld's replies over any bytes: the replies read do not depend on how the bytes were
// cut into receipts, and the values taken from them are in range. The frequency request
// of any 64-bit number (the input's first eight bytes) exists only for a frequency a rig
// can have, and says exactly that number.
#include "fuzz/fuzz_support.h"
#include "radio/rigctld_reply.h"

#include <cstring>
#include <vector>

using namespace zvk;

namespace {

struct Read
{
    std::vector<rigctld::Reply> replies;
    bool overflowed = false;
};

// As the client reads: one request in flight, the next sent as soon as a reply is whole.
Read readInPieces(QByteArrayView in, qsizetype piece)
{
    Read r;
    rigctld::ReplyReader reader;
    reader.expect();
    for (qsizetype at = 0; at < in.size() && !r.overflowed; at += piece) {
        reader.append(in.sliced(at, std::min(piece, in.size() - at)));
        while (auto reply = reader.next()) {
            r.replies.push_back(*reply);
            reader.expect();
        }
        r.overflowed = reader.overflowed();
    }
    return r;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView in = fuzz::bytesOf(data, size);
    const Read whole = readInPieces(in, std::max<qsizetype>(in.size(), 1));
    const qsizetype piece = size > 0 ? qsizetype(data[0] % 7) + 1 : 1;
    const Read cut = readInPieces(in, piece);
    if (!whole.overflowed && !cut.overflowed) {
        FUZZ_CHECK(whole.replies.size() == cut.replies.size());
        for (size_t i = 0; i < whole.replies.size(); ++i) {
            FUZZ_CHECK(whole.replies[i].code == cut.replies[i].code);
            FUZZ_CHECK(whole.replies[i].lines == cut.replies[i].lines);
        }
    }
    for (const rigctld::Reply &reply : whole.replies) {
        for (const QString &line : reply.lines)
            FUZZ_CHECK_MSG(!line.contains(u'\n'), line);
        if (const auto hz = rigctld::frequencyHz(reply))
            FUZZ_CHECK(*hz >= 0 && *hz < 1000000000000LL);
        (void)rigctld::protocolVersion(reply);
        (void)rigctld::ptt(reply);
        (void)rigctld::value(reply, QLatin1String("Mode"));
    }
    if (size >= 8) {
        qint64 hz = 0;
        std::memcpy(&hz, data, sizeof hz);
        const auto request = rigctld::setFrequencyRequest(hz);
        FUZZ_CHECK(request.has_value() == (hz > 0 && hz < 1000000000000LL));
        if (request)
            FUZZ_CHECK(*request == "+F " + QByteArray::number(hz) + '\n');
    }
    return 0;
}
