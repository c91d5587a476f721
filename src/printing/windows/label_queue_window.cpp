#include "printing/windows/label_queue_window.h"

#include "platform/front_window.h"
#include "core/windows/forms.h"
#include "platform/data_folder.h"
#include "platform/first_place.h"
#include "platform/error_texts.h"
#include "platform/prompter.h"
#include "platform/string_grid_view.h"
#include "platform/widget_helpers.h"
#include "platform/widgets.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSaveFile>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

using namespace zvk;

namespace {

// Caption and pattern are joined by "|"; opening and saving both use this filter.
const char *const kQueueFilter = "Cola de Impresión de Et. (*.cie)|*.cie";

// Builds a text-only tool button whose hint shows as its tooltip.
QToolButton *speedButton(const char *name, const QString &text, const QString &hint)
{
    auto *b = named<QToolButton>(name);
    b->setText(text);
    b->setToolTip(hint);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return b;
}

// Stacks a caption label above the widget with zero margins, so the caption sits right on top of
// its control.
QWidget *captioned(const QString &caption, QWidget *w)
{
    auto *box = new QWidget;
    auto *v = new QVBoxLayout(box);
    v->setContentsMargins(0, 0, 0, 0);
    v->addWidget(plainLabel(caption));
    v->addWidget(w);
    return box;
}

} // namespace

// The sheet model index is static so modeloetiqueta works without a window. Only ComboBox1Change
// sets it. It starts at 0, which matches SpinEdit1's first range taken from sheetModel(0).
int TForm28::s_model = 0;

const labels::SheetModel &TForm28::modeloetiqueta()
{
    return labels::sheetModel(s_model);
}

