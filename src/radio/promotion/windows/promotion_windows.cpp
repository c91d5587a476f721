/*
 * Builds the audience screen and its control panel and ties them together. A panel button takes
 * its phrase field, upper-cases it, fills the variables through the `valores` and `alfabeto`
 * callbacks and passes the text to `pantalla`, which fits it to its window. The screen refits on
 * each resize, font choice and new text by searching for the largest pixel size whose word-wrapped
 * text fits the label. The panel loads the data folder's phrase file when it is created, saves and
 * opens other files through the application's prompter, and switches between a narrow button
 * column and a wide editing view.
 */
#include "radio/promotion/windows/promotion_windows.h"

#include "platform/front_window.h"
#include "core/windows/forms.h"
#include "platform/data_folder.h"
#include "platform/prompter.h"
#include "platform/widgets.h"

#include <QColorDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

using namespace zvk::promotion;

namespace {

// Height of the screen's tool bar; the design area for text is the designed height minus this, 492
// pixels.
constexpr int kToolBar = 33;
// The screen opens at this size, and ajustaTexto scales the chosen font by the window's ratio to
// this design.
constexpr int kDesignWidth = 721;
constexpr int kDesignHeight = 525;
// Smallest pixel size the fitting will use, even when text at this size still overflows the label.
constexpr int kMinPixels = 8;

// Button captions and caption fields hold these until a complete phrase file replaces them.
const char *const kDefaultCaptions[kPhrases] = {"CQ", "Responder", "Nombre", "Despedida",
                                                "Personal 1", "Personal 2", "Personal 3"};

// The form's phrases before any file is read.
const char *const kDefaultPhrases[kPhrases] = {
    "CQ CQ CQ DE <MYCALL>, ESTACIÓN DE RADIO DEL COLEGIO DE NUESTRA CIUDAD. CAMBIO",
    "<CALL> DE <MYCALL>, TE RECIBO 5-9 DESDE NUESTRA CIUDAD. CAMBIO",
    "<CALL> DE <MYCALL> MI NOMBRE ES <OPERADOR>, <NOMBRE> Y TENGO ... AÑOS. ¿QSL?",
    "MUCHAS GRACIAS POR TU CONTACTO, 7-3 <CALL> DE <MYCALL>",
    "<SUINDI> DE <MIINDI> GRACIAS AMIGO POR TU CONTACTO. 7-3",
    "<CALL> DE <MYCALL>",
    "<CALL> DE <MYCALL>"};

const QString kFilter = QStringLiteral("Ficheros de Promoción de la Radio (*.zvp)|*.zvp");

// May return null; each caller checks before using it.
zvk::Prompter *prompter()
{
    return zvk::app().prompter;
}

QString upper(const QString &s)
{
    // Character by character, so the text keeps its length.
    QString u = s;
    // QChar::toUpper maps one UTF-16 unit to one, while upper-casing a whole string can lengthen
    // it, for example ß to SS.
    for (QChar &c : u)
        c = c.toUpper();
    return u;
}

} // namespace

// ---- TForm7 ---------------------------------------------------------------------------

