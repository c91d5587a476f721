/*
 * The "Exportar Log" dialog builds ADIF, Cabrillo or CSV text from the open log with the
 * log_export functions, shows it in Memo2 for editing, and writes the edited text when saved. Each
 * generate button reads the range field (rewritten without blanks), records the kind in tipo and
 * enables the save button; the save button then uses tipo to pick the dialog title, filter and
 * default extension. The Cabrillo header is gathered from the form, the log book's contest
 * settings and score table, and the configuration store. FormShow refills the contest name and
 * clears the previous output.
 */
#include "exchange/windows/export_window.h"

#include "core/windows/forms.h"
#include "core/config_store.h"
#include "core/entry_panel_model.h"
#include "core/logbook.h"
#include "core/main_view.h"
#include "exchange/log_export.h"
#include "platform/numbers.h"
#include "platform/prompter.h"
#include "platform/text_file.h"
#include "platform/widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace zvk;

namespace {

// Creates a named combo box, fills it and selects the first item, so currentText starts as that
// item rather than as empty.
QComboBox *choice(const char *name, const QStringList &items)
{
    auto *c = named<QComboBox>(name);
    c->addItems(items);
    c->setCurrentIndex(0);
    return c;
}

} // namespace

TForm9::TForm9(QWidget *parent) : FormWindow(parent)
{
    setObjectName(QStringLiteral("Form9"));
    zvk::app().forms.Form9 = this;
    setWindowTitle(QStringLiteral("Exportar Log"));
    setModal(true);

    Edit1 = named<QLineEdit>("Edit1");
    Edit1->setToolTip(QStringLiteral("Introduce el rango entre los Numerales de los QSO's separados por un guión..."));
    setWholePlaceholder(Edit1, QStringLiteral("Ejemplo: 1-10"));
    Edit2 = named<QLineEdit>("Edit2");
    Edit3 = named<QLineEdit>("Edit3");
    ComboBox1 = choice("ComboBox1", {"SSB", "CW", "RTTY", "PSK", "FM", "AM", "ROS", "FT8", "FT4", "MIXED"});
    ComboBox2 = choice("ComboBox2", {"HIGH", "LOW", "QRP"});
    ComboBox3 = choice("ComboBox3", {"No utilizar", "FIXED", "MOBILE", "PORTABLE", "ROVER", "ROVER-LIMITED",
                                     "ROVER-UNLIMITED", "EXPEDICION", "HQ", "SCHOOL"});
    ComboBox4 = choice("ComboBox4", {"No utilizar", "ONE", "TWO", "LIMITED", "UNLIMITED", "SWL"});
    Memo1 = named<QPlainTextEdit>("Memo1");
    Memo1->setMaximumHeight(60);
    CheckBox1 = named<QCheckBox>("CheckBox1", QStringLiteral("Todo en CSV"));
    Memo2 = named<QPlainTextEdit>("Memo2");
    Memo2->setLineWrapMode(QPlainTextEdit::NoWrap);
    SpeedButton3 = named<QPushButton>("SpeedButton3", QStringLiteral("Generar ADIF"));
    SpeedButton1 = named<QPushButton>("SpeedButton1", QStringLiteral("Generar Cabrillo"));
    SpeedButton5 = named<QPushButton>("SpeedButton5", QStringLiteral("Generar CSV"));
    SpeedButton2 = named<QPushButton>("SpeedButton2", QStringLiteral("&Guardar Fichero"));
    // Saving stays disabled until a generate button has set tipo and filled Memo2.
    SpeedButton2->setEnabled(false);
    SpeedButton4 = named<QPushButton>("SpeedButton4", QStringLiteral("&Cerrar"));

    auto *form = new QFormLayout;
    form->addRow(plainLabel(QStringLiteral("Rango de entradas a exportar:")), Edit1);
    form->addRow(plainLabel(QStringLiteral("CLUB:")), Edit2);
    form->addRow(plainLabel(QStringLiteral("CONCURSO:")), Edit3);
    form->addRow(plainLabel(QStringLiteral("MODO:")), ComboBox1);
    form->addRow(plainLabel(QStringLiteral("POWER:")), ComboBox2);
    form->addRow(plainLabel(QStringLiteral("ESTACION:")), ComboBox3);
    form->addRow(plainLabel(QStringLiteral("TRANSMISOR:")), ComboBox4);
    form->addRow(plainLabel(QStringLiteral("Comentarios (Soap Box)")), Memo1);
    form->addRow(CheckBox1);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {SpeedButton3, SpeedButton1, SpeedButton5, SpeedButton2, SpeedButton4})
        buttons->addWidget(b);
    auto *v = new QVBoxLayout(this);
    v->addLayout(form);
    v->addLayout(buttons);
    v->addWidget(plainLabel(QStringLiteral("Fichero Resultante")));
    v->addWidget(plainLabel(QStringLiteral("Puedes editar el contenido del fichero antes de guardar")));
    v->addWidget(Memo2, 1);
    resize(820, 640);

    connect(SpeedButton3, &QPushButton::clicked, this, &TForm9::SpeedButton3Click);
    connect(SpeedButton1, &QPushButton::clicked, this, &TForm9::SpeedButton1Click);
    connect(SpeedButton5, &QPushButton::clicked, this, &TForm9::SpeedButton5Click);
    connect(SpeedButton2, &QPushButton::clicked, this, &TForm9::SpeedButton2Click);
    // "&Cerrar" closes the dialog without writing anything.
    connect(SpeedButton4, &QPushButton::clicked, this, &QDialog::close);
}

