#include "core/windows/column_chooser_window.h"

#include "core/config_store.h"
#include "core/log_columns.h"
#include "core/logbook.h"
#include "core/main_view.h"
#include "core/windows/forms.h"
#include "platform/parallel.h"
#include "platform/text_width_bound.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QGridLayout>
#include <QHash>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>
#include <array>
#include <limits>
#include <optional>
#include <thread>
#include <vector>

using zvk::app;

namespace zvk {

void AutoSizeCol(StringGrid &grid, const QFont &font, int column)
{
    grid.setColWidth(column, fittedColWidth(grid, font, column));
}

int fittedColWidth(const StringGrid &grid, const QFont &font, int column)
{
    return fittedColWidths(grid, font, {column}).front();
}

std::vector<int> fittedColWidths(const StringGrid &grid, const QFont &font, const std::vector<int> &columns)
{
    // Each column's text with the largest bound (the likeliest widest) is measured first;
    // then only the texts whose bound could round to more than the widest measured so far
    // are shaped and measured. A text left out is no wider than that one, so the widest is
    // always measured; texts as wide as the widest (numbers of the same length) are not
    // measured again, so a column of 100,000 contacts costs a few measurements. The rows
    // are read once for all the columns together, a large log's in slices side by side,
    // and a second time only for the columns where a text besides the widest one could
    // be wider, their bounds worked out again rather than kept for every cell.
    constexpr int kGridLineWidth = 1;
    const QFontMetrics fm(font);
    WidthBound bounds(font);
    constexpr qreal unbounded = std::numeric_limits<qreal>::infinity();
    const int rows = grid.rowCount();
    const size_t n = columns.size();
    // The column's text in row r, or nullptr when it is empty.
    auto textAt = [&](const std::vector<QString> &cells, size_t k) -> const QString * {
        const int c = columns[k];
        if (c < 0 || size_t(c) >= cells.size() || cells[size_t(c)].isEmpty())
            return nullptr;
        return &cells[size_t(c)];
    };
    // Shared texts (bands, modes, reports) have one buffer: a bound is worked out once per
    // buffer seen lately in a column. The grid does not change during the call, so a
    // buffer keeps its text. A text with a character whose advance is not filled yet is
    // left for the calling thread (only it fills advances).
    struct Seen
    {
        const QChar *data = nullptr;
        qsizetype size = 0;
        qreal bound = 0;
        bool unfilled = false;
    };
    constexpr size_t kSeen = 1024;
    // The largest bound of each column and the largest of its other rows: when that one
    // cannot round to more than the widest text, no other text needs measuring.
    struct Widest
    {
        std::vector<int> first;
        std::vector<qreal> firstBound;
        std::vector<qreal> secondBound;
        explicit Widest(size_t columnCount)
            : first(columnCount, -1), firstBound(columnCount, 0), secondBound(columnCount, -unbounded)
        {
        }
        void offer(size_t k, int r, qreal b)
        {
            if (first[k] < 0 || b > firstBound[k] || (b == firstBound[k] && r < first[k])) {
                if (first[k] >= 0)
                    secondBound[k] = std::max(secondBound[k], firstBound[k]);
                first[k] = r;
                firstBound[k] = b;
            } else {
                secondBound[k] = std::max(secondBound[k], b);
            }
        }
    };
    struct Slice
    {
        Widest widest;
        std::vector<std::pair<int, size_t>> unfilled; // (row, column)
    };
    const int threads = int(std::min(4u, std::max(1u, std::thread::hardware_concurrency())));
    const int parts = partCount(rows, 16'384, threads);
    std::vector<Slice> slices(size_t(parts), Slice{Widest(n), {}});
    // Alone, the calling thread fills the advances as it meets the characters.
    if (parts > 1)
        bounds.fillCommon();
    runInParts(rows, parts, [&](int part, qsizetype from, qsizetype to) {
        Slice &slice = slices[size_t(part)];
        std::vector<Seen> seen(n * kSeen);
        for (int r = int(from); r < int(to); ++r) {
            const std::vector<QString> &cells = grid.rowCells(r);
            for (size_t k = 0; k < n; ++k)
                if (const QString *t = textAt(cells, k)) {
                    Seen &s = seen[k * kSeen + ((quintptr(t->constData()) >> 4) & (kSeen - 1))];
                    if (s.data != t->constData() || s.size != t->size()) {
                        bool unfilled = false;
                        const std::optional<qreal> b = parts > 1 ? bounds.filledOf(*t, &unfilled) : bounds.of(*t);
                        s = {t->constData(), t->size(), b.value_or(unbounded), unfilled};
                    }
                    if (s.unfilled)
                        slice.unfilled.emplace_back(r, k);
                    else
                        slice.widest.offer(k, r, s.bound);
                }
        }
    });
    Widest widest(n);
    for (Slice &slice : slices) {
        for (size_t k = 0; k < n; ++k)
            if (slice.widest.first[k] >= 0) {
                widest.offer(k, slice.widest.first[k], slice.widest.firstBound[k]);
                widest.secondBound[k] = std::max(widest.secondBound[k], slice.widest.secondBound[k]);
            }
        for (const auto &[r, k] : slice.unfilled)
            widest.offer(k, r, bounds.of(*textAt(grid.rowCells(r), k)).value_or(unbounded));
    }
    const std::vector<int> &first = widest.first;
    const std::vector<qreal> &secondBound = widest.secondBound;
    // The second pass, on the calling thread (advances filled there, texts measured).
    std::vector<Seen> seen(n * kSeen);
    auto boundOf = [&](size_t k, const QString &t) {
        Seen &s = seen[k * kSeen + ((quintptr(t.constData()) >> 4) & (kSeen - 1))];
        if (s.data != t.constData() || s.size != t.size())
            s = {t.constData(), t.size(), bounds.of(t).value_or(unbounded), false};
        return s.bound;
    };
    // A text that repeats down a column ("Spain", "20M") is measured once.
    QHash<QString, int> measured;
    auto width = [&](const QString &t) {
        auto it = measured.constFind(t);
        if (it == measured.cend())
            it = measured.insert(t, fm.horizontalAdvance(t));
        return *it;
    };
    std::vector<int> best(n, 0);
    std::vector<size_t> more; // the columns whose other texts may be wider
    for (size_t k = 0; k < n; ++k)
        if (first[k] >= 0) {
            best[k] = width(*textAt(grid.rowCells(first[k]), k));
            if (secondBound[k] + 1.0 / 64 >= best[k] + 0.5)
                more.push_back(k);
        }
    for (int r = 0; r < rows && !more.empty(); ++r) {
        const std::vector<QString> &cells = grid.rowCells(r);
        for (const size_t k : more)
            if (r != first[k])
                if (const QString *t = textAt(cells, k); t && boundOf(k, *t) + 1.0 / 64 >= best[k] + 0.5)
                    best[k] = std::max(best[k], width(*t));
    }
    for (int &b : best)
        b += kGridLineWidth + 15;
    return best;
}

} // namespace zvk

namespace {
// Columns shown when no choice was ever stored: boxes 1-9, 13, 15, 16, 18, 19, 20, 25, 28.
constexpr int kDefaultBoxes[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 13, 15, 16, 18, 19, 20, 25, 28};
} // namespace

const std::array<const char *, 30> &TForm37::captions()
{
    static const std::array<const char *, 30> c = {
        "Número de QSO", "Indicativo", "UTC", "Fecha", "Banda", "Modo", "RST Enviado",
        "RST Recibido", "DXCC", "Continente", "Zona CQ", "Zona ITU", "Operador", "UTC Unix",
        "QSL Enviada", "QSL Recibida", "Modo de QSL", "eQSL Enviada", "eQSL Recibida", "Nombre",
        "Dirección 1", "Dirección 2", "Código Postal", "País", "Locator", "Email",
        "Manager QSL ", "Comentarios", "Diplomas", "Frecuencia"};
    return c;
}

TForm37::TForm37(QWidget *parent) : FormWindow(parent, Qt::Tool)
{
    setObjectName(QStringLiteral("Form37"));
    app().forms.Form37 = this;
    setWindowTitle(QStringLiteral("Columnas visibles"));
    setSizeGripEnabled(true);
    auto *v = new QVBoxLayout(this);
    auto *g = new QGridLayout;
    for (int i = 1; i <= 30; ++i) {
        auto *b = new QCheckBox(QString::fromUtf8(captions()[size_t(i - 1)]), this);
        b->setObjectName(QStringLiteral("CheckBox%1").arg(i));
        m_boxes[size_t(i - 1)] = b;
        g->addWidget(b, (i - 1) % 10, (i - 1) / 10);
    }
    v->addLayout(g);
    auto *h = new QHBoxLayout;
    SpeedButton1 = new QPushButton(QStringLiteral("&Guardar"), this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton2 = new QPushButton(QStringLiteral("&Cancelar"), this);
    SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
    h->addStretch(1);
    h->addWidget(SpeedButton1);
    h->addWidget(SpeedButton2);
    v->addLayout(h);
    connect(SpeedButton1, &QPushButton::clicked, this, &TForm37::SpeedButton1Click);
    connect(SpeedButton2, &QPushButton::clicked, this, &TForm37::SpeedButton2Click);
    FormCreate();
    // The log grid's font changed or its panels were emptied: the columns are placed again.
    connect(&app().mainView(), &zvk::MainView::columnsPlacementRequested, this, &TForm37::colocacolumnas);
}

void TForm37::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    if (parentWidget())
        move(parentWidget()->geometry().center() - rect().center());
}

void TForm37::setTarget(zvk::StringGrid *grid, QWidget *fontSource)
{
    m_grid = grid;
    m_fontSource = fontSource;
}

void TForm37::FormCreate()
{
    auto key = [](const QString &k) { return app().config ? app().config->leekey(k) : QString(); };
    if (key(QStringLiteral("ColCheck1")).isEmpty()) {
        for (QCheckBox *b : m_boxes)
            b->setChecked(false);
        for (int i : kDefaultBoxes)
            CheckBox(i)->setChecked(true);
    } else {
        for (int i = 1; i <= 30; ++i)
            CheckBox(i)->setChecked(key(QStringLiteral("ColCheck%1").arg(i)) == QLatin1String("TRUE"));
    }
    colocacolumnas();
}

void TForm37::colocacolumnas()
{
    zvk::StringGrid *grid = m_grid;
    QWidget *fontSource = m_fontSource;
    if (!grid) {
        // The open log's grid, as its grid widget shows it, in the font that widget
        // inherits from the window it is in.
        grid = app().logBook().displayModel();
        if (!fontSource)
            fontSource = parentWidget();
    }
    if (grid->colCount() < 30)
        grid->setColCount(30);
    const QFont font = fontSource ? fontSource->font() : QFont();
    // A column the operator hides is not measured: it is hidden right after. The shown
    // ones are fitted together, in one pass over the rows.
    std::vector<int> shown;
    for (int c = 0; c < grid->colCount(); ++c)
        if (c >= 30 || CheckBox(c + 1)->isChecked())
            shown.push_back(c);
    const std::vector<int> widths = zvk::fittedColWidths(*grid, font, shown);
    for (size_t k = 0; k < shown.size(); ++k)
        grid->setColWidth(shown[k], widths[k]);
    for (int i = 1; i <= 30; ++i)
        if (!CheckBox(i)->isChecked())
            grid->setColWidth(i - 1, -1);
}

void TForm37::SpeedButton1Click()
{
    if (app().config)
        for (int i = 1; i <= 30; ++i)
            app().config->grabakey(QStringLiteral("ColCheck%1").arg(i),
                                   CheckBox(i)->isChecked() ? QStringLiteral("TRUE")
                                                            : QStringLiteral("FALSE"));
    colocacolumnas();
    close();
}

void TForm37::SpeedButton2Click()
{
    close();
}
