/*
 * Previews an ADIF or Cabrillo file and merges the contacts the operator keeps into the open log.
 * PreviewWindow reads the chosen file through its subclass's readFile into a grid whose row 0
 * holds the titles and whose column 0 holds a take or skip mark for each contact; contacts are
 * rows 1 to rowCount-2. A ProgressWindow shows counts and a bar, and its timer, started when
 * importing begins, polls the bar and closes both windows once merge has set it to its maximum.
 * TForm6 and TForm10 supply the reader, titles, layout and texts; TForm38 and TForm40 are their
 * progress windows.
 */
#include "exchange/windows/import_windows.h"

#include "core/windows/column_chooser_window.h"
#include "platform/front_window.h"
#include "core/windows/forms.h"
#include "core/grid_file.h"
#include "core/logbook.h"
#include "core/logbook_files.h"
#include "core/main_view.h"
#include "core/windows/contest_panel.h"
#include "exchange/adif_import.h"
#include "exchange/cabrillo_import.h"
#include "platform/prompter.h"
#include "platform/text_file.h"
#include "platform/widgets.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

namespace zvk::exchangeui {

namespace {

// Shows a message only when a prompter exists, and nothing otherwise.
void tell(const QString &text)
{
    if (app().prompter)
        app().prompter->message(text);
}

const QString kHint = QStringLiteral("No cierres ninguna ventana hasta que termine el proceso.");

} // namespace

// ---- progress ------------------------------------------------------------------------

ProgressWindow::ProgressWindow(const char *objectName, const QString &processing, bool withCount, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QString::fromLatin1(objectName));
    setWindowTitle(QStringLiteral("Importando"));
    Label1 = plainLabel(processing, "Label1");
    ProgressBar1 = named<QProgressBar>("ProgressBar1");
    ProgressBar1->setRange(0, 0);
    // The bar ends up with the range 0 to 100.
    ProgressBar1->setMaximum(100);
    ProgressBar1->setValue(0);
    Label2 = plainLabel(QString(), "Label2");
    Label3 = plainLabel(kHint, "Label3");
    Label3->setStyleSheet(QStringLiteral("color: red;"));
    auto *v = new QVBoxLayout(this);
    v->addWidget(Label1);
    // Label4 exists only when a count is wanted; callers test it before use.
    if (withCount) {
        Label4 = plainLabel(QStringLiteral("0 QSOs"), "Label4");
        v->addWidget(Label4);
    }
    v->addWidget(ProgressBar1);
    v->addWidget(Label2);
    v->addWidget(Label3);
    // The timer fires every 500 ms once SpeedButton2Click starts it, and
    // PreviewWindow::Timer1Timer is connected to it.
    Timer1 = new zvk::Timer(500, this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    resize(380, 150);
}

void ProgressWindow::setPosition(int n)
{
    // The position is kept inside the bar's range, e.g. 150 with a maximum of 100 shows 100.
    ProgressBar1->setValue(std::clamp(n, ProgressBar1->minimum(), ProgressBar1->maximum()));
}

void ProgressWindow::setMaximum(int n)
{
    // A negative count gives a maximum of 0.
    ProgressBar1->setMaximum(std::max(0, n));
}

void ProgressWindow::keyPressEvent(QKeyEvent *e)
{
    // Escape is swallowed so the dialog cannot be dismissed while a file is being read or merged.
    if (e->key() == Qt::Key_Escape)
        return;
    QDialog::keyPressEvent(e);
}

// ---- preview -------------------------------------------------------------------------

PreviewWindow::PreviewWindow(const char *objectName, const QString &caption, const QStringList &titles,
                             const importmerge::PreviewLayout &layout, ProgressWindow *progress, QWidget *parent)
    : QDialog(parent, Qt::Window), m_progress(progress), m_titles(titles), m_layout(layout)
{
    setObjectName(QString::fromLatin1(objectName));
    setWindowTitle(caption);
    SpeedButton1 = named<QPushButton>("SpeedButton1", QStringLiteral("&Cancelar"));
    SpeedButton2 = named<QPushButton>("SpeedButton2", QStringLiteral("&Importar Contactos seleccionados"));
    Label1 = plainLabel(QStringLiteral("Doble clic para seleccionar o no contacto a importar..."), "Label1");
    RadioGroup1 = named<QGroupBox>("RadioGroup1", QStringLiteral("Seleccionar"));
    Todos = named<QRadioButton>("Todos", QStringLiteral("Todos"));
    Ninguno = named<QRadioButton>("Ninguno", QStringLiteral("Ninguno"));
    auto *rg = new QHBoxLayout(RadioGroup1);
    rg->addWidget(Todos);
    rg->addWidget(Ninguno);
    Todos->setChecked(true);
    GroupBox1 = named<QGroupBox>("GroupBox1", QStringLiteral("Duplicados"));
    CheckBox1 = named<QCheckBox>("CheckBox1", QStringLiteral("No Importar"));
    CheckBox1->setChecked(true);
    (new QHBoxLayout(GroupBox1))->addWidget(CheckBox1);
    Label2 = plainLabel(QString(), "Label2");
    Label2->setStyleSheet(QStringLiteral("color: green;"));

    // The grid starts with one column per title and two rows: the title row and one row more.
    StringGrid1 = new zvk::StringGrid(int(titles.size()), 2, this);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    StringGrid1->setFixedCols(0);
    StringGrid1View = new zvk::StringGridView(StringGrid1, this);
    StringGrid1View->setObjectName(QStringLiteral("StringGrid1View"));
    StringGrid1View->setSelectionBehavior(QAbstractItemView::SelectRows);

    auto *top = new QHBoxLayout;
    top->addWidget(SpeedButton1);
    top->addWidget(SpeedButton2);
    top->addWidget(RadioGroup1);
    top->addWidget(GroupBox1);
    top->addWidget(Label2, 1);
    auto *v = new QVBoxLayout(this);
    v->addLayout(top);
    v->addWidget(Label1);
    v->addWidget(StringGrid1View, 1);
    resize(900, 500);

    connect(SpeedButton1, &QPushButton::clicked, this, &PreviewWindow::SpeedButton1Click);
    connect(SpeedButton2, &QPushButton::clicked, this, &PreviewWindow::SpeedButton2Click);
    connect(Todos, &QRadioButton::clicked, this, &PreviewWindow::RadioGroup1Click);
    connect(Ninguno, &QRadioButton::clicked, this, &PreviewWindow::RadioGroup1Click);
    connect(StringGrid1View, &zvk::StringGridView::cellDoubleClicked, this,
            [this](int, int) { StringGrid1DblClick(); });
    // The preview reacts to its progress window's timer, so the progress window must exist when
    // the preview is built.
    connect(m_progress->Timer1, &zvk::Timer::timeout, this, &PreviewWindow::Timer1Timer);
    limpiaimporta();
}

// Resets the grid to the title row plus one empty row, dropping any contacts of an earlier file.
void PreviewWindow::limpiaimporta()
{
    GridData g;
    g.resize(int(m_titles.size()), 2, StringGrid1->defaultColWidth());
    for (int c = 0; c < m_titles.size(); ++c)
        g.cells[0][size_t(c)] = m_titles[c];
    StringGrid1->replaceAll(std::move(g));
    StringGrid1->setFixedCols(0);
}

void PreviewWindow::start(const QString &ficheroimporta)
{
    // A visible preview is only brought to the front; the new file is not read.
    if (isVisible()) {
        zvk::front::show(this);
        return;
    }
    m_fichero = ficheroimporta;
    limpiaimporta();
    m_progress->setMaximum(100);
    m_progress->setPosition(0);
    // While the file is read, the progress window blocks the rest of the application.
    m_progress->setWindowModality(Qt::ApplicationModal);
    zvk::front::show(m_progress);
    // The reading starts once the progress window is up.
    QTimer::singleShot(0, this, [this, ficheroimporta] { readNow(ficheroimporta); });
}

void PreviewWindow::readNow(const QString &path)
{
    QString why;
    // A regular file only, of no more than a log book holds: a named pipe chosen in the
    // dialog would hold the window for ever, a device would be read without end.
    const auto bytes = textfile::readRegularFile(path, gridfile::kMaxFileBytes, &why);
    if (!bytes) {
        m_progress->hide();
        tell(QStringLiteral("No se puede leer el fichero ") + path + QStringLiteral(": ") + why);
        return;
    }
    QStringList refused;
    int refusedCount = 0;
    GridData rows = readFile(*bytes, refused, refusedCount);
    // The contacts found include the refused ones: a grid of 12 rows with 3 refused records gives
    // 12 - 2 + 3 = 13.
    const int found = rows.rows - 2 + refusedCount;
    m_progress->Label2->setText(QStringLiteral("Se han encontrado %1 contactos...").arg(found));
    // Maximum and position are both set to the count, so the bar shows full once reading is done.
    m_progress->setMaximum(found);
    m_progress->setPosition(found);
    if (m_progress->Label4)
        m_progress->Label4->setText(QStringLiteral("%1 QSOs").arg(found));
    // Every column gets the default width before being sized to its text.
    rows.widths.assign(size_t(rows.cols), StringGrid1->defaultColWidth());
    StringGrid1->replaceAll(std::move(rows));
    StringGrid1->setFixedCols(0);
    // Each column as wide as its widest text (dates, calls and names show whole).
    for (int c = 0; c < StringGrid1->colCount(); ++c)
        zvk::AutoSizeCol(*StringGrid1, StringGrid1View->font(), c);
    m_progress->hide();
    // Each refused record is told, the first ones one box each; every box lets the operator
    // stop there (a damaged file refuses record after record): nothing is then imported.
    for (int i = 0; i < refused.size() && i < kRefusalMessages; ++i) {
        // Answering no to any box empties the preview and returns without showing it; with no
        // prompter, no box is shown and the preview opens.
        if (app().prompter && !app().prompter->askYesNo(refused[i] + QString::fromUtf8(kGoOnQuestion))) {
            limpiaimporta();
            return;
        }
    }
    // The refusals beyond the boxes shown are told in one message with the number left,
    // refusedCount - kRefusalMessages.
    if (refusedCount > kRefusalMessages)
        tell(QStringLiteral("Otros %1 contactos con errores no se procesan.").arg(refusedCount - kRefusalMessages));
    zvk::front::show(this);
    FormShow();
}

void PreviewWindow::FormShow()
{
    // The contacts are the rows between the title row and the grid's last row.
    Label2->setText(QStringLiteral("Se han encontrado %1 QSOs.").arg(StringGrid1->rowCount() - 2));
    Label2->setVisible(true);
    // setChecked does not emit clicked, so these resets do not rewrite the marks in column 0.
    Todos->setChecked(true);
    CheckBox1->setChecked(true);
}

void PreviewWindow::StringGrid1DblClick()
{
    // The title row is never toggled.
    const int r = StringGrid1->row();
    if (r < 1 || r >= StringGrid1->rowCount())
        return;
    // A mark of kTake becomes kSkip; any other text, kSkip included, becomes kTake.
    StringGrid1->setCell(0, r,
                         StringGrid1->cell(0, r) == QLatin1String(importmerge::kTake)
                             ? QString::fromLatin1(importmerge::kSkip)
                             : QString::fromLatin1(importmerge::kTake));
}

void PreviewWindow::RadioGroup1Click()
{
    const QString mark = QString::fromLatin1(Todos->isChecked() ? importmerge::kTake : importmerge::kSkip);
    for (int r = 1; r <= StringGrid1->rowCount() - 2; ++r)
        StringGrid1->setCell(0, r, mark);
}

void PreviewWindow::SpeedButton1Click()
{
    // Cancelling hides the progress window; close then runs closeEvent, which saves the log
    // configuration.
    m_progress->hide();
    close();
}

void PreviewWindow::SpeedButton2Click()
{
    // Both buttons stay disabled until Timer1Timer sees the merge finished.
    SpeedButton1->setEnabled(false);
    SpeedButton2->setEnabled(false);
    // The bar counts the ticked rows, e.g. 40 ticked rows give a range of 0 to 40.
    const int ticked = importmerge::countTicked(*StringGrid1);
    // During the merge the progress window no longer blocks the application.
    m_progress->setWindowModality(Qt::NonModal);
    m_progress->setPosition(0);
    m_progress->setMaximum(ticked);
    m_progress->Label2->setText(mergingText(ticked));
    if (m_progress->Label4)
        m_progress->Label4->setText(QStringLiteral("%1 QSOs").arg(ticked));
    zvk::front::show(m_progress);
    m_progress->Timer1->start();
    // The merge runs from the event loop, once the progress window has been shown.
    QTimer::singleShot(0, this, &PreviewWindow::merge);
}

QString PreviewWindow::mergingText(int) const
{
    return QStringLiteral("Importando fichero...");
}

void PreviewWindow::merge()
{
    LogBook &book = app().logBook();
    book.replaceLog([&](StringGrid &log) {
        // With "No Importar" checked, duplicates are left out; the callback returns whether any
        // contact was imported.
        m_merge = importmerge::merge(log, *StringGrid1, m_layout, CheckBox1->isChecked(), book.tables());
        return m_merge.imported > 0;
    });
    // After the merge the numbering is continued, a contest log has its points recalculated, and
    // the confirmation and statistics views are refreshed.
    book.continueNumbering();
    if (book.contestMode())
        contestpanel::RecalcularPuntos1Click(scoring::OnFailure::Stop);
    app().mainView().refreshConfirmations();
    app().mainView().refreshStatistics();
    // The log is saved only when it is open; a failed save is told, and the import still
    // completes.
    if (book.isOpen()) {
        QString why;
        if (!book.save(&why))
            tell(QStringLiteral("No se ha podido guardar el log en ") + book.rutazvd + QStringLiteral(": ") + why);
    }
    // Setting the bar to its maximum is what Timer1Timer waits for; with 0 ticked rows the maximum
    // is 0 and the next tick closes the windows.
    m_progress->setPosition(m_progress->ProgressBar1->maximum());
}

void PreviewWindow::Timer1Timer()
{
    // Each tick does nothing until merge has filled the bar.
    if (m_progress->ProgressBar1->value() != m_progress->ProgressBar1->maximum())
        return;
    SpeedButton1->setEnabled(true);
    SpeedButton2->setEnabled(true);
    m_progress->Timer1->stop();
    // close runs closeEvent, which saves the configuration and hides the progress window as well.
    close();
    m_progress->hide();
}

void PreviewWindow::closeEvent(QCloseEvent *e)
{
    Label2->setVisible(false);
    onClose();
    // The open log's configuration is written whenever the preview closes.
    const LogBookConfig &config = app().logBook().config;
    QString why;
    if (config.hasPath() && !config.save(&why))
        tell(QStringLiteral("No se ha podido guardar la configuración del log: ") + why);
    m_progress->hide();
    e->accept();
}

} // namespace zvk::exchangeui

