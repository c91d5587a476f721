// eQSL's replies and downloads, and the members' log-in reply, over any bytes: the upload
// reply, mailbox page and card page are evaluated without fault, markup is removed
// wholly, a download link and a card picture point at a path on the host (no scheme, no
// way up), and every downloaded row has a call and upper-case values.
#include "fuzz/fuzz_support.h"
#include "services/eqsl.h"
#include "services/members.h"

#include <QUrl>

using namespace zvk;

namespace {

void checkHostPath(const QString &path)
{
    if (path.isEmpty())
        return;
    FUZZ_CHECK_MSG(!path.contains(QLatin1String("://")), path);
    const QUrl url = eqsl::downloadUrl(QUrl(QStringLiteral("https://www.eqsl.cc")), path);
    FUZZ_CHECK_MSG(!url.isValid() || url.host().isEmpty() || url.host() == QLatin1String("www.eqsl.cc"),
                   url.toString());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString page = cp1252::decode(bytes);

    const eqsl::UploadOutcome up = eqsl::evaluateUpload(page);
    if (up.result != eqsl::UploadResult::Added)
        FUZZ_CHECK(up.to.isEmpty());
    const QString bare = eqsl::withoutMarkup(page);
    FUZZ_CHECK_MSG(!bare.contains(u'<') && bare.size() <= page.size(), bare);

    checkHostPath(eqsl::downloadLink(page));
    const eqsl::CardOutcome card = eqsl::evaluateCardPage(page);
    if (card.page == eqsl::CardPage::Picture)
        checkHostPath(card.picturePath);

    std::vector<eqsl::PanelRow> rows = eqsl::readDownload(bytes);
    for (const eqsl::PanelRow &row : rows) {
        FUZZ_CHECK(!row.call.isEmpty());
        FUZZ_CHECK_MSG(row.call == row.call.toUpper(), row.call);
    }
    const size_t n = rows.size();
    eqsl::sortNewestFirst(rows);
    FUZZ_CHECK(rows.size() == n);
    for (size_t i = 1; i < rows.size(); ++i)
        FUZZ_CHECK(rows[i - 1].dateTime >= rows[i].dateTime);

    const QString upper = page.toUpper();
    const members::Reply reply = members::evaluate(upper);
    if (members::isSuccess(upper))
        FUZZ_CHECK(reply == members::Reply::Connected);
    return 0;
}
