#include "core/windows/contest_panel.h"

#include "core/logbook.h"
#include "core/main_view.h"
#include "core/reference_tables.h"
#include "core/windows/forms.h"
#include "core/windows/reference_tables_window.h"
#include "platform/data_folder.h"
#include "platform/prompter.h"
#include "platform/string_grid.h"
#include "platform/string_grid_view.h"
#include "platform/widgets.h"

#include <QAction>
#include <QLabel>
#include <QVBoxLayout>

namespace zvk::contestpanel {

Widgets build(StringGrid *scoreGrid, QWidget *parent)
{
    Widgets w;
    scoreGrid->setColCount(scoring::ScoreTable::kCols);
    scoreGrid->setRowCount(3);
    scoring::ScoreTable().toGrid(*scoreGrid);
    scoreGrid->setFixedRows(0);
    scoreGrid->setFixedCols(1);
    scoreGrid->setDefaultColWidth(44);
    w.Panel11 = named<QWidget>("Panel11", parent);
    auto *lay = new QVBoxLayout(w.Panel11);
    lay->setContentsMargins(2, 2, 2, 2);
    w.view = named<StringGridView>("StringGrid2", scoreGrid, w.Panel11);
    w.view->setMaximumHeight(90);
    lay->addWidget(w.view);
    w.Label67 = plainLabel(QString::fromLatin1(kStartLabel), "Label67");
    w.Label68 = plainLabel(QString(), "Label68");
    lay->addWidget(w.Label67);
    lay->addWidget(w.Label68);
    w.Panel11->hide();
    return w;
}

void resetScores()
{
    StringGrid *g = &app().logBook().scores();
    for (int c : {1, 2, 3, 4, 5, 6, 7, 9})
        for (int r = 0; r < 3; ++r)
            g->setCell(c, r, QString());
    g->setCell(8, 1, QStringLiteral("0"));
    g->setCell(8, 2, QStringLiteral("0"));
}

void showContest(bool contest)
{
    app().logBook().setContestMode(contest);
    app().mainView().setContestShown(contest);
}

bool isShown()
{
    return app().logBook().contestMode();
}

QString dxccOf(const QString &call)
{
    const LogBook &log = app().logBook();
    if (log.tablesLoaded)
        return log.tables().damedatosindi(call).dxcc;
    // Before the tables are loaded (tests of the contest windows alone): the prefix file
    // of the program's folder.
    static QString loadedFrom;
    static ReferenceTables table;
    const QString path = app().folder ? app().folder->file(QString::fromLatin1(ReferenceTables::kPrefixFile)) : QString();
    if (path != loadedFrom) {
        table.loadPrefixes(path);
        loadedFrom = path;
    }
    return table.damedatosindi(call).dxcc;
}

bool guardaPuntuacion()
{
    LogBook &log = app().logBook();
    LogBookConfig &cfg = log.config;
    if (!cfg.hasPath())
        return false;
    cfg.storeScoreTable(log.scores());
    QString error;
    if (cfg.save(&error))
        return true;
    if (app().prompter)
        app().prompter->message(QStringLiteral("No se ha podido guardar la configuración del log %1: %2")
                                    .arg(cfg.path(), error));
    return false;
}

scoring::RescoreResult RecalcularPuntos1Click(scoring::OnFailure onFailure)
{
    if (!isShown())
        return {};
    LogBook &log = app().logBook();
    const scoring::Settings s = log.contest;
    const scoring::RescoreResult r =
        scoring::rescore(log.grid(), log.scores(), s, [](const QString &c) { return dxccOf(c); }, onFailure);
    if (r.label)
        app().mainView().setScoreLabel(*r.label);
    return r;
}

} // namespace zvk::contestpanel