TForm7::TForm7(QWidget *parent) : FormWindow(parent, Qt::Window | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("Form7"));
    setWindowTitle(QStringLiteral("Pantalla de Promoción de la Radio"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    auto *bar = new QWidget;
    bar->setFixedHeight(kToolBar);
    auto *barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(2, 2, 2, 2);
    SpeedButton2 = zvk::named<QToolButton>("SpeedButton2");
    SpeedButton2->setText(QStringLiteral("Fuente"));
    SpeedButton2->setToolTip(QStringLiteral("Fuente"));
    SpeedButton1 = zvk::named<QToolButton>("SpeedButton1");
    SpeedButton1->setText(QStringLiteral("Color"));
    SpeedButton1->setToolTip(QStringLiteral("Color"));
    barLayout->addWidget(SpeedButton2);
    barLayout->addWidget(SpeedButton1);
    barLayout->addStretch();

    Label1 = zvk::plainLabel(QString(), "Label1");
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setWordWrap(true);
    Label1->setAutoFillBackground(true);
    // The ignored size policy keeps the label's text from setting the window's minimum size, so
    // the window can shrink and ajustaTexto shrinks the font instead.
    Label1->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    QPalette lp = Label1->palette();
    lp.setColor(QPalette::Window, Qt::white);
    Label1->setPalette(lp);
    // m_font holds the operator's choice at its unscaled size; the label is only ever given scaled
    // copies.
    m_font = QFont(QStringLiteral("Tahoma"));
    m_font.setPixelSize(40);
    Label1->setFont(m_font);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(Label1, 1);

    resize(kDesignWidth, kDesignHeight);
    // screen() can be null, and then the window keeps its default position.
    if (const QScreen *s = screen()) {
        const QRect avail = s->availableGeometry();
        move(avail.center() - rect().center());
    }

    connect(SpeedButton1, &QToolButton::clicked, this, &TForm7::SpeedButton1Click);
    connect(SpeedButton2, &QToolButton::clicked, this, &TForm7::SpeedButton2Click);
}

void TForm7::muestra(const QString &text)
{
    Label1->setText(text);
    ajustaTexto();
}

void TForm7::SpeedButton1Click()
{
    // The dialog starts from the label's current background; only the label changes colour, and
    // the window behind it stays white.
    QColorDialog dlg(Label1->palette().color(QPalette::Window), this);
    dlg.setObjectName(QStringLiteral("ColorDialog1"));
    dlg.setOption(QColorDialog::DontUseNativeDialog);
    if (zvk::front::exec(&dlg) != QDialog::Accepted)
        return;
    QPalette lp = Label1->palette();
    lp.setColor(QPalette::Window, dlg.currentColor());
    Label1->setPalette(lp);
}

void TForm7::SpeedButton2Click()
{
    // The dialog starts from the unscaled choice, so an accepted font replaces m_font and is then
    // scaled again to the window.
    QFontDialog dlg(m_font, this);
    dlg.setObjectName(QStringLiteral("FontDialog1"));
    dlg.setOption(QFontDialog::DontUseNativeDialog);
    if (zvk::front::exec(&dlg) != QDialog::Accepted)
        return;
    m_font = dlg.selectedFont();
    ajustaTexto();
}

void TForm7::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    // Every resize refits the text to the label's new area.
    ajustaTexto();
}

// The chosen font grows and shrinks with the window (its size is meant for the designed
// window), then shrinks further until the whole word-wrapped text fits the label.
void TForm7::ajustaTexto()
{
    const QSize area = Label1->contentsRect().size();
    // Before layout, or when the label is shrunk to nothing, there is no area to fit, so the
    // current font is left as it is.
    if (area.width() <= 0 || area.height() <= 0)
        return;
    // A font set in points reports a pixel size of -1, so its metric height stands in as the base.
    const int base = m_font.pixelSize() > 0 ? m_font.pixelSize()
                                            : QFontMetrics(m_font).height();
    // The smaller ratio keeps the text's proportions. Example: a label of 1442 by 984, twice the
    // design text area of 721 by 492, with a 40 px font gives hi = 80.
    const double scale = std::min(double(area.width()) / kDesignWidth,
                                  double(area.height()) / (kDesignHeight - kToolBar));
    int hi = std::max(kMinPixels, int(base * scale));
    const QString text = Label1->text();
    const auto fits = [&](int px) {
        QFont f = m_font;
        f.setPixelSize(px);
        const QRect r = QFontMetrics(f).boundingRect(QRect(QPoint(0, 0), area),
                                                     Qt::AlignCenter | Qt::TextWordWrap, text);
        return r.width() <= area.width() && r.height() <= area.height();
    };
    int best = kMinPixels;
    // The scaled size is kept when it fits; only when it does not is a smaller one searched for.
    if (fits(hi)) {
        best = hi;
    } else {
        int lo = kMinPixels;
        while (lo < hi) { // largest size that fits
            // mid rounds up so that lo = mid always makes progress. Example: lo 8 and hi 9 test 9,
            // ending at 9 if it fits and at 8 if not. When nothing fits, lo ends at kMinPixels.
            const int mid = (lo + hi + 1) / 2;
            if (fits(mid))
                lo = mid;
            else
                hi = mid - 1;
        }
        best = lo;
    }
    // A copy is applied, so m_font stays the unscaled choice for the next fit.
    QFont f = m_font;
    f.setPixelSize(best);
    Label1->setFont(f);
}

