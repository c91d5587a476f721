/*
 * Lays out the designer window of the card's print settings as a grid of numbered edits and check
 * boxes, kept in m_edits and m_checks under those numbers, which the Row tables and the
 * isSize-style tests also use. ajustes() reads every widget into a QslSettings, and ponAjustes()
 * writes one back. Each edit, tick or combo change refreshes the preview canvas lienzo through
 * actualizaLienzo, except while m_loading is set. FormShow reads the settings file, fits the
 * window to the screen and shows the preview. The buttons save or export, import, close, pick the
 * card picture, preview and print, and all of them write through escribe.
 */
#include "printing/qsl/windows/qsl_designer_window.h"
#include "printing/qsl/windows/qsl_fields_note_window.h"

#include "platform/first_place.h"
#include "platform/front_window.h"
#include "core/windows/forms.h"
#include "core/windows/messages.h"
#include "platform/data_folder.h"
#include "platform/numbers.h"
#include "platform/prompter.h"
#include "platform/widgets.h"
#include "printing/qsl/qsl_log.h"
#include "printing/qsl/windows/qsl_canvas_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

using namespace zvk::qsl;
using zvk::say;

namespace {

// The edits of each row: vertical, horizontal, shown box.
struct Row
{
    // The caption, then the numbers of the row's vertical edit, horizontal edit and "shown" check
    // box. Each number is both the key in m_edits / m_checks and the suffix of the widget's object
    // name.
    const char *caption;
    int v, h, shown;
};
// Index f here matches s.fixed[f] in ajustes() and ponAjustes(), so the order of these rows is the
// order of the settings' fixed fields.
constexpr Row kFixedRows[kFixedCount] = {
    {"Mi Indicativo", 1, 2, 1}, {"Para", 3, 4, 2},    {"Fecha", 5, 6, 3},    {"UTC", 7, 8, 4},
    {"Banda", 9, 10, 5},        {"Modo", 11, 12, 6},  {"RST", 13, 14, 7},    {"Operador", 15, 16, 8},
    {"TNX", 17, 18, 9},         {"PSE", 19, 20, 10},  {"Nota 1", 21, 22, 11}, {"Nota 2", 23, 24, 12}};
constexpr Row kChecker = {"Checker", 25, 34, 14};
// The custom rows have no fixed caption: their first cell is a text edit, numbered in kCustomText
// at the same index.
constexpr Row kCustom[3] = {{"", 36, 37, 15}, {"", 39, 38, 16}, {"", 42, 43, 17}};
constexpr int kCustomText[3] = {35, 40, 41};

// A linear search; the lists below are at most five numbers long.
bool in(int n, std::initializer_list<int> list)
{
    return std::find(list.begin(), list.end(), n) != list.end();
}

// These tests sort the edit numbers. Text edits get no digit validator, and offsets accept a minus
// sign. When emptied, sizes fall back to "8", widths to "200" and other numbers to "0" (see
// alSalir).
bool isSize(int n) { return in(n, {26, 28, 29, 31, 33}); }
bool isWidth(int n) { return in(n, {30, 32}); }
bool isOffset(int n) { return in(n, {44, 45}); }
bool isText(int n) { return in(n, {35, 40, 41, 46, 47}); }


} // namespace

// ---- TForm44 --------------------------------------------------------------------------

QLineEdit *TForm44::addEdit(int n, const QString &initial)
{
    // Only numeric edits are narrowed, validated and filtered for arrow keys. The validators also
    // accept an empty field, which alSalir refills when the user leaves it.
    auto *e = new QLineEdit(initial);
    // alSalir reads n back from this name ("Edit17" gives 17), so the "Edit" prefix must stay four
    // characters long.
    e->setObjectName(QStringLiteral("Edit%1").arg(n));
    if (!isText(n)) {
        e->setMaximumWidth(60);
        const QString re = isOffset(n) ? QStringLiteral("-?[0-9]*") : QStringLiteral("[0-9]*");
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(re), e));
        e->installEventFilter(this);
    }
    m_edits[n] = e;
    connect(e, &QLineEdit::textChanged, this, [this] { actualizaLienzo(); });
    connect(e, &QLineEdit::editingFinished, this, [this, e] { alSalir(e); });
    return e;
}

