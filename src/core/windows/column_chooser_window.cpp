#include "core/windows/column_chooser_window.h"

#include "core/config_store.h"
#include "core/log_columns.h"
#include "core/windows/forms.h"
#include "core/windows/main_window.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

using zvk::app;

namespace zvk {

void AutoSizeCol(StringGrid &grid, const QFont &font, int column)
{
    // Widths grow with the text, so only texts long enough to beat the widest one found
    // are measured: a column of 100,000 contacts costs a few measurements.
    constexpr int kGridLineWidth = 1;
    const QFontMetrics fm(font);
    const int maxChar = std::max(1, fm.maxWidth());
    int longest = -1;
    for (int r = 0; r < grid.rowCount(); ++r)
        if (longest < 0 || grid.cell(column, r).size() > grid.cell(column, longest).size())
            longest = r;
    int best = longest >= 0 ? fm.horizontalAdvance(grid.cell(column, longest)) : 0;
    for (int r = 0; r < grid.rowCount(); ++r) {
        const QString &t = grid.cell(column, r);
        if (qint64(t.size()) * maxChar > best)
            best = std::max(best, fm.horizontalAdvance(t));
    }
    grid.setColWidth(column, best + kGridLineWidth + 15);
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

TForm37::TForm37(QWidget *parent) : QDialog(parent, Qt::Tool)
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
}

TForm37::~TForm37()
{
    zvk::forgetForm(&zvk::Forms::Form37, this);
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
        TForm1 *f = app().forms.Form1;
        if (!f)
            return;
        grid = f->StringGrid1;
        fontSource = f->StringGrid1View;
    }
    if (grid->colCount() < 30)
        grid->setColCount(30);
    const QFont font = fontSource ? fontSource->font() : QFont();
    for (int c = 0; c < grid->colCount(); ++c)
        zvk::AutoSizeCol(*grid, font, c);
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