// The grids are created before the widgets, because StringGrid1 and StringGrid3 are views over
// m_queue and m_perCall, which this window keeps through unique_ptr.
TForm28::TForm28(QWidget *parent)
    : FormWindow(parent, Qt::Window | Qt::WindowStaysOnTopHint),
      m_queue(std::make_unique<StringGrid>()), m_groups(std::make_unique<StringGrid>(2, 1)),
      m_copy(std::make_unique<StringGrid>()), m_perCall(std::make_unique<StringGrid>(2, 1))
{
    setObjectName(QStringLiteral("Form28"));
    app().forms.Form28 = this;
    setWindowTitle(u8("Cola de Impresión de Etiquetas"));
    setSizeGripEnabled(true);
    // The queue and its copy get the same queue columns, so a file loaded into either has the same
    // layout.
    labels::initQueue(*m_queue);
    labels::initQueue(*m_copy);
    m_groups->setFixedRows(0);
    m_groups->setFixedCols(0);
    m_perCall->setFixedRows(0);
    m_perCall->setFixedCols(0);
    // The per-call grid's two columns hold the call and its contact count (see
    // rebuildPerCallList).
    m_perCall->setColWidth(0, 85);
    m_perCall->setColWidth(1, 70);

    SpeedButton1 = speedButton("SpeedButton1", QStringLiteral("Abrir"), u8("Abrir fichero con cola de impresión"));
    SpeedButton2 = speedButton("SpeedButton2", QStringLiteral("Guardar"), u8("Guardar fichero con cola de impresión"));
    SpeedButton3 = speedButton("SpeedButton3", QStringLiteral("Limpiar"), u8("Limpiar la Cola de impresión"));
    SpeedButton4 = speedButton("SpeedButton4", QStringLiteral("Preprocesar Cola"),
                               u8("Procesar la cola de impresión para ser impresa"));
    Edit2 = named<QLineEdit>("Edit2");
    makeUpperCase(Edit2);
    Edit1 = named<QLineEdit>("Edit1");
    Edit1->setMaxLength(40);
    Edit1->setToolTip(u8("40 caracteres máximo..."));
    Edit1->setText(QString::fromLatin1(labels::kDefaultMessage));
    Edit1->setMinimumWidth(230);
    Edit2->setMinimumWidth(90);
    ComboBox1 = named<QComboBox>("ComboBox1");
    ComboBox1->setEditable(false);
    for (const auto &m : labels::sheetModels())
        ComboBox1->addItem(QString::fromLatin1(m.caption));
    ComboBox2 = named<QComboBox>("ComboBox2");
    // Stays hidden; FormShow fills it with the logo folder's .bmp names and loads the first one.
    ComboBox2->hide();
    CheckBox1 = named<QCheckBox>("CheckBox1", QStringLiteral("Imprimir recuadro en la etiqueta"));
    SpinEdit1 = named<QSpinBox>("SpinEdit1");
    // ComboBox1Change resets this range each time a model is picked, including the direct call at
    // the end of the constructor.
    SpinEdit1->setRange(1, labels::sheetModel(0).startMax);
    Image1 = named<QLabel>("Image1");
    Image1->setFixedSize(40, 62);
    Image1->setScaledContents(true);
    Image1->setFrameShape(QFrame::Box);
    Button1 = named<QPushButton>("Button1", QStringLiteral("Logo"));
    RadioButton1 = named<QRadioButton>("RadioButton1", QStringLiteral("Todos"));
    RadioButton2 = named<QRadioButton>("RadioButton2", QStringLiteral("Manual"));
    RadioButton1->setChecked(true);
    auto *imprimir = named<QGroupBox>("RadioGroup1", QStringLiteral("Imprimir"));
    auto *ig = new QVBoxLayout(imprimir);
    ig->addWidget(RadioButton1);
    ig->addWidget(RadioButton2);

    // The top panel in two rows (the buttons and the texts; the sheet, the logo and what to
    // print), so the window is narrow enough to stand beside the log's first columns.
    auto *first = new QHBoxLayout;
    for (QWidget *w : {SpeedButton1, SpeedButton2, SpeedButton3, SpeedButton4})
        first->addWidget(w);
    first->addWidget(captioned(u8("Distintivo \"DE\""), Edit2));
    first->addWidget(captioned(u8("Comentario:"), Edit1), 1);
    auto *top = new QHBoxLayout;
    ComboBox1->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    ComboBox1->setMinimumContentsLength(26);
    auto *modelBox = new QVBoxLayout;
    modelBox->addWidget(captioned(u8("Modelo de Etiqueta"), ComboBox1));
    modelBox->addWidget(CheckBox1);
    top->addLayout(modelBox);
    top->addWidget(captioned(u8("Imprimir en la etiqueta"), SpinEdit1));
    auto *logoBox = new QVBoxLayout;
    logoBox->addWidget(plainLabel(u8("Logotipo")));
    logoBox->addWidget(Image1);
    logoBox->addWidget(Button1);
    top->addLayout(logoBox);
    top->addWidget(imprimir);
    top->addWidget(ComboBox2);
    top->addStretch(1);

    StringGrid1 = new StringGridView(m_queue.get());
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    StringGrid1->setToolTip(u8("Doble click para imprimir o no..."));
    auto *titles = new QHBoxLayout;
    titles->setSpacing(0);
    // One title per queue column; the loop reads labels::qcol::kCount entries, so this array must
    // have at least that many.
    const char *strip[] = {"Impr.", "Para", "Vía", "Fecha", "UTC", "Banda", "Modo", "RST", "QSL", "Estación"};
    QList<QLabel *> stripLabels;
    for (int c = 0; c < labels::qcol::kCount; ++c) {
        auto *l = plainLabel(u8(strip[c]));
        l->setFixedWidth(m_queue->colWidth(c));
        titles->addWidget(l);
        stripLabels << l;
    }
    // The columns grow with their texts (dates, calls) and the titles above them follow.
    connect(m_queue.get(), &StringGrid::colWidthChanged, this, [this, stripLabels](int c) {
        if (c >= 0 && c < stripLabels.size() && m_queue->colWidth(c) >= 0)
            stripLabels[c]->setFixedWidth(m_queue->colWidth(c));
    });
    StringGrid1->setColumnsGrowToText(true);
    titles->addStretch();
    auto *left = new QVBoxLayout;
    left->addLayout(titles);
    left->addWidget(StringGrid1, 1);

    StringGrid3 = new StringGridView(m_perCall.get());
    StringGrid3->setObjectName(QStringLiteral("StringGrid3"));
    StringGrid3->setColumnsGrowToText(true); // long calls show whole
    Button2 = named<QPushButton>("Button2", QStringLiteral("Mostrar Todos"));
    auto *right = new QVBoxLayout;
    right->addWidget(plainLabel(u8("Doble click para mostrar QSO's...")));
    right->addWidget(Button2);
    auto *rt = new QHBoxLayout;
    rt->addWidget(plainLabel(QStringLiteral("Indicativo")));
    rt->addWidget(plainLabel(QStringLiteral("Contactos")));
    right->addLayout(rt);
    right->addWidget(StringGrid3, 1);

    auto *below = new QHBoxLayout;
    below->addLayout(left, 3);
    below->addLayout(right, 1);
    auto *v = new QVBoxLayout(this);
    v->addLayout(first);
    v->addLayout(top);
    v->addLayout(below, 1);
    // The width comes from the layout's minimum, so the two-row top panel sets how narrow the
    // window is.
    resize(minimumSizeHint().width(), 440);

    connect(SpeedButton1, &QToolButton::clicked, this, &TForm28::SpeedButton1Click);
    connect(SpeedButton2, &QToolButton::clicked, this, &TForm28::SpeedButton2Click);
    connect(SpeedButton3, &QToolButton::clicked, this, &TForm28::SpeedButton3Click);
    connect(SpeedButton4, &QToolButton::clicked, this, &TForm28::SpeedButton4Click);
    connect(Button1, &QPushButton::clicked, this, &TForm28::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TForm28::Button2Click);
    connect(RadioButton1, &QRadioButton::clicked, this, &TForm28::RadioButton1Click);
    connect(RadioButton2, &QRadioButton::clicked, this, &TForm28::RadioButton2Click);
    connect(ComboBox1, &QComboBox::activated, this, &TForm28::ComboBox1Change);
    // The sheet model holds this window's choice from the start.
    ComboBox1Change(ComboBox1->currentIndex());
    connect(ComboBox2, &QComboBox::activated, this, &TForm28::ComboBox2Change);
    connect(StringGrid1, &StringGridView::cellDoubleClicked, this, [this](int, int row) { StringGrid1DblClick(row); });
    connect(StringGrid3, &StringGridView::cellDoubleClicked, this, [this](int, int row) { StringGrid3DblClick(row); });
}

