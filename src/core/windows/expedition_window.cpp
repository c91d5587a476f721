/*
 * The log-creation window: it shows the open log's configuration, turns the contest controls on
 * and off, imports and exports contest definitions (.cso files), and creates a new log from what
 * it holds. `importar` is set to 1 by an import, an export or the pickers' `setImportar`;
 * `FormShow` sets it back to 0. When a contest log is created it decides whether the log book's
 * band and mode lists are kept or replaced by the defaults. An export runs as a chain of signals
 * wired in `wireLogBookWindows`: this window asks Form48 for bands, Form48 hands on to Form49 for
 * modes, and Form49 calls back `exportaConcurso`.
 */
#include "core/windows/expedition_window.h"

#include "platform/front_window.h"
#include "core/config_store.h"
#include "core/contest_definition.h"
#include "core/grid_file.h"
#include "core/entry_panel_model.h"
#include "core/logbook.h"
#include "core/main_view.h"
#include "core/logbook_files.h"
#include "core/windows/contest_panel.h"
#include "core/windows/contest_pickers.h"
#include "core/windows/forms.h"
#include "core/windows/logbook_browser.h"
#include "core/windows/logbook_link.h"
#include "platform/data_folder.h"
#include "platform/numbers.h"
#include "platform/prompter.h"
#include "platform/string_grid.h"
#include "platform/text_file.h"
#include "platform/widgets.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QShowEvent>
#include <QPushButton>
#include <QVBoxLayout>

using namespace zvk;

namespace {

// An editable list of the numbers 0 to `last` inclusive; for example, `last` 3 gives the four
// entries 0, 1, 2 and 3. The tooltip is set, read as UTF-8, only when a hint is given.
QComboBox *combo(const char *name, int last, const char *hint = nullptr)
{
    auto *c = named<QComboBox>(name);
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert); // typed text is the box's, not the list's
    for (int i = 0; i <= last; ++i)
        c->addItem(QString::number(i));
    if (hint)
        c->setToolTip(QString::fromUtf8(hint));
    return c;
}

// The application's prompter when one is set; otherwise one static fallback, created on first use
// and shared by every later call.
Prompter &ask()
{
    static ScriptedPrompter silent;
    return app().prompter ? *app().prompter : silent;
}

// An empty string when there is no configuration store, so callers comparing against a value just
// see no match.
QString leekey(const char *key)
{
    return app().config ? app().config->leekey(QString::fromLatin1(key)) : QString();
}

} // namespace

