#pragma once
// The earlier-contacts window: a small tool window that stays on top and lists every
// earlier contact of one call (call, date, UTC, band, mode, and in a 1-pixel column the
// contact's row in the log grid). A double click jumps to that contact in the log.
#include "core/windows/form_window.h"
#include "platform/string_grid.h"
#include "platform/string_grid_view.h"

#include <QWidget>
#include <functional>
#include <vector>

class TForm17 : public zvk::FormWindow<QWidget, &zvk::Forms::Form17>
{
    Q_OBJECT
public:
    explicit TForm17(QWidget *parent = nullptr);

    zvk::StringGrid *StringGrid1 = nullptr;
    zvk::StringGridView *StringGrid1View = nullptr;

    // Shows the contacts of `call` found at `rows` of the log grid `log`: the caption,
    // one row per contact and one empty row at the end.
    void muestraContactos(const QString &call, const zvk::StringGrid &log,
                          const std::vector<int> &rows);
    // A double click on a row whose column 5 holds a row number selects that row in the
    // log grid; a bad number does nothing.
    void StringGrid1DblClick(int row);

    // Where a double click jumps; unset: the main window's log grid.
    std::function<void(int logRow)> seleccionaFilaLog;
};