QCheckBox *TForm44::addCheck(int n, const QString &text)
{
    auto *c = new QCheckBox(text);
    c->setObjectName(QStringLiteral("CheckBox%1").arg(n));
    // Fixed size keeps the box at its natural size in its grid cell.
    c->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_checks[n] = c;
    connect(c, &QCheckBox::toggled, this, [this] { actualizaLienzo(); });
    return c;
}

namespace {

// On a small screen the designer and its preview overlap: the preview is raised each time
// the designer comes forward, so the designer never hides the card.
class PreviewAbove : public QObject
{
public:
    // Parented to the designer, so the filter goes with it.
    explicit PreviewAbove(TForm44 *designer) : QObject(designer), m_designer(designer) {}
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (o == m_designer && e->type() == QEvent::WindowActivate && m_designer->lienzo && m_designer->lienzo->isVisible())
            m_designer->lienzo->raise();
        // Returns false so the activation still reaches the designer.
        return false;
    }

private:
    TForm44 *m_designer;
};

} // namespace

// The stay-on-top flag keeps the designer above the main program's windows.
TForm44::TForm44(QWidget *parent) : FormWindow(parent, Qt::Window | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint)
{
    installEventFilter(new PreviewAbove(this));
    setObjectName(QStringLiteral("Form44"));
    setWindowTitle(QStringLiteral("Configuración PrintQSL"));
    // Tracking lets mouseMoveEvent run with no button held, so any move over the designer brings
    // back a picture that printing hid.
    setMouseTracking(true);

    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Campo")), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("Vertical")), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Horizontal")), 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("Mostrar")), 0, 3);
    // Grid row 0 holds the headers, so the field rows start at 1.
    int r = 1;
    const auto addRow = [&](QWidget *caption, const Row &row) {
        grid->addWidget(caption, r, 0);
        grid->addWidget(addEdit(row.v, QStringLiteral("0")), r, 1);
        grid->addWidget(addEdit(row.h, QStringLiteral("0")), r, 2);
        grid->addWidget(addCheck(row.shown, QString()), r, 3);
        ++r;
    };
    for (const Row &row : kFixedRows)
        addRow(new QLabel(QString::fromUtf8(row.caption)), row);
    addRow(new QLabel(QString::fromUtf8(kChecker.caption)), kChecker);
    for (int k = 0; k < 3; ++k) {
        auto *text = addEdit(kCustomText[k], QStringLiteral("Personalizado"));
        addRow(text, kCustom[k]);
    }
    Button7 = zvk::named<QPushButton>("Button7", QStringLiteral("?"));
    Button7->setMaximumWidth(30);
    // After the 12 fixed rows (1–12), the checker (13) and the three custom rows (14–16), r is 17,
    // so r - 3 puts "?" on row 14, beside the first custom row.
    grid->addWidget(Button7, r - 3, 4);

    auto *other = new QGridLayout;
    int o = 0;
    // Puts the label at column col and the widget at col + 1 on the current row o.
    const auto pair = [&](const QString &label, QWidget *w, int col) {
        other->addWidget(new QLabel(label), o, col);
        other->addWidget(w, o, col + 1);
    };
    pair(QStringLiteral("Tamaño Indicativo"), addEdit(28, QStringLiteral("8")), 0);
    pair(QStringLiteral("Tamaño Para"), addEdit(26, QStringLiteral("8")), 2);
    ++o;
    pair(QStringLiteral("Resto de campos"), addEdit(29, QStringLiteral("8")), 0);
    ComboBox1 = zvk::named<QComboBox>("ComboBox1");
    ComboBox1->addItems({QStringLiteral("Tahoma"), QStringLiteral("Times New Roman"), QStringLiteral("Courier New")});
    pair(QStringLiteral("Fuente"), ComboBox1, 2);
    ++o;
    other->addWidget(addCheck(13, QStringLiteral("Negrita")), o, 0);
    ComboBox3 = zvk::named<QComboBox>("ComboBox3");
    ComboBox3->addItems({QStringLiteral("Negro"), QStringLiteral("Blanco"), QStringLiteral("Rojo")});
    // Index 2 selects "Rojo" until settings are loaded.
    ComboBox3->setCurrentIndex(2);
    pair(QStringLiteral("Color"), ComboBox3, 2);
    ++o;
    pair(QStringLiteral("Texto nota 1"), addEdit(46, QString()), 0);
    pair(QStringLiteral("Ancho"), addEdit(30, QStringLiteral("200")), 2);
    pair(QStringLiteral("Tamaño"), addEdit(31, QStringLiteral("8")), 4);
    ++o;
    pair(QStringLiteral("Texto nota 2"), addEdit(47, QString()), 0);
    pair(QStringLiteral("Ancho"), addEdit(32, QStringLiteral("200")), 2);
    pair(QStringLiteral("Tamaño"), addEdit(33, QStringLiteral("8")), 4);
    ++o;
    ComboBox2 = zvk::named<QComboBox>("ComboBox2");
    ComboBox2->addItems({QStringLiteral("90x140 mm"), QStringLiteral("100x150 mm")});
    pair(QStringLiteral("Tamaño QSL"), ComboBox2, 0);
    pair(QStringLiteral("Posición Y"), addEdit(44, QStringLiteral("0")), 2);
    pair(QStringLiteral("Posición X"), addEdit(45, QStringLiteral("0")), 4);
    ++o;
    other->addWidget(new QLabel(QStringLiteral("Tamaño en mm, posición en pixels...")), o, 0, 1, 6);
    ++o;
    other->addWidget(addCheck(18, QStringLiteral("eQSL")), o, 0);
    other->addWidget(new QLabel(QStringLiteral("Seleccionada:")), o, 2);
    LabelSeleccionada = zvk::plainLabel(QString(), "LabelSeleccionada");
    other->addWidget(LabelSeleccionada, o, 3, 1, 3);

    for (QComboBox *c : {ComboBox1, ComboBox2, ComboBox3})
        connect(c, &QComboBox::currentIndexChanged, this, [this] { actualizaLienzo(); });
    // eQSL mode also changes which controls are enabled, not only the preview.
    connect(m_checks[18], &QCheckBox::toggled, this, [this] { aplicaModoEqsl(); });

    Button1 = zvk::named<QPushButton>("Button1", QStringLiteral("Guardar"));
    Button2 = zvk::named<QPushButton>("Button2", QStringLiteral("Importar"));
    Button3 = zvk::named<QPushButton>("Button3", QStringLiteral("Cerrar"));
    Button4 = zvk::named<QPushButton>("Button4", QStringLiteral("Seleccionar"));
    Button5 = zvk::named<QPushButton>("Button5", QStringLiteral("Vista Previa"));
    Button6 = zvk::named<QPushButton>("Button6", QStringLiteral("Imprimir"));
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {Button4, Button5, Button6, Button1, Button2, Button3})
        buttons->addWidget(b);

    // The settings scroll where the screen is lower than the window; the buttons stay
    // below them, always in reach.
    auto *fields = new QWidget;
    fields->setObjectName(QStringLiteral("Campos"));
    auto *inner = new QVBoxLayout(fields);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->addWidget(zvk::plainLabel(QStringLiteral(
        "Los ajustes se realizan en pixels... Haga los ajustes necesarios y realice alguna impresión de prueba...")));
    inner->addWidget(zvk::plainLabel(QStringLiteral("Escanee una QSL y cárguela para realizar ajustes")));
    inner->addWidget(zvk::plainLabel(QStringLiteral(
        "En las casillas puedes utilizar las flechas del teclado \npara sumar o restar más rápido.")));
    inner->addLayout(grid);
    inner->addLayout(other);
    Campos = new QScrollArea;
    Campos->setObjectName(QStringLiteral("ScrollCampos"));
    Campos->setFrameShape(QFrame::NoFrame);
    // Resizable with no horizontal bar: the fields follow the area's width and only scroll
    // vertically.
    Campos->setWidgetResizable(true);
    Campos->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Campos->setWidget(fields);

    auto *outer = new QVBoxLayout(this);
    outer->addWidget(Campos, 1);
    outer->addLayout(buttons);

    connect(Button1, &QPushButton::clicked, this, &TForm44::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TForm44::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TForm44::Button3Click);
    connect(Button4, &QPushButton::clicked, this, &TForm44::Button4Click);
    connect(Button5, &QPushButton::clicked, this, &TForm44::Button5Click);
    connect(Button6, &QPushButton::clicked, this, &TForm44::Button6Click);
    connect(Button7, &QPushButton::clicked, this, &TForm44::Button7Click);
    // The whole designer without scrolling: the fields, the buttons and the margins.
    const QMargins m = outer->contentsMargins();
    const QSize buttonsSize = buttons->sizeHint();
    // Size hints are taken here, before any shrinking, so m_fullSize is the unscrolled size that
    // ajustaAPantalla starts from each time.
    m_fullSize = QSize(std::max(fields->sizeHint().width(), buttonsSize.width()) + m.left() + m.right(),
                       fields->sizeHint().height() + outer->spacing() + buttonsSize.height() + m.top() + m.bottom());
    setFixedSize(m_fullSize);
}

