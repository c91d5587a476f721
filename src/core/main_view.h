#pragma once
// What the main window shows of the open log and of the program's links, kept below the
// windows: the log-book windows (browser, expedition window, contest panel) and the
// services write it here, the main window mirrors it into its own controls. It follows
// the log book by itself: each log opened or created (LogEvents::logOpened) shows the
// log's name, station, municipality and operators, enables the entry panel and the
// menus of an open log, and asks for the panels of the previous log to be emptied.
// The main window writes some of the same controls itself (the add road's score label,
// the operator's own ticks), so every setter announces its value each time it is called,
// changed or not, and the value kept is the last one asked for.
#include <QObject>
#include <QString>
#include <QStringList>
#include <map>

namespace zvk {

class LogBook;

class MainView : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Follows `book`'s opened logs (a view follows one book at a time).
    void follow(LogBook *book);
    // What opening or creating a log shows of `logName`, the log now open in the book.
    void showOpenLog(const LogBook &book, const QString &logName);

    // "ZVK Desktop" + version + " (Beta) Tarvo [" + NAME + "]"; empty until a log opens.
    QString caption() const { return m_caption; }
    static QString appVersion();
    // Labels of the open log: its station's call, its name, "DME: " + its municipality.
    QString stationCall() const { return m_stationCall; }
    QString logName() const { return m_logName; }
    QString municipality() const { return m_municipality; }
    // The entry panel takes input, and the menus of an open log are enabled.
    bool logShown() const { return m_logShown; }
    // The operators' list of the entry panel (the first one chosen).
    QStringList operators() const { return m_operators; }

    // The entry panel's band and mode lists, with the one chosen (shown without running
    // the list's handlers).
    QStringList bands() const { return m_bands; }
    QStringList modes() const { return m_modes; }
    void setBands(const QStringList &items, const QString &selected);
    void setModes(const QStringList &items, const QString &selected);
    // Chooses a band or mode of the lists without running the list's handlers, and an
    // operator (typed into the list when it lacks it).
    void chooseBand(const QString &band) { emit bandChosen(band); }
    void chooseMode(const QString &mode) { emit modeChosen(mode); }
    void chooseOperator(const QString &op) { emit operatorChosen(op); }

    // The contest panel (score grid and labels) and its "Recalcular Puntos" entry.
    bool contestShown() const { return m_contest; }
    void setContestShown(bool on);
    // The contest panel's score label ("PUNTOS: " + score).
    QString scoreLabel() const { return m_scoreLabel; }
    void setScoreLabel(const QString &text);
    // The sort pickers of the log grid (two or more contacts).
    bool sortPickersEnabled() const { return m_sortPickers; }
    void setSortPickersEnabled(bool on);

    // The status bar's panel `panel`.
    QString statusText(int panel) const;
    void setStatusText(int panel, const QString &text);
    // The external-program interface listens ("Permitir QSO externo" ticked).
    bool apiListening() const { return m_api; }
    void setApiListening(bool on);
    // The station link: its master role can be chosen (a log is open), and the link was
    // switched off from outside its menu (the menu shows "Desactivado").
    bool linkMasterEnabled() const { return m_master; }
    void setLinkMasterEnabled(bool on);
    void switchLinkOff() { emit linkSwitchedOff(); }
    // What the station link's menu ticks: the role it runs in, and "Sincronizar" while it
    // runs at all.
    enum class LinkRole { Off, Master, Slave };
    void showLinkRole(LinkRole role) { emit linkRoleShown(role); }
    void showSynchronising(bool on) { emit synchronisingShown(on); }

    // The notice line under the entry panel: `Text` changes its text only, `Shown` shows
    // it, `Added` (green) and `Refused` (red) show it for a few seconds.
    enum class Notice { Text, Shown, Added, Refused };
    void showNotice(const QString &text, Notice kind) { emit noticeShown(text, kind); }
    // A balloon from the tray icon.
    void trayMessage(const QString &title, const QString &text) { emit trayMessageRequested(title, text); }