// ---- TForm8 ---------------------------------------------------------------------------

TForm8::TForm8(QWidget *parent) : FormWindow(parent, Qt::Tool | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("Form8"));
    setWindowTitle(QStringLiteral("Panel de Control de Promoción de la Radio"));

    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(4, 4, 4, 4);
    auto *left = new QVBoxLayout;
    m_campos = new QWidget;
    auto *grid = new QGridLayout(m_campos);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("Frase")), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("Botón")), 0, 1);
    // Row i makes ButtonN, EditN and Edit(N+7) with N = i+1, so the caption field for phrase 1 is
    // Edit8.
    for (int i = 0; i < kPhrases; ++i) {
        const QByteArray b = "Button" + QByteArray::number(i + 1);
        const QByteArray e = "Edit" + QByteArray::number(i + 1);
        const QByteArray t = "Edit" + QByteArray::number(i + 8);
        botones[size_t(i)] = zvk::named<QPushButton>(b.constData(), QString::fromUtf8(kDefaultCaptions[i]));
        // Buttons are 10 pixels narrower than the narrow panel so they fit inside it together with
        // the margins.
        botones[size_t(i)]->setFixedWidth(kNarrow - 10);
        left->addWidget(botones[size_t(i)]);
        frases[size_t(i)] = zvk::named<QLineEdit>(e.constData(), QString::fromUtf8(kDefaultPhrases[i]));
        zvk::makeUpperCase(frases[size_t(i)]);
        titulos[size_t(i)] = zvk::named<QLineEdit>(t.constData(), QString::fromUtf8(kDefaultCaptions[i]));
        titulos[size_t(i)]->setFixedWidth(110);
        grid->addWidget(frases[size_t(i)], i + 1, 0);
        grid->addWidget(titulos[size_t(i)], i + 1, 1);
        // i is captured by value, so each button passes its own number, 1 to 7.
        connect(botones[size_t(i)], &QPushButton::clicked, this, [this, i] { BotonFrase(i + 1); });
    }
    Button8 = zvk::named<QPushButton>("Button8", QStringLiteral("Guardar"));
    Button9 = zvk::named<QPushButton>("Button9", QStringLiteral("Abrir"));
    Button10 = zvk::named<QPushButton>("Button10", QStringLiteral("Ayuda"));
    Button11 = zvk::named<QPushButton>("Button11", QStringLiteral("Config."));
    auto *fileButtons = new QHBoxLayout;
    for (QPushButton *b : {Button8, Button9, Button10})
        fileButtons->addWidget(b);
    fileButtons->addStretch();
    // The file buttons sit in the row below the last phrase and span both columns.
    grid->addLayout(fileButtons, kPhrases + 1, 0, 1, 2);
    Button11->setFixedWidth(kNarrow - 10);
    left->addStretch();
    left->addWidget(Button11);
    outer->addLayout(left);
    outer->addWidget(m_campos, 1);

    connect(Button8, &QPushButton::clicked, this, &TForm8::Button8Click);
    connect(Button9, &QPushButton::clicked, this, &TForm8::Button9Click);
    connect(Button10, &QPushButton::clicked, this, &TForm8::Button10Click);
    connect(Button11, &QPushButton::clicked, this, &TForm8::Button11Click);
    // Runs last, because loading the default file writes into the fields created above.
    FormCreate();
}

void TForm8::FormCreate()
{
    // The panel opens narrow with the fields hidden; Button11Click relies on the width being
    // exactly kNarrow to tell which view is showing.
    m_campos->hide();
    setFixedWidth(kNarrow);
    // Without a data folder, the default phrases and captions stay as they are.
    if (zvk::app().folder)
        cargaFichero(zvk::app().folder->file(QStringLiteral("escuela.zvp")));
}