// Takes the given client place, or the current one.
void TForm44::ajustaAPantalla(const std::optional<QPoint> &en)
{
    // As large as the whole designer where the screen holds it; lower (the fields
    // scroll, with room for their scroll bar) where it does not.
    const QPoint at = en.value_or(geometry().topLeft());
    // The screen area is chosen for the whole designer at that place.
    const QRect area = zvk::availableAreaFor(QRect(at, m_fullSize));
    const QMargins frame = zvk::frameAround(this);
    QSize size = zvk::fitWithinArea(m_fullSize, area, frame);
    if (size.height() < m_fullSize.height())
        size = zvk::fitWithinArea(size + QSize(style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 2, 0), area, frame);
    setFixedSize(size);
    // Moves only for an explicit place, or for a window already moved or already on a screen;
    // otherwise the size changes and the window stays where it is.
    if (en || testAttribute(Qt::WA_Moved) || zvk::isOnScreen(this))
        zvk::placeClient(this, at);
}

TForm44::~TForm44()
{
    // The fields leave their focus while the window goes: their handlers must not run on a
    // designer that is half gone.
    for (const auto &[n, e] : m_edits)
        if (e)
            e->disconnect(this);
}

QLineEdit *TForm44::edit(int n) const
{
    // Unknown numbers give null. ajustes() and ponAjustes() dereference the result, so every
    // number they use must have been created in the constructor.
    const auto it = m_edits.find(n);
    return it == m_edits.end() ? nullptr : it->second;
}