// ---- the four windows ---------------------------------------------------------------------

TForm38::TForm38(QWidget *parent) : FormWindow("Form38", QStringLiteral("Procesando"), true, parent)
{
    // Registers the window in the forms table for lookups by other code.
    zvk::app().forms.Form38 = this;
}

// The Cabrillo progress window has no "QSOs" count label.
TForm40::TForm40(QWidget *parent) : FormWindow("Form40", QStringLiteral("Procesando espere..."), false, parent)
{
    zvk::app().forms.Form40 = this;
}

// The ADIF preview uses the ADIF titles and layout and the progress window with a count label.
TForm6::TForm6(TForm38 *progress, QWidget *parent)
    : FormWindow("Form6", QStringLiteral("Importar desde ADIF"), zvk::adifimport::previewTitles(),
                    zvk::importmerge::adifLayout(), progress, parent)
{
    zvk::app().forms.Form6 = this;
}

zvk::GridData TForm6::readFile(const QByteArray &bytes, QStringList &refused, int &refusedCount)
{
    auto r = zvk::adifimport::read(bytes);
    for (const auto &x : r.rejected)
        refused << x.message();
    // The count comes from the reader's own total, kept apart from the list of messages.
    refusedCount = r.rejectedCount;
    return std::move(r.preview);
}

TForm10::TForm10(TForm40 *progress, QWidget *parent)
    : FormWindow("Form10", QStringLiteral("Importar desde Cabrillo"), zvk::cabrilloimport::previewTitles(),
                    zvk::importmerge::cabrilloLayout(), progress, parent)
{
    zvk::app().forms.Form10 = this;
    // The main window stays disabled while a Cabrillo preview is open.
    setWindowModality(Qt::ApplicationModal);
    setWindowFlag(Qt::WindowStaysOnTopHint);
}

zvk::GridData TForm10::readFile(const QByteArray &bytes, QStringList &refused, int &refusedCount)
{
    auto r = zvk::cabrilloimport::read(bytes);
    for (const auto &x : r.rejected)
        refused << x.message();
    // For Cabrillo the count is the number of messages, so every refused record gets a message.
    refusedCount = int(refused.size());
    return std::move(r.preview);
}

QString TForm10::mergingText(int ticked) const
{
    // The progress label shows how many ticked contacts will be added, e.g. "Se van a incluir 40
    // contactos...".
    return QStringLiteral("Se van a incluir %1 contactos...").arg(ticked);
}

void TForm10::onClose()
{
    Todos->setChecked(true);
}
