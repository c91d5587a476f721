#include "core/windows/main_window.h"
#include "core/main_view.h"

#include "core/band_plan.h"

#include "core/log_columns.h"
#include "core/utc_clock.h"
#include "core/entry_panel_model.h"
#include "core/program_events.h"
#include "core/service_status.h"
#include "core/windows/forms.h"
#include "core/windows/messages.h"
#include "core/windows/program_logo.h"
#include "platform/first_place.h"
#include "platform/data_folder.h"
#include "platform/guarded_application.h"
#include "platform/numbers.h"
#include "platform/prompter.h"
#include "platform/widget_helpers.h"
#include "zvk_version.h"

#include <QGuiApplication>
#include <QSignalBlocker>
#include <functional>
#include <memory>
#include <vector>
#include <QScreen>
#include <QScrollArea>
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
#include <QHeaderView>
#include <QLocale>
#include <QScrollBar>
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
using zvk::u8;

// ---- Creation ----------------------------------------------------------------------------

TForm1::TForm1(QWidget *parent)
    : FormWindow(parent),
      m_log(app().logBook()),
      rutazvd(m_log.rutazvd),
      contest(m_log.contest),
      fc(m_log.correctionFactor()),
      progresivo(m_log.progresivo),
      bandas(m_log.pickedBands()),
      modos(m_log.pickedModes())
{
    setObjectName(QStringLiteral("Form1"));
    app().forms.Form1 = this;
    buildLayout();
    buildMenus();
    // The lists shown until a log book sets its own.
    auto itemsOf = [](const QComboBox *c) {
        QStringList items;
        for (int i = 0; i < c->count(); ++i)
            items << c->itemText(i);
        return items;
    };
    // What the windows opened beside this one leave in sight when they are first placed:
    // the title bar with the buttons and pickers below it, the entry band with the search
    // list and the status bar, and the log's first columns (number, call, time) with its
    // title row.
    zvk::firstplace::setWorkAreas(this, [this] {
        const auto global = [](const QWidget *w) { return QRect(w->mapToGlobal(QPoint(0, 0)), w->size()); };
        const QRect frame = frameGeometry();
        const QRect bar = global(Panel1);
        QList<QRect> areas{QRect(frame.topLeft(), QPoint(frame.right(), bar.bottom())),
                           global(Panel2).united(global(StatusBar1))};
        const QHeaderView *titles = StringGrid1View->horizontalHeader();
        int firstColumns = StringGrid1View->verticalHeader()->isVisible() ? StringGrid1View->verticalHeader()->width() : 0;
        for (int c = 0; c <= zvk::logcol::UTC; ++c)
            if (!StringGrid1View->isColumnHidden(c))
                firstColumns += titles->sectionSize(c);
        const QRect grid = global(StringGrid1View);
        // (at most half the grid: wide columns leave room for the windows beside)
        areas << QRect(grid.topLeft(), QSize(std::min(grid.width() / 2, firstColumns + 2 * StringGrid1View->frameWidth()), grid.height()));
        return areas;
    });
    m_log.setBands(itemsOf(ComboBox1));
    m_log.setModes(itemsOf(ComboBox2));
    // A log book opened is in its own order: the sort pickers do not keep the last one's.
    // Nothing of the last one stays in sight: its grid's sideways scroll (the call, time,
    // date and band columns first), the calls its search listed and the contact the status
    // bar told was added.
    connect(&m_log.events(), &zvk::LogEvents::logOpened, this, [this] {
        for (QComboBox *p : {ComboBox4, ComboBox5}) {
            const QSignalBlocker quiet(p);
            p->setCurrentIndex(0);
        }
        // (again once the open is done: the row it selects is brought into sight then)
        StringGrid1View->horizontalScrollBar()->setValue(0);
        QMetaObject::invokeMethod(
            StringGrid1View, [v = StringGrid1View] { v->horizontalScrollBar()->setValue(0); }, Qt::QueuedConnection);
        {
            const QSignalBlocker quiet(Edit6);
            Edit6->clear();
        }
        m_listaLlamadas->clear();
        StatusBar1->setPanelText(5, QString());
        Label39->hide();
    });

    Timer1 = new zvk::Timer(300, this);
    Timer2 = new zvk::Timer(5000, this);
    Timer3 = new zvk::Timer(5000, this);
    // Until the first show the start-up's own log-ins are pending: the connection monitor
    // does not make them (again) while a dialog of the start-up waits. FormShow re-arms
    // the members' log-in.
    zvk::app().status().setConexionQrz(1);
    zvk::app().status().setConexionZvk(1);
    connect(Timer1, &zvk::Timer::timeout, this, &TForm1::Timer1Timer);
    connect(Timer2, &zvk::Timer::timeout, this, [this] {
        Label39->hide();
        Timer2->stop();
    });
    connect(Timer3, &zvk::Timer::timeout, this, [this] {
        Timer3->stop();
        for (zvk::TrayIcon *t : {TrayIcon1, TrayIcon2, TrayIcon3, TrayIcon4})
            t->hide();
    });
    TrayIcon1 = new zvk::TrayIcon(this);
    TrayIcon2 = new zvk::TrayIcon(this);
    TrayIcon3 = new zvk::TrayIcon(this);
    TrayIcon4 = new zvk::TrayIcon(this);

    FormCreate();
    conectaEntrada();
    Timer1->start();
}