// Builds the fields, lays them out in a form, a contest group, a hidden path label and a button
// row, then connects the handlers.
TForm4::TForm4(QWidget *parent) : FormWindow(parent), Memo1(app().logBook().config)
{
    setObjectName(QStringLiteral("Form4"));
    setWindowTitle(QStringLiteral("Configuración de la Expedición"));
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);

    Edit1 = named<QLineEdit>("Edit1");
    makeUpperCase(Edit1);
    Edit2 = named<QLineEdit>("Edit2");
    // The municipality is at most five characters; `SpeedButton1Click` later checks it with
    // `toInt32`.
    Edit2->setMaxLength(5);
    Edit3 = named<QLineEdit>("Edit3");
    makeUpperCase(Edit3);
    Edit4 = named<QLineEdit>("Edit4");
    // Hidden, yet still filled by `muestraLogAbierto`, switched by the contest controls and read
    // into the settings.
    Edit4->hide();
    Edit5 = named<QLineEdit>("Edit5");
    Edit5->setToolTip(QStringLiteral("Introduce tu intercambio si el concurso lo requiere..."));
    ListBox1 = named<QListWidget>("ListBox1");
    // The list keeps operators sorted; `Button1Click` sorts again after each add.
    ListBox1->setSortingEnabled(true);
    Button1 = named<QPushButton>("Button1", QStringLiteral("+"));
    Button2 = named<QPushButton>("Button2", QStringLiteral("-"));

    ComboBox1 = named<QComboBox>("ComboBox1");
    ComboBox1->setEditable(true);
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    ComboBox1->addItems({QStringLiteral("No"), QStringLiteral("Si")});
    ComboBox1->setToolTip(QStringLiteral("Activa modo concurso"));
    ComboBox2 = combo("ComboBox2", 3, "Puntos por estación EA");
    ComboBox3 = combo("ComboBox3", 3, "Puntos por estación DX");
    ComboBox4 = combo("ComboBox4", 4, "Multiplicadores DX incluido país propio");
    ComboBox5 = combo("ComboBox5", 3, "Activa los multiplocadores del intercambio...");
    ComboBox6 = combo("ComboBox6", 3);
    ComboBox6->hide();
    ComboBox7 = combo("ComboBox7", 3, "Activa los multiplocadores del intercambio...");

    CheckBox1 = named<QCheckBox>("CheckBox1", QStringLiteral("Multi-Operador"));
    CheckBox2 = named<QCheckBox>("CheckBox2", QStringLiteral("Multi-Banda"));
    CheckBox3 = named<QCheckBox>("CheckBox3", QStringLiteral("Multi-Distritos"));
    CheckBox3->setToolTip(QStringLiteral("Los distritos DX cuentan como multiplicador con el valor de \"Multip. DX\""));
    CheckBox4 = named<QCheckBox>("CheckBox4", QStringLiteral("Multi-Distritos EA"));
    CheckBox4->setToolTip(QStringLiteral("Los distritos EA cuentan como multiplicador con el valor de \"Multip. EA\""));
    CheckBox5 = named<QCheckBox>("CheckBox5", QStringLiteral("Numeral"));
    CheckBox5->setToolTip(QStringLiteral("Selecciona si el intercambio es el número de orden del QSO"));

    SpeedButton1 = named<QPushButton>("SpeedButton1", QStringLiteral("C&rear"));
    SpeedButton2 = named<QPushButton>("SpeedButton2", QStringLiteral("&Cancelar"));
    SpeedButton4 = named<QPushButton>("SpeedButton4", QStringLiteral("Importar Concurso"));
    SpeedButton5 = named<QPushButton>("SpeedButton5", QStringLiteral("Exportar Concurso"));
    SpeedButton5->setEnabled(false);
    // Hidden; it starts with `LogBookConfig::kNoPath` and holds the path of the open or newly
    // created log.
    Label6 = plainLabel(QString::fromLatin1(LogBookConfig::kNoPath), "Label6");
    Label6->hide();

    auto *form = new QGridLayout;
    int row = 0;
    auto addRow = [&](const char *caption, QWidget *w) {
        form->addWidget(plainLabel(QString::fromUtf8(caption)), row, 0);
        form->addWidget(w, row++, 1);
    };
    addRow("Nombre del Log o del concurso", Edit1);
    addRow("Municipio", Edit2);
    addRow("Indicativo Empleado", Edit3);
    auto *ops = new QHBoxLayout;
    ops->addWidget(ListBox1);
    auto *opButtons = new QVBoxLayout;
    opButtons->addWidget(Button1);
    opButtons->addWidget(Button2);
    opButtons->addStretch();
    ops->addLayout(opButtons);
    form->addWidget(plainLabel(QStringLiteral("Operadores")), row, 0);
    form->addLayout(ops, row++, 1);

    auto *contest = new QGroupBox(QStringLiteral("Concurso"));
    auto *cg = new QGridLayout(contest);
    int cr = 0;
    auto addContest = [&](const char *caption, QWidget *w) {
        cg->addWidget(plainLabel(QString::fromUtf8(caption)), cr, 0);
        cg->addWidget(w, cr++, 1);
    };
    addContest("Concurso", ComboBox1);
    addContest("Puntos EA", ComboBox2);
    addContest("Puntos DX", ComboBox3);
    addContest("Multip. DX", ComboBox4);
    addContest("Mu.Matrícula", ComboBox5);
    addContest("Multip. EA", ComboBox7);
    addContest("Intercam.", Edit5);
    cg->addWidget(CheckBox5, cr++, 1);
    cg->addWidget(CheckBox1, cr, 0);
    cg->addWidget(CheckBox2, cr++, 1);
    cg->addWidget(CheckBox3, cr, 0);
    cg->addWidget(CheckBox4, cr++, 1);
    cg->addWidget(SpeedButton4, cr, 0);
    cg->addWidget(SpeedButton5, cr++, 1);
    cg->addWidget(Edit4, cr, 0);
    cg->addWidget(ComboBox6, cr++, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(SpeedButton1);
    buttons->addWidget(SpeedButton2);

    auto *main = new QVBoxLayout(this);
    main->addLayout(form);
    main->addWidget(contest);
    main->addWidget(Label6);
    main->addLayout(buttons);

    connect(Button1, &QPushButton::clicked, this, &TForm4::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TForm4::Button2Click);
    connect(ComboBox1, &QComboBox::textActivated, this, &TForm4::ComboBox1Change);
    // `textActivated` and `textEdited` fire only on the operator's own choice or typing, so a
    // `setCurrentText` from code (show, open, import, incompatible) never runs
    // `setContestControls`; those paths enable the controls themselves.
    connect(ComboBox1->lineEdit(), &QLineEdit::textEdited, this, &TForm4::ComboBox1Change);
    // Ticking from code runs these handlers as a click does.
    connect(CheckBox4, &QCheckBox::toggled, this, &TForm4::CheckBox4Click);
    connect(CheckBox5, &QCheckBox::toggled, this, &TForm4::CheckBox5Click);
    connect(SpeedButton1, &QPushButton::clicked, this, &TForm4::SpeedButton1Click);
    connect(SpeedButton2, &QPushButton::clicked, this, &TForm4::SpeedButton2Click);
    connect(SpeedButton4, &QPushButton::clicked, this, &TForm4::SpeedButton4Click);
    connect(SpeedButton5, &QPushButton::clicked, this, &TForm4::SpeedButton5Click);
    // A log opened elsewhere refills the fields; while this window creates a log itself,
    // `m_creating` keeps that refill from running in the middle of `SpeedButton1Click`.
    connect(&app().logBook().events(), &LogEvents::logOpened, this, [this] {
        if (!m_creating)
            muestraLogAbierto();
    });
}

