// The callbooks' XML replies over any body (the first byte picks HamQTH or QRZ): reading
// never fails hard, a failure carries no session, and every value made fit for a log cell
// holds no control character and at most the cell's length.
#include "fuzz/fuzz_support.h"
#include "services/callbook_reply.h"

using namespace zvk;

namespace {

void checkCell(const QString &v)
{
    FUZZ_CHECK_MSG(v.size() <= callbook::kMaxValue, v);
    for (QChar c : v)
        FUZZ_CHECK_MSG(c.category() != QChar::Other_Control && c != QChar::LineSeparator
                           && c != QChar::ParagraphSeparator,
                       v);
    FUZZ_CHECK_MSG(v == v.trimmed(), v);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const callbook::Service service = (data[0] & 1) ? callbook::Service::Qrz : callbook::Service::HamQth;
    const QByteArray body(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    const callbook::Reply r = callbook::parseReply(service, body);
    if (r.kind == callbook::Reply::Failed)
        FUZZ_CHECK(r.session.isEmpty());
    for (auto it = r.fields.cbegin(); it != r.fields.cend(); ++it)
        checkCell(callbook::sanitise(it.value()));
    checkCell(callbook::sanitise(r.error));
    const QString route = callbook::qslRoute(r);
    FUZZ_CHECK(!route.contains(u'\n'));
    return 0;
}