QCheckBox *TForm44::checkBox(int n) const
{
    const auto it = m_checks.find(n);
    return it == m_checks.end() ? nullptr : it->second;
}

QString TForm44::rutaAjustes() const
{
    // Without a data folder the path is empty.
    return zvk::app().folder ? zvk::app().folder->file(QString::fromLatin1(kSettingsFile)) : QString();
}

// The values stay as the edits' raw texts: nothing is parsed or checked here.
QslSettings TForm44::ajustes() const
{
    QslSettings s;
    const auto place = [this](const Row &r) {
        return FieldPlace{edit(r.v)->text(), edit(r.h)->text(), checkBox(r.shown)->isChecked()};
    };
    for (int f = 0; f < kFixedCount; ++f)
        s.fixed[size_t(f)] = place(kFixedRows[f]);
    s.checker = place(kChecker);
    for (int k = 0; k < 3; ++k) {
        s.custom[size_t(k)] = place(kCustom[k]);
        s.customText[size_t(k)] = edit(kCustomText[k])->text();
    }
    s.picture = m_picture;
    s.ownCallSize = edit(28)->text();
    s.otherSize = edit(29)->text();
    s.fontIndex = ComboBox1->currentIndex();
    s.bold = checkBox(13)->isChecked();
    s.note1Text = edit(46)->text();
    s.note1Width = edit(30)->text();
    s.note1Size = edit(31)->text();
    s.note2Text = edit(47)->text();
    s.note2Width = edit(32)->text();
    s.note2Size = edit(33)->text();
    s.offsetY = edit(44)->text();
    s.offsetX = edit(45)->text();
    s.cardSize = ComboBox2->currentIndex();
    s.paraSize = edit(26)->text();
    s.colorIndex = ComboBox3->currentIndex();
    s.eqsl = checkBox(18)->isChecked();
    // The designer's place is always stored, the canvas's only when a canvas is attached.
    s.designerPos = geometry().topLeft();
    if (lienzo)
        s.canvasPos = lienzo->geometry().topLeft();
    return s;
}