// Copies the open log's configuration lines into the fields and sets `limpio` to 1. The mode has
// its spaces removed before it is shown, so it can match the list's "No"/"Si" entries.
void TForm4::muestraLogAbierto()
{
    const LogBookConfig &cfg = Memo1;
    limpio = 1;
    Label6->setText(cfg.path());
    Edit1->setText(cfg.line(zde::Nombre));
    Edit2->setText(cfg.line(zde::Municipio));
    Edit3->setText(cfg.line(zde::Indicativo));
    QString mode = cfg.line(zde::Concurso);
    mode.remove(u' ');
    ComboBox1->setCurrentText(mode);
    ComboBox2->setCurrentText(cfg.line(zde::PuntosEA));
    ComboBox3->setCurrentText(cfg.line(zde::PuntosDX));
    ComboBox4->setCurrentText(cfg.line(zde::MultiDX));
    ComboBox5->setCurrentText(cfg.line(zde::MultiMatricula));
    Edit4->setText(cfg.line(zde::IndicativoMulti));
    Edit5->setText(cfg.line(zde::Intercambio));
    ComboBox6->setCurrentText(cfg.line(zde::IndicativoPuntos));
    ListBox1->clear();
    // The operator list comes from the log book, not from the configuration lines.
    ListBox1->addItems(app().logBook().operadores);
}

