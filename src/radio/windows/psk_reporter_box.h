#pragma once
// The group "PSK RMAP" of the digital-modes window: the switch " Activar" of the reports to
// PSK Reporter (key "pskrmap", "true"/"false") and the button "ABRIR" for the map page.
//
// It follows its window by itself: at every show with the box ticked the reporting layer is
// initialised, at the close it is uninitialised and the switch stored; the add road reports
// contacts only while the window shows with the box ticked. The window tells it of each
// macro it sends (`macroEnviada`), and a macro that contains "CQ" reports the own station.
// The reporting layer is the one registered in the log book's follow-on services.
#include <QGroupBox>
#include <functional>

class QCheckBox;
class QPushButton;

namespace zvk {
class PskReporterFollowOn;
} // namespace zvk

class PskReporterBox : public QGroupBox
{
    Q_OBJECT
public:
    static constexpr const char *kHostKey = "PSKReporterHost";
    static constexpr const char *kDefaultHost = "report.pskreporter.info";
    static constexpr const char *kPortKey = "PSKReporterPort";
    static constexpr const char *kDefaultPort = "4739";
    static constexpr const char *kMapPage = "https://pskreporter.info/pskmap.html";

    // `window` is the digital-modes window the box sits in and follows.
    explicit PskReporterBox(QWidget *window);

    QCheckBox *CheckBox1 = nullptr;  // " Activar"
    QPushButton *Button1 = nullptr;  // "ABRIR"

    // What a macro's report names, read at each report: the main window's operator, mode
    // and frequency fields, the station's call and locator, the version text.
    struct Values
    {
        QString operatorText;
        QString stationCall;
        QString locator;
        QString mode;
        QString frequency; // kHz text of the frequency field
        QString version;
    };
    std::function<Values()> valores;
    // Opens the map page (unset: the desktop's browser).
    std::function<bool(const QUrl &)> abreMapa;

    // The own call of the window's reports.
    QString indicativopsk;

    // A macro was sent; `textomacro` is its text after the control tags, before the
    // variables.
    void macroEnviada(const QString &textomacro);
    // One report of the window (flags 2); a failure is shown.
    void enviapskrporter(const QString &de, const QString &para, const QString &modo, const QString &freq,
                         const QString &miloc, const QString &suloc, const QString &mensaje);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void CheckBox1Click();
    void inicializa();
    zvk::PskReporterFollowOn *reporter() const;
    void aviso(const QString &text) const;

    QWidget *m_window;
};