int TForm28::modelIndex() const
{
    return ComboBox1->currentIndex();
}

QString TForm28::logosFolder() const
{
    // Empty when no data folder is set.
    return app().folder ? app().folder->file(QStringLiteral("etiquetas/logos")) : QString();
}

void TForm28::appendContact(const StringGrid &log, int row)
{
    labels::appendFromLog(*m_queue, log, row);
}

void TForm28::labelWholeLog(const StringGrid &log)
{
    // Labels every contact row of the log, always filling the station column; Button2Click and
    // StringGrid3DblClick use WhenPse instead.
    labels::fillFromLog(*m_queue, log, labels::contactRows(log), labels::StationColumn::Always);
}

void TForm28::clearQueue()
{
    labels::clearQueue(*m_queue);
}

void TForm28::setStationCall(const QString &call)
{
    Edit2->setText(call);
}

void TForm28::showQueue()
{
    // When already visible, it is only raised and activated, so FormShow's reload of the lists and
    // logo does not run.
    if (isVisible()) {
        raise();
        activateWindow();
        return;
    }
    zvk::front::show(this);
}

void TForm28::closeEvent(QCloseEvent *e)
{
    colaabierta = false;
    QDialog::closeEvent(e);
}

void TForm28::FormShow()
{
    ComboBox2->clear();
    const QDir logos(logosFolder());
    // Each name loses its 4-character ".bmp" ending ("abc.bmp" becomes "abc"); loadLogo adds it
    // back.
    for (const QString &f : logos.entryList({QStringLiteral("*.bmp")}, QDir::Files, QDir::Name))
        ComboBox2->addItem(f.left(f.size() - 4));
    labels::setAllMarks(*m_queue, RadioButton1->isChecked());
    if (ComboBox2->count() > 0) {
        ComboBox2->setCurrentIndex(0);
        loadLogo(ComboBox2->itemText(0) + QStringLiteral(".bmp"));
    }
    // personal.bmp, which Button1Click writes, is tried first, then _ZVK.bmp. When either loads it
    // replaces the logo loaded from ComboBox2's first entry; when neither loads, that first entry
    // stays.
    QImage logo;
    if (logo.load(logos.filePath(QStringLiteral("personal.bmp"))) || logo.load(logos.filePath(QStringLiteral("_ZVK.bmp"))))
        Image1->setPixmap(QPixmap::fromImage(logo));
    rebuildPerCallList();
    // The first time: beside the log's first columns, the main window's controls in sight.
    if (!testAttribute(Qt::WA_Moved))
        zvk::firstplace::place(this, Qt::BottomRightCorner);
}

