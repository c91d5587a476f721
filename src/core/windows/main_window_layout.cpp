// The main window's hand-built layout: the top bar, the log grid, the right column, the
// bottom band (search list, entry panel, log panel), the status bar and the menus.
#include "core/windows/main_window.h"
#include "core/log_columns.h"
#include "core/utc_clock.h"
#include "core/entry_panel_model.h"
#include "core/program_events.h"
#include "core/service_status.h"
#include "core/windows/forms.h"
#include "core/windows/program_logo.h"
#include "platform/data_folder.h"
#include "platform/guarded_application.h"
#include "platform/numbers.h"
#include "platform/prompter.h"
#include "platform/widget_helpers.h"
#include "zvk_version.h"
#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QHeaderView>
#include <QStyle>
#include <QShortcut>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QSslSocket>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <limits>
#include <optional>

using zvk::app;
using zvk::paintPath;
using zvk::u8;

namespace {

// The status bar has seven panels of 175 pixels each. The add road writes its status text to panel
// 5.
constexpr int kStatusPanels = 7;
constexpr int kStatusPanelWidth = 175;
// The address opened by the "El ZVK" help item.
const char *const kMakerSite = "https://www.zvk.es";

// Builds a named, auto-raised tool button with its caption and tooltip. The caller places it in a
// layout.
QToolButton *toolButton(const char *name, const QString &text, const QString &hint)
{
    auto *b = zvk::named<QToolButton>(name);
    b->setText(text);
    b->setToolTip(hint);
    b->setAutoRaise(true);
    return b;
}

// Value labels start at "--", the same text limpiaPaneles writes back when the panels are cleared.
QLabel *valueLabel(const char *name)
{
    auto *l = zvk::plainLabel(QStringLiteral("--"), name);
    return l;
}

// The caption is read as UTF-8, so accented captions keep their letters. The Latin-1 object name
// lets lookups by name find the action.
QAction *menuItem(QMenu *menu, const char *name, const char *caption)
{
    QAction *a = menu->addAction(QString::fromUtf8(caption));
    a->setObjectName(QString::fromLatin1(name));
    return a;
}

// A path line is a 3-pixel strip that fills its own background. paintPath later sets the colour it
// shows.
QWidget *pathLine(const char *name)
{
    auto *w = zvk::named<QWidget>(name);
    w->setFixedHeight(3);
    w->setAutoFillBackground(true);
    return w;
}

} // namespace

// ---- Layout --------------------------------------------------------------------------------

