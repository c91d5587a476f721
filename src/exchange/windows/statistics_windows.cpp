/*
 * Builds the two award windows. TForm34 lays out a grid of colour swatches, one per band and mode
 * group, fills its entity list from the log book's prefix table while it is constructed, and
 * repaints every swatch from the award matrix each time the operator picks an entity. TForm35
 * shows a three-column grid of divisions that is rebuilt from the log book only when "Actualizar"
 * is pressed, followed by a summary message when a prompter is set. Both windows register
 * themselves in the application's form table in their constructors.
 */
#include "exchange/windows/statistics_windows.h"

#include "core/windows/forms.h"
#include "core/logbook.h"
#include "platform/prompter.h"
#include "platform/widgets.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

using namespace zvk;
using awards::Cell;

namespace {

// A fixed-size boxed frame filled with `c`; the palette's Window colour only shows because
// auto-fill is on. The legend swatches get no name, so only the grid swatches can be found by
// name.
QFrame *swatch(const QColor &c, const char *name = nullptr)
{
    auto *f = new QFrame;
    if (name)
        f->setObjectName(QString::fromLatin1(name));
    f->setFixedSize(28, 18);
    f->setFrameShape(QFrame::Box);
    f->setAutoFillBackground(true);
    QPalette p = f->palette();
    p.setColor(QPalette::Window, c);
    f->setPalette(p);
    return f;
}

// Recolours an existing swatch: a copy of its palette is changed and set back on the frame.
void paint(QFrame *f, const QColor &c)
{
    QPalette p = f->palette();
    p.setColor(QPalette::Window, c);
    f->setPalette(p);
}

} // namespace

TForm34::TForm34(QWidget *parent) : FormWindow(parent, Qt::Tool | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("Form34"));
    app().forms.Form34 = this;
    setWindowTitle(QStringLiteral("Control DXCC"));
    setModal(true);
    ComboBox1 = named<QComboBox>("ComboBox1");
    ComboBox1->setEditable(false);
    auto *grid = new QGridLayout;
    for (int b = 0; b < awards::kBands; ++b)
        grid->addWidget(plainLabel(awards::bandHeadings()[b]), 0, b + 1, Qt::AlignCenter);
    for (int m = 0; m < awards::kModes; ++m) {
        grid->addWidget(plainLabel(awards::modeRows()[m]), m + 1, 0);
        for (int b = 0; b < awards::kBands; ++b) {
            // The index puts band column b, mode row m at Shape[n] and names it "Shape" plus n +
            // 1: band 2, mode 3 gives Shape[13], named "Shape14".
            const int n = 5 * b + m;
            const QByteArray name = "Shape" + QByteArray::number(n + 1);
            // Every swatch starts white, the same colour colour() gives a not-worked cell.
            Shape[size_t(n)] = swatch(Qt::white, name.constData());
            grid->addWidget(Shape[size_t(n)], m + 1, b + 1);
        }
    }
    auto *legend = new QHBoxLayout;
    // The legend takes its colours from colour(), so it always matches what the grid paints.
    legend->addWidget(swatch(colour(Cell::NotWorked)));
    legend->addWidget(plainLabel(QStringLiteral("DXCC No trabajado")));
    legend->addWidget(swatch(colour(Cell::Worked)));
    legend->addWidget(plainLabel(QStringLiteral("DXCC Trabajado")));
    legend->addWidget(swatch(colour(Cell::Confirmed)));
    legend->addWidget(plainLabel(QStringLiteral("DXCC Confirmado")));
    legend->addStretch();
    auto *v = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    top->addWidget(plainLabel(QStringLiteral("Selecciona Entidad")));
    top->addWidget(ComboBox1, 1);
    v->addLayout(top);
    v->addLayout(grid);
    v->addLayout(legend);
    // The operator's pick only: a list filled from code evaluates nothing.
    connect(ComboBox1, &QComboBox::activated, this, [this](int) { ComboBox1Change(); });
    // Filling the list selects item 0 without painting, so the grid stays white until the
    // operator's first pick.
    FormCreate();
}

// Any state other than Worked or Confirmed, NotWorked included, is white.
QColor TForm34::colour(Cell c)
{
    switch (c) {
    case Cell::Worked:
        return QColor(0, 128, 0);
    case Cell::Confirmed:
        return QColor(0, 255, 0);
    default:
        return QColor(255, 255, 255);
    }
}

// Reads the colour back from the swatch, so it shows the last paint, not the matrix; band must be
// below awards::kBands and mode below awards::kModes.
QColor TForm34::shapeColour(int band, int mode) const
{
    return Shape[size_t(5 * band + mode)]->palette().color(QPalette::Window);
}

