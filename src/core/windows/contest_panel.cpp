#include "core/windows/contest_panel.h"

#include "core/logbook.h"
#include "core/reference_tables.h"
#include "core/windows/expedition_window.h"
#include "core/windows/forms.h"
#include "core/windows/logbook_link.h"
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
    StringGrid *g = mainLink().StringGrid2;
    if (!g)
        return;
    for (int c : {1, 2, 3, 4, 5, 6, 7, 9})
        for (int r = 0; r < 3; ++r)
            g->setCell(c, r, QString());
    g->setCell(8, 1, QStringLiteral("0"));
    g->setCell(8, 2, QStringLiteral("0"));
}

void showContest(bool contest)
{
    app().logBook().contestMode = contest;
    MainWindowLink &m = mainLink();
    for (QWidget *w : {m.Panel11, static_cast<QWidget *>(m.Label67), static_cast<QWidget *>(m.Label68)})
        if (w)
            w->setVisible(contest);
    if (m.RecalcularPuntos1)
        m.RecalcularPuntos1->setEnabled(contest);
}

bool isShown()
{
    return app().logBook().contestMode;
}

QString dxccOf(const QString &call)
{
    if (mainLink().dxccOf)
        return mainLink().dxccOf(call);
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
    TForm4 *f4 = app().forms.Form4;
    StringGrid *g = mainLink().StringGrid2;
    if (!f4 || !g || !f4->Memo1.hasPath())
        return false;
    f4->Memo1.storeScoreTable(*g);
    QString error;
    if (f4->Memo1.save(&error))
        return true;
    if (app().prompter)
        app().prompter->message(QStringLiteral("No se ha podido guardar la configuración del log %1: %2")
                                    .arg(f4->Memo1.path(), error));
    return false;
}

scoring::RescoreResult RecalcularPuntos1Click(scoring::OnFailure onFailure)
{
    MainWindowLink &m = mainLink();
    if (!isShown() || !m.StringGrid1 || !m.StringGrid2)
        return {};
    const scoring::Settings s = app().logBook().contest;
    const scoring::RescoreResult r =
        scoring::rescore(*m.StringGrid1, *m.StringGrid2, s, [](const QString &c) { return dxccOf(c); }, onFailure);
    if (r.label && m.Label67)
        m.Label67->setText(*r.label);
    return r;
}

} // namespace zvk::contestpanel