void TForm8::BotonFrase(int n)
{
    // Numbers outside 1-7, and a panel with no screen attached, are ignored.
    if (n < 1 || n > kPhrases || !pantalla)
        return;
    // Without callbacks, the variables become empty and letters are spelled with the ICAO words.
    const PhraseValues v = valores ? valores() : PhraseValues{};
    const Alphabet a = alfabeto ? alfabeto() : Alphabet::Icao;
    // Upper-casing first hides no variable, since the replacement ignores case; the values are
    // inserted afterwards as given.
    pantalla->muestra(sustituyemacrospromocion(upper(frases[size_t(n - 1)]->text()), v, a));
}

void TForm8::Button8Click()
{
    zvk::Prompter *p = prompter();
    if (!p)
        return;
    const auto name = p->saveFileName(QStringLiteral("Guardar Zorevevir Urori"), kFilter,
                                      zvk::app().folder ? zvk::app().folder->root() : QString());
    // No name, or an empty one, ends the save without writing anything.
    if (!name || name->isEmpty())
        return;
    QString path = *name;
    // A name with no suffix gets .zvp added; a name with any other suffix is kept as typed.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".zvp");
    PhraseSet set;
    // The caption fields are saved as they stand, so captions edited but not yet applied to the
    // buttons are saved as well.
    for (int i = 0; i < kPhrases; ++i) {
        set.phrases[size_t(i)] = frases[size_t(i)]->text();
        set.captions[size_t(i)] = titulos[size_t(i)]->text();
    }
    QString error;
    // A failure is reported; a successful save says nothing.
    if (!writePhraseFile(path, set, &error))
        p->message(QStringLiteral("No se puede guardar el fichero de promoción %1: %2").arg(path, error));
}

void TForm8::Button9Click()
{
    zvk::Prompter *p = prompter();
    if (!p)
        return;
    const auto name = p->openFileName(QStringLiteral("Abrir Zorevevir Urori"), kFilter,
                                      zvk::app().folder ? zvk::app().folder->root() : QString());
    if (!name || name->isEmpty())
        return;
    // The load result is not checked here; cargaFichero reports an unreadable file itself.
    cargaFichero(*name);
}

bool TForm8::cargaFichero(const QString &path)
{
    const PhraseFileResult r = readPhraseFile(path);
    // An unreadable file leaves every field and button as it was.
    if (!r.readable) {
        if (zvk::Prompter *p = prompter())
            p->message(r.problem(path));
        return false;
    }
    // A short file fills the fields it has lines for; the others keep what they held, the
    // buttons keep their captions, and nothing is said.
    for (int i = 0; i < r.linesRead; ++i) {
        // Phrases are upper-cased as they are loaded; captions keep the letter case they have in
        // the file.
        if (i < kPhrases)
            frases[size_t(i)]->setText(upper(r.set.phrases[size_t(i)]));
        else
            titulos[size_t(i - kPhrases)]->setText(r.set.captions[size_t(i - kPhrases)]);
    }
    // Only a complete file carries its captions over to the buttons.
    if (!r.complete())
        return false;
    for (int i = 0; i < kPhrases; ++i)
        botones[size_t(i)]->setText(titulos[size_t(i)]->text());
    return true;
}

void TForm8::Button10Click()
{
    if (zvk::Prompter *p = prompter())
        p->message(textoAyuda());
}

void TForm8::Button11Click()
{
    // The current width decides the view: exactly kNarrow means the fields are hidden and this
    // click opens them; any other width closes them and applies the captions.
    if (width() == kNarrow) {
        m_campos->show();
        setFixedWidth(kWide);
        Button11->setText(QStringLiteral("Aplicar"));
    } else {
        m_campos->hide();
        setFixedWidth(kNarrow);
        Button11->setText(QStringLiteral("Config."));
        // Captions typed while the fields are open reach the buttons only here, on closing, or
        // when a complete file is loaded.
        aplicaTitulos();
    }
}

void TForm8::aplicaTitulos()
{
    for (int i = 0; i < kPhrases; ++i)
        botones[size_t(i)]->setText(titulos[size_t(i)]->text());
}