// `Edit5` needs contest on and "Numeral" unticked; `ComboBox7` needs contest on and
// "Multi-Distritos EA" ticked. For example, on with Numeral ticked leaves the exchange disabled.
void TForm4::setContestControls(bool on)
{
    for (QWidget *w : std::initializer_list<QWidget *>{ComboBox2, ComboBox3, ComboBox4, ComboBox5, ComboBox6, Edit4,
                                                       CheckBox1, CheckBox2, CheckBox3, CheckBox4, CheckBox5})
        w->setEnabled(on);
    Edit5->setEnabled(on && !CheckBox5->isChecked());
    ComboBox7->setEnabled(on && CheckBox4->isChecked());
    SpeedButton5->setEnabled(on);
}

// Resets the window for a new log: `importar` goes to 0, so a log created without an import or
// export afterwards gets the default band and mode lists.
void TForm4::FormShow()
{
    importar = 0;
    limpio = 0;
    ComboBox1->setCurrentText(QStringLiteral("No"));
    SpeedButton5->setEnabled(false);
    for (QComboBox *c : {ComboBox2, ComboBox3, ComboBox4, ComboBox5})
        c->setCurrentText(QStringLiteral("0"));
    for (QCheckBox *c : {CheckBox1, CheckBox2, CheckBox3, CheckBox4})
        c->setChecked(false);
    for (QWidget *w : std::initializer_list<QWidget *>{ComboBox2, ComboBox3, ComboBox4, ComboBox5, ComboBox6, Edit4,
                                                       Edit5, CheckBox1, CheckBox2, CheckBox3, CheckBox4, CheckBox5})
        w->setEnabled(false);
    for (QLineEdit *e : {Edit5, Edit1, Edit2, Edit3})
        e->clear();
    ListBox1->clear();
    // Unticking "Multi-Distritos EA" applies its rule even when it was unticked already
    // (a box set to the state it holds announces nothing): "Multip. EA" follows the tick.
    CheckBox4Click();
}

// Adds nothing once the list holds `zde::kMaxOperators` entries, when input is cancelled, or when
// it has fewer than four characters; for example, "EA1" is refused and "ea1ab" is added as
// "EA1AB".
void TForm4::Button1Click()
{
    if (ListBox1->count() >= zde::kMaxOperators)
        return;
    const auto t = ask().inputText(QStringLiteral("Añadir Operador"), QStringLiteral("Escribe su indicativo o nombre"),
                                   QString());
    if (!t || t->size() < 4)
        return;
    ListBox1->addItem(t->toUpper());
    ListBox1->sortItems();
}

// Only the current item, and only when it is also selected, can be removed; after a yes,
// `takeItem` detaches it and `delete` frees it.
void TForm4::Button2Click()
{
    QListWidgetItem *it = ListBox1->currentItem();
    if (!it || !it->isSelected())
        return;
    if (ask().askYesNo(QStringLiteral("¿De verdad quieres borrar a ") + it->text() + QStringLiteral(" de la lista?")))
        delete ListBox1->takeItem(ListBox1->row(it));
}

void TForm4::ComboBox1Change()
{
    setContestControls(ComboBox1->currentText() == QStringLiteral("Si"));
}

void TForm4::CheckBox4Click()
{
    ComboBox7->setEnabled(CheckBox4->isChecked());
}

// With Numeral ticked the exchange is the contact's serial number, so the typed exchange is
// cleared and locked.
void TForm4::CheckBox5Click()
{
    if (CheckBox5->isChecked()) {
        Edit5->clear();
        Edit5->setEnabled(false);
    } else {
        Edit5->setEnabled(true);
    }
}

void TForm4::SpeedButton2Click()
{
    close();
}

