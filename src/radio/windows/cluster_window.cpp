/*
 * Runs the DX cluster window: a telnet session to a node picked from the log book's node table,
 * whose text lines go to a memo and whose spots go to a grid marked as worked and on band, with
 * tray balloons for new spots. ClusterSession signals feed telnetLine and telnetSpot, which only
 * queue the data; a zero-interval single-shot timer then calls muestraRecibido, which adds spots
 * one at a time through anadeSpot or refills the grid through muestraSpots. The grid keeps a blank
 * last row, and m_rows maps each filled grid row to that spot's index in the spot list, so the two
 * must be changed together. Timer2 pauses scrolling to the newest spot for 60 s after the operator
 * picks an older row, and a double click sends a spot's frequency, call and band to the entry
 * panel or the rig.
 */
#include "radio/windows/cluster_window.h"
#include "core/band_plan.h"
#include "radio/cat_rig_link.h"

#include "core/config_store.h"
#include "core/windows/forms.h"
#include "core/entry_panel_model.h"
#include "core/logbook.h"
#include "platform/first_place.h"
#include "platform/front_window.h"
#include "platform/numbers.h"
#include "platform/string_grid.h"
#include "platform/string_grid_view.h"
#include "platform/timer.h"
#include "platform/tray_icon.h"
#include "platform/widgets.h"
#include "radio/cat_bands.h"
#include "radio/windows/cat_panel.h"
#include "radio/windows/radio_entry.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QVBoxLayout>

namespace {

QString key(const char *k) { return QString::fromLatin1(k); }

// The header labels built in the constructor get the same fixed widths as the grid columns, so the
// two rows line up; both arrays must keep kCols entries in the same order.
constexpr int kWidths[TForm33::kCols] = {107, 61, 105, 202, 51, 80, 34, 35};
constexpr const char *kHeaders[TForm33::kCols] = {"DX Spot", "UTC", "Frec.", "Comentario",
                                                  "DXCC", "Quien", "Ent.", "Ban."};
constexpr int kMemoLines = 500;
// Up to this many spots in one batch are listed one by one; more fill the grid again.
constexpr size_t kSpotsOneByOne = 20;

// Columns 6 and 7: pure red when "NO", bright green otherwise.
class MarkDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const QString text = index.data().toString();
        // Cells in other columns, and empty cells such as the blank last row, get the default
        // painting.
        if ((index.column() != 6 && index.column() != 7) || text.isEmpty()) {
            QStyledItemDelegate::paint(p, option, index);
            return;
        }
        p->fillRect(option.rect, text == QLatin1String("NO") ? QColor(255, 0, 0) : QColor(0, 255, 0));
        p->setPen(Qt::black);
        // The text is drawn in black, inset 2 pixels from the top left, so it stays readable on
        // both fill colours.
        p->drawText(option.rect.adjusted(2, 2, 0, 0), Qt::AlignLeft | Qt::AlignTop, text);
    }
};

} // namespace