void TForm44::ponAjustes(const QslSettings &s, bool conEstadoVentanas)
{
    // Each setText or setChecked below fires a change signal. m_loading keeps those from
    // refreshing the preview dozens of times; the one aplicaModoEqsl at the end does it once.
    m_loading = true;
    const auto place = [this](const Row &r, const FieldPlace &p) {
        edit(r.v)->setText(p.vertical);
        edit(r.h)->setText(p.horizontal);
        checkBox(r.shown)->setChecked(p.shown);
    };
    for (int f = 0; f < kFixedCount; ++f)
        place(kFixedRows[f], s.fixed[size_t(f)]);
    place(kChecker, s.checker);
    for (int k = 0; k < 3; ++k) {
        place(kCustom[k], s.custom[size_t(k)]);
        edit(kCustomText[k])->setText(s.customText[size_t(k)]);
    }
    m_picture = s.picture;
    // The picture is kept as a file name, shown as given in the label.
    LabelSeleccionada->setText(s.picture);
    edit(28)->setText(s.ownCallSize);
    edit(29)->setText(s.otherSize);
    ComboBox1->setCurrentIndex(s.fontIndex);
    checkBox(13)->setChecked(s.bold);
    edit(46)->setText(s.note1Text);
    edit(30)->setText(s.note1Width);
    edit(31)->setText(s.note1Size);
    edit(47)->setText(s.note2Text);
    edit(32)->setText(s.note2Width);
    edit(33)->setText(s.note2Size);
    edit(44)->setText(s.offsetY);
    edit(45)->setText(s.offsetX);
    ComboBox2->setCurrentIndex(s.cardSize);
    edit(26)->setText(s.paraSize);
    ComboBox3->setCurrentIndex(s.colorIndex);
    // Only the program's own settings file carries window state. Imports leave the window places
    // and the eQSL tick as they are.
    if (conEstadoVentanas) {
        // The places are those of the client areas, given back the same way so the
        // windows never walk; each is kept on the screens at its size.
        if (s.designerPos)
            ajustaAPantalla(s.designerPos);
        if (lienzo && s.canvasPos)
            lienzo->colocaEn(*s.canvasPos);
        // Its toggled handler also runs aplicaModoEqsl, but the refresh it asks for is skipped
        // because m_loading is still true.
        checkBox(18)->setChecked(s.eqsl);
    }
    m_loading = false;
    aplicaModoEqsl();
}

void TForm44::FormShow()
{
    const QString path = rutaAjustes();
    if (QFileInfo::exists(path)) {
        const ReadResult r = readFile(path);
        // An unreadable file leaves the widgets unchanged. Any problem text is shown even when the
        // file was read.
        if (r.readable)
            ponAjustes(r.settings, r.hasWindowState);
        if (!r.problem(path).isEmpty())
            say(r.problem(path));
    }
    // No place is given, so the designer is fitted at its current place.
    ajustaAPantalla();
    muestraLienzo();
}