void TForm4::SpeedButton5Click()
{
    if (Edit1->text().isEmpty() || ComboBox1->currentText() != QStringLiteral("Si")) {
        ask().message(QStringLiteral("Falta el nombre del concurso..."));
        return;
    }
    // This window is modal: the picker shown beside it must be its own, or the window
    // system would keep every click from it.
    emit contestExportAsked(this);
}

// Called through Form49's `modesAccepted` with the number of picked bands to keep and the chosen
// modes. `importar` is set before any check, so even an early return marks the lists as chosen by
// a definition.
void TForm4::exportaConcurso(int bands, const QStringList &modes)
{
    importar = 1;
    if (Edit1->text().isEmpty() || ComboBox1->currentText() != QStringLiteral("Si")) {
        ask().message(QStringLiteral("Solo concurso con nombre correcto del mismo..."));
        return;
    }
    cso::ContestDefinition d;
    d.nombre = Edit1->text();
    // Takes the first `bands` entries of the picked bands; for example, 3 out of 8 picked keeps
    // the first three.
    d.bands = app().logBook().pickedBands().mid(0, bands);
    if (modes.isEmpty()) {
        ask().message(QStringLiteral("Tienes que seleccionar algún modo..."));
        return;
    }
    emit contestModesTaken();
    app().logBook().setPickedModes(modes);
    d.modes = modes;
    d.puntosEA = ComboBox2->currentText();
    d.puntosDX = ComboBox3->currentText();
    d.multiDX = ComboBox4->currentText();
    d.multiMatricula = ComboBox5->currentText();
    d.distritos = CheckBox3->isChecked();
    d.numeral = CheckBox5->isChecked();
    d.distritosEA = CheckBox4->isChecked();
    d.multiEA = ComboBox7->currentText();
    Memo3 = cso::write(d);

    const QString dir = app().folder ? app().folder->root() : QString();
    auto file = ask().saveFileName(QStringLiteral("Exportar Concurso"), QStringLiteral("Concurso (*.cso)|*.cso"),
                                   QDir(dir).filePath(d.nombre + QStringLiteral(".cso")));
    if (!file)
        return;
    // The extension is added only when missing: "Mundial" becomes "Mundial.cso", and "MUNDIAL.CSO"
    // stays as it is.
    if (!file->endsWith(QStringLiteral(".cso"), Qt::CaseInsensitive))
        *file += QStringLiteral(".cso");
    QString error;
    // The definition is written in one step, with its lines joined by CR LF; a failed write
    // reports the error and stops before the success message.
    if (!textfile::writeAtomic(*file, textfile::joinCrLf(Memo3), &error)) {
        ask().message(QStringLiteral("No se ha podido guardar el archivo %1: %2").arg(*file, error));
        return;
    }
    ask().message(QStringLiteral("El archivo de configuración ha sido guardado..."));
    emit contestExported();
    // The saved file is read back into the fields (`readBack` true), so the window shows what the
    // file now holds.
    const auto lines = textfile::readLines(*file);
    if (lines)
        leeConcurso(*lines, true);
}

// A snapshot of every field, hidden ones included; the operators come in the list's sorted order.
ExpeditionSettings TForm4::settings() const
{
    ExpeditionSettings s;
    s.nombre = Edit1->text();
    s.municipio = Edit2->text();
    s.indicativo = Edit3->text();
    for (int i = 0; i < ListBox1->count(); ++i)
        s.operadores << ListBox1->item(i)->text();
    s.concurso = ComboBox1->currentText();
    s.puntosEA = ComboBox2->currentText();
    s.puntosDX = ComboBox3->currentText();
    s.multiDX = ComboBox4->currentText();
    s.multiMatricula = ComboBox5->currentText();
    s.multiEA = ComboBox7->currentText();
    s.indicativoMulti = Edit4->text();
    s.indicativoPuntos = ComboBox6->currentText();
    s.intercambio = Edit5->text();
    s.numeral = CheckBox5->isChecked();
    s.multiOperador = CheckBox1->isChecked();
    s.multiBanda = CheckBox2->isChecked();
    s.distritos = CheckBox3->isChecked();
    s.distritosEA = CheckBox4->isChecked();
    return s;
}

