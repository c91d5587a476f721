// QSL card commands. The program's folder is the log's folder's parent (logs/..): its
// printqsl.prt places the card's texts, its config.ini gives the station call and the
// mail settings.
//
//   zvk-tool qsl-card LOG.zde CONTACT_NUMBER OUT.jpg|OUT.pdf
//       Draws the card of that contact. JPEG: the mailed picture (1654 x 1063 pixels,
//       with the card picture when it loads). PDF: the print path (the card's texts on a
//       page of the card's size, one card pixel as 1/96 inch). Prints nothing on success;
//       a damaged printqsl.prt is named on standard error and its defaults used.
//   zvk-tool mail-card LOG.zde CONTACT_NUMBER
//       Mails the card with the stored mail settings; prints "sent" (the contact marked
//       and the log saved) or "failed: REASON".
#include "core/grid_file.h"
#include "core/logbook_files.h"
#include "platform/ini_file.h"
#include "platform/numbers.h"
#include "platform/string_grid.h"
#include "platform/text_file.h"
#include "printing/qsl/qsl_card.h"
#include "printing/qsl/qsl_log.h"
#include "tool_command.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>

using namespace zvktool;
using namespace zvk::qsl;

namespace {

struct Loaded
{
    zvk::StringGrid grid{30, 2};
    int row = 0;
    QString folder;
    QslSettings settings;
    zvk::IniFile config{QString()};
    QString key(const char *k) const { return config.read(QStringLiteral("section 1"), QString::fromLatin1(k)); }
};

// Loads the log and finds the contact; reports and returns false on failure.
bool load(const QStringList &a, Loaded &l)
{
    const auto loaded = zvk::logbook::load(a[0]);
    if (!loaded.log) {
        err(QStringLiteral("cannot open %1: %2").arg(a[0], loaded.error));
        return false;
    }
    l.grid.replaceAll(loaded.log->grid);
    const auto number = zvk::toWholeNumber(a[1]);
    const auto row = number ? findContactRow(l.grid, *number) : std::nullopt;
    if (!row) {
        err(QStringLiteral("no contact %1 in %2").arg(a[1], a[0]));
        return false;
    }
    l.row = *row;
    l.folder = QDir::cleanPath(QFileInfo(a[0]).absoluteDir().absoluteFilePath(QStringLiteral("..")));
    l.config = zvk::IniFile(QDir(l.folder).filePath(QStringLiteral("config.ini")), false);
    const QString prt = QDir(l.folder).filePath(QString::fromLatin1(kSettingsFile));
    const ReadResult r = readFile(prt);
    if (!r.problem(prt).isEmpty())
        err(r.problem(prt));
    l.settings = r.settings;
    return true;
}

CardLayout layoutOf(const Loaded &l, int dpi)
{
    const zvk::Contact c = zvk::Contact::fromCells(l.grid.rowCells(l.row));
    return buildLayout(l.settings, c, ownCall(QString(), l.key("Callsign")), dpi);
}

int qslCard(const QStringList &a)
{
    if (a.size() != 3) {
        err(QStringLiteral("usage: zvk-tool qsl-card LOG.zde CONTACT_NUMBER OUT.jpg|OUT.pdf"));
        return 2;
    }
    Loaded l;
    if (!load(a, l))
        return 1;
    const CardLayout layout = layoutOf(l, 96);
    const QString outPath = a[2];
    const QString suffix = QFileInfo(outPath).suffix().toLower();
    if (suffix == QLatin1String("pdf")) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(outPath);
        printer.setPageLayout(QPageLayout(QPageSize(layout.cardMm, QPageSize::Millimeter),
                                          QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
        if (!printCard(printer, layout)) {
            err(QStringLiteral("cannot write %1").arg(outPath));
            return 1;
        }
    } else if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg")) {
        QImage picture;
        if (!layout.picture.isEmpty() && !QImageReader(layout.picture).read(&picture))
            err(QStringLiteral("cannot load the card picture %1").arg(layout.picture));
        const QByteArray jpeg = mailPicture(layout, picture.isNull() ? nullptr : &picture);
        QString why;
        if (jpeg.isEmpty() || !zvk::textfile::writeAtomic(outPath, jpeg, &why)) {
            err(QStringLiteral("cannot write %1 %2").arg(outPath, why));
            return 1;
        }
    } else {
        err(QStringLiteral("OUT must end in .jpg or .pdf"));
        return 2;
    }
    return 0;
}

int mailCard(const QStringList &a)
{
    if (a.size() != 2) {
        err(QStringLiteral("usage: zvk-tool mail-card LOG.zde CONTACT_NUMBER"));
        return 2;
    }
    Loaded l;
    if (!load(a, l))
        return 1;
    const CardLayout layout = layoutOf(l, 96);
    QImage picture;
    if (!layout.picture.isEmpty())
        QImageReader(layout.picture).read(&picture);
    if (isBlankCard(layout, picture.isNull() ? nullptr : &picture)) {
        out(QStringLiteral("failed: ") + QString::fromUtf8(kBlankCard));
        return 1;
    }
    const zvk::Contact c = zvk::Contact::fromCells(l.grid.rowCells(l.row));
    const MailSettings ms = mailSettings([&l](const QString &k) { return l.key(k.toLatin1().constData()); });
    MailPlan plan = planMail(ms, c, QString::fromLatin1(kSitioFabricante));
    const auto target = targetFor(ms);
    if (!plan.envelope) {
        out(QStringLiteral("failed: ") + plan.stop);
        return 1;
    }
    if (!target) {
        out(QStringLiteral("failed: el puerto SMTP no es válido"));
        return 1;
    }
    plan.envelope->jpeg = mailPicture(layout, picture.isNull() ? nullptr : &picture);
    const SendResult r = sendMail(*target, *plan.envelope);
    if (!r.ok) {
        out(QStringLiteral("failed: ") + r.error);
        return 1;
    }
    markMailed(l.grid, l.row);
    QString why;
    if (!zvk::gridfile::save(l.grid, zvk::logbook::gridPathOf(a[0]), &why)) {
        out(QStringLiteral("failed: el correo se ha enviado pero el log no se ha podido guardar: ") + why);
        return 1;
    }
    out(QStringLiteral("sent"));
    return 0;
}

} // namespace

ZVK_TOOL_DRAWING_COMMAND("qsl-card", "LOG.zde CONTACT_NUMBER OUT.jpg|OUT.pdf", qslCard);
ZVK_TOOL_DRAWING_COMMAND("mail-card", "LOG.zde CONTACT_NUMBER", mailCard);