TForm1::~TForm1()
{
    if (app().config == m_config.get())
        app().config = nullptr;
}

void TForm1::FormCreate()
{
    // 1. TLS for the mail and web services.
    if (!QSslSocket::supportsSsl())
        zvk::say(QStringLiteral("Error cargando OpenSSL..."));
    // 2.
    setWindowTitle(QStringLiteral("ZVK Desktop") + GetAppVersion() + QStringLiteral(" (Beta) Tarvo"));
    // 3. Score grid.
    StringGrid2->setCell(0, 0, QStringLiteral("B"));
    StringGrid2->setCell(0, 1, QStringLiteral("P"));
    StringGrid2->setCell(0, 2, QStringLiteral("M"));
    StringGrid2->setCell(8, 0, QStringLiteral("T"));
    StringGrid2->setCell(8, 1, QStringLiteral("0"));
    StringGrid2->setCell(8, 2, QStringLiteral("0"));
    // 4. Column titles.
    m_log.writeColumnTitles();
    // 5.
    StatusBar1->setPanelText(4, QStringLiteral("API Desactivado"));
    // 6. Exceptions that reach the event loop are dropped; the program goes on.
    zvk::GuardedApplication::setExceptionHandler([](const std::exception *) {});
    // 7. The configuration store, held open until the window closes.
    const QString iniPath = app().folder ? app().folder->file(QStringLiteral("config.ini"))
                                         : QStringLiteral("config.ini");
    m_config = std::make_unique<zvk::ConfigStore>(iniPath, app().prompter);
    m_config->open();
    app().config = m_config.get();
    // 8.
    applySettings();
}