// Checks run in order and each can stop the creation: name problem, overwrite confirmation, name
// length, call length, missing exchange, municipality, operators. The configuration is then saved,
// the log is created and saved, and the window closes.
void TForm4::SpeedButton1Click()
{
    MainView &view = app().mainView();
    EntryPanel &entry = app().entryPanel();
    const ExpeditionSettings s = settings();
    const QString name = s.nombre;

    // A log name becomes a file name in the logs folder.
    if (const auto problem = logbook::nameProblem(name)) {
        ask().message(*problem);
        return;
    }
    // The log books of the folder, as the browser lists them.
    const QString logs = app().folder ? app().folder->logsDir() : QStringLiteral("logs");
    if (logbook::listEntries(logs).contains(name + QStringLiteral(".zde"))
        && !ask().askYesNo(QStringLiteral("Ya existe un Log con este nombre y se eliminará.\r¿Quieres continuar?...")))
        return;
    if (name.size() < 3) {
        ask().message(QStringLiteral("Tienes que darle un nombre al Log o al concurso..."));
        return;
    }
    if (s.indicativo.size() < 4
        && !ask().askYesNo(QStringLiteral("No has escrito un indicativo correcto.\r¿Quieres continuar guardando sin ello?")))
        return;
    // Here `confirmOk` answering true cancels, unlike the yes/no questions around it, where a no
    // cancels.
    if (s.isContest() && s.intercambio.isEmpty() && !s.numeral
        && ask().confirmOk(QStringLiteral("No has introducido ningún Intercambio...\rEs necesario un intercambio, "
                                          "normalmente la matrícula de tu provincia.")))
        return;
    if (!toInt32(s.municipio)
        && !ask().askYesNo(QStringLiteral("No has escrito un Municipio (DME) correcto. \r¿Quieres continuar guardando sin ello?")))
        return;
    if (s.operadores.isEmpty()
        && !ask().askYesNo(QStringLiteral("No has añadido operadores.\r ¿Quieres continuar guardando sin ello?")))
        return;

    // The lists the log keeps: the defaults unless a contest definition chose them.
    LogBook &log = app().logBook();
    // Lists are kept only for a contest after an import, an export or a picker has set `importar`;
    // otherwise the defaults are used.
    const bool keepLists = s.isContest() && importar != 0;
    QStringList bands = defaultBands(), modes = defaultModes();
    if (keepLists) {
        bands = log.bands();
        modes = log.modes();
    }
    // A new log starts without a correction factor (the open log's factor is its own).
    const double fc = 0.0;

    // The new configuration is written first: when it cannot be, nothing has changed.
    LogBookConfig cfg;
    // The new configuration is saved before `log.create`, so a save failure returns with the open
    // log untouched.
    cfg.create(s, bands, modes, fc);
    cfg.setPath(logbook::configPath(logs, name));
    QString error;
    if (!cfg.save(&error)) {
        ask().message(QStringLiteral("No se ha podido crear el log %1: %2").arg(name, error));
        return;
    }
    // Raised only around `create`, so the `logOpened` refill it triggers is skipped.
    m_creating = true;
    log.create(cfg, s, bands, modes);
    m_creating = false;
    Label6->setText(Memo1.path());

    contestpanel::showContest(s.isContest());
    view.setScoreLabel(QString::fromLatin1(contestpanel::kStartLabel));
    contestpanel::resetScores();
    if (!s.isContest() || !keepLists)
        entry.setExchangeEnabled(false);
    if (!keepLists) {
        setBandList(defaultBands(), QString::fromLatin1(kDefaultBand));
        setModeList(defaultModes(), QString::fromLatin1(kDefaultMode));
    }

    // A failed log save is reported but does not stop the rest: the panels are set, `creado` is
    // sent and the window closes.
    if (!log.save(&error))
        ask().message(QStringLiteral("No se ha podido crear el log %1: %2").arg(name, error));

    if (s.isContest() && !s.exchange().isEmpty())
        entry.setExchangeEnabled(true);
    view.focusCall();
    view.setScoreLabel(QString::fromLatin1(contestpanel::kStartLabel));

    // Only the exact stored text "TRUE" turns the external-contact API on.
    if (leekey("QSOExterno") == QStringLiteral("TRUE"))
        TForm19::activaApi();
    view.setLinkMasterEnabled(true);
    // Through `wireLogBookWindows`, this closes Form19.
    emit creado();
    close();
}

