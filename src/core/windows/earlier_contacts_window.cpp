#include "core/windows/earlier_contacts_window.h"

#include "platform/front_window.h"
#include "core/entry_search.h"
#include "core/log_columns.h"
#include "core/logbook.h"
#include "core/main_view.h"
#include "core/windows/forms.h"
#include "platform/numbers.h"

#include <QKeySequence>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QVBoxLayout>
#include <algorithm>

TForm17::TForm17(QWidget *parent) : FormWindow(parent, Qt::Tool | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("Form17"));
    zvk::app().forms.Form17 = this;
    StringGrid1 = new zvk::StringGrid(6, 1, this);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    StringGrid1->setFixedRows(0);
    StringGrid1->setFixedCols(0);
    const int widths[] = {93, 79, 64, 64, 60, 1};
    for (int c = 0; c < 6; ++c)
        StringGrid1->setColWidth(c, widths[c]);
    StringGrid1View = new zvk::StringGridView(StringGrid1, this);
    StringGrid1View->setObjectName(QStringLiteral("StringGrid1View"));
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->addWidget(StringGrid1View);
    connect(StringGrid1View, &zvk::StringGridView::cellDoubleClicked, this,
            [this](int, int row) { StringGrid1DblClick(row); });
    resize(380, 180);
    // Escape closes it, as it does the program's other small windows.
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WindowShortcut);
    connect(escape, &QShortcut::activated, this, &QWidget::close);
    // Another log book opened: the list of the last one goes, and the window with it.
    connect(&zvk::app().logBook().events(), &zvk::LogEvents::logOpened, this, [this] {
        for (int c = 0; c <= 4; ++c)
            StringGrid1->clearColumn(c);
        StringGrid1->setRowCount(1);
        hide();
    });
    // The main window's search list asks for a call's earlier contacts.
    connect(&zvk::app().mainView(), &zvk::MainView::earlierContactsRequested, this, [this](const QString &call) {
        zvk::LogBook &book = zvk::app().logBook();
        muestraContactos(call, book.grid(), zvk::earlierContactRows(book.index(), book.grid(), call));
    });
}

void TForm17::muestraContactos(const QString &call, const zvk::StringGrid &log,
                               const std::vector<int> &rows)
{
    namespace col = zvk::logcol;
    setWindowTitle(QStringLiteral("QSOs con: ") + call);
    // First shown over the middle of the main window (left to the window system it lands
    // at the screen's corner, over the main menu); later where the operator left it.
    if (!isVisible() && !testAttribute(Qt::WA_Moved) && parentWidget())
        move(parentWidget()->window()->geometry().center() - rect().center());
    zvk::front::show(this);
    for (int c = 0; c <= 4; ++c)
        StringGrid1->clearColumn(c);
    StringGrid1->setRowCount(1);
    StringGrid1->setColWidth(5, 1);
    for (int i : rows) {
        const int last = StringGrid1->rowCount() - 1;
        StringGrid1->setCell(0, last, call);
        StringGrid1->setCell(1, last, log.cell(col::Fecha, i));
        StringGrid1->setCell(2, last, log.cell(col::UTC, i));
        StringGrid1->setCell(3, last, log.cell(col::Banda, i));
        StringGrid1->setCell(4, last, log.cell(col::Modo, i));
        StringGrid1->setCell(5, last, QString::number(i));
        StringGrid1->setRowCount(last + 2);
    }
    // A long call ("EA8/DL1ABCDEF/P") shows whole: the columns grow to their texts (the
    // row-number column stays 1 pixel wide), the window to its columns, within the screen.
    const int widths[] = {93, 79, 64, 64, 60};
    for (int c = 0; c < 5; ++c) {
        int need = widths[c];
        for (int r = 0; r + 1 < StringGrid1->rowCount(); ++r)
            need = std::max(need, StringGrid1View->sizeHintForIndex(StringGrid1->index(r, c)).width() + 1); // (+ the grid line)
        StringGrid1->setColWidth(c, need);
    }
    int wanted = StringGrid1View->frameWidth() * 2 + StringGrid1View->verticalScrollBar()->sizeHint().width();
    for (int c = 0; c < StringGrid1->colCount(); ++c)
        wanted += StringGrid1View->columnWidth(c);
    if (const QScreen *s = screen())
        wanted = std::min(wanted, s->availableGeometry().width() - 20);
    if (wanted > width())
        resize(wanted, height());
}

void TForm17::StringGrid1DblClick(int row)
{
    const QString text = StringGrid1->cell(5, row);
    if (text.isEmpty())
        return;
    const auto n = zvk::toInt32(text);
    if (!n)
        return;
    if (seleccionaFilaLog) {
        seleccionaFilaLog(*n);
        return;
    }
    zvk::app().logBook().selectRow(*n);
}