void TForm34::FormCreate()
{
    // Clearing first makes a repeated call replace the list instead of appending to it; an empty
    // prefix table leaves no current item.
    ComboBox1->clear();
    ComboBox1->addItems(awards::entityItems(app().logBook().tables().prefixes()));
    if (ComboBox1->count() > 0)
        ComboBox1->setCurrentIndex(0);
}

void TForm34::ComboBox1Change()
{
    // The entity is found from the shown text of the current item, and the matrix is worked out
    // over the whole log book grid.
    const awards::Matrix m =
        awards::dxccMatrix(app().logBook().grid(), awards::entityNumber(ComboBox1->currentText()));
    // The matrix is indexed [band][mode], the same order as the swatch index.
    for (int b = 0; b < awards::kBands; ++b)
        for (int r = 0; r < awards::kModes; ++r)
            paint(Shape[size_t(5 * b + r)], colour(m[size_t(b)][size_t(r)]));
}

namespace {

// Paints the state cells: "Trabajada" light cyan, "Confirmada" lime.
class StateDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Only cells of column 2 reading exactly "Trabajada" or "Confirmada" are filled and drawn by
    // hand with a 2-pixel inset; any other text, an empty cell or another case included, gets the
    // default painting.
    void paint(QPainter *p, const QStyleOptionViewItem &opt, const QModelIndex &idx) const override
    {
        const QString text = idx.data().toString();
        if (idx.column() == 2 && (text == QLatin1String("Trabajada") || text == QLatin1String("Confirmada"))) {
            // These cells look the same whether selected or not, since opt.state is not consulted.
            p->fillRect(opt.rect, text == QLatin1String("Trabajada") ? QColor(128, 255, 255) : QColor(0, 255, 0));
            p->drawText(opt.rect.adjusted(2, 2, 0, 0), Qt::AlignLeft | Qt::AlignTop, text);
            return;
        }
        QStyledItemDelegate::paint(p, opt, idx);
    }
};

} // namespace

TForm35::TForm35(QWidget *parent) : FormWindow(parent)
{
    setObjectName(QStringLiteral("Form35"));
    app().forms.Form35 = this;
    setWindowTitle(QString::fromUtf8("Estadísticas CB27"));
    setModal(true);
    Button1 = named<QPushButton>("Button1", QStringLiteral("Actualizar"));
    // No fixed row or column: every row is a division, and the column headings sit in the label
    // row above the grid.
    StringGrid1 = new StringGrid(3, 1, this);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    StringGrid1->setFixedRows(0);
    StringGrid1->setFixedCols(0);
    StringGrid1->setColWidth(1, 260);
    StringGrid1->setColWidth(2, 110);
    StringGrid1View = new StringGridView(StringGrid1, this);
    StringGrid1View->setObjectName(QStringLiteral("StringGrid1View"));
    StringGrid1View->setItemDelegateForColumn(2, new StateDelegate(StringGrid1View));
    // The view's background is the same light cyan as "Trabajada" cells.
    StringGrid1View->setStyleSheet(QStringLiteral("QTableView { background-color: rgb(128, 255, 255); }"));
    auto *head = new QHBoxLayout;
    head->addWidget(plainLabel(QString::fromUtf8("División")));
    head->addWidget(plainLabel(QStringLiteral("Nombre de la Entidad")), 1);
    head->addWidget(plainLabel(QStringLiteral("Estado")));
    head->addWidget(Button1);
    auto *v = new QVBoxLayout(this);
    v->addLayout(head);
    v->addWidget(StringGrid1View, 1);
    resize(480, 520);
    connect(Button1, &QPushButton::clicked, this, &TForm35::Button1Click);
}

// Rebuilds the whole grid on each press, one row per division, carrying over the current column
// widths so the replacement keeps them.
void TForm35::Button1Click()
{
    const LogBook &book = app().logBook();
    const awards::DivisionStats s = awards::divisions(book.grid(), book.tables().divisions());
    GridData g;
    g.resize(3, int(s.rows.size()), StringGrid1->defaultColWidth());
    g.widths = {StringGrid1->colWidth(0), StringGrid1->colWidth(1), StringGrid1->colWidth(2)};
    // Each row is number, name and state; a state reading "Trabajada" or "Confirmada" is then
    // coloured by the delegate.
    for (size_t r = 0; r < s.rows.size(); ++r)
        g.cells[r] = {s.rows[r].number, s.rows[r].name, s.rows[r].state};
    StringGrid1->replaceAll(std::move(g));
    // Set again after the replacement so the new data keeps no fixed row or column.
    StringGrid1->setFixedRows(0);
    StringGrid1->setFixedCols(0);
    // Without a prompter the grid is still refreshed, only the summary is not shown.
    if (app().prompter)
        app().prompter->message(awards::divisionSummary(s));
}
