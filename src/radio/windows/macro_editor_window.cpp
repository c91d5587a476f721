/*
 * Provides the macro editor dialog: twelve tabs, each with a button caption and a macro text, a
 * read-only list of the macro variables, and a four-by-four colour grid for a button's background
 * and font colours. Macro texts are edited with LF line breaks and handed out with CR LF.
 * setActual gathers captions, texts and the stored colour names into a MacroSet, and ponSet puts a
 * set's captions and texts back. FormCreate loads the default file over the form's own macros;
 * Accept writes the set back to that file, Save writes it elsewhere, and Open replaces it only
 * when a file reads whole. Results reach the digital-modes window through the titulosPuestos,
 * pintaMacroPedida and autoTimeFijado signals.
 */
#include "radio/windows/macro_editor_window.h"

#include "platform/front_window.h"
#include "core/windows/forms.h"
#include "platform/data_folder.h"
#include "platform/prompter.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

using namespace zvk;

namespace {

// Each colour cell is 22 pixels square, in four columns, so the sixteen colours form a
// four-by-four grid.
constexpr int kCell = 22;
constexpr int kColumns = 4;
// Passed as is to the prompter's open and save dialogs.
const char *const kFilter = "Macros ZVK (*.zvm)|*.zvm";

const char *const kHelp[] = {
    "<RX>........ Detiene transmisión",
    "<TX>............Inicia transmisión",
    "<LIMPIA>............Limpia datos",
    "<AUTO> ......Activa auto-macro",
    "<MIINDI>...Indicativo empleado",
    "<INDI>..Indicativo corresponsal",
    "<SUNOMBRE>.Nombre correspo.",
    "<LOCATOR>....Nuestra posición",
    "<MINOMBRE> .Nombre operador",
    "<SIGNAL>.................Señal db",
    "<FRECUENCIA>.......Frecuencia",
    "<BANDA>....................Banda",
    "<SOFTWARE>......ZVK Desktop",
    "<VERSION>........Versión ZVK D",
    "<FECHA>.............Fecha actual",
    "<HORA>...............Hora  actua",
    "<NUMERAL>............Progresivo",
    "<INTER>.....Intercambio recibido",
};

// Each note group holds up to six lines; shorter groups are padded with null pointers, which
// helpText skips.
const char *const kNotes[][6] = {
    {"<AUTO> solo se activa con ", "Macro 1."},
    {"<LIMPIA> limpia las casillas en", "la zona de Datos."},
    {"Macro 1 no es combinable con ", "otros Macros."},
    {"<RX>, <TX>, <LIMPIA> y", "<AUTO> incluyen un salto de", "línea."},
    {"Juega con los espacios y con los", "saltos de línea hasta que el", "mensaje se envíe como tu ",
     "quieres.", "Cuando transmitas puedes ", "combinar los macros que desees."},
};

QString helpText()
{
    QStringList lines;
    for (const char *l : kHelp)
        lines << QString::fromUtf8(l);
    // A rule of 40 dashes follows the variable list and each note group.
    const QString rule(40, QLatin1Char('-'));
    lines << rule;
    for (const auto &group : kNotes) {
        for (const char *l : group)
            if (l)
                lines << QString::fromUtf8(l);
        lines << rule;
    }
    return lines.join(QLatin1Char('\n'));
}

const char *const kNoteFirst =
    "Color Macro: click derecho color de fondo (BG) e izquierdo color de fuente (FG). Salvo en Macro 1.";
const char *const kNoteOthers =
    "Color Macro: click derecho color de fondo (BG) e izquierdo color de fuente (FG).";

} // namespace

// ---- The colour grid ----------------------------------------------------------------------

MacroColourGrid::MacroColourGrid(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ColorGrid1"));
    setFixedSize(sizeHint());
}

QSize MacroColourGrid::sizeHint() const
{
    // Four columns and 16/4 = 4 rows of 22 pixels, plus one: 89 by 89 pixels.
    return {kColumns * kCell + 1, (16 / kColumns) * kCell + 1};
}

QRect MacroColourGrid::cellRect(int i) const
{
    // Cells run row by row: cell 6 is column 2, row 1, at (44, 22).
    return {(i % kColumns) * kCell, (i / kColumns) * kCell, kCell, kCell};
}

void MacroColourGrid::setIndices(int foreground, int background)
{
    // Out-of-range indices land on cell 0 or 15, so a mark is always drawn in the grid.
    ForegroundIndex = std::clamp(foreground, 0, 15);
    BackgroundIndex = std::clamp(background, 0, 15);
    update();
}

