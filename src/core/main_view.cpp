/*
 * Keeps what the main window shows of the open log and of the program's links: each setter stores
 * its value and announces it by signal. follow wires one log book's logOpened to showOpenLog.
 */
#include "core/main_view.h"

#include "core/logbook.h"
#include "core/logbook_config.h"
#include "zvk_version.h"

#include <QFileInfo>

namespace zvk {

void MainView::follow(LogBook *book)
{
    // The old connection is dropped first, so only one book is followed; a null book just stops
    // following.
    disconnect(m_following);
    if (book)
        m_following = connect(&book->events(), &LogEvents::logOpened, this, [this, book](const QString &zdePath) {
            // completeBaseName drops only the last suffix, so "logs/CQ.WW.zde" shows as "CQ.WW".
            showOpenLog(*book, QFileInfo(zdePath).completeBaseName());
        });
}

QString MainView::appVersion()
{
    // Each part is a number joined by dots behind a leading blank, ready to append to the program
    // name.
    return QStringLiteral(" %1.%2.%3.%4")
        .arg(ZVK_VERSION_MAJOR)
        .arg(ZVK_VERSION_MINOR)
        .arg(ZVK_VERSION_PATCH)
        .arg(ZVK_VERSION_TWEAK);
}

void MainView::showOpenLog(const LogBook &book, const QString &logName)
{
    m_logShown = true;
    m_stationCall = book.config.line(zde::Indicativo);
    m_logName = logName;
    m_municipality = QStringLiteral("DME: ") + book.config.line(zde::Municipio);
    m_operators = book.operadores;
    // Listeners get openLogShown, then panelsCleared, then the new caption, all after the fields
    // are set.
    emit openLogShown();
    emit panelsCleared();
    const QString caption = QStringLiteral("ZVK Desktop") + appVersion() + QStringLiteral(" (Beta) Tarvo [")
                            + logName + QStringLiteral("]");
    m_caption = caption;
    emit captionChanged(caption);
}

void MainView::setBands(const QStringList &items, const QString &selected)
{
    m_bands = items;
    emit bandsChanged(items, selected);
}

void MainView::setModes(const QStringList &items, const QString &selected)
{
    m_modes = items;
    emit modesChanged(items, selected);
}

void MainView::setContestShown(bool on)
{
    m_contest = on;
    emit contestShownChanged(on);
}

void MainView::setScoreLabel(const QString &text)
{
    m_scoreLabel = text;
    emit scoreLabelChanged(text);
}

void MainView::setSortPickersEnabled(bool on)
{
    m_sortPickers = on;
    emit sortPickersEnabledChanged(on);
}

QString MainView::statusText(int panel) const
{
    const auto it = m_status.find(panel);
    // A panel that was never set reads as empty text.
    return it == m_status.end() ? QString() : it->second;
}

void MainView::setStatusText(int panel, const QString &text)
{
    m_status[panel] = text;
    emit statusTextChanged(panel, text);
}

void MainView::setApiListening(bool on)
{
    m_api = on;
    emit apiListeningChanged(on);
}

void MainView::setLinkMasterEnabled(bool on)
{
    m_master = on;
    emit linkMasterEnabledChanged(on);
}

} // namespace zvk