void TForm28::loadLogo(const QString &file)
{
    QImage img;
    if (img.load(QDir(logosFolder()).filePath(file)))
        Image1->setPixmap(QPixmap::fromImage(img));
}

void TForm28::rebuildPerCallList()
{
    const auto list = labels::perCallList(*m_queue);
    // At least one row is kept, so an empty list leaves one blank row; a 3-call list gives 3 rows.
    // Both columns are cleared first, so calls from a longer earlier list do not remain.
    m_perCall->setRowCount(std::max<int>(1, int(list.size())));
    m_perCall->clearColumn(0);
    m_perCall->clearColumn(1);
    for (int i = 0; i < int(list.size()); ++i) {
        m_perCall->setCell(0, i, list[size_t(i)].call);
        m_perCall->setCell(1, i, QString::number(list[size_t(i)].count));
    }
    m_perCall->setRow(0);
}

void TForm28::RadioButton1Click()
{
    labels::setAllMarks(*m_queue, true);
}

void TForm28::RadioButton2Click()
{
    labels::setAllMarks(*m_queue, false);
}

// Toggles one row's print mark; this is how rows are picked in "Manual" mode.
void TForm28::StringGrid1DblClick(int row)
{
    labels::toggleMark(*m_queue, row);
}

void TForm28::SpeedButton1Click()
{
    // Set before the dialog, so it stays set even when the dialog is cancelled.
    colaabierta = true;
    Prompter *p = app().prompter;
    if (!p)
        return;
    const auto file = p->openFileName(u8("Abrir cola de impresión de etiquetas"), u8(kQueueFilter),
                                      app().folder ? app().folder->root() : QString());
    // When the dialog is cancelled, the copy is still reloaded from the last opened file, if any.
    // A failed load returns before m_lastFile changes.
    if (file) {
        const GridLoadResult r = labels::loadQueue(*m_queue, *file);
        if (!r.ok()) {
            p->message(u8("No se puede leer la cola de impresión %1: %2").arg(*file, r.error));
            return;
        }
        m_lastFile = *file;
    }
    if (m_lastFile.isEmpty())
        return;
    // The copy is a second load of the same file; the per-call filter rebuilds the queue from it,
    // so filtering can start again from the whole file.
    if (!labels::loadQueue(*m_copy, m_lastFile).ok())
        return;
    rebuildPerCallList();
}

void TForm28::SpeedButton2Click()
{
    Prompter *p = app().prompter;
    if (!p)
        return;
    auto file = p->saveFileName(u8("Guardar cola de impresión de etiquetas"), u8(kQueueFilter),
                                app().folder ? app().folder->root() : QString());
    if (!file || file->isEmpty())
        return;
    // A name without a suffix gets ".cie" ("cola" becomes "cola.cie"). This happens before the
    // exists check, so the overwrite question is about the file actually written.
    if (QFileInfo(*file).suffix().isEmpty())
        *file += QStringLiteral(".cie");
    if (QFileInfo::exists(*file) && !p->askYesNo(u8("¿Sobreinscribir archivo?...")))
        return;
    QString err;
    if (!labels::saveQueue(*m_queue, *file, &err))
        p->message(u8("No se puede guardar la cola de impresión %1: %2").arg(*file, err));
}