// The spot list gets a lookup from call to DXCC through the log book tables, plus the worked-state
// object that it uses to mark spots.
TForm33::TForm33(QWidget *parent)
    : FormWindow(parent, Qt::Dialog | Qt::WindowStaysOnTopHint),
      m_spots(
          [](const QString &call) { return zvk::app().logBook().tables().damedatosindiCluster(call).dxcc; },
          &m_worked)
{
    setObjectName(QStringLiteral("Form33"));
    setWindowTitle(QString::fromUtf8("DX Clúster"));
    auto *top = new QVBoxLayout(this);

    auto *bar = new QHBoxLayout;
    SpeedButton1 = zvk::named<QPushButton>("SpeedButton1", QStringLiteral("&CONECTAR"));
    SpeedButton1->setAutoDefault(false);
    ComboBox1 = zvk::named<QComboBox>("ComboBox1");
    ComboBox2 = zvk::named<QComboBox>("ComboBox2");
    ComboBox2->addItems(zvk::clusterbands::filterItems());
    ComboBox3 = zvk::named<QComboBox>("ComboBox3");
    ComboBox3->addItems({"TODOS", "SSB", "CW", "AM", "FM", "RTTY", "PSK", "ROS", "SSTV", "FT4",
                         "FT8", "DIGITALVOICE"});
    Edit1 = zvk::named<QLineEdit>("Edit1");
    // Both login fields stay hidden. They are parented to the window because they are never added
    // to a layout, and they only carry the user and password into the store and the session.
    Edit1->setParent(this); // hidden fields, owned by the window
    Edit1->setEchoMode(QLineEdit::Password);
    Edit1->hide();
    Edit2 = zvk::named<QLineEdit>("Edit2");
    Edit2->setParent(this);
    Edit2->hide();
    Label6 = zvk::plainLabel(QString(), "Label6");
    Label6->hide();
    ProgressBar2 = zvk::named<QProgressBar>("ProgressBar2");
    ProgressBar2->setMaximumWidth(120);
    ProgressBar2->setTextVisible(false);
    bar->addWidget(SpeedButton1);
    bar->addWidget(ComboBox1);
    bar->addWidget(ComboBox2);
    bar->addWidget(ComboBox3);
    bar->addWidget(Label6, 1);
    bar->addWidget(ProgressBar2);
    top->addLayout(bar);

    auto *headers = new QHBoxLayout;
    headers->setSpacing(0);
    for (int c = 0; c < kCols; ++c) {
        auto *h = zvk::plainLabel(QString::fromLatin1(kHeaders[c]));
        h->setFixedWidth(kWidths[c]);
        headers->addWidget(h);
    }
    headers->addStretch();
    top->addLayout(headers);

    // One row to start with: this is the blank last row that anadeSpot writes the next spot into.
    StringGrid1 = new zvk::StringGrid(kCols, 1, this);
    StringGrid1->setFixedRows(0);
    StringGrid1->setFixedCols(0);
    for (int c = 0; c < kCols; ++c)
        StringGrid1->setColWidth(c, kWidths[c]);
    StringGrid1View = new zvk::StringGridView(StringGrid1);
    StringGrid1View->setObjectName(QStringLiteral("StringGrid1"));
    StringGrid1View->setRowHeight(16);
    StringGrid1View->setToolTip(QStringLiteral("Doble click para QSO..."));
    StringGrid1View->setItemDelegate(new MarkDelegate(StringGrid1View));
    // The grid's own scroll bar is off. ScrollBar1 drives the selected row instead, and it stays
    // hidden until ultimaFila first shows it.
    StringGrid1View->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ScrollBar1 = zvk::named<QScrollBar>("ScrollBar1", Qt::Vertical);
    ScrollBar1->setRange(0, 0);
    ScrollBar1->hide();
    auto *gridRow = new QHBoxLayout;
    gridRow->addWidget(StringGrid1View, 1);
    gridRow->addWidget(ScrollBar1);
    top->addLayout(gridRow, 1);

    Memo1 = zvk::named<QPlainTextEdit>("Memo1");
    Memo1->setReadOnly(true);
    Memo1->setMaximumBlockCount(kMemoLines);
    Memo1->setMaximumHeight(90);
    top->addWidget(Memo1);
    resize(720, 420);

    TrayIcon1 = new zvk::TrayIcon(this);
    // A click on the icon or its balloon shows this window; a double click maximises the
    // main window and brings the program to the front.
    connect(TrayIcon1, &zvk::TrayIcon::doubleClicked, this, [this] {
        if (QWidget *main = parentWidget() ? parentWidget()->window() : nullptr) {
            main->setWindowState((main->windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized);
            zvk::front::show(main);
        }
    });
    // Timer1 hides the tray icon 5 s after it starts, which happens when the link is lost. Timer2
    // only has to run: while it is active, scrolling to the newest row is paused and balloons show
    // even while the window is visible.
    Timer1 = new zvk::Timer(5000, this);
    Timer1->stop();
    Timer2 = new zvk::Timer(60000, this);
    Timer2->stop();
    connect(Timer1, &zvk::Timer::timeout, this, [this] {
        Timer1->stop();
        TrayIcon1->hide();
    });
    connect(Timer2, &zvk::Timer::timeout, this, [this] { Timer2->stop(); });

    connect(SpeedButton1, &QPushButton::clicked, this, &TForm33::SpeedButton1Click);
    connect(StringGrid1View, &zvk::StringGridView::cellClicked, this, &TForm33::StringGrid1Click);
    connect(StringGrid1View, &zvk::StringGridView::cellDoubleClicked, this, &TForm33::StringGrid1DblClick);
    connect(ScrollBar1, &QScrollBar::actionTriggered, this, [this] {
        // Queued, because actionTriggered fires before the scroll bar's new value is applied, and
        // ScrollBar1Scroll has to read that new value.
        QMetaObject::invokeMethod(this, &TForm33::ScrollBar1Scroll, Qt::QueuedConnection);
    });
    // Both the band and the mode combo refill the grid. muestraSpots filters by ComboBox2's text.
    connect(ComboBox2, &QComboBox::activated, this, &TForm33::ComboBox3Change);
    connect(ComboBox3, &QComboBox::activated, this, &TForm33::ComboBox3Change);

    m_showNew = new QTimer(this);
    m_showNew->setSingleShot(true);
    // A zero-interval single shot, restarted on every line or spot, fires once control is back in
    // the event loop. Everything received in one burst is therefore shown together.
    m_showNew->setInterval(0);
    connect(m_showNew, &QTimer::timeout, this, &TForm33::muestraRecibido);
    connect(&m_session, &zvk::ClusterSession::connecting, this, &TForm33::telnetConnecting);
    connect(&m_session, &zvk::ClusterSession::closed, this, &TForm33::telnetDisconnect);
    connect(&m_session, &zvk::ClusterSession::failed, this, &TForm33::telnetFailed);
    connect(&m_session, &zvk::ClusterSession::lineReceived, this, &TForm33::telnetLine);
    connect(&m_session, &zvk::ClusterSession::spotReceived, this, &TForm33::telnetSpot);

    // Creation: user and password from the store; an empty user is the station's call.
    const zvk::ConfigStore *cfg = zvk::app().config;
    if (cfg && cfg->isOpen()) {
        Edit2->setText(cfg->leekey(key("DXClusterUser")));
        Edit1->setText(cfg->leekey(key("DXClusterPass")));
    }
    if (Edit2->text().isEmpty()) {
        const QString call = zvk::app().logBook().station.call;
        // Fallback order for the user: the stored user, then the station's call, then the store's
        // Callsign key. The last one is used only when the station call is empty and the store is
        // open.
        Edit2->setText(!call.isEmpty() || !cfg || !cfg->isOpen() ? call : cfg->leekey(key("Callsign")));
    }
    setBarra(QStringLiteral("paused"));
}

TForm33::~TForm33()
{
    // m_session is a member and is destroyed after this body. Cutting its connections first keeps
    // any signal it emits while closing from reaching slots of a window that is being torn down.
    m_session.disconnect(this);
}

QString TForm33::estadoBarra() const { return m_barState; }

void TForm33::setBarra(const QString &estado)
{
    m_barState = estado;
    // A range of 0..0 turns the bar into a busy indicator while receiving. Every other state shows
    // a full bar (0..1 at 1), which is red for "error", gold for "paused" and default for anything
    // else.
    ProgressBar2->setRange(0, estado == QLatin1String("normal") ? 0 : 1); // marquee while receiving
    ProgressBar2->setValue(estado == QLatin1String("normal") ? 0 : 1);
    ProgressBar2->setStyleSheet(estado == QLatin1String("error")
                                    ? QStringLiteral("QProgressBar::chunk { background: red; }")
                                    : estado == QLatin1String("paused")
                                    ? QStringLiteral("QProgressBar::chunk { background: gold; }")
                                    : QString());
}

void TForm33::cargalistadx()
{
    ComboBox1->clear();
    {
        const zvk::StringGrid &nodes = zvk::app().logBook().tables().clusters();
        for (int r = 0; r < nodes.rowCount(); ++r) {
            QString name = nodes.cell(0, r);
            // A row is skipped only when both its name and its host are empty. Each item keeps its
            // table row as data, so skipped rows do not shift the mapping from combo entry to
            // node.
            if (name.isEmpty() && nodes.cell(1, r).isEmpty())
                continue;
            // Short names are padded with spaces to three characters; for example "EA" becomes "EA
            // ".
            while (name.size() < 3)
                name += QLatin1Char(' ');
            ComboBox1->addItem(name, r);
        }
    }
    const zvk::ConfigStore *cfg = zvk::app().config;
    const auto i = cfg && cfg->isOpen() ? zvk::toWholeNumber(cfg->leekey(key("DXClusterServer")))
                                        : std::nullopt;
    // The stored value is a combo index, saved by SpeedButton1Click. An index that is missing,
    // negative or past the current list falls back to the first node.
    ComboBox1->setCurrentIndex(i && *i >= 0 && *i < ComboBox1->count() ? int(*i) : 0);
}

void TForm33::SpeedButton1Click()
{
    if (m_session.isOpen()) {
        // The flag tells telnetDisconnect that this close came from the operator, so it reports no
        // lost link.
        m_closingByUser = true;
        m_session.close();
        return;
    }
    zvk::ConfigStore *cfg = zvk::app().config;
    if (cfg && cfg->isOpen()) {
        cfg->grabakey(key("DXClusterPass"), Edit1->text());
        cfg->grabakey(key("DXClusterUser"), Edit2->text());
        cfg->grabakey(key("DXClusterServer"), QString::number(ComboBox1->currentIndex()));
    }
    // The node's address and port come from its line of the node table (port 8000 when
    // the line names none).
    std::optional<zvk::ClusterSession::Node> node;
    if (ComboBox1->currentIndex() >= 0) {
        const int r = ComboBox1->currentData().toInt();
        const zvk::StringGrid &nodes = zvk::app().logBook().tables().clusters();
        const QString host = nodes.cell(1, r).trimmed();
        const QString port = nodes.cell(2, r).trimmed();
        // The host and port are tried first as "host:port". If that does not parse, the host cell
        // is tried alone.
        node = zvk::ClusterSession::parseNode(port.isEmpty() ? host : host + QLatin1Char(':') + port);
        if (!node)
            node = zvk::ClusterSession::parseNode(host);
    }
    if (!node) {
        // No usable node: the window shows the same error state as a failed connection, and no
        // session is opened.
        telnetFailed(QStringLiteral("sin nodo"));
        return;
    }
    m_closingByUser = false;
    m_session.open(node->host, node->port, Edit2->text().trimmed(), Edit1->text());
}

void TForm33::telnetConnecting()
{
    SpeedButton1->setText(QStringLiteral("&Desconectar"));
    TrayIcon1->show();
    Label6->setText(QStringLiteral("Recibiendo datos..."));
    Label6->setStyleSheet(QStringLiteral("color: darkgreen;"));
    Label6->show();
    setBarra(QStringLiteral("normal"));
    emit avisoTray(QStringLiteral("ZVKDesktop (conexiones)"),
                   QString::fromUtf8("Conexión al cluster realizada correctamente..."));
}

void TForm33::telnetDisconnect()
{
    // Flushing the pending queue first means that lines and spots received just before the close
    // still reach the memo and grid.
    muestraRecibido(); // what came before the end is shown before it
    SpeedButton1->setText(QStringLiteral("&Conectar"));
    TrayIcon1->hide();
    if (m_closingByUser) {
        // Closed by the operator: no loss to report.
        m_closingByUser = false;
        Label6->hide();
        setBarra(QStringLiteral("paused"));
        return;
    }
    Label6->setText(QString::fromUtf8("Error en conexión"));
    Label6->setStyleSheet(QStringLiteral("color: red;"));
    Label6->show();
    setBarra(QStringLiteral("paused"));
    emit avisoTray(QStringLiteral("ZVKDesktop (conexiones)"),
                   QString::fromUtf8("Se ha perdido la conexión al cluster, comprueba tu "
                                     "configuración o tu conexión a Internet..."));
    // After a lost link, Timer1 hides the tray icon five seconds later.
    Timer1->start();
}

void TForm33::telnetFailed(const QString &)
{
    SpeedButton1->setText(QStringLiteral("&Conectar"));
    TrayIcon1->hide();
    Label6->setText(QString::fromUtf8("Error en conexión"));
    Label6->setStyleSheet(QStringLiteral("color: red;"));
    Label6->show();
    setBarra(QStringLiteral("error"));
}

// What the node sends is shown in batches: lines and spots wait (the newest of them only,
// as many as the memo and the list keep) until the session's slice of reading ends, then
// go into the memo and the grid at once.
void TForm33::telnetLine(const QString &line)
{
    if (line.isEmpty())
        return;
    m_newLines.push_back(line);
    // The queue never holds more than the memo keeps. For example, the 501st pending line drops
    // the oldest one.
    if (int(m_newLines.size()) > kMemoLines)
        m_newLines.pop_front();
    m_showNew->start();
}

void TForm33::telnetSpot(const zvk::Spot &spot)
{
    m_newSpots.push_back(spot);
    // Spots are capped the same way, at the spot list's maximum.
    if (int(m_newSpots.size()) > zvk::SpotList::kMaxSpots)
        m_newSpots.pop_front();
    m_showNew->start();
}

void TForm33::muestraRecibido()
{
    if (!m_newLines.empty()) {
        QStringList lines(m_newLines.begin(), m_newLines.end());
        m_newLines.clear();
        Memo1->appendPlainText(lines.join(u'\n'));
    }
    if (m_newSpots.empty())
        return;
    std::deque<zvk::Spot> spots;
    spots.swap(m_newSpots);
    // A batch of 20 or fewer spots is added row by row, and each one can raise its own balloon.
    // Larger batches skip the per-row work and refill the grid once.
    if (spots.size() <= kSpotsOneByOne) {
        for (const zvk::Spot &spot : spots)
            anadeSpot(spot);
        return;
    }
    // Many at once: into the list, then the grid filled again once; the balloon tells the
    // newest that the band filter lets through.
    m_worked.setGridIfOther(&zvk::app().logBook().grid());
    for (const zvk::Spot &spot : spots)
        m_spots.add(spot);
    muestraSpots();
    // A balloon is shown only when the last grid row is the newest spot in the list, meaning that
    // spot passed the band filter.
    if (!m_rows.empty() && m_rows.back() == int(m_spots.spots().size()) - 1) {
        const int row = int(m_rows.size()) - 1;
        cargoentis(row, m_spots.spots().back());
    }
}

void TForm33::escribeFila(int row, const zvk::ListedSpot &s)
{
    StringGrid1->setCell(0, row, s.spot.call);
    // Only the first four characters of the spot's time are shown.
    StringGrid1->setCell(1, row, s.spot.time.left(4));
    StringGrid1->setCell(2, row, s.spot.frequency);
    StringGrid1->setCell(3, row, s.spot.comment);
    StringGrid1->setCell(4, row, s.dxcc);
    StringGrid1->setCell(5, row, s.spot.spotter);
    // Columns 6 and 7 hold "SI" or "NO". MarkDelegate colours them, and cargoentis copies them
    // into the balloon text.
    StringGrid1->setCell(6, row, s.marks.worked ? QStringLiteral("SI") : QStringLiteral("NO"));
    StringGrid1->setCell(7, row, s.marks.onBand ? QStringLiteral("SI") : QStringLiteral("NO"));
}

void TForm33::cargoentis(int row, const zvk::ListedSpot &s)
{
    // While the window is visible and scrolling is not paused, the operator can see the new row,
    // so no balloon is raised. One appears only when the window is hidden or Timer2 is running.
    if (isVisible() && !Timer2->isActive())
        return;
    TrayIcon1->setBalloon(QStringLiteral("Nuevo Spot"),
                          s.spot.call + QStringLiteral(" >> ") + s.spot.frequency + QLatin1Char('\r')
                              + QStringLiteral("DXCC Trabajado: ") + StringGrid1->cell(6, row)
                              + QLatin1Char('\r') + QStringLiteral("DXCC en Banda : ")
                              + StringGrid1->cell(7, row));
    TrayIcon1->showBalloon();
}

void TForm33::anadeSpot(const zvk::Spot &spot)
{
    m_worked.setGridIfOther(&zvk::app().logBook().grid());
    // When the list is full, adding a spot drops its oldest one. The grid row showing that spot
    // (if it is shown, it is row 0) is deleted here, and every stored index is shifted down by one
    // so m_rows still points at the right spots.
    if (int(m_spots.spots().size()) >= zvk::SpotList::kMaxSpots) {
        // The oldest spot leaves the list, and its row the grid.
        if (!m_rows.empty() && m_rows.front() == 0) {
            m_rows.erase(m_rows.begin());
            StringGrid1->deleteRow(0);
        }
        for (int &i : m_rows)
            --i;
    }
    const zvk::ListedSpot &s = m_spots.add(spot);
    // A spot rejected by the band filter is still kept in the list, so a later change of filter
    // can show it, but it gets no grid row.
    if (!zvk::clusterbands::passesFilter(ComboBox2->currentText(), spot.khz))
        return;
    // The spot goes into the blank last row, and the grid then grows by one to make a new blank
    // row. For example, with 3 spots the row count is 4; the new spot lands in row 3 and the row
    // count becomes 5.
    const int row = StringGrid1->rowCount() - 1;
    escribeFila(row, s);
    m_rows.push_back(int(m_spots.spots().size()) - 1);
    cargoentis(row, s);
    StringGrid1->setRowCount(row + 2);
    ScrollBar1->setMaximum(std::max(0, StringGrid1->rowCount() - 2));
    if (!Timer2->isActive())
        ultimaFila();
}

void TForm33::ultimaFila()
{
    // The newest spot is in the row just above the blank one. With only the blank row (row count
    // 1), the value clamps to 0.
    const int newest = std::max(0, StringGrid1->rowCount() - 2);
    StringGrid1->setRow(newest);
    ScrollBar1->setMaximum(newest);
    ScrollBar1->setValue(newest);
    ScrollBar1->show();
    StringGrid1View->scrollTo(StringGrid1->index(newest, 0));
}

void TForm33::muestraSpots()
{
    // Marks are worked out again and the row map is rebuilt from scratch, because a new filter or
    // a batch can change which spots appear and where.
    m_spots.remark();
    m_rows.clear();
    const std::vector<int> shown = m_spots.visible(ComboBox2->currentText());
    StringGrid1->setRowCount(int(shown.size()) + 1);
    for (size_t i = 0; i < shown.size(); ++i) {
        escribeFila(int(i), m_spots.spots()[size_t(shown[i])]);
        m_rows.push_back(shown[i]);
    }
    for (int c = 0; c < kCols; ++c)
        StringGrid1->setCell(c, int(shown.size()), QString());
    ScrollBar1->setMaximum(std::max(0, StringGrid1->rowCount() - 2));
    if (!Timer2->isActive())
        ultimaFila();
}

void TForm33::pausaScroll()
{
    // Picking the newest row resumes auto-scroll at once. Picking any other row restarts the 60 s
    // pause, but only when the grid has at least 10 rows; a short list never pauses.
    if (StringGrid1->row() == StringGrid1->rowCount() - 2)
        Timer2->stop();
    else if (StringGrid1->rowCount() >= 10)
        Timer2->start();
}

void TForm33::StringGrid1Click() { pausaScroll(); }

void TForm33::StringGrid1DblClick()
{
    const int row = StringGrid1->row();
    // The blank last row and invalid selections are ignored.
    if (row < 0 || row >= StringGrid1->rowCount() - 1)
        return;
    const QString freq = StringGrid1->cell(2, row);
    const auto hz = zvk::catbands::hzFromKhzText(freq);
    if (hz && *hz > 0) {
        zvk::EntryPanel &e = zvk::app().entryPanel();
        // With the CAT link up, the frequency is sent to the rig, and its poll then fills the
        // entry's frequency field. Without the link, the field is written directly.
        if (zvk::radio::catConectado())
            zvk::radio::connectedRig(zvk::app().logBook())->setSimplexMode(*hz);
        else
            e.setText(zvk::EntryPanel::Field::Frequency, zvk::catbands::entryText(*hz));
        e.setCall(StringGrid1->cell(0, row));
        // A frequency in no band puts "OUT" in the band field, as the rig's poll does: the
        // contact is not logged on the band of an earlier spot.
        const QString band = zvk::bandplan::bandForHz(*hz);
        e.setText(zvk::EntryPanel::Field::Band,
                  band.isEmpty() ? QString::fromLatin1(zvk::bandplan::kOutOfBand) : band);
    }
    pausaScroll();
}

void TForm33::ScrollBar1Scroll()
{
    // Rows follow the scroll bar only once there are more than nine rows. In either case the pause
    // rule in pausaScroll is applied afterwards.
    if (StringGrid1->rowCount() > 9) {
        StringGrid1->setRow(ScrollBar1->value());
        StringGrid1View->scrollTo(StringGrid1->index(ScrollBar1->value(), 0));
    }
    pausaScroll();
}

void TForm33::ComboBox3Change()
{
    muestraSpots();
}

void TForm33::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // Shown again by the window system (the main window restored from minimised), it stays
    // where the operator put it and keeps its list.
    if (e->spontaneous())
        return;
    const zvk::ConfigStore *cfg = zvk::app().config;
    if (cfg && cfg->isOpen()) {
        const auto t = zvk::toWholeNumber(cfg->leekey(key("SpotTop")));
        const auto l = zvk::toWholeNumber(cfg->leekey(key("SpotLeft")));
        // The top and left are placed separately, so a stored top with no stored left still moves
        // the window vertically. It is kept on screen only when both are known.
        if (t)
            zvk::radio::placeAt(this, std::nullopt, int(*t));
        if (t && l) {
            zvk::radio::placeAt(this, int(*l), std::nullopt);
            zvk::radio::keepOnScreen(this);
        }
        // No place stored: the first one leaves the main window's controls in sight.
        if (!t && !testAttribute(Qt::WA_Moved))
            zvk::firstplace::place(this, Qt::BottomRightCorner);
    }
    // The node list is reloaded on every non-spontaneous show, so changes made to the node table
    // while the window was closed are picked up.
    cargalistadx();
}

void TForm33::closeEvent(QCloseEvent *e)
{
    zvk::ConfigStore *cfg = zvk::app().config;
    if (cfg && cfg->isOpen()) {
        // The place is saved on every close, and showEvent reads it back the next time the window
        // is shown.
        const QPoint at = zvk::radio::storedPlace(this);
        cfg->grabakey(key("SpotLeft"), QString::number(at.x()));
        cfg->grabakey(key("SpotTop"), QString::number(at.y()));
    }
    QDialog::closeEvent(e);
}