// ---------------------------------------------------------------------------------------
// Contest definitions

void TForm4::SpeedButton4Click()
{
    // Set before the file dialog, so a cancelled import still counts as one for the next creation.
    importar = 1;
    const auto file = ask().openFileName(QStringLiteral("Importar Concurso"), QStringLiteral("Concurso (*.cso)|*.cso"),
                                         QString());
    if (!file)
        return;
    const auto lines = textfile::readLines(*file);
    if (!lines) {
        ask().message(QStringLiteral("No se ha podido leer el archivo %1").arg(*file));
        return;
    }
    leeConcurso(*lines, false);
}

// Fills the window from a definition's lines. `readBack` is true when the lines are a file this
// window has just written. ComboBox1 is set to "Si" from code, which does not run its handler, so
// each block below enables the controls it fills.
void TForm4::leeConcurso(const QStringList &lines, bool readBack)
{
    Memo2 = lines;
    const cso::Reading r = cso::read(Memo2, readBack);
    if (!r.nombre.isEmpty())
        Edit1->setText(r.nombre);
    ComboBox1->setCurrentText(QStringLiteral("Si"));

    // A definition's band and mode lists replace the log's lists with their first entry selected;
    // a definition without them brings back the defaults.
    if (r.bands)
        setBandList(*r.bands, r.bands->value(0));
    else
        setBandList(defaultBands(), QString::fromLatin1(kDefaultBand));
    if (r.modes)
        setModeList(*r.modes, r.modes->value(0));
    else
        setModeList(defaultModes(), QString::fromLatin1(kDefaultMode));

    // The i-th value read goes to the i-th box in this order: EA points, DX points, DX multiplier,
    // Matrícula multiplier. Each one filled is enabled.
    QComboBox *const values[] = {ComboBox2, ComboBox3, ComboBox4, ComboBox5};
    for (qsizetype i = 0; i < r.values.size(); ++i) {
        values[i]->setCurrentText(r.values.at(i));
        values[i]->setEnabled(true);
    }
    if (r.distritos) {
        CheckBox3->setChecked(*r.distritos);
        for (QWidget *w : std::initializer_list<QWidget *>{CheckBox1, CheckBox2, CheckBox3, CheckBox5, Edit5, SpeedButton5})
            w->setEnabled(true);
        // A definition that holds the districts entry sets the log's correction factor to 0.
        app().logBook().setCorrectionFactor(0);

        // Ticking or unticking `CheckBox4` here also runs `CheckBox4Click` through `toggled`,
        // which enables or disables `ComboBox7` to follow the tick. `Other` leaves the box's
        // enabled state as it was.
        switch (r.distritosEA) {
        case cso::Reading::EaChoice::Empty:
            CheckBox4->setChecked(false);
            CheckBox4->setEnabled(false);
            break;
        case cso::Reading::EaChoice::Off:
            CheckBox4->setChecked(false);
            CheckBox4->setEnabled(false);
            ComboBox7->setEnabled(false);
            ComboBox7->setCurrentText(QStringLiteral("0"));
            break;
        case cso::Reading::EaChoice::On:
            CheckBox4->setChecked(true);
            CheckBox4->setEnabled(true);
            ComboBox7->setEnabled(true);
            break;
        case cso::Reading::EaChoice::Other:
            CheckBox4->setChecked(false);
            break;
        }
        // The EA multiplier is taken only while "Multi-Distritos EA" is enabled. For example,
        // `Empty` disables the box and `ComboBox7` shows "0".
        ComboBox7->setCurrentText(CheckBox4->isEnabled() ? r.multiEA : QStringLiteral("0"));
    }
    if (r.numeral) {
        CheckBox5->setChecked(*r.numeral);
        Edit5->setEnabled(!*r.numeral);
        for (QWidget *w : std::initializer_list<QWidget *>{CheckBox1, CheckBox2, CheckBox3, CheckBox5, SpeedButton5})
            w->setEnabled(true);
    }

    // `None` shows the reading's message; `Incompatible` clears the contest fields through
    // `incompatible()`.
    switch (r.stop) {
    case cso::Reading::Stop::None:
        ask().message(r.mensaje);
        break;
    case cso::Reading::Stop::Incompatible:
        incompatible();
        break;
    case cso::Reading::Stop::NotANumber:
        break; // the reading ends where the value was no number, without a message
    }
}