void TForm1::applySettings()
{
    // Each setting is applied on its own: one that cannot be applied (not a number, a
    // logo that cannot be read) leaves the designed state for itself only.
    auto key = [this](const char *k) { return m_config->leekey(QString::fromLatin1(k)); };

    if (const auto band = zvk::toWholeNumber(key("LastBand")); band && *band >= 0 && *band < ComboBox1->count())
        ComboBox1->setCurrentIndex(int(*band));
    if (const QString f = key("LastFreq"); !f.isEmpty())
        Edit4->setText(f);
    if (const auto size = zvk::toWholeNumber(key("TamanoGrid")); size && *size > 0 && *size < 200)
        StringGrid1View->setFontSize(int(*size));
    if (const auto height = zvk::toWholeNumber(key("AltoGrid")); height && *height > 0 && *height < 500)
        StringGrid1View->setRowHeight(int(*height));

    DatosdeQRZcom1->setChecked(key("VerQRZ") == QLatin1String("TRUE"));
    DatosdeQRZcom2->setChecked(key("VerQRZ2") == QLatin1String("TRUE"));
    DatosdeMyeQSL1->setChecked(key("VerMyeQSL") == QLatin1String("TRUE"));

    // Every number is written and read with '.' as the decimal separator.
    QLocale::setDefault(QLocale::c());

    if (const QString logo = key("Logo"); !logo.isEmpty())
        loadLogo(logo);

    const QString mode = ComboBox2->currentText();
    QString report = (mode == QLatin1String("PSK") || mode == QLatin1String("RTTY") || mode == QLatin1String("CW"))
        ? QStringLiteral("599")
        : QStringLiteral("59");
    if (mode == QLatin1String("FT8") || mode == QLatin1String("FT4"))
        report = QStringLiteral("+00");
    Edit2->setText(report);
    Edit3->setText(report);

    if (const auto w = zvk::toWholeNumber(key("windows")))
        maximizado = int(*w);
    if (maximizado == 0) {
        // Only what was stored is applied, and a restored window stays on a screen: with
        // nothing stored the window system places the window itself.
        const auto whole = [&](const char *k) -> std::optional<int> {
            const auto v = zvk::toWholeNumber(key(k));
            if (!v || *v < std::numeric_limits<int>::min() / 2 || *v > std::numeric_limits<int>::max() / 2)
                return std::nullopt;
            return int(*v);
        };
        const auto h = whole("Height"), wd = whole("Width"), t = whole("Top"), l = whole("Left");
        if (h || wd || t || l) {
            QRect g = geometry();
            if (h && *h > 0)
                g.setHeight(*h);
            if (wd && *wd > 0)
                g.setWidth(*wd);
            if (t)
                g.moveTop(*t);
            if (l)
                g.moveLeft(*l);
            if (t || l)
                setGeometry(zvk::keepOnScreens(g));
            else
                resize(zvk::keepOnScreens(g).size());
        }
    } else {
        setWindowState(windowState() | Qt::WindowMaximized);
    }

    if (const QString c = key("Comentario"); !c.isEmpty())
        ComentarioPermanente = c;
    QString keep = key("Mantener");
    if (keep.isEmpty())
        keep = QStringLiteral("0");
    if (keep != QLatin1String("0")) {
        Permanente = keep;
        StatusBar1->setPanelText(6, QStringLiteral("Comentario Activado"));
        ActivarComentario1->setChecked(true);
    } else {
        Permanente = QStringLiteral("0");
        StatusBar1->setPanelText(6, QString());
        ActivarComentario1->setChecked(false);
    }
}