void TForm9::FormShow()
{
    // Each time the window is shown, CONCURSO is refilled from the log configuration's zde::Nombre
    // line, replacing whatever was typed before.
    Edit3->setText(app().logBook().config.line(zde::Nombre));
    Memo2->clear();
}

namespace {

// The range field read (and shown without blanks), over the log grid.
logexport::Range range(QLineEdit *edit, const StringGrid &log)
{
    // parseRange strips the blanks from t, and the field is given the stripped text, e.g. " 1 - 10
    // " becomes "1-10".
    QString t = edit->text();
    const auto r = logexport::parseRange(t, log);
    edit->setText(t);
    return r;
}

// The open log's call.
QString logCall()
{
    return app().logBook().config.line(zde::Indicativo);
}

// A key of the station information in the configuration store.
QString station(const char *key)
{
    // With no configuration store every station field is empty.
    return app().config ? app().config->leekey(QString::fromLatin1(key)) : QString();
}

} // namespace

void TForm9::SpeedButton3Click()
{
    const StringGrid &log = app().logBook().grid();
    const auto r = range(Edit1, log);
    tipo = QStringLiteral("ADI");
    SpeedButton2->setEnabled(true);
    // The header is version, log call, station call and creation time, in that order; the log's
    // call serves both as the header call and as every record's STATION_CALLSIGN.
    QString text = logexport::adifText(log, r, {MainView::appVersion(), logCall(), logCall(), QDateTime::currentDateTime()});
    // On save, writeText writes each line of the text with CR LF.
    text.chop(1); // the text area holds lines, not a final line ending
    Memo2->setPlainText(text);
}

void TForm9::SpeedButton1Click()
{
    LogBook &book = app().logBook();
    const auto r = range(Edit1, book.grid());
    tipo = QStringLiteral("LOG");
    SpeedButton2->setEnabled(true);
    logexport::CabrilloHeader h;
    h.version = MainView::appVersion();
    h.call = logCall();
    h.contest = book.contestMode();
    h.club = Edit2->text();
    h.contestName = Edit3->text();
    // Only a stored value of 1 makes the log multi-band; any other value makes it single-band,
    // with the band taken from the entry panel.
    h.multiBand = book.contest.multibanda == 1;
    h.band = app().entryPanel().band();
    h.multiOperator = book.contest.multioperador == 1;
    h.transmitter = ComboBox4->currentText();
    h.station = ComboBox3->currentText();
    h.power = ComboBox2->currentText();
    h.mode = ComboBox1->currentText();
    // Points and multipliers come from the score table's cells (8,1) and (8,2); a cell that is not
    // a whole number counts as 0, which makes the claimed score 0.
    h.points = toWholeNumber(book.scores().cell(8, 1)).value_or(0);
    h.multipliers = toWholeNumber(book.scores().cell(8, 2)).value_or(0);
    h.correction = book.correctionFactor();
    h.operators = book.operadores;
    h.name = station("Name");
    h.address = station("Address");
    h.postalCode = station("ZIP");
    h.state = station("State");
    h.country = station("Country");
    // Only the first line of the soapbox text goes into the header.
    const QStringList soap = Memo1->toPlainText().split(u'\n');
    h.soapbox = soap.isEmpty() ? QString() : soap.first();
    // Lines are joined with '\n' and no final line end, as in the ADIF text shown above.
    Memo2->setPlainText(logexport::cabrilloLines(book.grid(), r, h).join(u'\n'));
}

void TForm9::SpeedButton5Click()
{
    const StringGrid &log = app().logBook().grid();
    const auto r = range(Edit1, log);
    tipo = QStringLiteral("CSV");
    SpeedButton2->setEnabled(true);
    Memo2->setPlainText(logexport::csvLines(log, r, CheckBox1->isChecked()).join(u'\n'));
}

void TForm9::SpeedButton2Click()
{
    Prompter *ask = app().prompter;
    if (!ask)
        return;
    QString title, filter;
    // An empty tipo falls through to the CSV branch.
    if (tipo == QLatin1String("LOG")) {
        title = QStringLiteral("Guardar fichero Cabrillo");
        filter = QStringLiteral("Fichero Cabrillo(*.log)|*.log");
    } else if (tipo == QLatin1String("ADI")) {
        title = QStringLiteral("Guardar fichero ADIF");
        filter = QStringLiteral("Fichero ADIF(*.adi)|*.adi");
    } else {
        title = QStringLiteral("Guardar fichero CSV");
        filter = QStringLiteral("Fichero CSV(*.csv)|*.csv");
    }
    auto file = ask->saveFileName(title, filter, QString());
    if (!file)
        return;
    // The default extension when the name has none.
    const QString ext = tipo == QLatin1String("LOG") ? QStringLiteral("log")
                        : tipo == QLatin1String("ADI") ? QStringLiteral("adi")
                                                       : QStringLiteral("csv");
    // Unlike the import dialog, the extension is added whether or not a file with the bare name
    // exists, e.g. "contest" with tipo "LOG" becomes "contest.log", and the existence check then
    // applies to that name.
    if (QFileInfo(*file).suffix().isEmpty())
        *file += u'.' + ext;
    // Declining to overwrite closes the dialog without writing; the generated text is cleared the
    // next time the window is shown.
    if (QFileInfo::exists(*file) && !ask->askYesNo(QString::fromUtf8("¿Sobreinscribir archivo?..."))) {
        close();
        return;
    }
    QString why;
    // What is written is the text area as edited, not a fresh export of the log.
    if (!logexport::writeText(*file, Memo2->toPlainText(), &why)) {
        // The text stays in the window so that it can be saved elsewhere.
        ask->message(QStringLiteral("No se ha podido guardar el fichero ") + *file + QStringLiteral(": ") + why);
        return;
    }
    close();
}
