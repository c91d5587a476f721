// Log-exchange commands: importing ADIF and Cabrillo files into a log book as the preview
// would with every contact ticked and "No Importar" ticked, and exporting a whole log.
#include "core/config_store.h"
#include "core/contest_scoring.h"
#include "core/grid_file.h"
#include "core/logbook_files.h"
#include "core/reference_tables.h"
#include "exchange/adif_import.h"
#include "exchange/cabrillo_import.h"
#include "exchange/import_merge.h"
#include "exchange/log_export.h"
#include "platform/numbers.h"
#include "platform/text_file.h"
#include "tool_command.h"
#include "zvk_version.h"

#include <QDir>
#include <QFileInfo>
#include <memory>

using namespace zvktool;

namespace {

QString versionText()
{
    return QStringLiteral(" %1.%2.%3.%4")
        .arg(ZVK_VERSION_MAJOR)
        .arg(ZVK_VERSION_MINOR)
        .arg(ZVK_VERSION_PATCH)
        .arg(ZVK_VERSION_TWEAK);
}

struct OpenLog
{
    zvk::logbook::LoadedLogBook book;
    zvk::StringGrid grid{30, 2};
};

std::unique_ptr<OpenLog> openLog(const QString &zde)
{
    auto loaded = zvk::logbook::load(zde);
    if (!loaded.log) {
        err(QStringLiteral("cannot open %1: %2").arg(zde, loaded.error));
        return nullptr;
    }
    auto o = std::make_unique<OpenLog>();
    o->book = std::move(*loaded.log);
    o->grid.replaceAll(o->book.grid);
    return o;
}

// Merges a preview into the log, rescores a contest log once, saves both files once.
int mergeAndSave(const QString &zde, OpenLog &log, const zvk::StringGrid &preview,
                 const zvk::importmerge::PreviewLayout &layout, int rejected)
{
    zvk::ReferenceTables tables;
    QString why;
    if (!tables.loadPrefixes(prefixFile(zde), &why))
        err(QStringLiteral("no prefix table (%1): entities stay empty").arg(why));
    const auto r = zvk::importmerge::merge(log.grid, preview, layout, true, tables);
    if (log.book.config.isContest()) {
        zvk::StringGrid table(zvk::scoring::ScoreTable::kCols, 3);
        zvk::logbook::restoreScoreTable(log.book.config, table);
        zvk::scoring::rescore(
            log.grid, table, log.book.config.contestState(),
            [&](const QString &call) { return tables.damedatosindi(call).dxcc; }, zvk::scoring::OnFailure::SkipRow);
        log.book.config.storeScoreTable(table);
    }
    if (!zvk::gridfile::save(log.grid, zvk::logbook::gridPathOf(zde), &why)) {
        err(QStringLiteral("cannot save %1: %2").arg(zvk::logbook::gridPathOf(zde), why));
        return 1;
    }
    if (!log.book.config.save(&why)) {
        err(QStringLiteral("cannot save %1: %2").arg(zde, why));
        return 1;
    }
    out(QStringLiteral("imported=%1 rejected=%2 duplicates=%3").arg(r.imported).arg(rejected + r.invalid).arg(r.duplicates));
    return 0;
}

// Reads FILE into a preview as the import window would, then merges it into LOG.zde.
template <class Reader>
int importFile(const QStringList &a, const char *usage, int previewCols, const zvk::importmerge::PreviewLayout &layout,
               Reader read)
{
    if (a.size() != 2) {
        err(QString::fromLatin1(usage));
        return 2;
    }
    auto log = openLog(a[0]);
    if (!log)
        return 1;
    QString why;
    const auto bytes = zvk::textfile::readRegularFile(a[1], zvk::gridfile::kMaxFileBytes, &why);
    if (!bytes) {
        err(QStringLiteral("cannot read %1: %2").arg(a[1], why));
        return 1;
    }
    auto result = read(*bytes);
    for (const auto &rej : result.rejected)
        out(rej.message());
    zvk::StringGrid preview(previewCols, 2);
    preview.replaceAll(std::move(result.preview));
    return mergeAndSave(a[0], *log, preview, layout, int(result.rejected.size()));
}

int importAdif(const QStringList &a)
{
    return importFile(a, "usage: zvk-tool import-adif LOG.zde FILE.adi", zvk::adifimport::kPreviewCols,
                      zvk::importmerge::adifLayout(),
                      [](const QByteArray &bytes) { return zvk::adifimport::read(bytes, -1); }); // every refusal told
}

int importCabrillo(const QStringList &a)
{
    return importFile(a, "usage: zvk-tool import-cabrillo LOG.zde FILE.log", zvk::cabrilloimport::kPreviewCols,
                      zvk::importmerge::cabrilloLayout(), zvk::cabrilloimport::read);
}

int exportLog(const QStringList &a)
{
    if (a.size() != 3 || !QStringList{"adif", "cabrillo", "csv"}.contains(a[1])) {
        err(QStringLiteral("usage: zvk-tool export LOG.zde adif|cabrillo|csv OUT"));
        return 2;
    }
    auto log = openLog(a[0]);
    if (!log)
        return 1;
    const zvk::LogBookConfig &cfg = log->book.config;
    QString rangeText;
    const auto range = zvk::logexport::parseRange(rangeText, log->grid);
    QStringList lines;
    if (a[1] == QLatin1String("adif")) {
        QString why;
        if (!zvk::logexport::writeAdif(
                a[2], log->grid, range,
                {versionText(), cfg.line(zvk::zde::Indicativo), cfg.line(zvk::zde::Indicativo), QDateTime::currentDateTime()},
                &why)) {
            err(QStringLiteral("cannot write %1: %2").arg(a[2], why));
            return 1;
        }
        return 0;
    } else if (a[1] == QLatin1String("cabrillo")) {
        zvk::logexport::CabrilloHeader h;
        h.version = versionText();
        h.call = cfg.line(zvk::zde::Indicativo);
        h.contest = cfg.isContest();
        h.contestName = cfg.line(zvk::zde::Nombre);
        const zvk::ContestState st = cfg.contestState();
        h.multiBand = st.multibanda == 1;
        h.band = QString::fromLatin1(zvk::kDefaultBand);
        h.multiOperator = st.multioperador == 1;
        zvk::StringGrid table(zvk::scoring::ScoreTable::kCols, 3);
        zvk::logbook::restoreScoreTable(cfg, table);
        h.points = zvk::toWholeNumber(table.cell(8, 1)).value_or(0);
        h.multipliers = zvk::toWholeNumber(table.cell(8, 2)).value_or(0);
        h.correction = cfg.correctionFactor();
        h.operators = log->book.operadores;
        const QString ini = QFileInfo(a[0]).absoluteDir().absoluteFilePath(QStringLiteral("../config.ini"));
        if (QFileInfo::exists(ini)) {
            zvk::ConfigStore store(ini, nullptr);
            store.open();
            h.name = store.leekey(QStringLiteral("Name"));
            h.address = store.leekey(QStringLiteral("Address"));
            h.postalCode = store.leekey(QStringLiteral("ZIP"));
            h.state = store.leekey(QStringLiteral("State"));
            h.country = store.leekey(QStringLiteral("Country"));
            store.close();
        }
        lines = zvk::logexport::cabrilloLines(log->grid, range, h);
    } else {
        lines = zvk::logexport::csvLines(log->grid, range, false);
    }
    QString why;
    if (!zvk::logexport::writeLines(a[2], lines, &why)) {
        err(QStringLiteral("cannot write %1: %2").arg(a[2], why));
        return 1;
    }
    return 0;
}

} // namespace

ZVK_TOOL_COMMAND("import-adif", "LOG.zde FILE.adi", importAdif);
ZVK_TOOL_COMMAND("import-cabrillo", "LOG.zde FILE.log", importCabrillo);
ZVK_TOOL_COMMAND("export", "LOG.zde adif|cabrillo|csv OUT", exportLog);