void TForm28::SpeedButton3Click()
{
    Prompter *p = app().prompter;
    // With no prompter the queue is cleared without asking.
    if (p && !p->askYesNo(u8("¿De verdad quieres borrar la cola de impresión?")))
        return;
    labels::clearQueue(*m_queue);
    // The per-call list is emptied in place to one blank row, as rebuildPerCallList does for an
    // empty queue.
    m_perCall->clearColumn(0);
    m_perCall->clearColumn(1);
    m_perCall->setRowCount(1);
}

void TForm28::SpeedButton4Click()
{
    // Groups the queue using the current model's qsos value. The request takes the controls'
    // values at the time of the click and holds the groups and a snapshot of the queue.
    m_groupList = labels::groupQueue(*m_queue, modeloetiqueta().qsos);
    labels::groupsToGrid(m_groupList, *m_groups);
    labels::LabelRequest request;
    request.job.model = modelIndex();
    request.job.start = SpinEdit1->value();
    request.job.frame = CheckBox1->isChecked();
    request.job.miIndi = Edit2->text();
    request.job.mensaje = Edit1->text();
    request.groups = m_groupList;
    request.queue = m_queue->snapshot();
    emit etiquetasPedidas(request);
}

void TForm28::Button1Click()
{
    Prompter *p = app().prompter;
    // Both are needed: the prompter picks the JPEG, and the logo is written into the data folder.
    if (!p || !app().folder)
        return;
    const auto file = p->openFileName(QStringLiteral("Logotipo"), QStringLiteral("JPEG Image File (*.jpg)|*.jpg"),
                                      QString());
    if (!file)
        return;
    QImage jpeg;
    if (!jpeg.load(*file, "JPEG")) {
        p->message(u8("No se puede leer la imagen %1").arg(*file));
        return;
    }
    // Scaled to 40 by 64 without keeping the aspect ratio, and converted to 24-bit RGB before
    // saving as BMP.
    const QImage logo = jpeg.scaled(40, 64, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                            .convertToFormat(QImage::Format_RGB888);
    QDir().mkpath(logosFolder());
    // QSaveFile writes to a temporary file and replaces personal.bmp only on commit. The chained
    // checks stop at the first failure and report it.
    QSaveFile out(QDir(logosFolder()).filePath(QStringLiteral("personal.bmp")));
    if (!out.open(QIODevice::WriteOnly) || !logo.save(&out, "BMP") || !out.commit()) {
        p->message(u8("No se puede guardar el logotipo: %1").arg(fileErrorText(out)));
        return;
    }
    Image1->setPixmap(QPixmap::fromImage(logo));
}

void TForm28::Button2Click()
{
    // In file mode the whole last file is reloaded into the queue; otherwise every contact row of
    // the log is queued.
    if (colaabierta) {
        if (!m_lastFile.isEmpty())
            labels::loadQueue(*m_queue, m_lastFile);
    } else if (logGrid && logGrid()) {
        const StringGrid &log = *logGrid();
        labels::fillFromLog(*m_queue, log, labels::contactRows(log), labels::StationColumn::WhenPse);
    }
    rebuildPerCallList();
}

void TForm28::StringGrid3DblClick(int row)
{
    // Column 0 holds the call; the blank padding row of an empty list is ignored.
    const QString call = m_perCall->cell(0, row);
    if (call.isEmpty())
        return;
    if (colaabierta) {
        // Rebuilds the queue from the copy of the file for this call only.
        labels::filterFromCopy(*m_queue, *m_copy, call);
    } else if (logGrid && logGrid()) {
        const StringGrid &log = *logGrid();
        labels::fillFromLog(*m_queue, log, labels::rowsWithCall(log, call), labels::StationColumn::WhenPse);
    }
}

void TForm28::ComboBox1Change(int index)
{
    // The start goes back to 1 because the new model's maximum may be smaller than the old value.
    s_model = index;
    SpinEdit1->setMaximum(modeloetiqueta().startMax);
    SpinEdit1->setValue(1);
}

void TForm28::ComboBox2Change(int index)
{
    // Negative indexes are ignored.
    if (index >= 0)
        loadLogo(ComboBox2->itemText(index) + QStringLiteral(".bmp"));
}