    // A callbook look-up found the contact's locator: the contact panel shows the distance
    // to it (empty: not measured) and, when `showLocator`, the locator itself.
    void showLookedUpLocator(const QString &locator, bool showLocator, const QString &distance)
    {
        emit lookedUpLocatorShown(locator, showLocator, distance);
    }

    // The kept comment and whether it goes into new contacts (the station was saved): the
    // main window keeps both, ticks its switch and shows "Comentario Activado" when on.
    void keepComment(const QString &comment, bool keep) { emit keptCommentSet(comment, keep); }

    // Requests to the main window.
    void refreshStatistics() { emit statisticsRequested(); }
    // The log grid saved to its file in the background, as after an added contact.
    void saveLog() { emit saveRequested(); }
    // The shown columns of the log grid fitted to their contents (the log's first contact).
    void fitColumns() { emit columnsFitRequested(); }
    // The contest's score recalculated over the whole log ("Recalcular Puntos").
    void rescore() { emit rescoreRequested(); }
    void refreshConfirmations() { emit confirmationsRequested(); }
    void focusCall() { emit callFocusRequested(); }
    // A call typed outside the entry panel (the contact editor): the contact panel shows
    // its entity on `band`, the add button its duplicate check and the earlier-contacts
    // list its contacts; an empty call empties that list.
    void showCall(const QString &call, const QString &band) { emit callShown(call, band); }
    // A contact was edited and saved: the earlier-contacts list and the add button show
    // it, and the distance is measured to `locator` (4 or 6 characters; otherwise to the
    // locator the contact panel shows).
    void showEditedContact(const QString &locator) { emit editedContactShown(locator); }

    // Requests between the windows that show the log; the window that shows each one
    // follows its signal.
    // The contact panel shows the entity (or CB division) of `call` on `band`.
    void showEntity(const QString &call, const QString &band) { emit entityRequested(call, band); }
    // The earlier contacts of `call` are listed.
    void showEarlierContacts(const QString &call) { emit earlierContactsRequested(call); }
    // The log grid's columns are placed again as the operator chose them (its font changed,
    // its panels emptied).
    void placeColumns() { emit columnsPlacementRequested(); }
    // The contact of grid row `row` is opened for editing.
    void editContact(int row) { emit contactEditRequested(row); }

signals:
    void captionChanged(const QString &caption);
    void openLogShown();                  // labels, operators and menus of a log just opened
    void panelsCleared();                 // the panels showing the previous log's contacts
    void bandsChanged(const QStringList &items, const QString &selected);
    void modesChanged(const QStringList &items, const QString &selected);
    void bandChosen(const QString &band);
    void modeChosen(const QString &mode);
    void operatorChosen(const QString &op);
    void contestShownChanged(bool on);
    void scoreLabelChanged(const QString &text);
    void sortPickersEnabledChanged(bool on);
    void statusTextChanged(int panel, const QString &text);
    void apiListeningChanged(bool on);
    void linkMasterEnabledChanged(bool on);
    void linkSwitchedOff();
    void keptCommentSet(const QString &comment, bool keep);
    void linkRoleShown(zvk::MainView::LinkRole role);
    void synchronisingShown(bool on);
    void noticeShown(const QString &text, zvk::MainView::Notice kind);
    void trayMessageRequested(const QString &title, const QString &text);
    void lookedUpLocatorShown(const QString &locator, bool showLocator, const QString &distance);
    void statisticsRequested();
    void saveRequested();
    void columnsFitRequested();
    void rescoreRequested();
    void confirmationsRequested();
    void callFocusRequested();
    void callShown(const QString &call, const QString &band);
    void editedContactShown(const QString &locator);
    void entityRequested(const QString &call, const QString &band);
    void earlierContactsRequested(const QString &call);
    void columnsPlacementRequested();
    void contactEditRequested(int row);

private:
    QString m_caption, m_stationCall, m_logName, m_municipality, m_scoreLabel;
    QStringList m_operators, m_bands, m_modes;
    bool m_logShown = false, m_contest = false, m_sortPickers = false, m_api = false, m_master = false;
    std::map<int, QString> m_status;
    QMetaObject::Connection m_following;
};

} // namespace zvk
