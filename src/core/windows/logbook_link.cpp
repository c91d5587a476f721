/*
 * Gives the log-book windows a LogBookServices, falling back to a do-nothing one held here. The
 * band and mode lists are always written to both the log book and MainView together, so the two
 * stay alike.
 */
#include "core/windows/logbook_link.h"

#include "core/log_columns.h"
#include "core/logbook.h"
#include "core/main_view.h"
#include "core/windows/forms.h"
#include "platform/string_grid.h"

namespace zvk {

namespace {
LogBookServices g_noServices;
} // namespace

LogBookServices &logBookServices()
{
    return app().services ? *app().services : g_noServices;
}

// Row 1 is made current, and the fixed row and column keep the titles and the first column in
// place.
void emptyLogGrid(StringGrid &grid)
{
    grid.setColCount(logcol::kCount);
    grid.setRowCount(2);
    for (int c = 0; c < logcol::kCount; ++c) {
        grid.setCell(c, 0, logcol::titles().at(c));
        grid.setCell(c, 1, QString());
    }
    grid.setFixedRows(1);
    grid.setFixedCols(1);
    grid.setRow(1);
}

void setBandList(const QStringList &bands, const QString &selected)
{
    app().logBook().setBands(bands);
    app().mainView().setBands(bands, selected);
}

void setModeList(const QStringList &modes, const QString &selected)
{
    app().logBook().setModes(modes);
    app().mainView().setModes(modes, selected);
}

} // namespace zvk