void MacroColourGrid::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    QFont f = font();
    // The labels use 70% of the widget's font, with a floor of 5 points, to fit inside a 22-pixel
    // cell.
    f.setPointSizeF(std::max(5.0, f.pointSizeF() * 0.7));
    p.setFont(f);
    for (int i = 0; i < 16; ++i) {
        unsigned rgb = 0;
        radio::macroColourRgb(radio::macroColourName(i), &rgb);
        const QColor c = QColor::fromRgb(rgb);
        const QRect r = cellRect(i);
        // When the grid is disabled (the first tab), colours are drawn lighter to show they cannot
        // be picked.
        p.fillRect(r, isEnabled() ? c : c.lighter(150));
        p.setPen(Qt::darkGray);
        p.drawRect(r.adjusted(0, 0, -1, -1));
        // White marks on dark cells and black on light ones keep FG and BG readable. FG sits
        // top-left and BG bottom-right, so both fit when they share a cell.
        const QColor mark = qGray(c.rgb()) < 128 ? Qt::white : Qt::black;
        p.setPen(mark);
        if (i == ForegroundIndex)
            p.drawText(r.adjusted(1, 1, 0, 0), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("FG"));
        if (i == BackgroundIndex)
            p.drawText(r.adjusted(0, 0, -1, -1), Qt::AlignRight | Qt::AlignBottom, QStringLiteral("BG"));
    }
}

void MacroColourGrid::mousePressEvent(QMouseEvent *e)
{
    for (int i = 0; i < 16; ++i) {
        if (!cellRect(i).contains(e->position().toPoint()))
            continue;
        // The left button sets the font colour and the right button the background; any other
        // button changes nothing and emits nothing.
        if (e->button() == Qt::LeftButton)
            ForegroundIndex = i;
        else if (e->button() == Qt::RightButton)
            BackgroundIndex = i;
        else
            return;
        update();
        emit changed();
        return;
    }
}

// ---- The editor ---------------------------------------------------------------------------