// Clears the name, exchange and contest fields and disables them after a definition that could not
// be read.
void TForm4::incompatible()
{
    ask().message(QStringLiteral("El archivo no es compatible o esta corrupto..."));
    Edit1->clear();
    Edit5->clear();
    ComboBox1->setCurrentText(QStringLiteral("No"));
    for (QWidget *w : std::initializer_list<QWidget *>{ComboBox2, ComboBox3, ComboBox4, ComboBox5, ComboBox7})
        w->setEnabled(false);
    // Unticking runs `CheckBox4Click` and `CheckBox5Click` through `toggled`; `CheckBox5Click`
    // re-enables `Edit5` when Numeral was ticked, which is why `Edit5` is disabled after this
    // loop.
    for (QCheckBox *c : {CheckBox1, CheckBox2, CheckBox3, CheckBox4, CheckBox5}) {
        c->setChecked(false);
        c->setEnabled(false);
    }
    Edit5->setEnabled(false);
}

// Connects the log-book windows in pairs, and only when both windows of a pair exist.
// `Qt::UniqueConnection` keeps a repeated call from doubling any connection. An export runs from
// `contestExportAsked` to Form48, from `bandsPicked` to Form49, and from `modesAccepted` to
// `exportaConcurso`. After that, `contestModesTaken` drops Form49's ticks and `contestExported`
// closes Form49.
void zvk::wireLogBookWindows(const Forms &f)
{
    const auto once = Qt::UniqueConnection;
    if (f.Form4 && f.Form48) {
        QObject::connect(f.Form4, &TForm4::contestExportAsked, f.Form48, &TForm48::pickFor, once);
        QObject::connect(f.Form48, &TForm48::picking, f.Form4, &TForm4::setImportar, once);
    }
    if (f.Form4 && f.Form49) {
        QObject::connect(f.Form49, &TForm49::picking, f.Form4, &TForm4::setImportar, once);
        QObject::connect(f.Form49, &TForm49::modesAccepted, f.Form4, &TForm4::exportaConcurso, once);
        QObject::connect(f.Form4, &TForm4::contestModesTaken, f.Form49, &TForm49::dropTicks, once);
        QObject::connect(f.Form4, &TForm4::contestExported, f.Form49, &QWidget::close, once);
    }
    if (f.Form48 && f.Form49) {
        QObject::connect(f.Form48, &TForm48::bandsPicked, f.Form49, &TForm49::pickAfter, once);
        QObject::connect(f.Form49, &TForm49::shown, f.Form48, &QWidget::close, once);
    }
    if (f.Form4 && f.Form19)
        QObject::connect(f.Form4, &TForm4::creado, f.Form19, &QWidget::close, once);
}