void TForm44::muestraLienzo()
{
    if (!lienzo)
        return;
    if (lienzo->isVisible()) {
        // An already visible preview is redrawn with its picture reloaded.
        lienzo->aplica(true);
    } else {
        // The preview beside the designer: shown without taking the designer's focus. The
        // first time it stands where the designer leaves its card in sight.
        if (!lienzo->testAttribute(Qt::WA_Moved) && !zvk::isOnScreen(lienzo)) {
            lienzo->aplica(true); // (its size is the card's, and its stored place is taken)
            // Placed beside the designer's top-right corner only if aplica did not take a stored
            // place.
            if (!lienzo->testAttribute(Qt::WA_Moved))
                zvk::firstplace::place(lienzo, Qt::TopRightCorner, {this});
        }
        lienzo->show();
    }
    // Raised in both branches so the designer never covers it.
    lienzo->raise();
}

void TForm44::actualizaLienzo()
{
    // A hidden canvas is not redrawn; it is updated when shown again.
    if (!m_loading && lienzo && lienzo->isVisible())
        lienzo->aplica();
}

void TForm44::aplicaModoEqsl()
{
    // In eQSL mode the card size, both offsets and the select, preview and print buttons are
    // disabled.
    const bool on = checkBox(18)->isChecked();
    for (QWidget *w : std::initializer_list<QWidget *>{ComboBox2, edit(44), edit(45), Button5, Button4, Button6})
        w->setEnabled(!on);
    actualizaLienzo();
}

void TForm44::alSalir(QLineEdit *e)
{
    // The number comes from the object name set in addEdit.
    const int n = e->objectName().mid(4).toInt();
    if (isText(n)) {
        // Custom captions are never left empty; the note texts (46, 47) may stay empty.
        if (in(n, {35, 40, 41}) && e->text().isEmpty())
            e->setText(QStringLiteral("Personalizado"));
        return;
    }
    if (isOffset(n)) {
        // An empty field, a lone "-" or a value outside the 32-bit range resets the offset to "0";
        // a valid 0 is kept.
        if (!zvk::toInt32(e->text()))
            e->setText(QStringLiteral("0"));
        return;
    }
    // Example: width edit 30 emptied on leaving becomes "200", size edit 31 becomes "8", and a
    // position edit becomes "0".
    if (e->text().isEmpty())
        e->setText(isSize(n) ? QStringLiteral("8") : isWidth(n) ? QStringLiteral("200") : QStringLiteral("0"));
}

bool TForm44::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *e = qobject_cast<QLineEdit *>(watched);
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (e && (key == Qt::Key_Up || key == Qt::Key_Down)) {
            if (const auto valor = zvk::toInt32(e->text())) {
                // Added in 64 bits, so 2147483647 plus Up does not wrap; the check below then
                // drops it and the text stays unchanged.
                const qint64 nuevo = qint64(*valor) + (key == Qt::Key_Up ? 1 : -1);
                if (zvk::toInt32(QString::number(nuevo)))
                    e->setText(QString::number(nuevo));
            }
            // The arrow is consumed even when the text is not a number, so the edit never moves
            // its cursor on Up/Down.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TForm44::mouseMoveEvent(QMouseEvent *e)
{
    QWidget::mouseMoveEvent(e);
    // Brings the picture back after Button6 hid it for printing.
    if (lienzo)
        lienzo->muestraImagen();
}

void TForm44::mousePressEvent(QMouseEvent *e)
{
    QWidget::mousePressEvent(e);
    if (lienzo)
        lienzo->muestraImagen();
}

bool TForm44::escribe(Writer writer, bool conEstadoVentanas, const QString &pathIn)
{
    // An empty path means the program's settings file.
    const QString path = pathIn.isEmpty() ? rutaAjustes() : pathIn;
    QString error;
    // Always writes the widgets' current values. A failure is reported with the path and the
    // error, and false lets the callers stop.
    if (!writeFile(path, ajustes(), writer, conEstadoVentanas, &error)) {
        say(QStringLiteral("No se han podido guardar los ajustes PrintQSL en %1: %2").arg(path, error));
        return false;
    }
    return true;
}

bool TForm44::FormCloseQuery()
{
    // Saved with the window places, which only this call and the settings file carry.
    escribe(Writer::CierreDisenador, true); // a failure is told; the designer closes all the same
    if (lienzo)
        lienzo->close();
    // Never refuses the close.
    return true;
}

void TForm44::closeEvent(QCloseEvent *e)
{
    FormCloseQuery();
    QWidget::closeEvent(e);
}

void TForm44::Button1Click()
{
    // The settings file is written first; the export is only offered when that worked.
    if (!escribe(Writer::Guardar, false))
        return;
    zvk::Prompter *p = zvk::app().prompter;
    if (!p)
        return;
    const auto name = p->saveFileName(QStringLiteral("Exportar ajustes PrintQSL"), QStringLiteral("printer save|*.prt"),
                                      QString());
    if (!name || name->isEmpty())
        return;
    QString path = *name;
    // A name with no suffix gets ".prt", so "ajustes" becomes "ajustes.prt".
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".prt");
    if (QFileInfo::exists(path) && !p->askYesNo(QString::fromUtf8(kOverwrite)))
        return;
    escribe(Writer::Exportar, false, path);
}