TForm14::TForm14(QWidget *parent) : FormWindow(parent, Qt::Dialog | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("Form14"));
    setWindowTitle(QString::fromUtf8("Configuración de Macros"));

    TabbedNotebook1 = new QTabWidget(this);
    TabbedNotebook1->setObjectName(QStringLiteral("TabbedNotebook1"));
    for (int i = 0; i < radio::kMacroCount; ++i) {
        auto *page = new QWidget;
        auto *g = new QGridLayout(page);
        texto[i] = new QLineEdit(page);
        texto[i]->setObjectName(QStringLiteral("texto%1").arg(i + 1));
        macro[i] = new QPlainTextEdit(page);
        macro[i]->setObjectName(QStringLiteral("macro%1").arg(i + 1));
        g->addWidget(new QLabel(QString::fromUtf8("Texto Botón"), page), 0, 0);
        g->addWidget(texto[i], 0, 1);
        // Tabs 11 and 12 label their macro with its number; the others show only Macro.
        g->addWidget(new QLabel(i >= 10 ? QStringLiteral("Macro %1").arg(i + 1) : QStringLiteral("Macro"), page), 1, 0,
                     Qt::AlignTop);
        g->addWidget(macro[i], 1, 1);
        if (i == 0) {
            g->addWidget(new QLabel(QString::fromUtf8("Macro --> habilita el modo <AUTO> Macro no combinable con las demás"),
                                    page),
                         2, 0, 1, 2);
            auto *row = new QHBoxLayout;
            Edit1 = new QLineEdit(QStringLiteral("10"), page);
            Edit1->setObjectName(QStringLiteral("Edit1"));
            // Digits only, so the field may also be empty; the upper limit is applied by
            // Edit1KeyUp.
            Edit1->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), Edit1));
            Edit1->setMaximumWidth(60);
            row->addWidget(new QLabel(QStringLiteral("AUTO TIME:"), page));
            row->addWidget(Edit1);
            row->addWidget(new QLabel(QStringLiteral("Máximo 20 segundos"), page));
            row->addStretch();
            g->addLayout(row, 3, 0, 1, 2);
        }
        TabbedNotebook1->addTab(page, QString::fromUtf8("Botón %1").arg(i + 1));
    }

    notaColor = new QLabel(QString::fromUtf8(kNoteFirst), this);
    notaColor->setObjectName(QStringLiteral("notaColor"));
    notaColor->setWordWrap(true);
    ColorGrid1 = new MacroColourGrid(this);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setPlainText(helpText());
    Memo1->setMinimumWidth(230);

    Button1 = new QPushButton(QStringLiteral("&Guardar Macros"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(QStringLiteral("&Abrir Macros"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button3 = new QPushButton(QStringLiteral("&Aceptar"), this);
    Button3->setObjectName(QStringLiteral("Button3"));
    // No button is auto-default, so Enter in a field does not press one.
    for (QPushButton *b : {Button1, Button2, Button3})
        b->setAutoDefault(false);

    auto *colours = new QHBoxLayout;
    colours->addWidget(ColorGrid1);
    colours->addWidget(notaColor, 1);
    auto *left = new QVBoxLayout;
    left->addWidget(TabbedNotebook1, 1);
    left->addLayout(colours);
    auto *centre = new QHBoxLayout;
    centre->addLayout(left, 1);
    centre->addWidget(Memo1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    buttons->addStretch();
    buttons->addWidget(Button3);
    auto *outer = new QVBoxLayout(this);
    outer->addLayout(centre, 1);
    outer->addLayout(buttons);

    // The form's own macros, kept when the default set cannot be read.
    texto[0]->setText(QStringLiteral("CQ"));
    macro[0]->setPlainText(QStringLiteral("CQ CQ CQ de <MIINDI> <MIINDI> pse K\n\n"));
    texto[1]->setText(QStringLiteral("CQ CQ"));
    macro[1]->setPlainText(QStringLiteral("CQ CQ CQ de <MIINDI> <MIINDI> <MIINDI>\nCQ CQ CQ de <MIINDI> pse K\n"));
    // Macros 3..12 default to their number as both caption and text.
    for (int i = 2; i < radio::kMacroCount; ++i) {
        texto[i]->setText(QStringLiteral("Macro %1").arg(i + 1));
        macro[i]->setPlainText(QStringLiteral("Macro %1\n").arg(i + 1));
    }

    connect(TabbedNotebook1, &QTabWidget::currentChanged, this, &TForm14::TabbedNotebook1Click);
    connect(Edit1, &QLineEdit::textEdited, this, &TForm14::Edit1KeyUp);
    connect(Button1, &QPushButton::clicked, this, &TForm14::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TForm14::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TForm14::Button3Click);
    // The grid starts disabled because the first tab is current, and macro 1 keeps its own
    // colours.
    ColorGrid1->setEnabled(false);
}

QString TForm14::textoMacro(int n) const
{
    // n counts from 1; outside 1..12 the result is an empty text.
    if (n < 1 || n > radio::kMacroCount)
        return {};
    QString t = macro[n - 1]->toPlainText();
    // A final line break is added if it is missing, then every LF becomes CR LF: "CQ" gives
    // "CQ\r\n". An empty text stays empty.
    if (!t.isEmpty() && !t.endsWith(QLatin1Char('\n')))
        t += QLatin1Char('\n');
    t.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return t;
}

radio::MacroSet TForm14::setActual() const
{
    radio::MacroSet set;
    for (int i = 0; i < radio::kMacroCount; ++i) {
        set.captions[i] = texto[i]->text();
        set.texts[i] = textoMacro(i + 1);
        // Colours come from the names stored by colorMacro, not from the grid's current marks.
        set.backgrounds[i] = m_fondo[i];
        set.foregrounds[i] = m_fuente[i];
    }
    return set;
}

void TForm14::ponSet(const radio::MacroSet &set)
{
    for (int i = 0; i < radio::kMacroCount; ++i) {
        texto[i]->setText(set.captions[i]);
        QString t = set.texts[i];
        // CR LF is turned back into LF for editing; colours are left as they are.
        t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        macro[i]->setPlainText(t);
    }
}

void TForm14::FormCreate()
{
    // With no path set, the default set is pordefecto.zvm in the data folder; with no data folder
    // the path stays empty.
    if (macroFile.isEmpty() && app().folder)
        macroFile = app().folder->file(QStringLiteral("pordefecto.zvm"));
    radio::MacroSet set = setActual();
    const radio::MacroSetLoad load = radio::readMacroSet(macroFile, set, false);
    // A short default set still gives the macros it holds; the others keep the form's own,
    // and the digital-modes window keeps its captions.
    ponSet(set);
    // Captions and colours are sent to the digital-modes window only when the whole file was read.
    if (load.complete)
        ponbotones();
}

void TForm14::ponbotones()
{
    // The tab index counts from 0, so n is the macro number; macro 1's colours are never sent.
    const int n = TabbedNotebook1->currentIndex() + 1;
    if (n >= 2 && n <= radio::kMacroCount)
        emit pintaMacroPedida(n, radio::macroColourName(ColorGrid1->BackgroundIndex),
                              radio::macroColourName(ColorGrid1->ForegroundIndex));
    std::array<QString, radio::kMacroCount> titulos;
    for (int i = 0; i < radio::kMacroCount; ++i)
        titulos[i] = texto[i]->text();
    // All twelve captions are sent on every call, even when only one has changed.
    emit titulosPuestos(titulos);
}

void TForm14::TabbedNotebook1Click()
{
    const int n = TabbedNotebook1->currentIndex() + 1;
    // Tab 1 gets the note that its colours cannot be set, and the grid is disabled for it.
    notaColor->setText(QString::fromUtf8(n == 1 ? kNoteFirst : kNoteOthers));
    if (n <= 1) {
        ColorGrid1->setEnabled(false);
        return;
    }
    ColorGrid1->setEnabled(true);
    // Any other tab loads that macro's stored colours into the grid marks.
    ColorGrid1->setIndices(radio::macroColourIndex(m_fuente[n - 1]), radio::macroColourIndex(m_fondo[n - 1]));
}

void TForm14::FormShow()
{
    ColorGrid1->setEnabled(TabbedNotebook1->currentIndex() != 0);
    // The dialog is centred on the owner's frame; with no parent its position is left unchanged.
    if (QWidget *owner = parentWidget()) {
        QRect r = geometry();
        r.moveCenter(owner->frameGeometry().center());
        move(r.topLeft());
    }
}

void TForm14::colorMacro(int n, const QString &fondo, const QString &fuente)
{
    if (n < 1 || n > radio::kMacroCount)
        return;
    m_fondo[n - 1] = fondo;
    m_fuente[n - 1] = fuente;
}

void TForm14::Edit1KeyUp()
{
    bool ok = false;
    const int v = Edit1->text().toInt(&ok);
    // Only values above the maximum are rewritten. textEdited fires only on typing, so this
    // setText does not call back.
    if (ok && v > radio::kAutoTimeMax)
        Edit1->setText(QString::number(radio::kAutoTimeMax));
}

void TForm14::editaBoton(int n)
{
    if (n < 1 || n > radio::kMacroCount)
        return;
    TabbedNotebook1->setCurrentIndex(n - 1);
    // Called directly because setCurrentIndex emits nothing when the tab is already current, and
    // the note and grid must still match the tab.
    TabbedNotebook1Click();
    ColorGrid1->setIndices(radio::macroColourIndex(m_fuente[n - 1]), radio::macroColourIndex(m_fondo[n - 1]));
    // Application-modal, so the other windows wait until the editor closes.
    setWindowModality(Qt::ApplicationModal);
    zvk::front::show(this);
    raise();
    activateWindow();
}

void TForm14::Button3Click()
{
    // Captions and the current tab's colours are sent before the check, so they reach the window
    // even when an empty AUTO TIME keeps the dialog open.
    ponbotones();
    if (Edit1->text().trimmed().isEmpty()) {
        Edit1->setFocus();
        return;
    }
    // The repeat time is announced before the write, so it takes effect even if saving fails.
    const int seconds = radio::autoTimeSeconds(Edit1->text());
    emit autoTimeFijado(seconds);
    QString why;
    // A failed write shows the reason when a prompter exists and leaves the dialog open.
    if (!radio::writeMacroSet(macroFile, setActual(), &why)) {
        if (app().prompter)
            app().prompter->message(QStringLiteral("No se han podido guardar las macros en ") + macroFile
                                    + QStringLiteral(": ") + why);
        return;
    }
    accept();
}

void TForm14::Button1Click()
{
    const radio::MacroSet set = setActual();
    Prompter *ask = app().prompter;
    // Without a prompter no file name can be asked for, so nothing is saved.
    if (!ask)
        return;
    const QString dir = app().folder ? app().folder->root() : QString();
    auto file = ask->saveFileName(QStringLiteral("Macros"), QString::fromLatin1(kFilter), dir);
    if (!file || file->isEmpty())
        return;
    // A name with no extension gets .zvm, so "net" becomes "net.zvm".
    if (QFileInfo(*file).suffix().isEmpty())
        *file += QStringLiteral(".zvm");
    if (QFileInfo::exists(*file) && !ask->askYesNo(QString::fromUtf8("¿Sobreinscribir archivo?...")))
        return;
    QString why;
    if (!radio::writeMacroSet(*file, set, &why)) {
        ask->message(QStringLiteral("No se han podido guardar las macros en ") + *file + QStringLiteral(": ") + why);
        return;
    }
    // The buttons are updated only after the file is written.
    ponbotones();
    accept();
}

void TForm14::Button2Click()
{
    Prompter *ask = app().prompter;
    if (!ask)
        return;
    const QString dir = app().folder ? app().folder->root() : QString();
    const auto file = ask->openFileName(QStringLiteral("Macros"), QString::fromLatin1(kFilter), dir);
    if (!file || file->isEmpty())
        return;
    // All or nothing: a set that cannot be read whole changes no field.
    radio::MacroSet set = setActual();
    const radio::MacroSetLoad load = radio::readMacroSet(*file, set, false);
    if (!load.complete) {
        ask->message(QStringLiteral("No se ha podido abrir el archivo de macros ") + *file + QStringLiteral(": ")
                     + load.error);
        return;
    }
    ponSet(set);
    // After a full read, the window gets the new captions and the current tab's colours, and the
    // dialog closes.
    ponbotones();
    accept();
}