bool TForm1::loadLogo(const QString &file)
{
    QPixmap pm;
    if (!pm.load(file))
        return false;
    const int side = Image1->width() - 5;
    Image1->setPixmap(pm.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    return true;
}

// ---- First show --------------------------------------------------------------------------

void TForm1::showEvent(QShowEvent *e)
{
    FormWindow::showEvent(e);
    if (m_shown)
        return;
    m_shown = true;
    // Runs once the window is on screen (its questions may open boxes over it).
    QMetaObject::invokeMethod(
        this,
        [this] {
            try {
                FormShow();
            } catch (...) {
                // A failing first-show step ends there; the window stays usable.
            }
        },
        Qt::QueuedConnection);
}

// A status panel this window writes itself, kept in the main view too (the services read
// there who is logged in).
static void shownPanel(zvk::PanelStatusBar *bar, int panel, const QString &text)
{
    bar->setPanelText(panel, text);
    zvk::app().mainView().setStatusText(panel, text);
}

void TForm1::FormShow()
{
    zvk::app().entryPanel().setEsmgm(0);
    shownPanel(StatusBar1, 0, QStringLiteral("Desconectado de ZVK"));
    shownPanel(StatusBar1, 1, QStringLiteral("Desconectado de HamQTH"));
    shownPanel(StatusBar1, 2, QStringLiteral("Desconectado de QRZ"));
    zvk::ServiceStatus &status = zvk::app().status();
    status.setConexionQrz(1);
    status.setConexionZvk(0);
    status.setMuestraConexion(0);
    status.setConexionInternet(0);

    struct Callbook
    {
        QAction *item;
        const char *key;
        int panel;
        const char *connected;
        const char *disconnected;
        QString failure;
        SesionCallbook *login;
        QString *session;
    };
    const std::vector<Callbook> books = {
        {DatosdeQRZcom1, "VerQRZ", 1, "Conectado a HamQTH", "Desconectado de HamQTH",
         u8("No ha sido posible conectarse a HamQTH, pruebe de nuevo más tarde..."), &sesionhamqth, &idhamqth},
        {DatosdeQRZcom2, "VerQRZ2", 2, "Conectado a QRZ", "Desconectado de QRZ",
         u8("No ha sido posible conectarse a QRZ.com, pruebe de nuevo más tarde..."), &sesionqrz, &claveqrz},
    };
    // One log-in after the other, HamQTH first: a failure's box is answered before the next
    // log-in starts, so the two boxes never open at once. The answers come later; the window
    // goes on meanwhile.
    using Step = std::function<void(size_t)>;
    auto logIn = std::make_shared<Step>();
    *logIn = [self = QPointer<TForm1>(this), books, weak = std::weak_ptr<Step>(logIn)](size_t i) {
        if (!self || i >= books.size())
            return;
        const Callbook &b = books[i];
        const std::shared_ptr<Step> next = weak.lock();
        if (!b.item->isChecked()) {
            self->guarda(QString::fromLatin1(b.key), QStringLiteral("FALSE"));
            self->StatusBar1->setPanelText(b.panel, QString::fromLatin1(b.disconnected));
            b.item->setChecked(false);
            if (next)
                (*next)(i + 1);
            return;
        }
        auto answered = [self, b, i, next](const QString &session) {
            if (!self)
                return;
            // An answer for a tick the operator took back meanwhile changes nothing.
            if (!b.item->isChecked()) {
                if (next)
                    (*next)(i + 1);
                return;
            }
            *b.session = session;
            if (b.session->size() < 6) {
                self->guarda(QString::fromLatin1(b.key), QStringLiteral("FALSE"));
                shownPanel(self->StatusBar1, b.panel, QString::fromLatin1(b.disconnected));
                b.item->setChecked(false);
                if (app().prompter)
                    app().prompter->confirmOk(b.failure);
            } else {
                shownPanel(self->StatusBar1, b.panel, QString::fromLatin1(b.connected));
            }
            if (next)
                (*next)(i + 1);
        };
        if (*b.login)
            (*b.login)(answered);
        else
            answered(QString());
    };
    (*logIn)(0);

    // The last contact's frequency selects its band.
    const int rows = StringGrid1->rowCount();
    if (rows - 2 > 0) {
        QString f = StringGrid1->cell(zvk::logcol::Frecuencia, rows - 2);
        f.remove(u',');
        Edit4->setText(f);
        if (const auto read = zvk::bandplan::readFieldFrequency(f))
            seleccionaBandaDeFrecuencia(read->hz);
    }
}

// ---- Close -------------------------------------------------------------------------------

void TForm1::closeEvent(QCloseEvent *e)
{
    bool allow = false;
    try {
        allow = FormCloseQuery();
    } catch (...) {
        allow = false;
    }
    if (allow)
        e->accept();
    else
        e->ignore();
}

bool TForm1::FormCloseQuery()
{
    m_writeFailures = 0;
    const QRect g = normalGeometry().isValid() ? normalGeometry() : geometry();
    guarda(QStringLiteral("Height"), QString::number(g.height()));
    guarda(QStringLiteral("Width"), QString::number(g.width()));
    guarda(QStringLiteral("Left"), QString::number(g.left()));
    guarda(QStringLiteral("Top"), QString::number(g.top()));
    guarda(QStringLiteral("PWR"), nivelTransmision ? nivelTransmision() : QStringLiteral("0"));
    emit zvk::app().program().storingPositions();
    maximizado = isMaximized() ? 1 : 0;
    guarda(QStringLiteral("windows"), maximizado ? QStringLiteral("1") : QStringLiteral("0"));

    bool saved = true;
    if (StringGrid1->rowCount() > 2 && !rutazvd.isEmpty())
        saved = SaveStringGrid(StringGrid1, rutazvd);

    // With the log not saved (its error told just before), leaving loses contacts: the
    // question says so and its default answer keeps the program open.
    const bool yes = !app().prompter ? true
        : saved ? app().prompter->askYesNo(QString::fromUtf8(kExitQuestion))
                : app().prompter->askYesNoDefaultNo(QString::fromUtf8(kUnsavedExitQuestion));
    if (!yes)
        return false;

    m_closing = true;
    try {
        emit zvk::app().program().stoppingServices();
    } catch (...) {
        // A service that fails to stop does not keep the program open.
    }
    Timer1->stop();
    m_config->close();
    return true;
}

bool TForm1::guarda(const QString &key, const QString &value)
{
    if (m_config->grabakey(key, value))
        return true;
    // Reported once per operation; the operation goes on with the other settings.
    if (m_writeFailures++ == 0)
        zvk::saySettingNotSaved(key, m_config->lastError());
    return false;
}

// ---- Services ------------------------------------------------------------------------------

QString TForm1::GetAppVersion()
{
#if defined(ZVK_VERSION_MAJOR)
    return QStringLiteral(" %1.%2.%3.%4")
        .arg(ZVK_VERSION_MAJOR)
        .arg(ZVK_VERSION_MINOR)
        .arg(ZVK_VERSION_PATCH)
        .arg(ZVK_VERSION_TWEAK);
#else
    return QString();
#endif
}

void TForm1::MensajeTray(zvk::TrayIcon *TrayIcon, const QString &titulo, const QString &mensaje)
{
    if (!TrayIcon)
        return;
    TrayIcon->setVisible(true);
    TrayIcon->setBalloon(titulo, mensaje);
    TrayIcon->showBalloon();
    Timer3->start();
}

bool TForm1::SaveStringGrid(const zvk::StringGrid *grid, const QString &FileName)
{
    QString err;
    // The log grid is saved through its log book, which announces the save.
    const bool saved = grid == StringGrid1 && !FileName.isEmpty() ? m_log.save(&err, FileName)
                                                                  : zvk::gridfile::save(*grid, FileName, &err);
    if (saved)
        return true;
    zvk::sayLogNotSaved(FileName, err);
    return false;
}

zvk::GridLoadResult TForm1::LoadStringGrid(zvk::StringGrid *grid, const QString &FileName)
{
    const zvk::GridLoadResult r = zvk::gridfile::load(*grid, FileName);
    if (r.status == zvk::GridLoadResult::FixedRefused && app().prompter)
        app().prompter->message(QString::fromLatin1(zvk::gridfile::kErrorsMessage));
    return r;
}

void TForm1::guardaLogEnSegundoPlano()
{
    zvk::Tguardando::start(StringGrid1, rutazvd, zvk::sayLogNotSaved);
}

// ---- Handlers ------------------------------------------------------------------------------

void TForm1::Timer1Timer()
{
    const QString t = zvk::damehorautc();
    Label33->setText(t);
    if (CheckBox1->isChecked()) {
        MaskEdit1->setText(t);
        MaskEdit2->setText(zvk::damefechautc());
    }
}

void TForm1::ActivarComentario1Click()
{
    const bool on = ActivarComentario1->isChecked();
    if (on) {
        Permanente = QStringLiteral("1");
        StatusBar1->setPanelText(6, QStringLiteral("Comentario Activado"));
        emit zvk::app().program().keptCommentSwitched(true);
        m_writeFailures = 0;
        guarda(QStringLiteral("Mantener"), QStringLiteral("1"));
    } else {
        m_writeFailures = 0;
        guarda(QStringLiteral("Mantener"), QStringLiteral("0"));
        Permanente = QStringLiteral("0");
        emit zvk::app().program().keptCommentSwitched(false);
        StatusBar1->setPanelText(6, QString());
    }
}

void TForm1::Image1DblClick()
{
    if (!app().prompter)
        return;
    const auto file = app().prompter->openFileName(QStringLiteral("Logo"), QStringLiteral("Imagen PNG (*.png)|*.png"),
                                                   QString());
    if (!file)
        return;
    m_writeFailures = 0;
    guarda(QStringLiteral("Logo"), *file);
    loadLogo(m_config->leekey(QStringLiteral("Logo")));
}

void TForm1::General1Open()
{
    if (StringGrid1->rowCount() - 2 > 0 && !rutazvd.isEmpty())
        SaveStringGrid(StringGrid1, rutazvd);
}

bool TForm1::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Image1 && event->type() == QEvent::MouseButtonDblClick) {
        Image1DblClick();
        return true;
    }
    return FormWindow::eventFilter(watched, event);
}
