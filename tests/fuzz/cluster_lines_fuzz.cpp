// The cluster node's line splitter over any bytes: the same bytes cut into receipts of any
// sizes (taken from the input's first byte) give the same lines as in one receipt, unless
// a log-in prompt was given out at the end of a receipt (which a node sends on its own).
// No line holds a line end and none is longer than the limit.
#include "fuzz/fuzz_support.h"
#include "radio/cluster_lines.h"

using namespace zvk;

namespace {

QStringList splitAll(QByteArrayView in, quint8 seed, bool *prompted)
{
    ClusterLineSplitter s;
    QStringList lines;
    quint32 state = seed | 1u;
    qsizetype at = 0;
    while (at < in.size()) {
        qsizetype n = in.size();
        if (seed != 0) {
            state = state * 1103515245u + 12345u;
            n = 1 + qsizetype((state >> 16) % 7);
        }
        n = std::min(n, in.size() - at);
        const QStringList got = s.feed(in.sliced(at, n));
        at += n;
        if (prompted && !got.isEmpty() && ClusterLineSplitter::promptOf(got.back()) != ClusterLineSplitter::Prompt::None)
            *prompted = true;
        lines << got;
    }
    lines << s.flush();
    return lines;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArrayView in = fuzz::bytesOf(data + 1, size - 1);
    bool prompted = false;
    const QStringList whole = splitAll(in, 0, &prompted);
    for (const QString &line : whole) {
        FUZZ_CHECK(!line.contains(u'\r') && !line.contains(u'\n'));
        FUZZ_CHECK(line.size() <= ClusterLineSplitter::kMaxLine);
    }
    const QStringList cut = splitAll(in, data[0], &prompted);
    if (!prompted)
        FUZZ_CHECK_MSG(cut == whole, QStringLiteral("%1 lines in one receipt, %2 when cut")
                                         .arg(whole.size()).arg(cut.size()));
    return 0;
}