void TForm44::Button2Click()
{
    // The canvas is closed before the import and shown again after it, even when the user cancels.
    if (lienzo)
        lienzo->close();
    zvk::Prompter *p = zvk::app().prompter;
    const auto name = p ? p->openFileName(QStringLiteral("Importar ajustes PrintQSL"), QStringLiteral("printer save|*.prt"),
                                          QString())
                        : std::nullopt;
    if (name && !name->isEmpty()) {
        const ReadResult r = readFile(*name);
        // Imported without window state, so the designer, the canvas and the eQSL tick stay as
        // they are.
        if (r.readable)
            ponAjustes(r.settings, false);
        if (!r.problem(*name).isEmpty())
            say(r.problem(*name));
    }
    muestraLienzo();
}

void TForm44::Button3Click()
{
    escribe(Writer::Cerrar, false);
    close();
}

void TForm44::Button4Click()
{
    zvk::Prompter *p = zvk::app().prompter;
    if (!p)
        return;
    QStringList patterns;
    // The filter lists each format Qt can read, as "*.png;*.jpg" and so on.
    for (const QByteArray &f : QImageReader::supportedImageFormats())
        patterns << QStringLiteral("*.") + QString::fromLatin1(f);
    const auto name = p->openFileName(QStringLiteral("Seleccionar QSL"),
                                      QStringLiteral("Imágenes|") + patterns.join(u';'), QString());
    if (!name || name->isEmpty())
        return;
    m_picture = *name;
    LabelSeleccionada->setText(m_picture);
    escribe(Writer::Seleccionar, false);
    if (lienzo) {
        // Closing and showing again makes the canvas apply the settings anew and load the newly
        // chosen picture; the canvas is shown even if it was hidden.
        lienzo->close();
        lienzo->show();
    }
}

void TForm44::Button5Click()
{
    muestraLienzo();
}

void TForm44::Button6Click()
{
    say(QString::fromUtf8(kPaperReminder));
    // The picture is hidden before anything else, so only the texts reach the card. If the save
    // fails it stays hidden until the mouse moves over the designer.
    if (lienzo)
        lienzo->ocultaImagen();
    if (!escribe(Writer::Imprimir, false) || !lienzo)
        return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(QPageLayout::Landscape);
    bool ok = false;
    // The configuraImpresora hook, when set, replaces the print dialog.
    if (configuraImpresora) {
        ok = configuraImpresora(printer);
    } else {
        QPrintDialog dlg(&printer, this);
        dlg.setObjectName(QStringLiteral("PrinterSetupDialog1"));
        ok = zvk::front::exec(&dlg) == QDialog::Accepted;
    }
    // Prints only after the setup was accepted; a failed print is reported.
    if (ok && !lienzo->imprime(printer))
        say(QStringLiteral("No se ha podido imprimir la QSL."));
}

void TForm44::Button7Click()
{
    // Without an info window the button does nothing.
    if (info)
        zvk::front::exec(info);
}
