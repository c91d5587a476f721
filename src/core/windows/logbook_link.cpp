#include "core/windows/logbook_link.h"

#include "core/log_columns.h"
#include "core/logbook.h"
#include "core/windows/forms.h"
#include "platform/string_grid.h"
#include "zvk_version.h"

#include <QAction>
#include <QFileInfo>
#include <QComboBox>
#include <QLabel>
#include <QWidget>

namespace zvk {

namespace {
MainWindowLink g_default;
MainWindowLink *g_link = &g_default;
LogBookServices g_noServices;
QMetaObject::Connection g_followsOpenLog;
} // namespace

MainWindowLink &mainLink()
{
    return *g_link;
}

void setMainLink(MainWindowLink *link)
{
    g_link = link ? link : &g_default;
    // The main window shows each log book opened or created.
    QObject::disconnect(g_followsOpenLog);
    if (link)
        g_followsOpenLog = QObject::connect(&app().logBook().events(), &LogEvents::logOpened,
                                            [](const QString &zdePath) {
                                                showOpenLog(QFileInfo(zdePath).completeBaseName());
                                            });
}

LogBookServices &logBookServices()
{
    return g_link->services ? *g_link->services : g_noServices;
}

void emptyLogGrid(StringGrid &grid)
{
    grid.setColCount(logcol::kCount);
    grid.setRowCount(2);
    for (int c = 0; c < logcol::kCount; ++c) {
        grid.setCell(c, 0, logcol::titles().at(c));
        grid.setCell(c, 1, QString());
    }
    grid.setFixedRows(1);
    grid.setFixedCols(1);
    grid.setRow(1);
}

namespace {
void fill(QComboBox *combo, const QStringList &items, const QString &selected)
{
    if (!combo)
        return;
    const QSignalBlocker block(combo);
    combo->clear();
    combo->addItems(items);
    const int i = combo->findText(selected);
    combo->setCurrentIndex(i >= 0 ? i : (items.isEmpty() ? -1 : 0));
}
} // namespace

void setBandList(const QStringList &bands, const QString &selected)
{
    app().logBook().bands = bands;
    fill(mainLink().ComboBox1, bands, selected);
}

void setModeList(const QStringList &modes, const QString &selected)
{
    app().logBook().modes = modes;
    fill(mainLink().ComboBox2, modes, selected);
}

void showOpenLog(const QString &logName)
{
    MainWindowLink &m = mainLink();
    const LogBook &log = app().logBook();
    if (m.Panel3)
        m.Panel3->setEnabled(true);
    if (m.Label40)
        m.Label40->setText(log.config.line(zde::Indicativo));
    if (m.Label49)
        m.Label49->setText(logName);
    if (m.Label50)
        m.Label50->setText(QStringLiteral("DME: ") + log.config.line(zde::Municipio));
    if (m.ComboBox3) {
        m.ComboBox3->clear();
        m.ComboBox3->addItems(log.operadores);
        m.ComboBox3->setCurrentIndex(log.operadores.isEmpty() ? -1 : 0);
    }
    if (m.limpiaPaneles)
        m.limpiaPaneles();
    for (QAction *a : {m.IntercambiodeLog1, m.ModosDigitales1, m.PromocinRadio1, m.PermitirQSOExterno1,
                       m.Sincronizar1})
        if (a)
            a->setEnabled(true);
    setMainCaption(logName);
}

void setMainCaption(const QString &logName)
{
    MainWindowLink &m = mainLink();
    if (!m.window)
        return;
    const QString version = m.GetAppVersion ? m.GetAppVersion()
                                            : QStringLiteral(" %1.%2.%3.%4")
                                                  .arg(ZVK_VERSION_MAJOR)
                                                  .arg(ZVK_VERSION_MINOR)
                                                  .arg(ZVK_VERSION_PATCH)
                                                  .arg(ZVK_VERSION_TWEAK);
    m.window->setWindowTitle(QStringLiteral("ZVK Desktop") + version + QStringLiteral(" (Beta) Tarvo [")
                             + logName + QStringLiteral("]"));
}

} // namespace zvk