void TForm1::buildLayout()
{
    // The log grid is the log book's: the window shows it and sets only how it looks.
    zvk::StringGrid *display = m_log.displayModel();
    // StringGrid1 points at the log book's display model, so the window uses it without owning it.
    // The widths set below are only starting values.
    StringGrid1 = display;
    display->setDefaultColWidth(200);
    // Every log column starts at 200 pixels, not only the ones that fall back to the default
    // width.
    for (int c = 0; c < zvk::logcol::kCount; ++c)
        display->setColWidth(c, 200);
    display->setDefaultRowHeight(15);
    // One fixed column and one fixed row: the first column and the title row.
    display->setFixedCols(1);
    display->setFixedRows(1);
    // The score table also belongs to the log book. It has no fixed rows or columns, and its first
    // ten columns start 24 pixels wide.
    StringGrid2 = &m_log.scores();
    StringGrid2->setFixedCols(0);
    StringGrid2->setFixedRows(0);
    StringGrid2->setDefaultColWidth(24);
    for (int c = 0; c < 10; ++c)
        StringGrid2->setColWidth(c, 24);

    auto *central = new QWidget(this);
    auto *v = new QVBoxLayout(central);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(2);
    v->addWidget(buildTopBar());
    auto *middle = new QHBoxLayout;
    // The grid view shows the display model. Its stretch of 1 gives it all the width the right
    // column leaves.
    StringGrid1View = new zvk::StringGridView(display);
    StringGrid1View->setObjectName(QStringLiteral("StringGrid1View"));
    middle->addWidget(StringGrid1View, 1);
    // The right column scrolls by itself on a low screen, so the entry panel below it
    // stays in sight.
    QWidget *right = buildRightColumn();
    auto *rightScroll = new QScrollArea;
    rightScroll->setObjectName(QStringLiteral("ScrollBox2"));
    rightScroll->setFrameShape(QFrame::NoFrame);
    rightScroll->setWidgetResizable(true);
    rightScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    rightScroll->setWidget(right);
    // The scroll area is as wide as the column plus a vertical scroll bar. When the bar appears on
    // a low screen it covers none of the column, and there is no horizontal bar.
    rightScroll->setFixedWidth(right->width() + rightScroll->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    middle->addWidget(rightScroll);
    v->addLayout(middle, 1);
    // The bottom band sits below the middle row. Only the middle row takes a stretch, so extra
    // height goes to the grid.
    v->addWidget(buildBottomBand());
    // On a screen smaller than the window's content the content scrolls, so the window
    // itself fits the screen and its title bar stays reachable.
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("ScrollBox1"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(central);
    setCentralWidget(scroll);

    StatusBar1 = new zvk::PanelStatusBar(kStatusPanels, kStatusPanelWidth, this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    // The status bar is placed on the window before the height calculation below reads its size
    // hint.
    setStatusBar(StatusBar1);
    // The designed size, made as tall as the right column needs with the contest panel
    // shown (larger letters than the design's), as far as the screen allows: the entry
    // panel is whole in sight at first start.
    Panel11->show();
    // Polishing applies the style first, so the size hint is measured with the real fonts while
    // the contest panel is shown. The panel is hidden again right after; it is only measured here.
    Panel5->ensurePolished();
    const int rightColumn = Panel5->sizeHint().height();
    Panel11->hide();
    // (with the contest label below the table and the frame's rounding)
    const int needed = menuBar()->sizeHint().height() + StatusBar1->sizeHint().height() + Panel1->height()
                       + rightColumn + Label68->sizeHint().height() + Panel2->height() + 4 * v->spacing()
                       + 2 * Panel5->layout()->spacing() + 24;
    // The width is fixed at 1177 and the height is at least 685. For example, a needed height of
    // 720 asks for 720, and 600 still asks for 685.
    QSize designed(1177, std::max(685, needed));
    // The size is then kept within the screen's available area less 8 by 40 pixels. With no
    // primary screen the designed size is used as it is.
    if (const QScreen *s = QGuiApplication::primaryScreen())
        designed = designed.boundedTo(s->availableGeometry().size() - QSize(8, 40));
    resize(designed);
}

QWidget *TForm1::buildTopBar()
{
    Panel1 = zvk::named<QWidget>("Panel1");
    // The top bar is fixed at 41 pixels high, and buildLayout counts that height in the window's
    // needed height.
    Panel1->setFixedHeight(41);
    auto *h = new QHBoxLayout(Panel1);
    h->setContentsMargins(4, 2, 4, 2);
    SpeedButton3 = toolButton("SpeedButton3", QStringLiteral("Libros"), QStringLiteral("Seleccionar libro de guardia"));
    SpeedButton4 = toolButton("SpeedButton4", u8("Estación"), u8("Configuración del Operador"));
    SpeedButton5 = toolButton("SpeedButton5", QStringLiteral("Digital"), QStringLiteral("Modos Digitales"));
    SpeedButton6 = toolButton("SpeedButton6", QStringLiteral("CAT"), QStringLiteral("Control del Transceptor"));
    SpeedButton2 = toolButton("SpeedButton2", QStringLiteral("eQSL"), u8("Gestión del servicio eQSL"));
    SpeedButton8 = toolButton("SpeedButton8", u8("۸ - Adicional"), QStringLiteral("Opciones"));
    SpeedButton9 = toolButton("SpeedButton9", QStringLiteral("Etiquetas"), u8("Cola Impresión de etiquetas"));
    SpeedButton11 = toolButton("SpeedButton11", u8("Clúster"), u8("DX Spider Clúster"));
    // SpeedButton7, SpeedButton12 and Button3 are created with no text and added hidden, so the
    // members exist and can be shown later.
    SpeedButton7 = toolButton("SpeedButton7", QString(), QString());
    SpeedButton12 = toolButton("SpeedButton12", QString(), QString());
    Button3 = zvk::named<QPushButton>("Button3");
    for (QWidget *w : {static_cast<QWidget *>(SpeedButton3), static_cast<QWidget *>(SpeedButton4),
                       static_cast<QWidget *>(SpeedButton5), static_cast<QWidget *>(SpeedButton6),
                       static_cast<QWidget *>(SpeedButton2), static_cast<QWidget *>(SpeedButton8),
                       static_cast<QWidget *>(SpeedButton9), static_cast<QWidget *>(SpeedButton11)})
        h->addWidget(w);
    for (QWidget *w : {static_cast<QWidget *>(SpeedButton7), static_cast<QWidget *>(SpeedButton12),
                       static_cast<QWidget *>(Button3)}) {
        h->addWidget(w);
        w->hide();
    }
    // The stretch pushes the sort pickers and the UTC clock to the right edge.
    h->addStretch(1);
    h->addWidget(zvk::plainLabel(QStringLiteral("Ordenar Log por...")));
    ComboBox4 = zvk::named<QComboBox>("ComboBox4");
    ComboBox4->setToolTip(QStringLiteral("Orden de los contactos en el log"));
    // The position of each entry is the index ComboBox4Change passes to m_log.sort. Inserting or
    // moving an entry changes which sort every later entry means.
    ComboBox4->addItems({u8("Número de Contacto"), QStringLiteral("Fecha y Hora"), QStringLiteral("Indicativo"),
                         QStringLiteral("Banda"), QStringLiteral("Modo"), QStringLiteral("DXCC"),
                         QStringLiteral("Continente"), QStringLiteral("Zona CQ"), QStringLiteral("Zona ITU"),
                         QStringLiteral("Operador"), QStringLiteral("eQSL Rc."), QStringLiteral("QSL Rc.")});
    ComboBox5 = zvk::named<QComboBox>("ComboBox5");
    // Index 1, "Des.", is the only choice ComboBox4Change reads as descending.
    ComboBox5->addItems({QStringLiteral("Asc."), QStringLiteral("Des.")});
    h->addWidget(ComboBox4);
    h->addWidget(ComboBox5);
    h->addSpacing(12);
    // The UTC clock label starts at "00:00", drawn white on black.
    Label33 = zvk::plainLabel(QStringLiteral("00:00"), "Label33");
    Label33->setToolTip(QStringLiteral("Hora UTC"));
    Label33->setStyleSheet(QStringLiteral("color: white; background-color: black; font-weight: bold; padding: 2px 8px;"));
    h->addWidget(Label33);
    return Panel1;
}

QWidget *TForm1::buildRightColumn()
{
    Panel5 = zvk::named<QWidget>("Panel5");
    // The right column is fixed at 261 pixels. buildLayout sizes its scroll area from this width.
    Panel5->setFixedWidth(261);
    auto *v = new QVBoxLayout(Panel5);
    v->setContentsMargins(2, 0, 2, 0);

    auto *stats = new QGroupBox(u8("Estadísticas"));
    auto *sg = new QGridLayout(stats);
    // statRow puts a caption at (row, col) and a "--" value label at (row, col + 1). It stores the
    // label in the member passed by reference.
    auto statRow = [sg](int row, int col, const QString &caption, QLabel *&label, const char *name) {
        sg->addWidget(zvk::plainLabel(caption), row, col);
        label = valueLabel(name);
        sg->addWidget(label, row, col + 1);
    };
    statRow(0, 0, QStringLiteral("Contactos:"), Label37, "Label37");
    statRow(1, 0, QStringLiteral("DXCCs:"), Label34, "Label34");
    statRow(2, 0, QStringLiteral("Continentes:"), Label42, "Label42");
    statRow(3, 0, QStringLiteral("Zonas CQ:"), Label44, "Label44");
    statRow(4, 0, QStringLiteral("Zonas ITU:"), Label46, "Label46");
    // The second pair of columns holds the sent and received confirmation counts. Each "Digital:"
    // and "Tarjeta:" caption appears twice: Label64/Label65 for eQSL and QSL sent, Label58/Label59
    // for eQSL and QSL received. Label61 and Label57 hold the totals.
    statRow(0, 2, QStringLiteral("Enviados:"), Label61, "Label61");
    statRow(1, 2, QStringLiteral("Digital:"), Label64, "Label64");
    statRow(2, 2, QStringLiteral("Tarjeta:"), Label65, "Label65");
    statRow(3, 2, QStringLiteral("Confirmados:"), Label57, "Label57");
    statRow(4, 2, QStringLiteral("Digital:"), Label58, "Label58");
    statRow(5, 2, QStringLiteral("Tarjeta:"), Label59, "Label59");
    // Button1 stays hidden. Button1Click, which refreshes the statistics, is called directly and
    // through the add road.
    Button1 = zvk::named<QPushButton>("Button1");
    Button1->hide();
    sg->addWidget(Button1, 6, 0);
    v->addWidget(stats);

    auto *contact = new QGroupBox(QStringLiteral("Contacto Actual"));
    auto *cg = new QGridLayout(contact);
    struct Item
    {
        const char *caption;
        QLabel **label;
        const char *name;
    };
    // Each entry gives the caption, the member that receives the label and the label's object
    // name, in display order. DXCC sits third although its label is Label22.
    const Item items[] = {
        {"Prefijo:", &Label1, "Label1"},       {"Nombre:", &Label2, "Label2"},
        {"DXCC:", &Label22, "Label22"},        {"Zona ITU:", &Label3, "Label3"},
        {"Zona CQ:", &Label4, "Label4"},       {"Continente:", &Label5, "Label5"},
        {"Locator:", &Label6, "Label6"},       {"Distancia:", &Label7, "Label7"},
        {"Or. Inicial:", &Label8, "Label8"},   {"Or. Final:", &Label24, "Label24"},
        {"Or. Media:", &Label26, "Label26"},   {"Hora Local:", &Label28, "Label28"},
    };
    int row = 0;
    for (const Item &it : items) {
        // Captions go through u8, so the accented ones show correctly.
        cg->addWidget(zvk::plainLabel(u8(it.caption)), row, 0);
        *it.label = valueLabel(it.name);
        cg->addWidget(*it.label, row, 1);
        ++row;
    }
    v->addWidget(contact);

    // Panel11 holds the contest score table and its label. Both start hidden, and buildLayout
    // shows the panel only briefly to measure it.
    Panel11 = zvk::named<QWidget>("Panel11");
    auto *pv = new QVBoxLayout(Panel11);
    pv->setContentsMargins(0, 0, 0, 0);
    StringGrid2View = new zvk::StringGridView(StringGrid2);
    StringGrid2View->setObjectName(QStringLiteral("StringGrid2View"));
    // Bands and totals show whole, all of them inside the column: empty band columns take
    // no room, the texts sit 1 pixel from their cells' sides, and seven bands of four
    // letters get a smaller font; the table scrolls sideways only past that.
    StringGrid2View->setColumnsFitText(0);
    StringGrid2View->setCellMargin(1);
    StringGrid2View->setFontShrinksToFit(7);
    // Its three rows whole, with no scroll bar of its own over the total column.
    StringGrid2View->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The height is both frame edges plus the first three rows plus room for the horizontal scroll
    // bar, and at least 80. For example, a 1-pixel frame, 20-pixel rows and a 16-pixel bar give 2
    // + 60 + 16 = 78, raised to 80.
    int rows = 2 * StringGrid2View->frameWidth();
    for (int r = 0; r < 3; ++r)
        rows += StringGrid2View->verticalHeader()->sectionSize(r);
    StringGrid2View->setFixedHeight(std::max(80, rows + StringGrid2View->horizontalScrollBar()->sizeHint().height()));
    pv->addWidget(StringGrid2View);
    Label68 = zvk::plainLabel(QStringLiteral("Concurso"), "Label68");
    pv->addWidget(Label68);
    Panel11->hide();
    Label68->hide();
    v->addWidget(Panel11);
    v->addStretch(1);
    return Panel5;
}

QWidget *TForm1::buildBottomBand()
{
    Panel2 = zvk::named<QWidget>("Panel2");
    // The bottom band is fixed at 179 pixels. The logo size below is derived from this height
    // through maximumHeight.
    Panel2->setFixedHeight(179);
    auto *h = new QHBoxLayout(Panel2);
    h->setContentsMargins(2, 2, 2, 2);

    // Search panel.
    auto *search = new QGroupBox;
    auto *sv = new QVBoxLayout(search);
    sv->addWidget(zvk::plainLabel(QStringLiteral("Buscar Indicativo:")));
    Edit6 = zvk::named<QLineEdit>("Edit6");
    zvk::makeUpperCase(Edit6);
    sv->addWidget(Edit6);
    ListBox1 = zvk::named<QListView>("ListBox1");
    ListBox1->setFlow(QListView::TopToBottom);
    // Top-to-bottom flow with wrapping fills columns of calls side by side, and the list adjusts
    // them as it is resized.
    ListBox1->setWrapping(true);
    ListBox1->setResizeMode(QListView::Adjust);
    ListBox1->setUniformItemSizes(true);
    ListBox1->setLayoutMode(QListView::Batched);
    ListBox1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The list model reads the Distintivo column of the log grid. muestraIndicativo clears it when
    // the call is empty.
    m_listaLlamadas = new zvk::GridRowsModel(StringGrid1, zvk::logcol::Distintivo, this);
    ListBox1->setModel(m_listaLlamadas);
    zvk::keepListItemsWhole(ListBox1); // long calls (LY/EA4ABC/P) show whole
    sv->addWidget(ListBox1, 1);
    // The search group is fixed at 260 pixels wide.
    search->setFixedWidth(260);
    h->addWidget(search);

    // Entry panel.
    Panel3 = zvk::named<QWidget>("Panel3");
    auto *g = new QGridLayout(Panel3);
    auto caption = [](const char *t) { return zvk::plainLabel(QString::fromUtf8(t)); };
    Edit1 = zvk::named<QLineEdit>("Edit1");
    zvk::makeUpperCase(Edit1);
    QFont bold = Edit1->font();
    bold.setBold(true);
    Edit1->setFont(bold);
    ComboBox1 = zvk::named<QComboBox>("ComboBox1");
    ComboBox1->setEditable(true);
    ComboBox1->setInsertPolicy(QComboBox::NoInsert); // typed text is the field's, not the list's
    ComboBox1->addItems({"160M", "80M", "60M", "40M", "30M", "20M", "17M", "15M", "12M", "11M", "10M", "6M",
                         "4M", "2M", "70CM", "23CM", "13CM", "6CM", "3CM", "1.5CM", "6MM"});
    // Index 3, "40M", is the band the panel starts with.
    ComboBox1->setCurrentIndex(3);
    zvk::makeUpperCase(ComboBox1);
    Edit2 = zvk::named<QLineEdit>("Edit2");
    // The RST fields take at most 6 characters and start at "59".
    Edit2->setMaxLength(6);
    Edit2->setText(QStringLiteral("59"));
    zvk::makeUpperCase(Edit2);
    Edit3 = zvk::named<QLineEdit>("Edit3");
    Edit3->setMaxLength(6);
    Edit3->setText(QStringLiteral("59"));
    zvk::makeUpperCase(Edit3);
    Edit4 = zvk::named<QLineEdit>("Edit4");
    Edit4->setMaxLength(14);
    // The frequency field takes at most 14 characters and starts at "00000", in kHz as its caption
    // says.
    Edit4->setText(QStringLiteral("00000"));
    zvk::makeUpperCase(Edit4);
    ComboBox2 = zvk::named<QComboBox>("ComboBox2");
    ComboBox2->setEditable(true);
    ComboBox2->setInsertPolicy(QComboBox::NoInsert); // typed text is the field's, not the list's
    ComboBox2->addItems({"SSB", "CW", "AM", "FM", "RTTY", "PSK", "ROS", "SSTV", "FT4", "FT8", "DVOICE", "OTRO"});
    ComboBox2->setCurrentIndex(0);
    zvk::makeUpperCase(ComboBox2);
    ComboBox3 = zvk::named<QComboBox>("ComboBox3");
    ComboBox3->setEditable(true);
    ComboBox3->setInsertPolicy(QComboBox::NoInsert); // typed text is the field's, not the list's
    zvk::makeUpperCase(ComboBox3);
    MaskEdit1 = zvk::named<QLineEdit>("MaskEdit1");
    // The time mask takes two and two digits and the date mask four, two and two. '_' is the blank
    // character that entryFields reads through displayText.
    MaskEdit1->setInputMask(QStringLiteral("99:99;_"));
    MaskEdit2 = zvk::named<QLineEdit>("MaskEdit2");
    MaskEdit2->setInputMask(QStringLiteral("9999/99/99;_"));
    CheckBox1 = zvk::named<QCheckBox>("CheckBox1");
    CheckBox1->setText(QStringLiteral("En Tiempo Real"));
    // Real time starts on, so the time and date fields start disabled. The toggle keeps them
    // enabled exactly while real time is off.
    CheckBox1->setChecked(true);
    MaskEdit1->setEnabled(false);
    MaskEdit2->setEnabled(false);
    connect(CheckBox1, &QCheckBox::toggled, this, [this](bool on) {
        MaskEdit1->setEnabled(!on);
        MaskEdit2->setEnabled(!on);
    });
    Edit5 = zvk::named<QLineEdit>("Edit5");
    Edit5->setToolTip(QStringLiteral("Intercambio"));
    // The exchange field starts disabled. entryFields reports this state as exchangeEnabled unless
    // the panel has no exchange.
    Edit5->setEnabled(false);
    zvk::makeUpperCase(Edit5);
    CheckBox2 = zvk::named<QCheckBox>("CheckBox2");
    SpeedButton1 = toolButton("SpeedButton1", u8("&Añadir QSO"), u8("Añadir. Usa ENTER para automatizar las entradas"));
    SpeedButton1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // The notice shows any text (a received call, a peer's reason) without moving the
    // fields around it, coming or going: what does not fit is cut.
    Label39 = zvk::elidedLabel(u8("QSO añadido"), "Label39");
    QSizePolicy noticePlace = Label39->sizePolicy();
    noticePlace.setRetainSizeWhenHidden(true); // shown or hidden, it keeps its place
    Label39->setSizePolicy(noticePlace);
    Label39->hide();

    // In the entry grid, captions sit on even rows and their fields on the odd row below.
    g->addWidget(caption("Distintivo"), 0, 0);
    SpeedButton10 = toolButton("SpeedButton10", QStringLiteral("QRZ"), QStringLiteral("Ver el indicativo en la web"));
    SpeedButton10->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // The QRZ button never takes focus, so Tab goes from the call field to the band as the tab
    // order set below says.
    SpeedButton10->setFocusPolicy(Qt::NoFocus);
    auto *call = new QHBoxLayout;
    call->addWidget(Edit1, 1);
    call->addWidget(SpeedButton10);
    g->addLayout(call, 1, 0);
    g->addWidget(caption("Banda"), 0, 1);
    g->addWidget(ComboBox1, 1, 1);
    g->addWidget(caption("RST Rec."), 0, 2);
    g->addWidget(Edit2, 1, 2);
    g->addWidget(caption("RST Env."), 0, 3);
    g->addWidget(Edit3, 1, 3);
    g->addWidget(caption("Frecuencia"), 0, 4);
    auto *freq = new QHBoxLayout;
    freq->addWidget(Edit4);
    freq->addWidget(caption("KHz"));
    g->addLayout(freq, 1, 4);
    g->addWidget(caption("Modo"), 2, 0);
    g->addWidget(ComboBox2, 3, 0);
    g->addWidget(caption("Operador"), 2, 1);
    g->addWidget(ComboBox3, 3, 1);
    g->addWidget(caption("UTC:"), 2, 2);
    g->addWidget(MaskEdit1, 3, 2);
    g->addWidget(caption("Fecha:"), 2, 3);
    g->addWidget(MaskEdit2, 3, 3);
    g->addWidget(CheckBox1, 3, 4);
    g->addWidget(caption("Inter."), 4, 0);
    g->addWidget(Edit5, 5, 0);
    g->addWidget(CheckBox2, 5, 1);
    // The add button spans columns 3 and 4 on row 5. The notice label sits above it on row 4 in
    // the same columns.
    g->addWidget(SpeedButton1, 5, 3, 1, 2);
    g->addWidget(Label39, 4, 3, 1, 2);
    Shape2 = pathLine("Shape2");
    Shape8 = pathLine("Shape8");
    Shape9 = pathLine("Shape9");
    Shape5 = pathLine("Shape5");
    Shape6 = pathLine("Shape6");
    Shape7 = pathLine("Shape7");
    auto *paths = new QVBoxLayout;
    auto *first = new QHBoxLayout;
    for (QWidget *s : {Shape2, Shape8, Shape9}) {
        first->addWidget(s);
        // paintPath gets true for the first row of three lines and false for the second.
        paintPath(s, true);
    }
    auto *second = new QHBoxLayout;
    for (QWidget *s : {Shape5, Shape6, Shape7}) {
        second->addWidget(s);
        paintPath(s, false);
    }
    paths->addLayout(first);
    paths->addLayout(second);
    // The two rows of path lines span all five columns under the fields.
    g->addLayout(paths, 6, 0, 1, 5);
    // The tab chain runs through the fields row by row, from the call field to CheckBox2. The add
    // and QRZ buttons are not placed in it here.
    setTabOrder(Edit1, ComboBox1);
    setTabOrder(ComboBox1, Edit2);
    setTabOrder(Edit2, Edit3);
    setTabOrder(Edit3, Edit4);
    setTabOrder(Edit4, ComboBox2);
    setTabOrder(ComboBox2, ComboBox3);
    setTabOrder(ComboBox3, MaskEdit1);
    setTabOrder(MaskEdit1, MaskEdit2);
    setTabOrder(MaskEdit2, CheckBox1);
    setTabOrder(CheckBox1, Edit5);
    setTabOrder(Edit5, CheckBox2);
    // The entry panel starts disabled as a whole, with all its fields.
    Panel3->setEnabled(false);
    h->addWidget(Panel3, 1);

    // Log panel.
    Panel4 = zvk::named<QWidget>("Panel4");
    auto *lv = new QVBoxLayout(Panel4);
    lv->setContentsMargins(0, 0, 0, 0);
    lv->setSpacing(0);
    // The logo takes what the band leaves below it for the log's lines (call, name, DME,
    // contest points), so they never run over it.
    const int logo = std::min(145, Panel2->maximumHeight() - 4 - 4 * Panel2->fontMetrics().height() - 4);
    Image1 = zvk::named<QLabel>("Image1");
    Image1->setFixedSize(logo, logo);
    Image1->setAlignment(Qt::AlignCenter);
    // The picture is drawn 5 pixels smaller than the label that holds it.
    Image1->setPixmap(zvk::programLogo(logo - 5)); // until a logo of the operator's own is chosen
    Image1->setToolTip(QStringLiteral("Presiona dos veces para cambiar..."));
    // Events on the logo pass through this window's event filter.
    Image1->installEventFilter(this);
    lv->addWidget(Image1, 0, Qt::AlignHCenter);
    Label40 = zvk::plainLabel(QString(), "Label40");
    Label49 = zvk::plainLabel(QString(), "Label49");
    Label50 = zvk::plainLabel(QString(), "Label50");
    // The contest points label starts at "PUNTOS: 000" and hidden.
    Label67 = zvk::plainLabel(QStringLiteral("PUNTOS: 000"), "Label67");
    Label67->hide();
    for (QLabel *l : {Label40, Label49, Label50, Label67})
        lv->addWidget(l);
    lv->addStretch(1);
    Panel4->setFixedWidth(200);
    h->addWidget(Panel4);
    return Panel2;
}

void TForm1::buildMenus()
{
    QMenuBar *bar = menuBar();
    General1 = bar->addMenu(QStringLiteral("&General"));
    General1->setObjectName(QStringLiteral("General1"));
    // General1Open runs each time the General menu is about to open.
    connect(General1, &QMenu::aboutToShow, this, &TForm1::General1Open);
    Nuevo1 = menuItem(General1, "Nuevo1", "&Nuevo");
    Abrir1 = menuItem(General1, "Abrir1", "&Abrir");
    Guardar1 = menuItem(General1, "Guardar1", "&Guardar");
    // New, Open and Save are created but stay hidden and disabled.
    for (QAction *a : {Nuevo1, Abrir1, Guardar1}) {
        a->setVisible(false);
        a->setEnabled(false);
    }
    AbrirCrear1 = menuItem(General1, "AbrirCrear1", "&Abrir/Crear");
    Estacion1 = menuItem(General1, "Estacion1", "&Estación");
    Conexiones1 = General1->addMenu(QStringLiteral("&Conexiones"));
    Conexiones1->setObjectName(QStringLiteral("Conexiones1"));
    AccesoeQSL1 = menuItem(Conexiones1, "AccesoeQSL1", "Acceso eQSL");
    AccesoZVK1 = menuItem(Conexiones1, "AccesoZVK1", "Acceso ZVK");
    Sincronizar1 = Conexiones1->addMenu(QStringLiteral("Sincronizar"));
    Sincronizar1->setObjectName(QStringLiteral("Sincronizar1"));
    Master1 = menuItem(Sincronizar1, "Master1", "Master");
    Esclavo1 = menuItem(Sincronizar1, "Esclavo1", "Esclavo");
    Desactivado1 = menuItem(Sincronizar1, "Desactivado1", "Desactivado");
    PermitirQSOExterno1 = menuItem(Conexiones1, "PermitirQSOExterno1", "Permitir acceso API");
    EnviaUDP1 = menuItem(Conexiones1, "EnviaUDP1", "Envía UDP (2334)");
    Correo1 = menuItem(General1, "Correo1", "&Correo");
    ConfigurarCAT1 = menuItem(General1, "ConfigurarCAT1", "&Configurar CAT");
    General1->addSeparator();
    Salir1 = menuItem(General1, "Salir1", "&Salir");
    // "Salir" closes the window through QWidget::close, so the window's own close handling runs.
    connect(Salir1, &QAction::triggered, this, &QWidget::close);

    ProcesarLog1 = bar->addMenu(QStringLiteral("&Procesar Log"));
    ProcesarLog1->setObjectName(QStringLiteral("ProcesarLog1"));
    ImportarADIF2 = menuItem(ProcesarLog1, "ImportarADIF2", "Importar &ADIF");
    ImportarCabrillo2 = menuItem(ProcesarLog1, "ImportarCabrillo2", "I&mportar Cabrillo");
    ExportarLog1 = menuItem(ProcesarLog1, "ExportarLog1", "&Exportar Log");
    ImprimirLog1 = menuItem(ProcesarLog1, "ImprimirLog1", "Imprimir &Log");
    RecalcularPuntos1 = menuItem(ProcesarLog1, "RecalcularPuntos1", "Recalcular Puntos");
    DescargaMasivadeDB1 = menuItem(ProcesarLog1, "DescargaMasivadeDB1", "Descarga Masiva de DB");
    Reenumerarlog1 = menuItem(ProcesarLog1, "Reenumerarlog1", "Re-Enumerar log");
    DescargaMasivadeQRZ1 = menuItem(ProcesarLog1, "DescargaMasivadeQRZ1", "Descarga Masiva de QRZ");
    DescargaMasivadeQRZ1->setVisible(false);
    DescargaMasivadeQRZ1->setEnabled(false);
    // The whole "Procesar Log" menu starts disabled: both the menu and its action on the menu bar.
    ProcesarLog1->setEnabled(false);
    ProcesarLog1->menuAction()->setEnabled(false);

    ModosDigitales1 = bar->addMenu(QStringLiteral("&Modos Digitales"));
    ModosDigitales1->setObjectName(QStringLiteral("ModosDigitales1"));
    Mostrar1 = menuItem(ModosDigitales1, "Mostrar1", "&Mostrar");
    Macros1 = menuItem(ModosDigitales1, "Macros1", "M&acros");
    Configuracion1 = menuItem(ModosDigitales1, "Configuracion1", "&Configuración");

    Herramientas1 = bar->addMenu(QStringLiteral("&Herramientas"));
    Herramientas1->setObjectName(QStringLiteral("Herramientas1"));
    ConfirmarPrintQSL1 = menuItem(Herramientas1, "ConfirmarPrintQSL1", "Confirmar/PrintQSL");
    ControldeEntidadesDXCC1 = menuItem(Herramientas1, "ControldeEntidadesDXCC1", "Control de Entidades DXCC");
    ControldeDivisionesCB1 = menuItem(Herramientas1, "ControldeDivisionesCB1", "Control de Divisiones CB");
    CopiasdeSeguridadenlaNube1 = menuItem(Herramientas1, "CopiasdeSeguridadenlaNube1", "Copias de Seguridad en la Nube");
    CopiadeSeguridadenDisco1 = menuItem(Herramientas1, "CopiadeSeguridadenDisco1", "Copia de Seguridad en Disco");
    PromocinRadio1 = Herramientas1->addMenu(QStringLiteral("Zorevevir Urori"));
    PromocinRadio1->setObjectName(QStringLiteral("PromocinRadio1"));
    // This submenu's action on the Herramientas menu starts disabled.
    PromocinRadio1->menuAction()->setEnabled(false);
    Control1 = menuItem(PromocinRadio1, "Control1", "&Control");
    Pantalla1 = menuItem(PromocinRadio1, "Pantalla1", "&Pantalla");
    UsarCodigoICAO1 = menuItem(PromocinRadio1, "UsarCodigoICAO1", "Usar Código ICAO");
    UsarCodigoColoquial1 = menuItem(PromocinRadio1, "UsarCodigoColoquial1", "Usar Código Coloquial");
    UsarCodigoICAO1->setCheckable(true);
    UsarCodigoColoquial1->setCheckable(true);
    UsarCodigoICAO1->setChecked(true);
    // The ICAO and colloquial items work as a pair. Triggering either one checks it and unchecks
    // the other, so clicking a checked item leaves it checked. ICAO starts checked.
    connect(UsarCodigoICAO1, &QAction::triggered, this, [this] {
        UsarCodigoICAO1->setChecked(true);
        UsarCodigoColoquial1->setChecked(false);
    });
    connect(UsarCodigoColoquial1, &QAction::triggered, this, [this] {
        UsarCodigoColoquial1->setChecked(true);
        UsarCodigoICAO1->setChecked(false);
    });
    Etiquetas1 = menuItem(Herramientas1, "Etiquetas1", "&Etiquetas");
    DXSpiderCluster1 = menuItem(Herramientas1, "DXSpiderCluster1", "DX Spider CLúster");
    LocatorCalculator1 = menuItem(Herramientas1, "LocatorCalculator1", "Locator Calculator");

    // Alt+A belongs to "&Añadir QSO" alone (a second Alt+A of the menu bar would make the
    // first press only focus the button); the menu bar is reached by F10 or the mouse.
    Ayuda1 = bar->addMenu(QStringLiteral("Ayuda"));
    Ayuda1->setObjectName(QStringLiteral("Ayuda1"));
    ElZVK1 = menuItem(Ayuda1, "ElZVK1", "El ZVK");
    Acercade1 = menuItem(Ayuda1, "Acercade1", "&Acerca de...");
    // F10 activates the first menu-bar action. With no actions, value(0) returns null and nothing
    // happens.
    auto *menuKey = new QShortcut(QKeySequence(Qt::Key_F10), this);
    connect(menuKey, &QShortcut::activated, this, [this] {
        if (QAction *first = menuBar()->actions().value(0))
            menuBar()->setActiveAction(first);
    });
    connect(ElZVK1, &QAction::triggered, this, [] { QDesktopServices::openUrl(QUrl(QString::fromLatin1(kMakerSite))); });

    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    EnviareQSL1 = menuItem(PopupMenu2, "EnviareQSL1", "Enviar &eQSL");
    DatosdeQRZcom1 = menuItem(PopupMenu2, "DatosdeQRZcom1", "Datos de HamQTH");
    DatosdeQRZcom2 = menuItem(PopupMenu2, "DatosdeQRZcom2", "Datos de QRZ.com");
    DatosdeMyeQSL1 = menuItem(PopupMenu2, "DatosdeMyeQSL1", "Datos de MyeQSL");
    ActivarComentario1 = menuItem(PopupMenu2, "ActivarComentario1", "Activar Comentario");
    // These items keep a checked state. settings() reads EnviareQSL1 as the eQSL send,
    // DatosdeQRZcom2 as QRZ.com data and DatosdeQRZcom1 as HamQTH data, matching their captions.
    for (QAction *a : {EnviareQSL1, DatosdeQRZcom1, DatosdeQRZcom2, DatosdeMyeQSL1, ActivarComentario1})
        a->setCheckable(true);
    DatosdeMyeQSL1->setEnabled(false);
    connect(ActivarComentario1, &QAction::triggered, this, &TForm1::ActivarComentario1Click);
    // The options menu opens at the mouse cursor.
    connect(SpeedButton8, &QToolButton::clicked, this, [this] { PopupMenu2->popup(QCursor::pos()); });

    PopupMenu3 = new QMenu(this);
    PopupMenu3->setObjectName(QStringLiteral("PopupMenu3"));
    connect(SpeedButton9, &QToolButton::clicked, this, [this] {
        // The labels menu starts empty and opens only once it holds items.
        if (!PopupMenu3->isEmpty())
            PopupMenu3->popup(QCursor::pos());
    });

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    // The captions follow the handlers. ImportarADIF1Click opens the edit through
    // StringGrid1DblClick, and ImportarCabrillo1Click asks and then deletes the selected contact.
    ImportarADIF1 = menuItem(PopupMenu1, "ImportarADIF1", "&Editar QSO");
    ImportarCabrillo1 = menuItem(PopupMenu1, "ImportarCabrillo1", "Eli&minar QSO");
    DescargaQRZ1 = menuItem(PopupMenu1, "DescargaQRZ1", "Descargar datos de QRZ.com");
    DescargaHamQTH1 = menuItem(PopupMenu1, "DescargaHamQTH1", "Descargar datos de HamQTH");
    PopupMenu1->addSeparator();
    // StringGrid1MouseUp enables or disables the eQSL, MyeQSL, QRZ.com and HamQTH items for each
    // band before the menu opens.
    EnviarleeQSL1 = menuItem(PopupMenu1, "EnviarleeQSL1", "Enviarle e&QSL");
    EnviarleMyeQSL1 = menuItem(PopupMenu1, "EnviarleMyeQSL1", "Enviarle &MyeQSL");
    PopupMenu1->addSeparator();
    eQSLEnviada1 = menuItem(PopupMenu1, "eQSLEnviada1", "eQSL Enviada");
    eQSLRecibida1 = menuItem(PopupMenu1, "eQSLRecibida1", "eQSL Recibida");
    PopupMenu1->addSeparator();
    QSLEnviada1 = menuItem(PopupMenu1, "QSLEnviada1", "QSL Enviada");
    QSLRecibida1 = menuItem(PopupMenu1, "QSLRecibida1", "QSL Recibida");
    PopupMenu1->addSeparator();
    EnviaraColadeImpresion1 = menuItem(PopupMenu1, "EnviaraColadeImpresion1", "Enviar a Cola de &Impresión");
    ConfirmarImprimirQSL1 = menuItem(PopupMenu1, "ConfirmarImprimirQSL1", "Confirmar/Imprimir QSL");
    PopupMenu1->addSeparator();
    VerenQRZ1 = menuItem(PopupMenu1, "VerenQRZ1", "Ver en &QRZ.com");
    VerenHamQTH1 = menuItem(PopupMenu1, "VerenHamQTH1", "Ver en &HamQTH");
    VerenMyeQSL1 = menuItem(PopupMenu1, "VerenMyeQSL1", "Ver en M&yeQSL");
    PopupMenu1->addSeparator();
    TamanoLog1 = PopupMenu1->addMenu(u8("Tamaño Log"));
    TamanoLog1->setObjectName(QStringLiteral("TamanoLog1"));
    // One action per size from 8 to 18, named Fuente plus the size and kept in Fuentes. For
    // example, size 12 gives FuenteClick's 19-pixel rows.
    for (int size : {8, 10, 12, 14, 16, 18}) {
        QAction *a = TamanoLog1->addAction(QStringLiteral("Fuente %1").arg(size));
        a->setObjectName(QStringLiteral("Fuente%1").arg(size));
        Fuentes.push_back(a);
    }
    VerColumnasenelLog1 = menuItem(PopupMenu1, "VerColumnasenelLog1", "Ver &Columnas en el Log");
}
